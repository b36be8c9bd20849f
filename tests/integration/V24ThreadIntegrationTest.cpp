// The serial worker on its own thread, against the TNC simulator over a real pty or TCP.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "integration/TcpRelay.h"
#include "platform/ComNames.h"
#include "platform/Tones.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/ShortTimeoutLine.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using tncsim::EntryKind;
using tncsim::TranscriptEntry;

const std::string kTestFrame("\x00\x01\x04jhost", 8);

// Tones that also note what the status line said when each one was asked for.
class StatusNotingTones : public Tones {
 public:
  explicit StatusNotingTones(const StatusLine& status) : status_(status) {}
  void Beep(int frequencyHz, int durationMs, bool) override {
    std::lock_guard lock(mutex_);
    played_.emplace_back(frequencyHz, durationMs);
    statusAt_.push_back(status_.Text());
  }
  // The status text at the first tone of `frequencyHz` after `from` tones.
  std::string StatusAt(int frequencyHz, std::size_t from = 0) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < played_.size(); ++i)
      if (played_[i].first == frequencyHz) return statusAt_[i];
    return "(no tone)";
  }
  std::size_t Count() const {
    std::lock_guard lock(mutex_);
    return played_.size();
  }

 private:
  const StatusLine& status_;
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> played_;
  std::vector<std::string> statusAt_;
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 15s) {
  return test::WaitFor(done, timeout);
}

enum class Transport { kPty, kTcp };

class WorkerAgainstSimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    test::PrepareForWorker(state);
    test::UseShortTimeouts(port);
  }
  void TearDown() override {
    worker.Stop();
    port.Close();
    sim.Stop();
  }

  // Opens COM2 on `device` and starts the worker thread.
  void StartWorker(const std::string& device) {
    std::string error;
    ASSERT_TRUE(worker.Start(state, names, port, device, tones, events, sleeper, error)) << error;
  }
  void Queue(int kind) {
    TxFrame f;
    f.Kind = static_cast<std::uint8_t>(kind);
    ASSERT_TRUE(state.TxQueue.TryStore(f));
  }
  std::size_t Count(const std::string& call) const { return events.Count(call); }
  bool Synchronise(int kind) { return test::Synchronise(state, events, kind); }
  // Polls `channel` with G until its ring has delivered `text` (everything taken is kept).
  bool PollFor(int channel, const std::string& text, std::string& got) {
    return WaitUntil([&] {
      link.SendHostCmd(channel, "G", 0);
      std::this_thread::sleep_for(10ms);
      got += Drain(channel);
      return got.find(text) != std::string::npos;
    });
  }
  // The delivered text of the channel's ring (zero bytes add nothing to it).
  std::string Drain(int channel) {
    std::vector<char> buf(kReadBufSize);
    const std::size_t n = ReadRBuf(state, channel, buf);
    return std::string(buf.data(), n);
  }
  // The host-mode frames and terminal-mode bytes the program sent.
  std::vector<TranscriptEntry> Sent() const {
    std::vector<TranscriptEntry> out;
    for (const TranscriptEntry& e : sim.Transcript())
      if (e.FromProgram()) out.push_back(e);
    return out;
  }
  // Sends a command and waits until the TNC has taken it.
  void Command(int channel, const std::string& text) {
    const std::size_t from = sim.Transcript().size();
    link.SendHostCmd(channel, text, 0);
    ASSERT_TRUE(sim.WaitForCommand(text, 5s, from));
  }

  test::ScopedTempDir dir;
  tncsim::Simulator sim;
  // The worker's own pauses run ten times faster; the line's time-outs are shortened.
  test::FastSleeper sleeper{10};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  StatusNotingTones tones{state.status};
  RecordingLinkEvents events;
  HostLink link{state, tones};
  test::WorkerThread worker;
};

class WorkerOverTransport : public WorkerAgainstSimulator,
                            public ::testing::WithParamInterface<Transport> {
 protected:
  void SetUp() override {
    WorkerAgainstSimulator::SetUp();
    std::string error;
    const bool started =
        GetParam() == Transport::kPty ? sim.StartPty(&error) : sim.StartTcp(0, &error);
    ASSERT_TRUE(started) << error;
    StartWorker(sim.SlavePath());
  }
};

TEST_P(WorkerOverTransport, SwitchesIntoHostModeAndPollsReceivedText) {
  ASSERT_TRUE(Synchronise(kKindHostModeOn));
  EXPECT_TRUE(sim.InHostMode());
  const std::vector<TranscriptEntry> sent = Sent();
  ASSERT_GE(sent.size(), 2u);
  EXPECT_EQ(sent[0].kind, EntryKind::kTerminal);
  EXPECT_EQ(sent[0].raw, "\x1bJHOST 1\r");
  EXPECT_EQ(sent[1].kind, EntryKind::kCommand);
  EXPECT_EQ(sent[1].raw, kTestFrame);
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"InitProgress 7", "InitProgress 2",
                                                      "InitProgress 1", "InitProgress 4"}));
  EXPECT_EQ(state.TxByteTotal, 0u);

  // Monitor traffic with a watched call.
  state.settings.QrvEnabled = {1, 0, 0, 0, 0};
  state.settings.QrvCall[0] = "fm dl3ccc";
  Command(0, "M USIC");
  ASSERT_EQ(sim.Control("monitor DL3CCC CQ UI F0 Hello all"), "");
  std::string monitor;
  ASSERT_TRUE(PollFor(0, "Hello all\r\n", monitor)) << monitor;
  EXPECT_NE(monitor.find("\n\nfm DL3CCC to CQ ctl UI^ pid F0\nHello all\r\n"), std::string::npos);
  EXPECT_EQ(Count("QrvMatch 1"), 1u);

  // A station connects and sends a line.
  ASSERT_EQ(sim.Connect(1, "DL2BBB"), "");
  ASSERT_EQ(sim.SendLine(1, "Hello from Bob"), "");
  std::string session;
  ASSERT_TRUE(PollFor(1, "Hello from Bob\r", session)) << session;
  EXPECT_EQ(session, "\n(1) CONNECTED to DL2BBB\nHello from Bob\r");
  EXPECT_EQ(state.channels[1].ConnectStatusText.Get(), "(1) CONNECTED to DL2BBB");
  EXPECT_EQ(state.channels[1].ConnectStatusChanged.load(), ConnectStatusChange::kLinkMessage);
  EXPECT_EQ(state.channels[1].RxFrameLen, 14);

  // The link status goes to the status line; the connect status to the title.
  Command(1, "L");
  EXPECT_TRUE(WaitUntil([&] { return state.channels[1].LinkStatusText.Get() == "0 0 0 0 0 4"; }));
  EXPECT_EQ(state.channels[1].LinkState.load(), TncLinkState::kInfoTransfer);
  state.channels[1].ConnStatusRequested = true;
  Command(1, "C");
  EXPECT_TRUE(WaitUntil([&] {
    return state.channels[1].ConnectStatusChanged == ConnectStatusChange::kStatusAnswer;
  }));
  EXPECT_EQ(state.channels[1].ConnectStatusText.Get(), "(1) DL2BBB");
  EXPECT_EQ(state.AnswerText.Get(), "");
  EXPECT_TRUE(state.TncSynced);

  // What we send reaches the station.
  link.SendHostData(1, "Hi Bob\r", 0);
  ASSERT_TRUE(
      WaitUntil([&] { return sim.StationReceived(1).find("Hi Bob\r") != std::string::npos; }));
}

TEST_P(WorkerOverTransport, SilentTncLosesSyncAndAResyncRestoresIt) {
  ASSERT_TRUE(Synchronise(kKindHostModeOn));
  state.settings.MaxReadRetries = 2;
  ASSERT_EQ(sim.Silence(0.5), "");
  link.SendHostCmd(1, "G", 0);  // swallowed by the silent TNC
  ASSERT_TRUE(WaitUntil(
      [&] { return Count("PostCommand " + std::to_string(cmd::kResynchronise)) == 1; }, 20s));
  EXPECT_EQ(tones.StatusAt(400), "TNC no Sync (2)");
  EXPECT_EQ(state.status.Text(), "TNC noSync (0)");
  EXPECT_FALSE(state.TncSynced);
  EXPECT_FALSE(state.HostLinkUp);

  // Polls are dropped until the resynchronisation has found the TNC again.
  const std::size_t before = Sent().size();
  link.SendHostCmd(1, "G", 0);
  ASSERT_TRUE(Synchronise(kKindResync));
  const std::vector<TranscriptEntry> sent = Sent();
  ASSERT_GT(sent.size(), before);
  for (std::size_t i = before; i < sent.size(); ++i) EXPECT_NE(sent[i].payload, "G");
  EXPECT_EQ(sent.back().raw, kTestFrame);
  EXPECT_GT(state.TxByteTotal, 0u);  // the resynchronisation bytes count

  ASSERT_EQ(sim.Connect(2, "DL2BBB"), "");
  std::string got;
  EXPECT_TRUE(PollFor(2, "(2) CONNECTED to DL2BBB", got)) << got;
  EXPECT_EQ(state.ReadAttempts, 1u);
}

TEST_P(WorkerOverTransport, CorruptChannelByteIsReportedAndTheLinkRecovers) {
  ASSERT_TRUE(Synchronise(kKindHostModeOn));
  state.settings.MaxReadRetries = 2;
  ASSERT_EQ(sim.CorruptNextChannel(5), "");
  link.SendHostCmd(1, "G", 0);
  // The report stands until the second attempt has timed out.
  EXPECT_TRUE(
      WaitUntil([&] { return state.status.Text() == "Frame Header CHANNEL corrupt. (5)"; }));
  ASSERT_TRUE(WaitUntil(
      [&] { return Count("PostCommand " + std::to_string(cmd::kResynchronise)) == 1; }, 20s));
  EXPECT_EQ(tones.StatusAt(400), "TNC no Sync (2)");
  ASSERT_TRUE(Synchronise(kKindResync));
  ASSERT_EQ(sim.Connect(3, "DL4DDD"), "");
  std::string got;
  EXPECT_TRUE(PollFor(3, "(3) CONNECTED to DL4DDD", got)) << got;
}

TEST_P(WorkerOverTransport, LeavingHostModeReturnsTheTncToTerminalMode) {
  ASSERT_TRUE(Synchronise(kKindHostModeOn));
  state.ExitPending = true;
  Queue(kKindHostModeOff);
  ASSERT_TRUE(WaitUntil([&] { return state.HostModeLeft.load(); }));
  EXPECT_TRUE(sim.WaitForHostMode(false, 5s));
  EXPECT_EQ(Sent().back().raw, "\x00\x01\x06JHOST 0"s);
  EXPECT_FALSE(state.TncSynced);
  EXPECT_FALSE(state.HostLinkUp);
  EXPECT_EQ(state.TxByteTotal, 10u);
}

TEST_P(WorkerOverTransport, TestAndSwitchFindsATncAlreadyInHostMode) {
  ASSERT_TRUE(Synchronise(kKindHostModeOn));
  const std::size_t before = Sent().size();
  ASSERT_TRUE(Synchronise(kKindHostModeTest));
  const std::vector<TranscriptEntry> sent = Sent();
  ASSERT_EQ(sent.size(), before + 1);  // the test frame alone
  EXPECT_EQ(sent.back().raw, kTestFrame);
}

INSTANTIATE_TEST_SUITE_P(Lines, WorkerOverTransport,
                         ::testing::Values(Transport::kPty, Transport::kTcp), [](const auto& info) {
                           return info.param == Transport::kPty ? "Pty" : "Tcp";
                         });

TEST_F(WorkerAgainstSimulator, AVanishedTcpPeerIsReconnectedByTheResynchronisation) {
  std::string error;
  ASSERT_TRUE(sim.StartTcp(0, &error)) << error;
  test::TcpRelay relay(sim.TcpPort());
  const int relayPort = relay.Start();
  ASSERT_GT(relayPort, 0);
  StartWorker("tcp:127.0.0.1:" + std::to_string(relayPort));
  ASSERT_TRUE(Synchronise(kKindHostModeOn));

  relay.Stop();  // the network to the TNC is gone; the TNC stays in host mode
  link.SendHostCmd(1, "G", 0);
  ASSERT_TRUE(
      WaitUntil([&] { return Count("PostCommand " + std::to_string(cmd::kResynchronise)) == 1; }));
  EXPECT_EQ(state.status.Text(), "TNC noSync (0)");

  // The resynchronisation resets the port until it can connect again; the failure is told
  // once in the status line.
  state.status.TakeRefresh();
  Queue(kKindResync);
  ASSERT_TRUE(WaitUntil([&] { return state.status.Text().starts_with("COM2: "); }));
  ASSERT_TRUE(state.status.TakeRefresh());
  ASSERT_TRUE(WaitUntil([&] { return Count("InitProgress 7") >= 2; }, 20s));  // more resets
  EXPECT_FALSE(state.status.TakeRefresh());
  EXPECT_FALSE(state.TncSynced);
  ASSERT_EQ(relay.Start(relayPort), relayPort);
  ASSERT_TRUE(WaitUntil([&] { return Count("InitProgress 4") == 2; }, 30s));
  EXPECT_TRUE(state.TncSynced);
  EXPECT_TRUE(state.HostLinkUp);
  ASSERT_EQ(sim.Connect(1, "DL2BBB"), "");
  std::string got;
  EXPECT_TRUE(PollFor(1, "(1) CONNECTED to DL2BBB", got)) << got;
}

}  // namespace
}  // namespace qvrx
