// Host-link throughput over a pty against the TNC simulator: poll round trips ("G" answered)
// per second, and received payload bytes per second, unpaced and paced at 9600 bit/s.
// A 9600 bit/s line carries at most 960 bytes per second (10 bit times per byte).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "platform/Tones.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "tncsim/Simulator.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFramePayload = 256;  // the simulated station's frames (its paclen)
constexpr std::size_t kRefill = 64 * 1024;

// The program's host link against one simulator: the port on its pty, the worker thread, the
// TNC in host mode and a station connected on channel 1.
struct Rig {
  explicit Rig(int baud) : sim(Options(baud)) {
    std::string error;
    if (!sim.StartPty(&error)) {
      failure = "simulator: " + error;
      return;
    }
    names.Set(2, sim.SlavePath());
    state.settings.PortButton = 510;
    state.InitDlgReady = true;
    state.InitDlgShowing = true;
    if (port.Open(nullptr) != 1) {
      failure = "port: " + state.status.Text();
      return;
    }
    state.LinkRunning = true;
    worker = std::thread([this] { qvrx::V24thread(state, port, tones, events); });
    qvrx::TxFrame on;
    on.Kind = qvrx::kKindHostModeOn;
    state.TxQueue.TryStore(on);
    if (!Wait([&] { return state.TxQueue.IsEmpty() && !state.SyncBusy && state.TncSynced; }, 30s)) {
      failure = "no host mode";
      return;
    }
    sim.Connect(1, "DL2BBB");
    // Take the connect message off the channel.
    if (!Wait(
            [&] {
              link.SendHostCmd(1, "G", 0);
              std::this_thread::sleep_for(20ms);
              return state.channels[1].ConnectStatusChanged ==
                     qvrx::ConnectStatusChange::kLinkMessage;
            },
            10s)) {
      failure = "no connect";
    }
    Drain();
  }
  ~Rig() {
    state.InitAbort = true;
    state.LinkRunning = false;
    state.TxQueue.StopConsumer();
    if (worker.joinable()) worker.join();
    port.Close();
    sim.Stop();
  }

  static tncsim::SimulatorOptions Options(int baud) {
    tncsim::SimulatorOptions o;
    o.engine.baud = baud;
    o.transcriptMemoryLimit = 64;  // the benchmark does not read it
    return o;
  }
  template <typename F>
  static bool Wait(F done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  void Drain() {
    for (int ch = 0; ch < qvrx::kChannels; ++ch) qvrx::ReadRBuf(state, ch, buffer);
  }

  tncsim::Simulator sim;
  qvrx::ProgramState state;
  qvrx::ComNames names;
  qvrx::Port port{state, names};
  qvrx::RecordingTones tones;
  qvrx::RecordingLinkEvents events;
  qvrx::HostLink link{state, tones};
  std::thread worker;
  std::vector<char> buffer = std::vector<char>(qvrx::kReadBufSize);
  std::uint64_t stationSent = 0;      // payload bytes handed to the station so far
  std::uint64_t stationReceived = 0;  // and taken from the ring
  std::string failure;
};

// One rig per bit rate for the whole run: switching into host mode takes a second or more.
Rig& RigFor(int baud) {
  static std::map<int, std::unique_ptr<Rig>> rigs;
  auto& rig = rigs[baud];
  if (!rig) rig = std::make_unique<Rig>(baud);
  return *rig;
}

void SetLineCounters(benchmark::State& st, int baud) {
  if (baud > 0) st.counters["line_limit_B/s"] = baud / 10.0;
  st.counters["baud"] = baud;
}

// A "G" on a channel with nothing waiting, through the queue and the worker thread: queued,
// written, answered with code 0, read. One iteration is one round trip.
void BM_PollRoundTrip(benchmark::State& st) {
  const int baud = static_cast<int>(st.range(0));
  Rig& rig = RigFor(baud);
  if (!rig.failure.empty()) {
    st.SkipWithError(rig.failure.c_str());
    return;
  }
  qvrx::ProgramState& s = rig.state;
  rig.sim.Disconnect(1);
  Rig::Wait(
      [&] {
        rig.link.SendHostCmd(1, "G", 0);
        std::this_thread::sleep_for(20ms);
        return s.channels[1].ConnectStatusChanged == qvrx::ConnectStatusChange::kLinkMessage &&
               s.channels[1].ConnectStatusText.Get().find("DISCONNECTED") != std::string::npos;
      },
      10s);
  rig.Drain();
  // The TNC's answers are counted by the bytes they leave: none for code 0, so completion is
  // seen through the transmit counter of the next frame: every frame waits for the answer of
  // the one before. The last one is waited for through the queue.
  const std::uint32_t txStart = s.TxByteTotal;
  std::int64_t trips = 0;
  for (auto _ : st) {
    rig.link.SendHostCmd(1, "G", 0);
    // The worker takes the frame, writes 4 bytes and reads the answer before it takes the next.
    while (s.TxByteTotal - txStart < static_cast<std::uint32_t>(4 * (trips + 1)))
      std::this_thread::yield();
    ++trips;
  }
  // Wait for the last answer: a command with a visible answer queued behind it.
  s.channels[1].LinkStatusText.Set("-");
  rig.link.SendHostCmd(1, "L", 0);
  Rig::Wait([&] { return s.channels[1].LinkStatusText.Get() != "-"; }, 10s);
  st.counters["round_trips/s"] =
      benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kIsRate);
  if (baud > 0) st.counters["bytes_on_line/trip"] = 6;  // 4 out, 2 back
  SetLineCounters(st, baud);
  rig.sim.Connect(1, "DL2BBB");
  Rig::Wait(
      [&] {
        rig.link.SendHostCmd(1, "G", 0);
        std::this_thread::sleep_for(20ms);
        return s.channels[1].ConnectStatusText.Get().find("CONNECTED to") != std::string::npos;
      },
      10s);
  rig.Drain();
}

// A station sends without pause; each "G" brings one information frame of 256 bytes into the
// ring of channel 1, which is drained as the session window would. One iteration is one frame.
void BM_ReceivePayload(benchmark::State& st) {
  const int baud = static_cast<int>(st.range(0));
  Rig& rig = RigFor(baud);
  if (!rig.failure.empty()) {
    st.SkipWithError(rig.failure.c_str());
    return;
  }
  qvrx::ProgramState& s = rig.state;
  const std::string block(kRefill, 'x');
  std::uint64_t received = 0;
  for (auto _ : st) {
    if (rig.stationSent < rig.stationReceived + 4 * kFramePayload) {
      st.PauseTiming();
      rig.sim.Send(1, block);
      rig.stationSent += block.size();
      st.ResumeTiming();
    }
    const std::uint32_t before = s.RxByteTotal;
    rig.link.SendHostCmd(1, "G", 0);
    while (s.RxByteTotal - before < static_cast<std::uint32_t>(kFramePayload)) {
      if (!s.TncSynced) {
        st.SkipWithError("synchronisation lost");
        return;
      }
      std::this_thread::yield();
    }
    const std::size_t n = qvrx::ReadRBuf(s, 1, rig.buffer);
    received += n;
    rig.stationReceived += n;
  }
  st.counters["payload_B/s"] =
      benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
  st.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
  if (baud > 0) st.counters["bytes_on_line/frame"] = 4 + 3 + kFramePayload;
  SetLineCounters(st, baud);
}

BENCHMARK(BM_PollRoundTrip)
    ->Arg(0)
    ->Arg(9600)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0);
BENCHMARK(BM_ReceivePayload)
    ->Arg(0)
    ->Arg(9600)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
