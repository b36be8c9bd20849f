// The achieved rate of the ASCII file send against the rate set: the real poll clock ticking
// every 25 ms of wall-clock time, the real send and serial worker, quorvex-tncsim on a pty with a
// station on session 1. Frames are two lines of 100 characters (202 with their carriage
// returns); for each set rate the send runs for about 6 s after its first frame, and for
// at least three frames.
//   set_cps       the rate set (AsciiRate)
//   achieved_cps  characters sent per second between the first and the last frame measured
//   expected_cps  what the pause rule gives: 202 / ((202 / rate) * 40 + 1) ticks of 25 ms
//   received_ok   1 when the station got exactly the frames sent, with CR line ends
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "control/AsciiSend.h"
#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "platform/Tones.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "tncsim/Simulator.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kMeasureSeconds = 6.0;

std::string Lines(int count, char end) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(100, static_cast<char>('a' + i % 26)) + end;
  return out;
}

void BM_AsciiSendRate(benchmark::State& st) {
  const int rate = static_cast<int>(st.range(0));
  const fs::path dir = fs::temp_directory_path() / ("qvrx-bench-ascii-" + std::to_string(rate));
  fs::create_directories(dir);
  const fs::path file = dir / "LANG.TXT";
  std::ofstream(file, std::ios::binary) << Lines(2000, '\n');

  for (auto _ : st) {
    qvrx::ProgramState state;
    qvrx::SetDefaults(state.settings, 1024, 768);
    state.settings.PortButton = 510;
    state.settings.Channel[1].AsciiRate = rate;
    state.InitDlgReady = true;
    state.InitDlgShowing = true;
    tncsim::Simulator sim;
    std::string error;
    if (!sim.StartPty(&error)) {
      st.SkipWithError(error.c_str());
      return;
    }
    qvrx::ComNames names;
    names.Set(2, sim.SlavePath());
    qvrx::Port port(state, names);
    qvrx::RecordingTones tones;
    qvrx::RecordingLinkEvents events;
    qvrx::ScriptedPrompts prompts;
    if (port.Open(nullptr) != 1) {
      st.SkipWithError("port");
      return;
    }
    state.LinkRunning = true;
    std::thread worker([&] { qvrx::V24thread(state, port, tones, events); });
    qvrx::TxFrame f;
    f.Kind = qvrx::kKindHostModeOn;
    state.TxQueue.TryStore(f);
    const auto syncDeadline = Clock::now() + 10s;
    while (!(state.TncSynced && !state.SyncBusy) && Clock::now() < syncDeadline)
      std::this_thread::sleep_for(5ms);
    sim.Connect(1, "DL2BBB");
    state.channels[1].LinkState = qvrx::TncLinkState::kInfoTransfer;

    qvrx::test::ScriptedSessionWindows linkWindows;
    qvrx::LinkStatusLine links(state, tones, linkWindows);
    qvrx::AsciiSend ascii(state, tones, prompts);
    Clock::time_point first{}, last{};
    std::int32_t firstBytes = 0, lastBytes = 0;
    int frames = 0;
    qvrx::test::ScriptedClockWindows clockWindows;
    clockWindows.asciiSendStep = [&](int ch) {
      const std::int32_t before = state.channels[ch].SentBytes;
      ascii.PacingStep(ch);
      if (state.channels[ch].SentBytes == before) return;
      last = Clock::now();
      ++frames;
      lastBytes = state.channels[ch].SentBytes;
      if (firstBytes == 0) {
        first = last;
        firstBytes = lastBytes;
      }
    };
    clockWindows.abortAsciiSend = [&](int ch) { ascii.AbortAsciiSend(ch); };
    state.settings.LinkPollInterval = 0;  // the link stays up; no abort from a stale state
    qvrx::PollClock clock(state, tones, prompts, links, clockWindows);
    ascii.StartAsciiSend(file.string(), 1, 1);

    auto next = Clock::now();
    while (state.channels[1].SendActive &&
           (frames < 3 ||
            std::chrono::duration<double>(Clock::now() - first).count() < kMeasureSeconds)) {
      next += std::chrono::milliseconds(qvrx::kTickMs);
      std::this_thread::sleep_until(next);
      clock.PollClockTick();
    }
    // Let the worker write what is queued, then compare what the station got.
    const auto drainDeadline = Clock::now() + 5s;
    const std::string expected = Lines(2000, '\r').substr(0, static_cast<std::size_t>(lastBytes));
    while (sim.StationReceived(1).size() < expected.size() && Clock::now() < drainDeadline)
      std::this_thread::sleep_for(5ms);

    const double seconds = std::chrono::duration<double>(last - first).count();
    st.counters["set_cps"] = rate;
    st.counters["achieved_cps"] = seconds > 0 ? (lastBytes - firstBytes) / seconds : 0;
    st.counters["expected_cps"] =
        202.0 / (((202 / rate) * qvrx::kTicksPerSecond + 1) * (qvrx::kTickMs / 1000.0));
    st.counters["received_ok"] = sim.StationReceived(1) == expected ? 1 : 0;

    state.InitAbort = true;
    state.LinkRunning = false;
    state.TxQueue.StopConsumer();
    worker.join();
    port.Close();
    sim.Stop();
  }
  fs::remove_all(dir);
}

BENCHMARK(BM_AsciiSendRate)
    ->Arg(20)
    ->Arg(50)
    ->Arg(101)
    ->Arg(202)
    ->Arg(255)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
