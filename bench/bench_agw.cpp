// 10 kB from a station on one Dire Wolf modem to the other, at 9600 baud over two instances
// linked through FIFOs (no sound hardware): once between two plain AGW clients, the modems' own
// limit, and once into session 1 of the program (the real serial worker over agw: to the TNC
// model, polling channel 1 every 25 ms as the poll clock does, the text read from its ring).
// seconds is the time from the first frame the station hands its modem until the last byte is
// at the receiver; bytes_per_second follows from it; air_limit_s is what 10240 bytes alone take
// at 9600 bit/s, without framing, flags, TX delay or acknowledgements. Skipped with a message
// when direwolf cannot run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TxFrameQueue.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "support/AgwClient.h"
#include "support/DireWolfPair.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytes = 10240;
constexpr double kAirLimit = kBytes * 8.0 / 9600.0;

test::DireWolfPair& Modems(std::string& why) {
  static test::DireWolfPair pair;
  static bool started = pair.Start("N0CALL-1", "N0CALL-2", 9600, why);
  static std::string reason = why;
  why = started ? "" : reason;
  return pair;
}

std::string Payload() {
  std::string data;
  for (std::size_t i = 0; i < kBytes; ++i) data += static_cast<char>('A' + (i * 7) % 26);
  return data;
}

// The station on modem B: registers, connects to `call` and waits for the link.
bool StationConnects(test::AgwClient& station, int port, const std::string& call,
                     std::string& why) {
  if (!station.Connect(port, why)) return false;
  station.Put('X', "DL2BBB");
  if (!station.WaitForKind('X')) return false;
  station.Put('C', "DL2BBB", call);
  auto up = station.WaitFor(
      [](const tncsim::AgwFrame& f) { return f.kind == 'C' || f.kind == 'd'; }, 30s);
  if (!up || up->kind != 'C') {
    why = "no connect";
    return false;
  }
  return true;
}

void SendAll(test::AgwClient& station, const std::string& call, const std::string& data) {
  for (std::size_t pos = 0; pos < data.size(); pos += 256)
    station.Put('D', "DL2BBB", call, data.substr(pos, 256), 0xF0);
}

void EndLink(test::AgwClient& station, const std::string& call) {
  station.Put('d', "DL2BBB", call);
  station.WaitForKind('d', 10s);
}

void BM_PlainAgwClients(benchmark::State& bm) {
  std::string why;
  test::DireWolfPair& modems = Modems(why);
  if (!why.empty()) {
    bm.SkipWithError(("Dire Wolf: " + why).c_str());
    return;
  }
  const std::string data = Payload();
  double seconds = 0;
  for (auto _ : bm) {
    test::AgwClient alice, bob;
    if (!alice.Connect(modems.PortA(), why) || !alice.Put('X', "DL1ABC") ||
        !alice.WaitForKind('X') || !StationConnects(bob, modems.PortB(), "DL1ABC", why)) {
      bm.SkipWithError(why.c_str());
      return;
    }
    alice.WaitForKind('C');
    const auto start = Clock::now();
    SendAll(bob, "DL1ABC", data);
    std::string got;
    alice.WaitFor(
        [&](const tncsim::AgwFrame& f) {
          if (f.kind == 'D') got += f.data;
          return got.size() >= data.size();
        },
        120s);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bm.SetIterationTime(seconds);
    if (got != data) bm.SkipWithError("the text arrived changed or incomplete");
    EndLink(bob, "DL1ABC");
  }
  bm.counters["seconds"] = seconds;
  bm.counters["bytes_per_second"] = kBytes / seconds;
  bm.counters["air_limit_s"] = kAirLimit;
}

void BM_IntoASession(benchmark::State& bm) {
  std::string why;
  test::DireWolfPair& modems = Modems(why);
  if (!why.empty()) {
    bm.SkipWithError(("Dire Wolf: " + why).c_str());
    return;
  }
  const std::string data = Payload();
  double seconds = 0;
  for (auto _ : bm) {
    ProgramState state;
    ComNames names;
    test::FastSleeper sleeper{10};
    Port port{state, names, sleeper};
    RecordingTones tones;
    RecordingLinkEvents events;
    HostLink link{state, tones};
    test::WorkerThread worker;
    test::PrepareForWorker(state);
    if (!worker.Start(state, names, port, "agw:127.0.0.1:" + std::to_string(modems.PortA()), tones,
                      events, sleeper, why)) {
      bm.SkipWithError(why.c_str());
      return;
    }
    TxFrame on;
    on.Kind = kKindHostModeOn;
    state.TxQueue.TryStore(on);
    if (!test::WaitFor([&] { return state.TncSynced.load() && !state.SyncBusy; }, 30s)) {
      bm.SkipWithError("no sync");
      return;
    }
    link.SendHostCmd(0, "I DL1ABC", 0);
    test::AgwClient bob;
    std::string got;
    auto poll = [&] {
      if (state.TxQueue.Idle()) link.SendHostCmd(1, "G", 0);
      std::this_thread::sleep_for(25ms);
      std::vector<char> buf(kReadBufSize);
      got.append(buf.data(), ReadRBuf(state, 1, buf));
    };
    std::this_thread::sleep_for(200ms);  // the registration goes out with the I command
    if (!StationConnects(bob, modems.PortB(), "DL1ABC", why) ||
        !test::WaitFor(
            [&] {
              poll();
              return got.find("CONNECTED to DL2BBB") != std::string::npos;
            },
            30s)) {
      bm.SkipWithError(why.empty() ? "the program saw no connect" : why.c_str());
      return;
    }
    got.clear();
    const auto start = Clock::now();
    SendAll(bob, "DL1ABC", data);
    test::WaitFor(
        [&] {
          poll();
          return got.size() >= data.size();
        },
        120s);
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    bm.SetIterationTime(seconds);
    if (got.substr(0, data.size()) != data) bm.SkipWithError("the text arrived changed");
    EndLink(bob, "DL1ABC");
    worker.Stop();
    port.Close();
  }
  bm.counters["seconds"] = seconds;
  bm.counters["bytes_per_second"] = kBytes / seconds;
  bm.counters["air_limit_s"] = kAirLimit;
}

BENCHMARK(BM_PlainAgwClients)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_IntoASession)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(2)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qvrx

BENCHMARK_MAIN();
