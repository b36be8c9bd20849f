// Line faults against the real serial worker and the TNC initialisation, with the simulator on
// a real pty or TCP port: one row per fault. Each row checks that the link recovers (polling
// again, host mode, a fresh TNC initialised again), that lines sent before and after the fault
// arrive exactly once, and that a TNC in terminal mode got nothing but the switch.
//
// The worker's pauses, the line's time-outs and the simulator's clock all run ten times faster
// than the wall clock. With QVRX_RECOVERY_REAL_TIME=1 everything runs in real time instead
// (scripts/recovery-times.sh); each row prints "RECOVERY <row> <milliseconds>".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "hostlink/TncInit.h"
#include "hostlink/V24Thread.h"
#include "integration/TcpRelay.h"
#include "platform/ComNames.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedInitSteps.h"
#include "support/ScriptedPrompts.h"
#include "support/ShortTimeoutLine.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using tncsim::EntryKind;
using tncsim::TranscriptEntry;

const std::string kTestFrame("\x00\x01\x04jhost", 8);
const std::string kSwitch("\x18\x1bJHOST 1\r");

bool RealTime() {
  const char* v = std::getenv("QVRX_RECOVERY_REAL_TIME");
  return v != nullptr && std::string(v) == "1";
}
int Speed() { return RealTime() ? 1 : 10; }

enum class Fault {
  kSilence2,
  kSilence20,
  kCorruptChannel,
  kCorruptCode,
  kLostByte,
  kTenFaults,
  kTerminal,
  kRestartPty,
  kRestartTcp,
  kTcpReset,
};

struct Row {
  const char* name;
  Fault fault;
  bool tcp;
  bool fresh;  // the TNC comes back in terminal mode and must be initialised again
};

const Row kRows[] = {
    {"Silence2s", Fault::kSilence2, false, false},
    {"Silence20s", Fault::kSilence20, false, false},
    {"CorruptChannelByte", Fault::kCorruptChannel, false, false},
    {"CorruptCodeByte", Fault::kCorruptCode, false, false},
    {"LostByteInALongAnswer", Fault::kLostByte, false, false},
    {"TenFaultsInARow", Fault::kTenFaults, false, false},
    {"DropToTerminalMode", Fault::kTerminal, false, true},
    {"SimulatorRestartedOnTheSamePty", Fault::kRestartPty, false, true},
    {"SimulatorRestartedOnTheSameTcpPort", Fault::kRestartTcp, true, true},
    {"TcpResetWithTheTncInHostMode", Fault::kTcpReset, true, false},
};

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return test::WaitFor(done, timeout);
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class RecoveryTable : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    std::FILE* ini = std::fopen(dir.File("TNC.INI").c_str(), "wb");
    ASSERT_NE(ini, nullptr);
    std::fputs("# parameters\nY 5\n", ini);
    std::fclose(ini);
    test::PrepareForWorker(state);
    state.settings.MyCall = "DL1AAA";
    state.settings.EchoTncCommands = 0;
    if (!RealTime()) test::UseShortTimeouts(port);
    linkPath = dir.File("tnc");
    ASSERT_TRUE(StartSim(0));
    std::string device = GetParam().tcp ? sim->SlavePath() : linkPath;
    if (GetParam().fault == Fault::kTcpReset) {
      relay = std::make_unique<test::TcpRelay>(sim->TcpPort());
      const int relayPort = relay->Start();
      ASSERT_GT(relayPort, 0);
      device = "tcp:127.0.0.1:" + std::to_string(relayPort);
    }
    std::string error;
    ASSERT_TRUE(worker.Start(state, names, port, device, tones, events, Sleep(), error)) << error;
    gui = std::thread([this] { GuiLoop(); });
  }
  void TearDown() override {
    worker.RequestStop();
    stopGui = true;
    if (gui.joinable()) gui.join();
    worker.Join();
    port.Close();
    relay.reset();
    sim.reset();
  }

  Sleeper& Sleep() { return RealTime() ? RealSleeper() : static_cast<Sleeper&>(fastSleeper); }

  bool StartSim(int tcpPort) {
    tncsim::SimulatorOptions options;
    options.clockSpeed = Speed();
    if (!GetParam().tcp) options.linkPath = linkPath;
    auto next = std::make_unique<tncsim::Simulator>(options);
    std::string error;
    const bool ok = GetParam().tcp ? next->StartTcp(tcpPort, &error) : next->StartPty(&error);
    EXPECT_TRUE(ok) << error;
    std::lock_guard lock(simMutex);
    sim = std::move(next);
    return ok;
  }

  // What the control window and the initialisation dialog do on the GUI thread: start a
  // resynchronisation when the worker lost the TNC, run the steps once it is synchronised, and
  // poll session 1 while the link is up.
  void GuiLoop() {
    std::size_t seen = 0;
    auto lastPoll = Clock::now();
    while (!stopGui) {
      const std::vector<std::string> calls = events.Calls();
      for (; seen < calls.size(); ++seen) {
        const std::string& call = calls[seen];
        if (call == "PostCommand " + std::to_string(cmd::kResynchronise)) {
          ++lost;
          state.ResyncOnly = true;
          init.QueueSyncRequest(kInitModeResync);
        } else if (call == "PostCommand " + std::to_string(cmd::kFinishInit)) {
          init.QueueSyncRequest(kInitModeHostModeTest);
        } else if (call == "InitProgress 4") {
          test::ScriptedInitSteps steps;  // waits go on at once
          init.RunSyncedSteps(steps);
          ++initialised;
        }
      }
      if (state.HostLinkUp && state.TncSynced && !pausePolls && Clock::now() - lastPoll > 20ms &&
          state.TxQueue.FreeEntries() > 5) {
        link.SendHostCmd(1, "G", 0);
        lastPoll = Clock::now();
      }
      std::vector<char> buf(kReadBufSize);
      const std::size_t n = ReadRBuf(state, 1, buf);
      {
        std::lock_guard lock(textMutex);
        received.append(buf.data(), n);
      }
      ++guiRounds;
      std::this_thread::sleep_for(2ms);
    }
  }

  std::string Received() {
    std::lock_guard lock(textMutex);
    return received;
  }
  tncsim::Simulator& Sim() {
    std::lock_guard lock(simMutex);
    return *sim;
  }
  bool Linked() { return state.TncSynced.load() && state.HostLinkUp && !state.SyncBusy; }

  // A station on session 1 sends `line`; it arrives through the polls.
  void StationSends(const std::string& line) {
    ASSERT_EQ(Sim().SendLine(1, line), "");
    ASSERT_TRUE(WaitUntil([&] { return Received().find(line) != std::string::npos; }, 30s))
        << Received();
  }
  // We send `line` to the station on session 1.
  void WeSend(const std::string& line) {
    link.SendHostData(1, line + "\r", 0);
    ASSERT_TRUE(
        WaitUntil([&] { return Sim().StationReceived(1).find(line) != std::string::npos; }, 30s));
  }
  void ConnectStation() {
    ASSERT_EQ(Sim().Connect(1, "DL2BBB"), "");
    ASSERT_TRUE(WaitUntil(
        [&] { return Received().find("CONNECTED to DL2BBB") != std::string::npos; }, 30s));
  }
  std::size_t CommandCount(const std::string& payload) {
    std::size_t n = 0;
    for (const TranscriptEntry& e : Sim().Frames())
      if (e.payload == payload) ++n;
    return n;
  }
  // Every byte sent while the TNC was in terminal mode, from transcript entry `from` on.
  std::string TerminalBytes(std::size_t from) {
    std::string bytes;
    const std::vector<TranscriptEntry> all = Sim().Transcript();
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].kind == EntryKind::kTerminal) bytes += all[i].raw;
    return bytes;
  }
  // Waits for the corruption of the next answer to have happened.
  bool FaultDone(std::size_t before) {
    return WaitUntil(
        [&] {
          std::size_t n = 0;
          for (const TranscriptEntry& e : Sim().Transcript())
            if (e.kind == EntryKind::kAnswer && !e.note.empty()) ++n;
          return n > before;
        },
        30s);
  }
  std::size_t FaultsDone() {
    std::size_t n = 0;
    for (const TranscriptEntry& e : Sim().Transcript())
      if (e.kind == EntryKind::kAnswer && !e.note.empty()) ++n;
    return n;
  }

  void InjectFault() {
    switch (GetParam().fault) {
      case Fault::kSilence2:
        ASSERT_EQ(Sim().Silence(2), "");
        break;
      case Fault::kSilence20:
        ASSERT_EQ(Sim().Silence(20), "");
        break;
      case Fault::kCorruptChannel:
        ASSERT_EQ(Sim().CorruptNextChannel(9), "");
        break;
      case Fault::kCorruptCode:
        ASSERT_EQ(Sim().CorruptNextCode(9), "");
        break;
      case Fault::kLostByte: {
        // The next answer to a poll of session 1 carries 200 bytes; its 101st is lost.
        // Once a round of the loop has begun with the polls paused and the queue is served,
        // no poll is on its way: the next one is answered with the line.
        pausePolls = true;
        const std::uint64_t round = guiRounds;
        ASSERT_TRUE(WaitUntil([&] { return guiRounds > round + 1 && state.TxQueue.Idle(); }, 30s));
        ASSERT_EQ(Sim().SendLine(1, std::string(199, 'x')), "");
        ASSERT_EQ(Sim().LoseNextByte(100), "");
        pausePolls = false;
        break;
      }
      case Fault::kTenFaults:
        for (int i = 0; i < 10; ++i) {
          const std::size_t before = FaultsDone();
          ASSERT_EQ(i % 2 == 0 ? Sim().CorruptNextChannel(9) : Sim().CorruptNextCode(9), "");
          ASSERT_TRUE(FaultDone(before));
        }
        break;
      case Fault::kTerminal:
        ASSERT_EQ(Sim().DropToTerminalMode(), "");
        break;
      case Fault::kRestartPty:
        Sim().Stop();
        ASSERT_TRUE(StartSim(0));
        break;
      case Fault::kRestartTcp: {
        const int tcpPort = Sim().TcpPort();
        Sim().Stop();
        ASSERT_TRUE(StartSim(tcpPort));
        break;
      }
      case Fault::kTcpReset:
        ASSERT_TRUE(relay->Reset());
        break;
    }
  }

  test::ScopedTempDir dir;
  std::string linkPath;
  std::mutex simMutex;
  std::unique_ptr<tncsim::Simulator> sim;
  std::unique_ptr<test::TcpRelay> relay;
  test::FastSleeper fastSleeper{10};
  ProgramState state;
  ComNames names;
  Port port{state, names, Sleep()};
  RecordingTones tones;
  RecordingLinkEvents events;
  ScriptedPrompts prompts;
  HostLink link{state, tones};
  TncInit init{state, tones, prompts};
  test::WorkerThread worker;
  std::thread gui;
  std::atomic<bool> stopGui{false}, pausePolls{false};
  std::atomic<std::uint64_t> guiRounds{0};  // rounds of GuiLoop done
  std::atomic<int> lost{0}, initialised{0};
  std::mutex textMutex;
  std::string received;
};

TEST_P(RecoveryTable, RecoversAndLosesNoLine) {
  const Row& row = GetParam();
  // Start-up: switch on, initialise, a station connects and each side sends a line.
  ASSERT_TRUE(init.QueueSyncRequest(kInitModeHostModeOn));
  ASSERT_TRUE(WaitUntil([&] { return initialised == 1 && Linked(); }, 30s));
  ASSERT_TRUE(WaitUntil([&] { return CommandCount("I DL1AAA") == 1; }, 10s));
  ConnectStation();
  StationSends("line before the fault");
  WeSend("sent before the fault");
  const std::size_t from = Sim().Transcript().size();

  const auto faultAt = Clock::now();
  InjectFault();
  ASSERT_TRUE(WaitUntil([&] { return lost >= 1 && Linked() && Sim().InHostMode(); }, 120s))
      << state.status.Text();
  // The same simulator saw the first initialisation too.
  const std::size_t inits = row.fault == Fault::kTerminal ? 2 : 1;
  if (row.fresh) {
    ASSERT_TRUE(WaitUntil([&] { return CommandCount("I DL1AAA") >= inits; }, 30s));
  }
  const auto recoveredAt = Clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(recoveredAt - faultAt);
  std::printf("RECOVERY %s %lld\n", row.name, static_cast<long long>(ms.count()));
  std::fflush(stdout);

  // Polling again; a fresh TNC has its parameters, its clock and its callsign again.
  EXPECT_TRUE(state.ResyncOnly);
  const bool restarted = row.fault == Fault::kRestartPty || row.fault == Fault::kRestartTcp;
  if (restarted) ConnectStation();  // a new TNC has no link; a dropped one kept it
  if (row.fresh) {
    EXPECT_EQ(CommandCount("Y 5"), inits);
    EXPECT_EQ(CommandCount("I DL1AAA"), inits);
    EXPECT_NE(Sim().Status().find("mycall=DL1AAA"), std::string::npos) << Sim().Status();
  } else {
    EXPECT_EQ(CommandCount("I DL1AAA"), 1u) << "a TNC that kept its state is not initialised";
  }
  StationSends("line after the fault");
  WeSend("sent after the fault");
  const std::string text = Received();
  EXPECT_EQ(Occurrences(text, "line before the fault"), 1u) << text;
  EXPECT_EQ(Occurrences(text, "line after the fault"), 1u) << text;
  EXPECT_EQ(Occurrences(Sim().StationReceived(1), "sent after the fault"), 1u);
  if (!restarted) {
    EXPECT_EQ(Occurrences(Sim().StationReceived(1), "sent before the fault"), 1u);
  }

  // In terminal mode: a frame that met the TNC there before anything was known, at most one
  // resynchronisation byte, then only test frames, the line erase and the switch command. No
  // line end but the switch's, so nothing went out on the air.
  std::string term = TerminalBytes(restarted ? 0 : from);
  for (std::size_t at; (at = term.find(kTestFrame)) != std::string::npos;)
    term.erase(at, kTestFrame.size());
  for (std::size_t at; (at = term.find(kSwitch)) != std::string::npos;)
    term.erase(at, kSwitch.size());
  if (row.fresh) {
    EXPECT_EQ(term.find('\r'), std::string::npos) << tncsim::HexDump(term);
    EXPECT_LE(term.size(), 5u) << tncsim::HexDump(term);
  } else {
    EXPECT_EQ(term, "");
  }
  EXPECT_TRUE(state.TncSynced);
}

INSTANTIATE_TEST_SUITE_P(Faults, RecoveryTable, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvrx
