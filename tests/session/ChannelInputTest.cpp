// Asking for input in a channel window, and what an accepted dialog sends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "platform/Tones.h"
#include "session/ChannelInput.h"
#include "support/QueueProbe.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

// Dialogs that record which one ran and answer as scripted.
class ScriptedDialogs : public InputDialogs {
 public:
  // Keeps a reference to the program state, not a copy, so that Run can read InputActive at the
  // moment a dialog is open.
  explicit ScriptedDialogs(ProgramState& state) : state_(state) {}
  std::vector<std::string> ran;
  // The script holds for every dialog until a test changes it; it is not used up by a run.
  bool accept = true;
  std::string line;
  bool echo = true;
  // Stays at -1 until a dialog has run, so "no dialog" differs from "dialog ran with the flag at
  // 0". Each run overwrites the value of the one before.
  int inputActiveSeen = -1;

  std::optional<AcceptedInput> RunCommandDialog() override { return Run("command"); }
  std::optional<AcceptedInput> RunTextDialog(char key) override {
    return Run(std::string("text:") + key);
  }

 private:
  std::optional<AcceptedInput> Run(const std::string& what) {
    // Recorded before the cancel check, so a cancelled dialog counts as run too.
    ran.push_back(what);
    inputActiveSeen = state_.InputActive;
    if (!accept) return std::nullopt;
    return AcceptedInput{line, echo};
  }
  ProgramState& state_;
};

class ChannelInputTest : public ::testing::Test {
 protected:
  ChannelInputTest() : dialogs(state) {
    state.TncSynced = true;
    // Matches the default channel of Ask. An accepted input goes to CurrentChannel, so a test
    // using another channel has to set both.
    state.CurrentChannel = 2;
    state.TxQueue.FullWaitMs = 1;
  }

  InputOutcome Ask(char key, int channel = 2) {
    return AskForInput(state, prompts, tones, channel, key, dialogs);
  }

  // A frame reads as channel, kind and bytes: "2 0 Hallo OM" is text on channel 2, and kind 1
  // marks a command.
  std::vector<std::string> Frames() { return test::TakeFrames(state); }

  // In the ring each character is followed by its attribute, here 1, so "Ha" reads "H1a1". Reading
  // does not empty the ring.
  std::string Ring(int channel) { return test::RingContents(state, channel); }

  // Declared before dialogs, which refers to it: it is built first and destroyed last.
  ProgramState state;
  ScriptedPrompts prompts;
  RecordingTones tones;
  ScriptedDialogs dialogs;
};

TEST_F(ChannelInputTest, TheThreeRefusalsShowTheirBoxAndChangeNothing) {
  struct Case {
    int synced, sendActive, inputActive;
    char key;
    const char* title;
  } cases[] = {
      {0, 0, 0, 'x', "Verbindung zum TNC momentan unterbrochen"},
      {0, 0, 0, 27, "Verbindung zum TNC momentan unterbrochen"},
      {1, 1, 0, 'x', "ASCII-Transfer ist aktiv"},
      {1, 1, 0, 13, "ASCII-Transfer ist aktiv"},
      {1, 0, 1, 'x', "Na watten nu"},
      {1, 0, 1, 27, "Na watten nu"},
  };
  int focused = 0;
  state.session.FocusInputDialog = [&] { ++focused; };
  // Each row sets one cause. Escape is missing from the rows for an active send because it is
  // allowed there, as the next test shows.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    state.TncSynced = k.synced;
    state.channels[2].SendActive = k.sendActive;
    state.InputActive = k.inputActive;
    // Cleared for each row, so the count of one box belongs to that row. After the loop the box of
    // the last row is left for the text check.
    prompts.shown.clear();
    EXPECT_EQ(Ask(k.key), InputOutcome::Refused);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, k.title);
    EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
    // A refusal must not reset the flag, since it belongs to the dialog that is still open.
    EXPECT_EQ(state.InputActive, k.inputActive);
  }
  EXPECT_TRUE(dialogs.ran.empty());
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(focused, 2);  // the open dialog was brought forward each time
  EXPECT_EQ(prompts.shown[0].text,
            "Es ist bereits ein Eingabefenster aktiv, bitte beenden Sie zuerst den anderen "
            "Eingabedialog.\n\n");
}

TEST_F(ChannelInputTest, EscapeDuringAnAsciiSendStillOpensTheCommandDialog) {
  state.channels[2].SendActive = true;
  dialogs.accept = false;
  EXPECT_EQ(Ask(27), InputOutcome::Cancelled);
  EXPECT_EQ(dialogs.ran, std::vector<std::string>{"command"});
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ChannelInputTest, TheKeyChoosesTheDialogAndInputActiveCoversIt) {
  dialogs.accept = false;
  Ask('x');
  Ask(13);
  Ask(27);
  EXPECT_EQ(dialogs.ran, (std::vector<std::string>{"text:x", "text:\r", "command"}));
  // Holds what the last dialog saw, the command dialog opened by Escape. After it closes the flag
  // must be off even though the input was cancelled.
  EXPECT_EQ(dialogs.inputActiveSeen, 1);
  EXPECT_FALSE(state.InputActive);
}

TEST_F(ChannelInputTest, AcceptedTextGoesOutAsOneInfoFrameEndingInCrWithItsEcho) {
  dialogs.line = "Hallo OM";
  EXPECT_EQ(Ask('H'), InputOutcome::Sent);
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 Hallo OM\r"});
  EXPECT_EQ(Ring(2), "H1a1l1l1o1 1O1M1\r1");
  // Sending raises the poll level of the channel that the frame went to.
  EXPECT_EQ(state.channels[2].PollState.load(), PollLevel::kBusy);
  // Without echo nothing goes into the ring.
  dialogs.line = "leise";
  dialogs.echo = false;
  state.CurrentChannel = 3;
  Ask('l', 3);
  EXPECT_EQ(Frames(), std::vector<std::string>{"3 0 leise\r"});
  EXPECT_EQ(Ring(3), "");
}

TEST_F(ChannelInputTest, WithCrSendsAtOnceEnterSendsALoneCarriageReturnWithoutADialog) {
  state.settings.CrSendsAtOnce = 1;
  // Enter sent at once has no dialog to ask about the echo, so it uses this remembered choice.
  state.session.InputEcho = true;
  EXPECT_EQ(Ask(13), InputOutcome::Sent);
  EXPECT_TRUE(dialogs.ran.empty());
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 \r"});
  Ask('a');  // another key still opens the dialog
  EXPECT_EQ(dialogs.ran, std::vector<std::string>{"text:a"});
}

TEST_F(ChannelInputTest, EnterAtOnceTakesTheEchoOfTheDialogAcceptedLast) {
  state.settings.CrSendsAtOnce = 1;
  dialogs.line = "x";
  dialogs.echo = false;
  Ask('x');
  // Throws away the frame of the dialog, so the next check sees just the one Enter sends.
  Frames();
  Ask(13);
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 \r"});
  EXPECT_EQ(Ring(2), "");

  dialogs.echo = true;
  Ask('x');
  Frames();
  EXPECT_EQ(Ring(2), "x1\r1");
  Ask(13);
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 \r"});
  EXPECT_EQ(Ring(2), "x1\r1\r1");  // the ring keeps what the fetch has not taken
}

TEST_F(ChannelInputTest, CommandsSetTheirChannelFields) {
  struct Case {
    const char* line;
    int cntDisable;
    const char* qrg;
    int userAsked;
  } cases[] = {
      {"l", 0, "145.300", 1},    {"L 2", 0, "145.300", 1},
      {"c DB0XYZ", 5, " - ", 0}, {"C DL1ABC via DB0AA", 5, " - ", 0},
      {"m n", 0, "145.300", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.line);
    ChannelState& c = state.channels[2];
    // Reset for every row, since values left by the row before could hide a field that was not
    // set.
    c.CntDisableCTEXT = 0;
    c.UserAskedStatus = false;
    c.CntLinkPoll = 0;
    state.QrgText.Set("145.300");
    dialogs.line = k.line;
    dialogs.echo = false;
    EXPECT_EQ(Ask(27), InputOutcome::Sent);
    // The command goes out as typed, without the CR that ends a text frame. Upper and lower case
    // have the same effect: "l" and "L 2" mark the status as asked for, "c" and "C" set the
    // counter to 5 and replace the frequency text, and "m n" does neither.
    EXPECT_EQ(Frames(), std::vector<std::string>{std::string("2 1 ") + k.line});
    EXPECT_EQ(c.CntDisableCTEXT, k.cntDisable);
    EXPECT_EQ(state.QrgText.Get(), k.qrg);
    EXPECT_EQ(c.UserAskedStatus.load(), k.userAsked);
    EXPECT_EQ(c.CntLinkPoll, 45);  // LinkPollInterval 50 - 5: asked again on the 7th tick
  }
}

TEST_F(ChannelInputTest, ACommandWithEchoIsEchoedAsOwnText) {
  dialogs.line = "l";
  dialogs.echo = true;
  Ask(27);
  // The echo is "* ", the command and a line feed, each character with attribute 1.
  EXPECT_EQ(Ring(2), "*1 1l1\n1");
}

TEST_F(ChannelInputTest, AnEmptyCommandIsNotSent) {
  ChannelState& c = state.channels[2];
  c.UserAskedStatus = true;
  // A value other than 0 and 45 shows that the counter was left alone. The outcome is still Sent,
  // so it tells that the dialog was accepted, not that a frame was queued.
  c.CntLinkPoll = 12;
  dialogs.line = "";
  EXPECT_EQ(Ask(27), InputOutcome::Sent);
  EXPECT_TRUE(Frames().empty());
  EXPECT_TRUE(c.UserAskedStatus.load());
  EXPECT_EQ(c.CntLinkPoll, 12);
  EXPECT_EQ(Ring(2), "");
}

TEST_F(ChannelInputTest, TheResultGoesToCurrentChannel) {
  state.CurrentChannel = 4;
  dialogs.line = "fuer vier";
  dialogs.echo = false;
  // The input is asked for on channel 1, yet the frame carries channel 4: the target comes from
  // CurrentChannel, not from the argument.
  Ask('f', 1);
  EXPECT_EQ(Frames(), std::vector<std::string>{"4 0 fuer vier\r"});
}

}  // namespace
}  // namespace qvrx
