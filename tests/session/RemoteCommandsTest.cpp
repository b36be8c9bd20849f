// The remote commands: which commands a received line holds, their notices and answers, the
// skipped answers while an ASCII send runs, and the answers going out only once the fetch has
// released the ring.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "session/Capture.h"
#include "session/Fetch.h"
#include "session/RemoteCommands.h"
#include "support/RecordingTones.h"
#include "support/ScriptedFetchTaps.h"
#include "support/ScriptedSenders.h"

namespace qvrx {
namespace {

const std::string kQuit = "data \r73 de DL1ABC !\r";
const std::string kDisc = "cmd D";
const std::string kInfo = "file QVRX.RMI quiet 1";
const std::string kHelp = "file QVRX.RMH quiet 1";
const std::string kRing = "ring";
const std::string kVersion = "data \rQuorvex for OS/2, Version 24.4.1994  (\xE1-V 0.206)\r";
const std::string kUnknown = "data \r\aUnbekannter REMOTE-Befehl !\r";
const std::vector<std::string> kStatus = {"data \r** Quorvex/2 Connectstatus-Info **\r",
                                          "data (1) CONNECTED to DL4DDD\r(2) UNKNOWN\r",
                                          "data (3) UNKNOWN\r(4) DISCONNECTED fm DL7GGG\r"};

class RemoteCommandsTest : public ::testing::Test {
 protected:
  RemoteCommandsTest() {
    state->settings.MyCall = "DL1ABC";
    state->channels[1].ConnectStatusText.Set("(1) CONNECTED to DL4DDD");
    state->channels[4].ConnectStatusText.Set("(4) DISCONNECTED fm DL7GGG");
  }

  // A received line on `channel` through the real scanner, then the fetch's end.
  std::vector<std::string> Receive(const std::string& line, int channel = 1) {
    done.clear();
    for (char ch : line + "\r\n") {
      ScanReceivedChar(*state, channel, ch,
                       [this](int c, std::string_view l) { remote.RemoteCommand(c, l); });
    }
    remote.RunQueued(channel);
    return done;
  }

  test::ScriptedSenders MakeSenders() {
    test::ScriptedSenders s;
    s.sendHostData = [this](int ch, std::string_view text, int echo) {
      EXPECT_EQ(ch, 1);
      EXPECT_EQ(echo, 1);
      done.push_back("data " + std::string(text));
    };
    s.sendHostCmd = [this](int ch, std::string_view command, int echo) {
      EXPECT_EQ(ch, 1);
      EXPECT_EQ(echo, 1);
      done.push_back("cmd " + std::string(command));
    };
    s.startAsciiSend = [this](const std::string& name, int ch, int quiet) {
      EXPECT_EQ(ch, 1);
      done.push_back("file " + name + " quiet " + std::to_string(quiet));
      if (startResult) state->channels[ch].SendActive = true;
      return startResult;
    };
    s.ring = [this] { done.push_back("ring"); };
    return s;
  }

  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  std::vector<std::string> done;
  int startResult = 1;  // what the ASCII send's start answers
  test::ScriptedSenders senders = MakeSenders();
  RemoteCommands remote{*state, senders};
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(RemoteCommandsTest, EachLineGetsTheAnswersOfEveryCommandItHolds) {
  struct Case {
    std::string line;
    std::vector<std::string> answers;
    std::string notice;  // the last notice, "" for none
  };
  const Case cases[] = {
      {"//Q", {kQuit, kDisc}, "Remote: QUIT (1)"},
      {"//q", {kQuit, kDisc}, "Remote: QUIT (1)"},
      {"//QUIT", {kQuit, kDisc}, "Remote: QUIT (1)"},
      {"//D", {kDisc}, "Remote: DISC (1)"},
      {"//disc", {kDisc}, "Remote: DISC (1)"},
      {"//I", {kInfo}, "Remote: INFO (1)"},
      // An argument names nothing: the info file is always QVRX.RMI.
      {"//i /etc/passwd", {kInfo}, "Remote: INFO (1)"},
      {"//RI", {kRing}, "Remote: RING (1)"},
      {"//ri", {kRing}, "Remote: RING (1)"},
      {"//H", {kHelp}, "Remote: HELP (1)"},
      {"//Help", {kHelp}, "Remote: HELP (1)"},
      {"//VER", {kVersion}, "Remote: VERS (1)"},
      {"//Ver", {kVersion}, "Remote: VERS (1)"},
      {"//CS", kStatus, "Remote: CSTAT (1)"},
      {"//cs", kStatus, "Remote: CSTAT (1)"},
      // Every pattern of the line, in the table's order, not in the line's.
      {"//RI und //VER", {kRing, kVersion}, "Remote: VERS (1)"},
      {"//VER //RI", {kRing, kVersion}, "Remote: VERS (1)"},
      {"//CS //D", Join({{kDisc}, kStatus}), "Remote: CSTAT (1)"},
      // //I starts its file, so the //H after it finds the send running.
      {"//I //H", {kInfo}, "Remote: HELP (1)"},
      {"//X", {kUnknown}, ""},
      {"// Q", {kUnknown}, ""},
      {"//", {kUnknown}, ""},
      {" //Q", {}, ""},
      {"/ /Q", {}, ""},
      {"Q//Q", {}, ""},
  };
  for (const Case& c : cases) {
    state->status.SetText("");
    state->channels[1].SendActive = false;
    EXPECT_EQ(Receive(c.line), c.answers) << c.line;
    EXPECT_EQ(state->status.Text(), c.notice) << c.line;
    EXPECT_TRUE(remote.Queued(1).empty());
  }
}

TEST_F(RemoteCommandsTest, WhileAnAsciiSendRunsOnlyTheDisconnectAndTheUnknownAnswerGoOut) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"//Q", {kDisc}}, {"//D", {kDisc}}, {"//I", {}},       {"//H", {}},
      {"//VER", {}},    {"//CS", {}},     {"//RI", {kRing}}, {"//X", {kUnknown}},
  };
  for (const auto& [line, answers] : cases) {
    state->channels[1].SendActive = true;
    state->status.SetText("");
    EXPECT_EQ(Receive(line), answers) << line;
    // The notice is shown all the same.
    EXPECT_EQ(state->status.Text().empty(), line == "//X") << line;
  }
}

TEST_F(RemoteCommandsTest, AMissingInfoFileLetsTheHelpOfTheSameLineGoOut) {
  startResult = 0;  // QVRX.RMI cannot be opened: no send runs
  EXPECT_EQ(Receive("//I //H"), (std::vector<std::string>{kInfo, kHelp}));
}

TEST_F(RemoteCommandsTest, SwitchedOffOrOnTheMonitorALineIsOnlyText) {
  state->channels[1].RemoteAllowed = false;
  EXPECT_TRUE(Receive("//Q").empty());
  EXPECT_TRUE(state->status.Text().empty());
  // The monitor never takes remote commands, even with its switch set by hand.
  state->channels[0].RemoteAllowed = true;
  EXPECT_TRUE(RecogniseRemoteCommand(*state, 0, "//Q").empty());
  EXPECT_TRUE(state->status.Text().empty());
  state->channels[1].RemoteAllowed = true;
  EXPECT_EQ(Receive("//Q"), (std::vector<std::string>{kQuit, kDisc}));
}

TEST_F(RemoteCommandsTest, LinesOfOneFetchWaitForItsEndAndRunInOrder) {
  for (const std::string line : {"//VER", "//I", "//H", "//X"}) {
    for (char ch : line + "\r") {
      ScanReceivedChar(*state, 1, ch,
                       [this](int c, std::string_view l) { remote.RemoteCommand(c, l); });
    }
  }
  EXPECT_TRUE(done.empty());
  EXPECT_EQ(remote.Queued(1).size(), 4u);
  remote.RunQueued(1);
  // The info file's send keeps the help of the next line from starting.
  EXPECT_EQ(done, (std::vector<std::string>{kVersion, kInfo, kUnknown}));
}

class ShownFrame : public FetchFrame {
 public:
  bool FrameVisible() const override { return true; }
  void PopUpWindow() override {}
};

// The real fetch with the real senders: the answer is queued once the ring lock is free, and its
// echo shows at the next fetch.
TEST(RemoteCommandsFetchTest, AnswersGoOutAfterTheDrainHasReleasedTheRing) {
  auto state = std::make_unique<ProgramState>();
  state->LinkRunning = true;
  RecordingTones tones;
  HostLink link(*state, tones);
  std::atomic<int> ringFreeAtSend{-1};
  test::ScriptedSenders senders;
  senders.sendHostData = [&](int ch, std::string_view text, int echo) {
    // Another thread could take the ring now (the worker storing received text).
    std::thread probe([&] {
      const bool got = state->channels[ch].RingLock.Request(0);
      if (got) state->channels[ch].RingLock.Release();
      ringFreeAtSend = got ? 1 : 0;
    });
    probe.join();
    link.SendHostData(ch, text, echo);
  };
  RemoteCommands remote(*state, senders);
  test::ScriptedFetchTaps hooks(*state);
  hooks.remoteCommand = [&](int ch, std::string_view line) { remote.RemoteCommand(ch, line); };
  hooks.afterDrain = [&](int ch) { remote.RunQueued(ch); };
  MemoryTextView view;
  view.SetTextLimit(state->channels[2].TextLimit);
  ShownFrame frame;
  for (char ch : std::string("//VER\r")) WriteRBuf(*state, 2, ch, kMarkReceived);

  EXPECT_EQ(FetchText(*state, 2, view, frame, tones, hooks), 6);
  EXPECT_EQ(ringFreeAtSend.load(), 1);
  EXPECT_EQ(view.Text(), "//VER\n");  // the view shows line ends as line feeds
  TxFrame f;
  ASSERT_TRUE(state->TxQueue.Take(f));
  EXPECT_EQ(f.Channel, 2);
  EXPECT_EQ(f.Code, kCodeInfo);
  EXPECT_EQ(std::string(f.FrameBytes()), kRemoteVersionAnswer);
  EXPECT_FALSE(state->TxQueue.Take(f));

  FetchText(*state, 2, view, frame, tones, hooks);
  EXPECT_EQ(view.Text(), "//VER\n\nQuorvex for OS/2, Version 24.4.1994  (\xE1-V 0.206)\n");
  EXPECT_FALSE(state->TxQueue.Take(f));  // the echo is own text: no command in it
}

// With the queue full, the first answer waits its five times and is dropped; the rest of the run
// is dropped at once instead of waiting again.
TEST(RemoteCommandsFetchTest, AFullQueueIsWaitedForOncePerRun) {
  auto state = std::make_unique<ProgramState>();
  state->TxQueue.FullWaitMs = 1;
  RecordingTones tones;
  HostLink link(*state, tones);
  TxFrame filler;
  filler.Kind = kKindFrame;
  while (state->TxQueue.TryStore(filler)) {
  }
  test::ScriptedSenders senders;
  senders.sendHostData = [&](int ch, std::string_view text, int echo) {
    link.SendHostData(ch, text, echo);
  };
  RunRemoteActions(*state, 1, RecogniseRemoteCommand(*state, 1, "//CS"), senders);
  EXPECT_EQ(tones.Played().size(), 10u);  // one wait: five times two tones
  EXPECT_EQ(state->status.Text(), "SendHostData: TxFrame-Queue full ! (0)");
  EXPECT_EQ(state->TxQueue.Waiting(), kTxQueueSize - 1);
}

}  // namespace
}  // namespace qvrx
