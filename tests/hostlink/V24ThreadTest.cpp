#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "hostlink/FakeLine.h"
#include "hostlink/HostLink.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "platform/Tones.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

using namespace std::string_literals;
using Tone = std::pair<int, int>;
using Calls = std::vector<std::string>;

const std::string kTestFrame("\x00\x01\x04jhost", 8);
const std::string kHostAnswer(
    "\x00\x01"
    "1\0",
    4);

std::string Progress(std::initializer_list<int> lines) {
  std::string s;
  for (int l : lines) s += std::to_string(l);
  return s;
}

class V24WorkerTest : public ::testing::Test {
 protected:
  V24WorkerTest() {
    state.settings.PortButton = 510;
    state.LinkRunning = true;  // the worker serves while the program runs
    state.InitDlgReady = true;
    state.InitDlgShowing = true;
    test::UseFakeLines(port, tnc);
    tnc->onWrite = [this](std::string_view bytes) { assembler.Feed(*tnc, bytes); };
    assembler.answer = test::HostModeAnswer;
    EXPECT_EQ(port.Open(nullptr), 1);
    tnc->ClearRecords();
  }
  void Synced() {
    state.TncSynced = true;
    state.HostLinkUp = true;
  }
  static TxFrame Frame(int kind, int channel = 0, int code = 0, const std::string& text = "") {
    TxFrame f;
    f.Kind = static_cast<std::uint8_t>(kind);
    f.Channel = static_cast<std::uint8_t>(channel);
    f.Code = static_cast<std::uint8_t>(code);
    f.LenByte = static_cast<std::uint8_t>(text.empty() ? 0 : text.size() - 1);
    std::memcpy(f.Payload.data(), text.data(), text.size());
    return f;
  }
  // The progress lines posted so far, as digits, and the other events.
  std::string ProgressLines() const {
    std::string s;
    for (const std::string& c : events.Calls())
      if (c.starts_with("InitProgress ")) s += c.substr(13);
    return s;
  }
  Calls Posts() const {
    Calls out;
    for (const std::string& c : events.Calls())
      if (!c.starts_with("InitProgress ")) out.push_back(c);
    return out;
  }

  // The fake line answers at once, so the worker's pauses are all the time these tests take.
  test::FastSleeper sleeper{1000};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  std::shared_ptr<test::FakeTnc> tnc = std::make_shared<test::FakeTnc>();
  test::FrameAssembler assembler;
  RecordingTones tones;
  RecordingLinkEvents events;
  V24Worker worker{state, port, tones, events, sleeper};
};

TEST_F(V24WorkerTest, FrameGoesOutAndItsAnswerIsRead) {
  Synced();
  assembler.answer = [](const std::string&) {
    return "\x02\x01"
           "0 0 0 0 0 4\0"s;
  };
  worker.SendFrame(Frame(kKindFrame, 2, kCodeCommand, "L"));
  EXPECT_EQ(tnc->Written(), "\x02\x01\x00L"s);
  EXPECT_EQ(state.TxByteTotal, 4u);
  EXPECT_EQ(state.ReadAttempts, 1u);
  EXPECT_EQ(state.channels[2].LinkStatusText.Get(), "0 0 0 0 0 4");

  // An information frame of 256 bytes: header channel, 0, 255.
  tnc->ClearRecords();
  const std::string text(256, 'x');
  assembler.answer = [](const std::string&) { return "\x03\x00"s; };
  worker.SendFrame(Frame(kKindFrame, 3, kCodeInfo, text));
  EXPECT_EQ(tnc->Written(), "\x03\x00\xff"s + text);
  EXPECT_EQ(state.TxByteTotal, 4u + 259u);
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(events.Calls().empty());
}

TEST_F(V24WorkerTest, FrameGoesToATcpLineInOneWrite) {
  names.Set(2, "tcp:127.0.0.1:9");
  ASSERT_EQ(port.Reset(nullptr), 1);
  tnc->ClearRecords();
  Synced();
  worker.SendFrame(Frame(kKindFrame, 1, kCodeInfo, "Hallo\r"));
  EXPECT_EQ(tnc->Writes(), Calls{"\x01\x00\x05Hallo\r"s});
  EXPECT_EQ(state.TxByteTotal, 9u);
  EXPECT_EQ(state.ReadAttempts, 1u);
}

TEST_F(V24WorkerTest, FramesAreDroppedWhileTheLinkIsDown) {
  state.TncSynced = true;
  state.HostLinkUp = false;
  state.ReadAttempts = 7;
  worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
  EXPECT_EQ(tnc->Written(), "");
  EXPECT_EQ(state.TxByteTotal, 0u);
  EXPECT_EQ(state.ReadAttempts, 7u);
}

TEST_F(V24WorkerTest, AnswerOnTheLastAttemptCountsAsAnswered) {
  Synced();
  state.settings.MaxReadRetries = 4;
  assembler.answer = nullptr;
  tnc->TimeOut(3);
  tnc->Answer("\x01\x00"s);
  worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
  EXPECT_EQ(state.ReadAttempts, 4u);
  EXPECT_EQ(sleeper.Pauses(), (std::vector<int>{8, 8, 8}));  // after each unanswered attempt
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_TRUE(events.Calls().empty());
  EXPECT_TRUE(tones.Played().empty());
  EXPECT_EQ(tnc->opens, 1);  // no port reset
}

TEST_F(V24WorkerTest, ACorruptHeaderCountsAsAFailedAttempt) {
  Synced();
  state.settings.MaxReadRetries = 2;
  assembler.answer = nullptr;
  tnc->Answer(
      "\x07\x01"
      "abc\0"s);   // flushed with the header
  tnc->TimeOut();  // where the flush ends
  tnc->Answer("\x01\x00"s);
  worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
  EXPECT_EQ(state.ReadAttempts, 2u);
  EXPECT_EQ(state.status.Text(), "Frame Header CHANNEL corrupt. (7)");
  EXPECT_TRUE(state.TncSynced);
}

TEST_F(V24WorkerTest, UnansweredFrameLosesTheSynchronisation) {
  for (int retries : {4, 2, 0}) {
    SCOPED_TRACE(retries);
    Synced();
    state.settings.MaxReadRetries = retries;
    assembler.answer = nullptr;
    RecordingLinkEvents posted;
    RecordingTones beeps;
    V24Worker w(state, port, beeps, posted, sleeper);
    std::string statusAtReset;
    tnc->onOpen = [&] { statusAtReset = state.status.Text(); };
    const int opens = tnc->opens;

    w.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
    const int attempts = retries < 1 ? 1 : retries;
    EXPECT_EQ(state.ReadAttempts, static_cast<std::uint32_t>(attempts));
    EXPECT_EQ(statusAtReset, "TNC no Sync (" + std::to_string(attempts) + ")");
    EXPECT_EQ(tnc->opens, opens + 1);
    EXPECT_EQ(beeps.Played(), (std::vector<Tone>{{400, 50}, {200, 50}}));
    EXPECT_EQ(state.status.Text(), "TNC noSync (0)");
    EXPECT_EQ(posted.Calls(), Calls{"PostCommand " + std::to_string(cmd::kResynchronise)});
    EXPECT_FALSE(state.TncSynced);
    EXPECT_FALSE(state.HostLinkUp);
  }
}

TEST_F(V24WorkerTest, NoLostSynchronisationWhileExitingOrNotSynchronised) {
  assembler.answer = nullptr;
  state.settings.MaxReadRetries = 2;
  Synced();
  state.ExitPending = true;  // a TNC.EXI command that goes unanswered
  worker.SendFrame(Frame(kKindFrame, 0, kCodeCommand, "X"));
  EXPECT_TRUE(state.TncSynced);
  state.ExitPending = false;
  state.TncSynced = false;
  worker.SendFrame(Frame(kKindFrame, 0, kCodeCommand, "X"));
  EXPECT_EQ(state.ReadAttempts, 2u);
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_TRUE(events.Calls().empty());
  EXPECT_TRUE(tones.Played().empty());
  EXPECT_EQ(tnc->opens, 1);
}

TEST_F(V24WorkerTest, AVanishedPortIsLikeATncThatStoppedAnswering) {
  Synced();
  tnc->lost = true;  // the adapter was pulled
  worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
  EXPECT_EQ(state.ReadAttempts, 4u);
  EXPECT_EQ(events.Calls(), Calls{"PostCommand " + std::to_string(cmd::kResynchronise)});
  EXPECT_EQ(tnc->opens, 2);  // opened again by the lost-synchronisation handling
  EXPECT_FALSE(port.Lost());
}

TEST_F(V24WorkerTest, HostModeTestComparesTheAnswerBytes) {
  struct Case {
    std::string answer;
    int result;
  } cases[] = {
      {kHostAnswer, 1},
      {"\x07\x01"
       "1\0"s,
       1},  // the channel byte is not compared
      {"\x00\x02"
       "INVALID COMMAND: J\0"s,
       0},
      {"\x00\x01"
       "0\0"s,
       0},
      {"\x00\x01"
       "1"s,
       0},  // the zero byte did not arrive
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    tnc->ClearRecords();
    tnc->Answer("* JHOST 1\r\n");  // stale bytes, flushed first
    assembler.answer = [&](const std::string&) { return c.answer; };
    EXPECT_EQ(worker.HostModeTest(), c.result);
    EXPECT_EQ(tnc->Written(), kTestFrame);
    EXPECT_EQ(tnc->Timeouts(),
              (std::vector<std::pair<int, int>>{{100, 50}, {100, 200}, {100, 20}, {100, 200}}));
  }
  EXPECT_EQ(state.TxByteTotal, 0u);  // the test frame is not counted
}

TEST_F(V24WorkerTest, ResynchronisationFillsTheFrameTheTncWaitsFor) {
  struct Case {
    const char* name;
    std::string pending;  // what the TNC already holds of a frame
    std::size_t bytes;    // 0x01 bytes until it answers
  } cases[] = {{"boundary", "", 5},
               {"after a channel byte", "\x02", 4},
               {"after channel and code", "\x02\x01", 3},
               {"inside a payload",
                "\x01\x01\x09"
                "abc",
                7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.TxByteTotal = 0;
    assembler.Preload(c.pending);
    const int opens = tnc->opens;
    tnc->ClearRecords();
    EXPECT_EQ(worker.Resynchronise(), 1);
    EXPECT_EQ(tnc->opens, opens + 1);  // the port is reset first
    EXPECT_EQ(tnc->Written(), std::string(c.bytes, '\x01'));
    EXPECT_EQ(state.TxByteTotal, c.bytes);
    EXPECT_EQ(assembler.Pending(), 0u);
    EXPECT_EQ(tnc->Timeouts().front(), std::make_pair(100, 100));  // the new open
    EXPECT_EQ(tnc->Timeouts().back(), std::make_pair(100, 200));
    EXPECT_EQ(tnc->Timeouts()[1], std::make_pair(100, 2));
  }
}

TEST_F(V24WorkerTest, ResynchronisationGivesUpAfter256BytesOrOnAbort) {
  assembler.answer = nullptr;
  EXPECT_EQ(worker.Resynchronise(), 0);
  EXPECT_EQ(tnc->Written(), std::string(256, '\x01'));

  tnc->ClearRecords();
  int written = 0;
  tnc->onWrite = [&](std::string_view) {
    if (++written == 10) state.InitAbort = true;
  };
  EXPECT_EQ(worker.Resynchronise(), 0);
  EXPECT_EQ(tnc->Written(), std::string(10, '\x01'));
}

TEST_F(V24WorkerTest, SwitchingOnFromTerminalMode) {
  for (int showing : {1, 0}) {
    SCOPED_TRACE(showing);
    assembler.hostMode = false;
    state.InitDlgShowing = showing;
    RecordingLinkEvents posted;
    V24Worker w(state, port, tones, posted, sleeper);
    tnc->ClearRecords();
    sleeper.Clear();
    const int opens = tnc->opens;
    w.Serve(Frame(kKindHostModeOn));
    // After the reset, after ESC and after the switch command; then around the test frame.
    EXPECT_EQ(sleeper.Pauses(), (std::vector<int>{100, 100, 100, 100, 200}));
    EXPECT_EQ(tnc->Written(),
              "\x1b"
              "JHOST 1\r"s +
                  kTestFrame);
    EXPECT_EQ(tnc->Writes()[0], "\x1b");
    EXPECT_EQ(tnc->opens, opens + 1);
    Calls expected{"InitProgress 7", "InitProgress 2", "InitProgress 1", "InitProgress 4"};
    if (!showing) expected.push_back("PostCommand " + std::to_string(cmd::kFinishInit));
    EXPECT_EQ(posted.Calls(), expected);
    EXPECT_TRUE(state.TncSynced);
    EXPECT_TRUE(state.HostLinkUp);
    EXPECT_FALSE(state.SyncBusy);
    EXPECT_FALSE(state.InitAbort);
    EXPECT_EQ(state.TxByteTotal, 0u);  // none of these bytes is counted
  }
}

TEST_F(V24WorkerTest, TestAndSwitchTriesTheSwitchCommandsInOrder) {
  // This TNC only takes the switch command after a line clean-up.
  assembler.hostMode = false;
  assembler.switchLine = "\x08\x1b\x0d\x1bJHOST 1\r";
  worker.Serve(Frame(kKindHostModeTest));
  EXPECT_EQ(tnc->Written(), kTestFrame + "\x1bJHOST 1\r" + kTestFrame + kTestFrame +
                                "\x08\x1b\x0d" + "\x1bJHOST 1\r" + kTestFrame);
  EXPECT_EQ(ProgressLines(), Progress({1, 2, 1, 2, 4}));
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
}

TEST_F(V24WorkerTest, TestAndSwitchResynchronisesAHalfReceivedFrame) {
  // In host mode already, but in the middle of a frame the switch commands do not complete.
  assembler.Preload("\x01\x01\xff");
  worker.Serve(Frame(kKindHostModeTest));
  EXPECT_EQ(ProgressLines(), Progress({1, 2, 1, 2, 3, 4}));
  EXPECT_TRUE(state.TncSynced);
  EXPECT_FALSE(state.SyncBusy);
  EXPECT_TRUE(tnc->Written().ends_with(std::string(1, '\x01') + kTestFrame));
}

TEST_F(V24WorkerTest, ResyncOfATncInHostMode) {
  assembler.Preload("\x01");  // the TNC holds a channel byte
  state.SyncBusy = false;
  worker.Serve(Frame(kKindResync));
  EXPECT_EQ(ProgressLines(), Progress({3, 1, 4}));
  EXPECT_EQ(tnc->Written(), std::string(4, '\x01') + kTestFrame);
  EXPECT_EQ(state.TxByteTotal, 4u);
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_FALSE(state.SyncBusy);
  EXPECT_TRUE(Posts().empty());  // the dialog is showing
}

TEST_F(V24WorkerTest, ResyncReopensAVanishedPortUntilItIsBackAndReportsThatOnce) {
  tnc->lost = true;
  tnc->failOpens = 2;
  std::vector<bool> reportedBefore;  // a status report since the previous open attempt
  state.status.TakeRefresh();
  tnc->onOpen = [&] { reportedBefore.push_back(state.status.TakeRefresh()); };
  worker.Serve(Frame(kKindResync));
  // Both resets of the first pass fail, the first reset of the second pass finds it back.
  EXPECT_EQ(reportedBefore, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(state.status.Text(), "COM2: no such device");
  EXPECT_EQ(ProgressLines(), Progress({3, 1, 7, 3, 1, 4}));
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_TRUE(port.IsOpen());
}

TEST(ClassifyTestReply, TellsHostModeTerminalModeAndNothing) {
  struct Case {
    std::string reply;
    TncMode mode;
  } cases[] = {
      {kHostAnswer, TncMode::kHost},
      {"\x05\x01"
       "1\0"s,
       TncMode::kHost},
      {"^@^A^Djhost", TncMode::kTerminal},  // the echo of the test frame
      {"\x00\x01\x04JHOST"s, TncMode::kTerminal},
      {"* ", TncMode::kTerminal},  // the prompt of a command line
      {"\r\n* ", TncMode::kTerminal},
      {"", TncMode::kUnknown},
      {"\x01\x02INVALID COMMAND: ^A\0"s, TncMode::kUnknown},
      {"\x00\x02INVALID COMMAND: j\0"s, TncMode::kUnknown},
      {"\x01\x00"s, TncMode::kUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    EXPECT_EQ(ClassifyTestReply(c.reply), c.mode);
  }
}

// A TNC that is reset, power-cycled or re-plugged while the program runs comes back in terminal
// mode and echoes what it gets.
class TerminalModeTncTest : public V24WorkerTest {
 protected:
  TerminalModeTncTest() {
    assembler.hostMode = false;
    assembler.echo = true;
    // Should the worker never find the TNC, an abort after many writes ends the search.
    tnc->onWrite = [this](std::string_view bytes) {
      assembler.Feed(*tnc, bytes);
      if (++writes_ == 600) state.InitAbort = true;
    };
  }
  int writes_ = 0;
};

TEST_F(TerminalModeTncTest, ResyncSwitchesItIntoHostModeAndMarksItForInitialisation) {
  state.ResyncOnly = true;
  state.InitDlgShowing = false;
  worker.Serve(Frame(kKindResync));
  ASSERT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
  EXPECT_FALSE(state.InitAbort);
  EXPECT_FALSE(state.ResyncOnly);  // the dialog sends TNC.INI, the clock and MYCALL again
  // One resynchronisation byte before anything was known; then the test frame, whose echo
  // shows terminal mode; the line it left is erased and the switch command follows.
  EXPECT_EQ(tnc->Written(), "\x01"s + kTestFrame + "\x18\x1b" + "JHOST 1\r" + kTestFrame);
  EXPECT_EQ(ProgressLines(), Progress({3, 1, 2, 4}));
  EXPECT_EQ(Posts(), Calls{"PostCommand " + std::to_string(cmd::kFinishInit)});
  EXPECT_EQ(state.TxByteTotal, 1u);
}

TEST_F(TerminalModeTncTest, NoResynchronisationByteReachesATncKnownToBeInTerminalMode) {
  // This TNC takes the switch command only at the third time: meanwhile every test shows
  // terminal mode again.
  assembler.switchLine = "\x1bJHOST 1\r";
  int switches = 0;
  tnc->onWrite = [&](std::string_view bytes) {
    if (bytes == "\x1b" && ++switches < 3) return;  // the escape is lost
    assembler.Feed(*tnc, bytes);
    if (++writes_ == 600) state.InitAbort = true;
  };
  worker.Serve(Frame(kKindResync));
  ASSERT_TRUE(state.TncSynced);
  EXPECT_EQ(switches, 3);
  // The single 0x01 before the first test; every later one is inside a test frame.
  std::string written = tnc->Written();
  for (std::size_t at; (at = written.find(kTestFrame)) != std::string::npos;)
    written.erase(at, kTestFrame.size());
  EXPECT_EQ(written, "\x01\x18\x1bJHOST 1\r\x18\x1bJHOST 1\r\x18\x1bJHOST 1\r");
  EXPECT_FALSE(state.ResyncOnly);
  EXPECT_FALSE(worker.KnownTerminal());
}

TEST_F(TerminalModeTncTest, TestAndSwitchErasesTheLineInsteadOfSendingIt) {
  // The clean-up bytes end with CR, which would send what the test frame left in the line as
  // an unproto frame; a TNC whose echo was seen gets ^X instead.
  assembler.switchLine = "\x18\x1bJHOST 1\r";
  worker.Serve(Frame(kKindHostModeTest));
  ASSERT_TRUE(state.TncSynced);
  EXPECT_EQ(tnc->Written(), kTestFrame + "\x18\x1bJHOST 1\r" + kTestFrame);
  EXPECT_EQ(tnc->Written().find('\x0d'), tnc->Written().find("JHOST 1\r") + 7);
  EXPECT_FALSE(state.ResyncOnly);
}

TEST_F(TerminalModeTncTest, LeavingHostModeMakesTheNextResyncSwitchAtOnce) {
  assembler.hostMode = true;
  Synced();
  worker.Serve(Frame(kKindHostModeOff));
  assembler.hostMode = false;  // the leave frame took it to terminal mode
  tnc->ClearRecords();
  worker.Serve(Frame(kKindResync));
  ASSERT_TRUE(state.TncSynced);
  EXPECT_EQ(tnc->Written(), kTestFrame + "\x18\x1bJHOST 1\r" + kTestFrame);
  EXPECT_EQ(ProgressLines(), Progress({1, 2, 4}));
}

TEST_F(V24WorkerTest, MaxReadRetriesAboveItsRangeTakesItsDefaultAndBelowItOneAttempt) {
  // A silent TNC: every read times out at once.
  assembler.answer = nullptr;
  struct Case {
    std::int32_t stored;
    std::uint32_t attempts;
    const char* status;  // the status line before the lost synchronisation is reported
  } cases[] = {{20, 20, ""},
               {0, 1, "QVRX.INI: MaxReadRetries außerhalb des Bereichs (0)"},
               {-5, 1, "QVRX.INI: MaxReadRetries außerhalb des Bereichs (-5)"},
               {2147483647, 4, "QVRX.INI: MaxReadRetries außerhalb des Bereichs (2147483647)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    state.settings.MaxReadRetries = c.stored;
    state.status.SetText("");
    Synced();
    std::string statusAtFirstRead;
    tnc->onWrite = [&](std::string_view) { statusAtFirstRead = state.status.Text(); };
    worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
    EXPECT_EQ(state.ReadAttempts, c.attempts);
    EXPECT_EQ(statusAtFirstRead, c.status);
    EXPECT_FALSE(state.TncSynced);
    EXPECT_EQ(state.settings.MaxReadRetries, c.stored);  // the stored value stays as read
  }
  // Named once per run: the same value again leaves the status line alone.
  Synced();
  state.status.SetText("");
  std::string statusAtFirstRead = "-";
  tnc->onWrite = [&](std::string_view) { statusAtFirstRead = state.status.Text(); };
  worker.SendFrame(Frame(kKindFrame, 1, kCodeCommand, "G"));
  EXPECT_EQ(state.ReadAttempts, 4u);
  EXPECT_EQ(statusAtFirstRead, "");
}

TEST_F(V24WorkerTest, AbortEndsTheSynchronisation) {
  assembler.answer = nullptr;  // a TNC that never answers
  state.InitDlgShowing = false;
  tnc->onWrite = [&](std::string_view) { state.InitAbort = true; };
  worker.Serve(Frame(kKindResync));
  EXPECT_EQ(ProgressLines(), Progress({3, 1, 6}));
  EXPECT_TRUE(Posts().empty());  // no 193 after an abort
  EXPECT_FALSE(state.TncSynced);
  EXPECT_FALSE(state.HostLinkUp);
  EXPECT_FALSE(state.SyncBusy);
}

TEST_F(V24WorkerTest, SynchronisationWaitsForTheDialog) {
  state.InitDlgReady = false;
  int readyAtFirstOpen = -1;
  tnc->onOpen = [&] {
    if (readyAtFirstOpen < 0) readyAtFirstOpen = state.InitDlgReady;
  };
  std::thread dialog([&] {
    // The dialog comes up only once the worker has been seen waiting for it.
    EXPECT_TRUE(test::WaitFor([&] { return sleeper.Count(20) >= 3; }));
    state.InitDlgReady = true;
  });
  worker.Serve(Frame(kKindHostModeOn));
  dialog.join();
  EXPECT_EQ(readyAtFirstOpen, 1);
  EXPECT_TRUE(state.TncSynced);

  // An abort ends the wait as well; nothing is written then.
  state.InitDlgReady = false;
  tnc->ClearRecords();
  RecordingLinkEvents posted;
  V24Worker w(state, port, tones, posted, sleeper);
  std::thread abort([&] {
    EXPECT_TRUE(test::WaitFor([&] { return state.SyncBusy.load(); }));
    state.InitAbort = true;
  });
  w.Serve(Frame(kKindResync));
  abort.join();
  EXPECT_EQ(posted.Calls(), Calls{"InitProgress 6"});
  EXPECT_EQ(tnc->Written(), "");
}

TEST_F(V24WorkerTest, AnAbortMadeBeforeTheWorkerTakesTheRequestEndsIt) {
  // The user (or a signal) aborted while the request still waited in the queue.
  assembler.answer = nullptr;
  for (int kind : {kKindResync, kKindHostModeOn}) {
    SCOPED_TRACE(kind);
    state.InitAbort = true;
    RecordingLinkEvents posted;
    V24Worker w(state, port, tones, posted, sleeper);
    // Should the abort be lost, the search would go on for ever: a second abort after a few
    // seconds ends it, and the test fails.
    std::atomic<bool> served{false}, lost{false};
    std::thread watchdog([&] {
      if (!test::WaitFor([&] { return served.load(); }, std::chrono::seconds(5))) {
        lost = true;
        state.InitAbort = true;
      }
    });
    w.Serve(Frame(kind));
    served = true;
    watchdog.join();
    EXPECT_FALSE(lost);
    ASSERT_FALSE(posted.Calls().empty());
    EXPECT_EQ(posted.Calls().back(), "InitProgress 6");
    EXPECT_TRUE(state.InitAbort);
    EXPECT_FALSE(state.SyncBusy);
  }
}

TEST_F(V24WorkerTest, LeavingHostModeWritesTheLeaveFrameAndReadsNothing) {
  Synced();
  tnc->Answer("unread");
  assembler.answer = nullptr;
  worker.Serve(Frame(kKindHostModeOff));
  EXPECT_EQ(tnc->Written(), "\x00\x01\x06JHOST 0"s);
  EXPECT_EQ(tnc->Writes().back(), "JHOST 0");
  EXPECT_EQ(state.TxByteTotal, 10u);
  EXPECT_TRUE(state.HostModeLeft);
  EXPECT_FALSE(state.TncSynced);
  EXPECT_FALSE(state.HostLinkUp);
  EXPECT_EQ(tnc->InputLeft(), 6u);
}

TEST_F(V24WorkerTest, ThreadServesTheQueueInOrderUntilLinkRunningDrops) {
  Synced();
  HostLink link(state, tones);
  state.LinkRunning = true;
  std::thread thread([&] { V24thread(state, port, tones, events, sleeper); });
  link.SendHostCmd(1, "G", 0);
  TxFrame unknown = Frame(9);
  ASSERT_TRUE(state.TxQueue.TryStore(unknown));  // taken and ignored
  link.SendHostData(2, "Hi\r", 0);
  ASSERT_TRUE(state.TxQueue.TryStore(Frame(kKindHostModeOff)));
  EXPECT_TRUE(test::WaitFor([&] { return state.HostModeLeft.load(); }));
  EXPECT_TRUE(state.V24Alive);
  state.LinkRunning = false;
  state.TxQueue.StopConsumer();
  thread.join();
  EXPECT_FALSE(state.V24Alive);
  EXPECT_EQ(tnc->Written(), "\x01\x01\x00G\x02\x00\x02Hi\r\x00\x01\x06JHOST 0"s);
  EXPECT_TRUE(state.TxQueue.IsEmpty());
}

TEST_F(V24WorkerTest, ASynchronisationEndsPromptlyWhenLinkRunningDrops) {
  assembler.answer = nullptr;  // no TNC on the line: every synchronisation searches for ever
  struct Case {
    const char* name;
    int kind;
    int dialogReady;  // 0: the worker still waits for the dialog
  } cases[] = {{"resync", kKindResync, 1},
               {"switch on", kKindHostModeOn, 1},
               {"test and switch", kKindHostModeTest, 1},
               {"waiting for the dialog", kKindResync, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.LinkRunning = true;
    state.InitAbort = false;
    state.InitDlgReady = c.dialogReady;
    RecordingLinkEvents posted;
    std::thread thread([&] { V24thread(state, port, tones, posted); });
    ASSERT_TRUE(state.TxQueue.TryStore(Frame(c.kind)));
    // The search has begun (kind 5 sets no SyncBusy, but posts its first line at once).
    ASSERT_TRUE(test::WaitFor([&] { return state.SyncBusy.load() || !posted.Calls().empty(); },
                              std::chrono::seconds(5)));

    const auto dropped = std::chrono::steady_clock::now();
    state.LinkRunning = false;
    // Should the worker go on searching, the user's abort ends it after a while, and the test
    // fails.
    std::atomic<bool> ended{false}, aborted{false};
    std::thread watchdog([&] {
      if (!test::WaitFor([&] { return ended.load(); })) {
        aborted = true;
        state.InitAbort = true;
      }
    });
    thread.join();
    ended = true;
    const auto took = std::chrono::steady_clock::now() - dropped;
    watchdog.join();
    EXPECT_FALSE(aborted);
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_FALSE(state.V24Alive);
    EXPECT_FALSE(state.SyncBusy);
    EXPECT_FALSE(state.HostLinkUp);
    ASSERT_FALSE(posted.Calls().empty());
    EXPECT_EQ(posted.Calls().back(), "InitProgress 6");
  }
}

}  // namespace
}  // namespace qvrx
