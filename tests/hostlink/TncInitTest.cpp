/*
 * Runs TncInit against a real ProgramState and checks what it leaves behind: requests in the
 * transmit queue, echo text in a channel's ring, message boxes and state flags. No worker thread
 * is running here, so requests stay queued until a test takes them out, and their order can be
 * compared exactly. The tests go from single commands and command files, through synchronisation
 * requests and the steps that follow a synchronisation, to the exit sequence. SyncedStepsTest
 * merges requests, texts, waits, tones and the title into one log, because the order between them
 * matters there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/TncInit.h"
#include "platform/Tones.h"
#include "support/RecordingTones.h"
#include "support/ScriptedInitSteps.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// A queued request as the tests compare it: "kind ch code text".
std::string Describe(const TxFrame& f) {
  // A frame's text comes from FrameBytes(), while other kinds are read as a C string up to the
  // first zero byte. A request without payload therefore ends in a blank, as in "4 0 0 ".
  std::string text =
      f.Kind == kKindFrame ? std::string(f.FrameBytes()) : std::string(f.Payload.data());
  return std::to_string(f.Kind) + " " + std::to_string(f.Channel) + " " + std::to_string(f.Code) +
         " " + text;
}

// Members are built in declaration order, so state, tones and prompts must stand before init,
// which is constructed from them, and now before the first call of the clock lambda.
class TncInitTest : public ::testing::Test {
 protected:
  TncInitTest() {
    state.TxQueue.FullWaitMs = 1;
    state.settings.MyCall = "DL1ABC";
    // Echo is off unless a test turns it on, so text in a ring can be traced to that test's own
    // setting.
    state.settings.EchoTncCommands = 0;
  }

  // Empties the queue as it reads, so a second call shows just the requests stored since the
  // first.
  std::vector<std::string> TakeAll() {
    std::vector<std::string> out;
    TxFrame f;
    while (state.TxQueue.Take(f)) out.push_back(Describe(f));
    return out;
  }
  std::vector<std::string> TakeTexts() {
    std::vector<std::string> out;
    TxFrame f;
    while (state.TxQueue.Take(f)) out.emplace_back(f.FrameBytes());
    return out;
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    // Binary mode keeps "\r\n" and bytes above 0x7F exactly as given. The temporary stream closes
    // at the end of this statement, so the file is complete before init opens it.
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Walks a local index from the read to the write position, wrapping at kRxRingSize, and does not
  // move the ring's reader. Calling it twice returns the same text again plus anything added
  // since.
  std::string DrainRing(int channel) {
    std::string text;
    RxRing& ring = state.channels[channel].Ring;
    for (std::uint32_t i = ring.ReadIndex(); i != ring.WriteIndex(); i = (i + 1) % kRxRingSize)
      text += static_cast<char>(ring.DataAt(i));
    return text;
  }

  test::ScopedTempDir dir;
  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  // Hour, minute, second, day and month have one digit each, so the blank padding shows in the
  // clock commands.
  LocalDateTime now{2004, 3, 5, 9, 7, 3};
  // The lambda reads now at each call, so a test may change the time after construction.
  TncInit init{state, tones, prompts, [this] { return now; }};
};

struct CommandFileCase {
  const char* name;
  std::string content;
  std::vector<std::string> commands;
};

class CommandFileTest : public TncInitTest,
                        public ::testing::WithParamInterface<CommandFileCase> {};

// The return value must equal the number of commands queued. Each is expected as kind 2 (frame),
// channel 0, code 1 (command), followed by its text.
TEST_P(CommandFileTest, SendsEachPieceAsOneCommandOnChannelZero) {
  const CommandFileCase& c = GetParam();
  WriteFile("TNC.INI", c.content);
  EXPECT_EQ(init.SendTncCommandFile("TNC.INI"), static_cast<int>(c.commands.size()));
  std::vector<std::string> expected;
  for (const std::string& cmd : c.commands) expected.push_back("2 0 1 " + cmd);
  EXPECT_EQ(TakeAll(), expected);
  EXPECT_TRUE(prompts.shown.empty());
}

// 180 characters without a line end, made to split into pieces of 79, 79 and 22. A different
// letter per piece shows a cut in the wrong place.
const std::string k180 = std::string(79, 'a') + std::string(79, 'b') + std::string(22, 'c');

// A '#' counts differently by position. At the start of a line it drops the line through its line
// end, however many pieces that takes. At the start of a later piece it drops that piece alone: 79
// 'a', then '#' with 78 'b' (79 again, dropped), then "tail", which is still sent. A line of
// exactly 79 characters must not yield an extra empty command from its line end.
INSTANTIATE_TEST_SUITE_P(
    Files, CommandFileTest,
    ::testing::Values(
        CommandFileCase{"CommentEmptyAndCommand", "# Parameter\n\nM UISC\n", {"M UISC"}},
        CommandFileCase{"CrLfLineEnds", "# x\r\n\r\nT 50\r\nO 7\r\n", {"T 50", "O 7"}},
        CommandFileCase{"LastLineWithoutLineEnd", "T 50\nO 7", {"T 50", "O 7"}},
        CommandFileCase{"LongLineInPieces",
                        k180 + "\n",
                        {std::string(79, 'a'), std::string(79, 'b'), std::string(22, 'c')}},
        CommandFileCase{"HashPieceInsideLongLineSkipped",
                        std::string(79, 'a') + "#" + std::string(78, 'b') + "tail\nX\n",
                        {std::string(79, 'a'), "tail", "X"}},
        CommandFileCase{
            "Exactly79ThenCrLf", std::string(79, 'z') + "\r\nY\r\n", {std::string(79, 'z'), "Y"}},
        CommandFileCase{"Cp850BytesAsTheyAre", "I \x8e\x99\x9a\n", {"I \x8e\x99\x9a"}},
        CommandFileCase{"HashOnlyAtLineStartIsAComment", "#c\nU 1 #x\n", {"U 1 #x"}},
        // The rest of a long comment must not reach the TNC as commands ("I DL9ZZZ" would
        // set its callsign).
        CommandFileCase{"LongCommentLineIsSkippedWhole",
                        "# " + std::string(77, '-') + "I DL9ZZZ and more comment text\nX\n",
                        {"X"}},
        CommandFileCase{
            "CommentOfThreePiecesWithCrLf", "#" + std::string(200, 'k') + "\r\nY\r\n", {"Y"}},
        CommandFileCase{
            "CommentEndingOnAPieceBoundary", "#" + std::string(78, 'k') + "\nZ\n", {"Z"}},
        CommandFileCase{"EmptyFile", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TncInitTest, CommandFileEchoFollowsTheSetting) {
  WriteFile("TNC.INI", "M N\n");
  state.settings.EchoTncCommands = 1;
  init.SendTncCommandFile("TNC.INI");
  EXPECT_EQ(DrainRing(0), "* M N\n");
  state.settings.EchoTncCommands = 0;
  // With echo off the ring must stay as it was. The expected text is the same as before because
  // DrainRing does not consume it.
  init.SendTncCommandFile("TNC.INI");
  EXPECT_EQ(DrainRing(0), "* M N\n");
  EXPECT_EQ(TakeTexts(), (std::vector<std::string>{"M N", "M N"}));
}

// The result -1 keeps a file that cannot be opened apart from an empty one, which gives 0.
TEST_F(TncInitTest, MissingCommandFileIsReportedInABoxCaptionedWithItsName) {
  EXPECT_EQ(init.SendTncCommandFile("TNC.EXI"), -1);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Message");
  EXPECT_EQ(prompts.shown[0].title, "TNC.EXI");
  EXPECT_EQ(prompts.shown[0].text,
            "Tut mir leid, die TNC-Befehlsdatei kann nicht geöffnet werden.");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_TRUE(state.TxQueue.IsEmpty());
}

// Fields are two wide and filled with a blank, and the year is taken modulo 100: 2004 gives " 4",
// 2000 gives " 0" and 1999 gives "99".
TEST(TncClockCommands, NumbersPaddedWithBlanksAndTwoDigitYear) {
  struct Case {
    LocalDateTime t;
    const char* time;
    const char* date;
  };
  for (const Case& c : {Case{{2004, 3, 5, 9, 7, 3}, "K  9: 7: 3", "K  5. 3. 4"},
                        Case{{1999, 12, 31, 23, 59, 58}, "K 23:59:58", "K 31.12.99"},
                        Case{{2000, 1, 10, 0, 0, 0}, "K  0: 0: 0", "K 10. 1. 0"}}) {
    const auto cmds = TncClockCommands(c.t);
    EXPECT_EQ(cmds[0], c.time);
    EXPECT_EQ(cmds[1], c.date);
  }
}

TEST_F(TncInitTest, ClockAndCallsignGoToChannelZeroWithTheEchoSetting) {
  state.settings.EchoTncCommands = 1;
  init.SetTncClock();
  init.SetTncCallsign("DL1ABC-7");
  EXPECT_EQ(TakeAll(),
            (std::vector<std::string>{"2 0 1 K  9: 7: 3", "2 0 1 K  5. 3. 4", "2 0 1 I DL1ABC-7"}));
  EXPECT_EQ(DrainRing(0), "* K  9: 7: 3\n* K  5. 3. 4\n* I DL1ABC-7\n");
}

// The two requests on channel 3 together lower its counter once, from 2 to 1, and a counter at 0
// stays there instead of going negative. Channel 2 gets just the link request, which must not set
// ConnStatusRequested.
TEST_F(TncInitTest, StatusRequestsWithoutEcho) {
  state.channels[3].CntDisableCTEXT = 2;
  state.channels[2].CntDisableCTEXT = 0;
  init.RequestConnectStatus(3);
  init.RequestLinkStatus(3);
  init.RequestLinkStatus(2);
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"2 3 1 c", "2 3 1 l", "2 2 1 l"}));
  EXPECT_TRUE(state.channels[3].ConnStatusRequested);
  EXPECT_FALSE(state.channels[2].ConnStatusRequested);
  EXPECT_EQ(state.channels[3].CntDisableCTEXT, 1);
  EXPECT_EQ(state.channels[2].CntDisableCTEXT, 0);
  EXPECT_EQ(DrainRing(3), "");
}

// The mode value is itself the Kind of the queued request. Commands still waiting are discarded,
// and HostLinkUp drops at once, before the request is served.
TEST_F(TncInitTest, QueueSyncRequestReplacesWhateverWaitsWithOneRequestOfTheModesKind) {
  for (int mode : {kInitModeResync, kInitModeHostModeOn, kInitModeHostModeTest}) {
    SCOPED_TRACE(mode);
    init.SetTncCallsign("DL1ABC");
    init.RequestLinkStatus(1);
    // Raised again in each round, so the check below shows that this call lowered it.
    state.HostLinkUp = true;
    EXPECT_TRUE(init.QueueSyncRequest(mode));
    EXPECT_FALSE(state.HostLinkUp);
    TxFrame f;
    ASSERT_TRUE(state.TxQueue.Take(f));
    EXPECT_EQ(f.Kind, mode);
    EXPECT_EQ(f.Channel, 0);
    EXPECT_EQ(f.Code, 0);
    EXPECT_EQ(f.LenByte, 0);
    EXPECT_EQ(f.Payload[0], '\0');
    EXPECT_TRUE(state.TxQueue.IsEmpty());
  }
}

TEST_F(TncInitTest, QueueSyncRequestClearsTheAbortOfAnEarlierSynchronisation) {
  for (const auto& [mode, cleared] : {std::pair{kInitModeResync, true},
                                      {kInitModeHostModeOn, true},
                                      {kInitModeHostModeTest, false}}) {
    SCOPED_TRACE(mode);
    state.InitAbort = true;
    EXPECT_TRUE(init.QueueSyncRequest(mode));
    EXPECT_EQ(state.InitAbort.load(), !cleared);
    TakeAll();
  }
  // A synchronisation that is running keeps its abort.
  state.InitAbort = true;
  // The refusal must come before the abort flag is touched; otherwise a second request would
  // cancel the user's abort of the synchronisation in progress.
  state.SyncBusy = true;
  EXPECT_FALSE(init.QueueSyncRequest(kInitModeHostModeOn));
  EXPECT_TRUE(state.InitAbort);
}

// A refused request has no side effects: the waiting command stays queued and HostLinkUp keeps its
// value.
TEST_F(TncInitTest, QueueSyncRequestWhileSyncBusyQueuesNothing) {
  init.RequestLinkStatus(1);
  state.SyncBusy = true;
  state.HostLinkUp = true;
  EXPECT_FALSE(init.QueueSyncRequest(kInitModeHostModeOn));
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"2 1 1 l"}));
}

// kKindFrame is a valid queue kind but no synchronisation mode, so it is refused with its number
// in the status line.
TEST_F(TncInitTest, QueueSyncRequestRefusesAModeWithoutSynchronisation) {
  EXPECT_FALSE(init.QueueSyncRequest(kKindFrame));
  EXPECT_TRUE(state.TxQueue.IsEmpty());
  EXPECT_EQ(state.status.Text(), "Initialize_TNC: invalid mode (2)");
}

// Runs the steps with waits that record themselves and go on at once, keeping one log of
// texts, waits (with the requests queued before them), beeps, title and the end.
class SyncedStepsTest : public TncInitTest {
 protected:
  // Because wait calls next() directly, the whole chain has finished when this returns, while the
  // local hooks still exist. The log is not cleared here, so a test that runs the steps twice must
  // clear it itself.
  std::vector<std::string> Run(bool synced) {
    test::ScriptedInitSteps hooks;
    hooks.append = [this](std::string_view text) { Log("text " + std::string(text)); };
    hooks.wait = [this](int ms, std::function<void()> next) {
      // The status text goes into the entry too, so an empty status leaves a trailing blank, as in
      // "wait 300 ".
      Log("wait " + std::to_string(ms) + " " + state.status.Text());
      next();
    };
    hooks.setControlTitle = [this](const std::string& t) { Log("title " + t); };
    hooks.done = [this] { Log("done"); };
    if (synced) {
      init.RunSyncedSteps(hooks);
    } else {
      init.RunAbortedSteps(hooks);
    }
    return log;
  }
  // Logs the requests queued and the tones started since the last entry, then `entry`.
  void Log(const std::string& entry) {
    // Requests are written before tones, so the log does not tell which came first when both fall
    // between two entries.
    TxFrame f;
    while (state.TxQueue.Take(f))
      log.push_back("frame " + std::to_string(f.Channel) + " " + std::string(f.FrameBytes()));
    const auto played = tones.Played();
    // Played() keeps growing, so tonesLogged remembers how far it has been copied, across several
    // runs as well.
    for (; tonesLogged < played.size(); ++tonesLogged)
      log.push_back("beep " + std::to_string(played[tonesLogged].first) + "/" +
                    std::to_string(played[tonesLogged].second));
    log.push_back(entry);
  }
  std::vector<std::string> log;
  std::size_t tonesLogged = 0;
};

// How every synchronisation ends: the connect and link status requests, the tones, the title.
const std::vector<std::string> kStatusRequestsAndEnd{"text Connectstatus anfordern...\r",
                                                     "frame 1 c",
                                                     "frame 2 c",
                                                     "frame 3 c",
                                                     "frame 4 c",
                                                     "wait 300 ",
                                                     "text Linkstatus anfordern...\r",
                                                     "frame 1 l",
                                                     "frame 2 l",
                                                     "frame 3 l",
                                                     "frame 4 l",
                                                     "text \rfertig !\r",
                                                     "beep 400/50",
                                                     "beep 800/50",
                                                     "beep 1200/50",
                                                     "beep 1600/50",
                                                     "title Quorvex/2 - Steuerfenster",
                                                     "wait 500 TNC Sync i.O. (0)",
                                                     "done"};

// ResyncOnly decides whether the parameter, clock and callsign steps run. It must be true
// afterwards, so that the next synchronisation skips them.
TEST_F(SyncedStepsTest, FirstSynchronisationSendsTheParametersThenTheStatusRequests) {
  WriteFile("TNC.INI", "# Parameter\nM UISC\nT 50\n");
  state.ResyncOnly = false;
  std::vector<std::string> expected{"text TNC-Parameterdatei schicken...\r",
                                    "frame 0 M UISC",
                                    "frame 0 T 50",
                                    "text TNC-Datum und Uhrzeit setzen...\r",
                                    "frame 0 K  9: 7: 3",
                                    "frame 0 K  5. 3. 4",
                                    "text TNC-MyCall setzen...\r",
                                    "frame 0 I DL1ABC"};
  expected.insert(expected.end(), kStatusRequestsAndEnd.begin(), kStatusRequestsAndEnd.end());
  EXPECT_EQ(Run(true), expected);
  EXPECT_TRUE(state.ResyncOnly);
  for (int ch = 1; ch <= 4; ++ch) EXPECT_TRUE(state.channels[ch].ConnStatusRequested);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SyncedStepsTest, ResynchronisationOnlyAsksForTheStatus) {
  // The file exists, so the absence of its command in the log shows that it was skipped, not
  // missing.
  WriteFile("TNC.INI", "M UISC\n");
  state.ResyncOnly = true;
  EXPECT_EQ(Run(true), kStatusRequestsAndEnd);
}

TEST_F(SyncedStepsTest, TheExtendedPollIsAskedForWithTheConnectStatusOnlyWhenWanted) {
  for (const int wanted : {0, 1}) {
    SCOPED_TRACE(wanted);
    log.clear();
    state.ResyncOnly = true;
    state.ExtPollWanted = wanted;
    state.ExtPollOk = true;  // from an earlier TNC: asked again
    // The previous round left "TNC Sync i.O. (0)" in the status line, which would otherwise appear
    // in this round's first wait entry.
    state.status.SetText("");
    std::vector<std::string> expected = kStatusRequestsAndEnd;
    // Indexes 0 to 4 hold the text and the four "c" requests, so the extra request lands at index
    // 5, just before "wait 300 ".
    if (wanted) expected.insert(expected.begin() + 5, "frame 255 G");
    EXPECT_EQ(Run(true), expected);
    EXPECT_FALSE(state.ExtPollOk.load());
  }
}

TEST_F(SyncedStepsTest, MissingTncIniIsReportedAndTheStepsGoOn) {
  state.ResyncOnly = false;
  Run(true);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "TNC.INI");
  // Entry 0 is the text announcing the parameter file. With no commands queued from it, the clock
  // step follows directly at index 1.
  EXPECT_EQ(log.at(1), "text TNC-Datum und Uhrzeit setzen...\r");
  EXPECT_EQ(log.at(2), "frame 0 K  9: 7: 3");
  EXPECT_EQ(log.back(), "done");
  EXPECT_TRUE(state.ResyncOnly);
}

// An abort sends no status requests, plays no tones and sets no title, but done must still be
// called.
TEST_F(SyncedStepsTest, AbortWaitsThenEnds) {
  EXPECT_EQ(Run(false), (std::vector<std::string>{"wait 500 ", "done"}));
}

TEST(ProgressLines, TextsInCodePage850) {
  EXPECT_EQ(ProgressLineText(1), "Auf Hostmode testen...\r");
  EXPECT_EQ(ProgressLineText(4), "TNC ist synchronisiert !\r");
  EXPECT_EQ(ProgressLineText(6), "\rInitialisierung abgebrochen.\r");
  // The literal is split after \x81 because a hex escape takes in as many hex digits as follow,
  // and the 'c' would become part of it.
  EXPECT_EQ(ProgressLineText(7),
            "Schnittstelle zur\x81"
            "cksetzen...\r");
  EXPECT_EQ(ProgressLineText(5), "");
}

TEST_F(TncInitTest, ExitResetSendsTncExiBeforeTheLeaveRequest) {
  WriteFile("TNC.EXI", "# Ende\nM N\nK\n");
  state.TncSynced = true;
  // Preset to true to show that the reset clears it. It becomes true again once the worker has
  // written the leave frame.
  state.HostModeLeft = true;
  init.ResetTncAtExit(true);
  EXPECT_TRUE(state.ExitPending);
  EXPECT_FALSE(state.HostModeLeft);
  // The leave request must be last: commands queued behind it would reach a TNC that is no longer
  // in host mode.
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"2 0 1 M N", "2 0 1 K", "4 0 0 "}));
}

// The failed file is reported in a box, but it must not keep the leave request from being queued.
TEST_F(TncInitTest, ExitResetWithMissingTncExiStillLeavesHostMode) {
  state.TncSynced = true;
  init.ResetTncAtExit(true);
  EXPECT_EQ(prompts.Summary(), (std::vector<std::string>{"Message:TNC.EXI"}));
  EXPECT_EQ(TakeAll(), (std::vector<std::string>{"4 0 0 "}));
}

// Without the option or without a synchronised TNC there is nothing to wait for, so HostModeLeft
// is set directly, and TNC.EXI is not sent although it exists.
TEST_F(TncInitTest, ExitWithoutResetOrWithoutSyncMarksHostModeLeftAtOnce) {
  WriteFile("TNC.EXI", "M N\n");
  for (auto [checked, synced] : {std::pair{false, 1}, std::pair{true, 0}, std::pair{false, 0}}) {
    state.HostModeLeft = false;
    state.TncSynced = synced;
    init.ResetTncAtExit(checked);
    EXPECT_TRUE(state.HostModeLeft);
    EXPECT_FALSE(state.ExitPending);
    EXPECT_TRUE(state.TxQueue.IsEmpty());
  }
  EXPECT_FALSE(init.ShowHostModeNotice());
  EXPECT_TRUE(prompts.shown.empty());
}

// The return value tells whether the box was shown; it depends on HostModeLeft still being false.
TEST_F(TncInitTest, HostModeNoticeWhenTheTncWasNotReset) {
  state.HostModeLeft = false;
  EXPECT_TRUE(init.ShowHostModeNotice());
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Hinweis zum Abschluß");
  EXPECT_EQ(prompts.shown[0].text,
            "Der TNC ließ sich nicht in den Terminalmodus zurücksetzen und ist daher vermutlich "
            "noch im Hostmodus !\n\n");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
}

}  // namespace
}  // namespace qvrx
