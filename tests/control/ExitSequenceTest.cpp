/*
 * Drives ExitSequence through its scripted windows and prompts and checks which steps run, in
 * which order, and what they leave on disk, in the transmit queue and in ProgramState. The
 * callbacks set up by the fixture append a word to steps when they are called, so one vector
 * comparison proves the order and shows that nothing else was asked. A confirmed exit clears
 * KeepRunning, while a cancelled or stopped one leaves it set. No serial worker runs here, so a
 * test that wants the TNC to leave host mode sets HostModeLeft itself from onWait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/ExitSequence.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/TncInit.h"
#include "platform/Tones.h"
#include "session/SessionBuffers.h"
#include "support/FakeWindows.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;

class ExitSequenceTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so dir is already in place when TNC.EXI is written
  // under its bare name.
  ExitSequenceTest() {
    state->TxQueue.FullWaitMs = 1;
    state->settings.EchoTncCommands = 0;
    // Four lines, of which only "Y 0" and "M N" are expected in the queue; the comment and the
    // empty line are there to be skipped. Binary mode keeps the \r\n ends as written.
    std::ofstream("TNC.EXI", std::ios::binary) << "# back to terminal mode\r\nY 0\r\n\r\nM N\r\n";
    for (int ch = 0; ch < kChannels; ++ch) {
      windows.exists[ch] = true;
      windows.text[ch].SetText("Kanal " + std::to_string(ch) + "\n");
      state->channels[ch].TextCtl = &windows.text[ch];
    }
    dialogs.askSaveEditor = [this] {
      steps.push_back("editor");
      return editorAnswer;
    };
    dialogs.abortSends = [this] { steps.push_back("abortSends"); };
    // The preset is written to c first and dialogChoice replaces it as a whole. c is filled even
    // when dialogAnswer is false, so a cancelled dialog still hands choices back.
    dialogs.exitDialog = [this](bool synced, ExitChoices& c) {
      steps.push_back(std::string("dialog ") + (synced ? "synced" : "not synced"));
      // What dialog 607 offers: both save boxes checked, the reset box only with the TNC up.
      c = {1, 1, synced ? 1 : 0};
      if (dialogChoice) c = *dialogChoice;
      return dialogAnswer;
    };
    // With onWait empty the wait returns and HostModeLeft is untouched, which plays a TNC that
    // does not react.
    dialogs.waitForTncReset = [this] {
      steps.push_back("wait");
      if (onWait) onWait();
    };
    // The check inside holds the order: the main loop must already be told to stop when the quit
    // message is posted again.
    dialogs.postQuit = [this] {
      steps.push_back("postQuit");
      EXPECT_FALSE(state->KeepRunning);
    };
  }

  // The callbacks read the fixture's members when they are called, so a test may still change its
  // answers after this.
  ExitSequence Make() { return ExitSequence(*state, prompts, windows, tnc, dialogs); }

  // "kind channel text" of every queued request.
  std::vector<std::string> Queued() {
    // Take empties the queue, so a second call lists only what was queued since the first. A frame
    // "Y 0" on channel 0 becomes "2 0 Y 0", a request without text just "4 0".
    std::vector<std::string> out;
    TxFrame f;
    while (state->TxQueue.Take(f)) {
      out.push_back(std::to_string(f.Kind) + " " + std::to_string(f.Channel) +
                    (f.Kind == kKindFrame ? " " + std::string(f.FrameBytes()) : ""));
    }
    return out;
  }

  // Declared first, so the directory is built before the other members and removed after them.
  test::ScopedTempDir dir;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ScriptedPrompts prompts;
  test::FakeWindows windows;
  RecordingTones tones;
  // Bound to state, tones and prompts, which therefore have to be declared above it.
  TncInit tnc{*state, tones, prompts};
  test::ScriptedExitWindows dialogs;
  std::vector<std::string> steps;
  // 1 lets the exit go on, 0 stops it before anything else is asked.
  int editorAnswer = 1;
  bool dialogAnswer = true;
  // Left empty, the preset of the exit dialog stands.
  std::optional<ExitChoices> dialogChoice;
  std::function<void()> onWait;
};

TEST_F(ExitSequenceTest, ResetCheckedRunsEveryStepInItsOrder) {
  state->TncSynced = true;
  state->HostLinkUp = true;
  // Run returns only after the wait, so the state in the middle of the sequence can be checked
  // only from in here.
  onWait = [this] {
    // By the time of the wait: the farewell is shown, TNC.EXI and then the leave request are
    // queued, the settings and all five buffers are on disk, and the loop still runs.
    EXPECT_EQ(state->status.Text(), "Und tschüss ... (0)");
    EXPECT_EQ(Queued(), (std::vector<std::string>{"2 0 Y 0", "2 0 M N", "4 0"}));
    EXPECT_TRUE(state->ExitPending);
    EXPECT_FALSE(state->HostModeLeft);
    EXPECT_TRUE(fs::exists("QVRX.INI"));
    for (int ch = 0; ch < kChannels; ++ch) EXPECT_TRUE(fs::exists(SessionBufferFileName(ch))) << ch;
    EXPECT_TRUE(state->KeepRunning);
    state->HostModeLeft = true;  // the serial worker took the TNC out of host mode
  };
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor", "dialog synced", "wait"}));
  EXPECT_EQ(exit.Choices(), (ExitChoices{1, 1, 1}));
  EXPECT_FALSE(state->KeepRunning);
  EXPECT_TRUE(prompts.shown.empty());  // no question, no closing notice
}

// TncSynced keeps its default, so the dialog offers {1, 1, 0}: the settings are saved, but nothing
// is queued for the TNC.
TEST_F(ExitSequenceTest, TncNotSynchronisedSendsNoExiAndShowsNoWait) {
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor", "dialog not synced"}));
  EXPECT_TRUE(Queued().empty());
  EXPECT_TRUE(state->HostModeLeft);
  EXPECT_FALSE(state->ExitPending);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(fs::exists("QVRX.INI"));
  EXPECT_FALSE(state->KeepRunning);
}

TEST_F(ExitSequenceTest, ResetUncheckedLeavesTheTncInHostMode) {
  state->TncSynced = true;
  dialogChoice = ExitChoices{0, 0, 0};
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor", "dialog synced"}));
  EXPECT_TRUE(Queued().empty());
  // Set although the TNC was never asked to leave: without a reset there is nothing to wait for,
  // and no closing notice may follow.
  EXPECT_TRUE(state->HostModeLeft);
  // Neither box for saving was ticked.
  EXPECT_FALSE(fs::exists("QVRX.INI"));
  EXPECT_FALSE(fs::exists(SessionBufferFileName(0)));
  EXPECT_EQ(state->status.Text(), "Und tschüss ... (0)");
}

// onWait is not set, so HostModeLeft is still false after the wait. That costs the user a notice
// but must not keep the program open.
TEST_F(ExitSequenceTest, TncThatStaysInHostModeGetsTheClosingNoticeAndTheProgramEnds) {
  state->TncSynced = true;
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Hinweis zum Abschluß");
  EXPECT_EQ(prompts.shown[0].text,
            "Der TNC ließ sich nicht in den Terminalmodus zurücksetzen und ist daher vermutlich "
            "noch im Hostmodus !\n\n");
  EXPECT_FALSE(state->KeepRunning);
}

TEST_F(ExitSequenceTest, CancelledDialogKeepsRunningAndChangesNothing) {
  state->TncSynced = true;
  dialogAnswer = false;
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Cancelled);
  EXPECT_TRUE(state->KeepRunning);
  // The dialog had filled in {1, 1, 1} before it was cancelled; none of that may be taken over.
  EXPECT_EQ(exit.Choices(), ExitChoices{});
  EXPECT_TRUE(Queued().empty());
  EXPECT_FALSE(state->ExitPending);
  EXPECT_EQ(state->status.Text(), "");
  EXPECT_FALSE(fs::exists("QVRX.INI"));
  EXPECT_FALSE(fs::exists(SessionBufferFileName(1)));

  // The user can still leave afterwards.
  dialogAnswer = true;
  onWait = [this] { state->HostModeLeft = true; };
  // The same object runs again, so a cancel must not count as a finished exit.
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_FALSE(state->KeepRunning);
}

TEST_F(ExitSequenceTest, EditorThatStopsTheExitComesFirst) {
  editorAnswer = 0;
  // A running send would raise its question next; that no prompt is shown proves the editor is
  // asked before it.
  state->channels[2].SendActive = true;
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::KeepRunning);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor"}));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(state->KeepRunning);
}

TEST_F(ExitSequenceTest, RunningSendAnsweredNoDoesNothing) {
  state->channels[3].SendActive = true;
  prompts.yesNo = {false};
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::KeepRunning);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "YesNo");
  EXPECT_EQ(prompts.shown[0].title, "Hinweis zum Abschluß");
  EXPECT_EQ(prompts.shown[0].text,
            "Achtung: Es ist momentan ein Filetransfer aktiv !\n\nWenn Sie Quorvex/2 jetzt "
            "beenden, kann der Transfer nicht erfolgreich abgeschlossen werden.\n\nWollen Sie "
            "das Programm trotzdem beenden ?\n\n");
  EXPECT_EQ(steps, (std::vector<std::string>{"editor"}));
  EXPECT_TRUE(state->KeepRunning);
  EXPECT_EQ(state->status.Text(), "");
}

TEST_F(ExitSequenceTest, RunningSendAnsweredYesAbortsTheSendsBeforeTheDialog) {
  state->channels[1].SendActive = true;
  prompts.yesNo = {true};
  // Keeps the test short of the saving steps; only the order up to the dialog matters here.
  dialogAnswer = false;  // the aborts stand even when the exit is then cancelled
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Cancelled);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor", "abortSends", "dialog not synced"}));
}

TEST_F(ExitSequenceTest, MonitorChannelSendIsNoFileTransfer) {
  state->channels[0].SendActive = true;  // only sessions send files
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ExitSequenceTest, QuitIsPostedAgainOnlyForAQuitMessage) {
  {
    ExitSequence exit = Make();
    EXPECT_EQ(exit.Run(ExitMessage::Quit), ExitResult::Confirmed);
    EXPECT_EQ(steps.back(), "postQuit");
  }
  steps.clear();
  // The first run cleared it. The second run also needs a new object, because a confirmed sequence
  // does not go through its steps again.
  state->KeepRunning = true;
  ExitSequence exit = Make();
  EXPECT_EQ(exit.Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "postQuit"), 0);
}

TEST_F(ExitSequenceTest, ConfirmedOnceAndNotReentered) {
  // A pointer, so that the callback can refer to the sequence before it is built.
  std::unique_ptr<ExitSequence> exit;
  // Starts with a value the nested call must not return, so the check below cannot pass by
  // accident.
  ExitResult inner = ExitResult::Confirmed;
  dialogs.exitDialog = [&](bool, ExitChoices& c) {
    steps.push_back("dialog");
    // A second close while the dialog is up does nothing.
    inner = exit->Run(ExitMessage::Close);
    EXPECT_TRUE(exit->Running());
    c = {0, 0, 0};
    return true;
  };
  exit = std::make_unique<ExitSequence>(*state, prompts, windows, tnc, dialogs);
  EXPECT_EQ(exit->Run(ExitMessage::Close), ExitResult::Confirmed);
  EXPECT_EQ(inner, ExitResult::KeepRunning);
  EXPECT_FALSE(exit->Running());
  // Answered from the finished run: steps gains neither a second "editor" nor a "postQuit", even
  // for a quit message.
  EXPECT_EQ(exit->Run(ExitMessage::Quit), ExitResult::Confirmed);
  EXPECT_EQ(steps, (std::vector<std::string>{"editor", "dialog"}));
}

}  // namespace
}  // namespace qvrx
