// The received-text scanner on 10 MB of station text, character by character as the fetch
// hands it over: plain chat lines, and every so often a 7plus part or a GoText block that is
// written into its file (flushed after every line). Reports MB/s (the counter "MB", per second).
//   ScanChat:    text without any block (the scanner only assembles lines and tests markers).
//   ScanBlocks:  the same amount of text, about half of it inside blocks written to files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/ProgramState.h"
#include "session/Capture.h"
#include "support/TempDir.h"

namespace {

constexpr std::size_t kStreamBytes = 10 * 1000 * 1000;

std::string ChatLine(int n) {
  std::string line = "Hallo OM, hier ist Zeile " + std::to_string(n) + " vom Packet-Radio, 73 de";
  line += " DL1ABC\r\n";
  return line;
}

// `blocks`: whether every other stretch of lines is framed as a 7plus part or a GoText block.
std::string Stream(bool blocks) {
  std::string out;
  out.reserve(kStreamBytes + 200);
  int n = 0, block = 0;
  while (out.size() < kStreamBytes) {
    const bool framed = blocks && (n / 50) % 2 == 1;
    if (framed && n % 50 == 0) {
      char head[80];
      if (block % 2 == 0) {
        std::snprintf(head, sizeof head, " go_7+. %03d of 099 BENCH.7PL 0012345 010\r\n",
                      block % 99 + 1);
      } else {
        std::snprintf(head, sizeof head, " go_text. T%05d.TXT\r\n", block % 1000);
      }
      out += head;
    }
    out += ChatLine(n);
    if (framed && n % 50 == 49)
      out += block++ % 2 == 0 ? " stop_7+. (BENCH)\r\n" : " stop_text.\r\n";
    ++n;
  }
  return out;
}

void Scan(benchmark::State& st, bool blocks) {
  qvrx::test::TempDir dir;
  const std::string stream = Stream(blocks);
  auto state = std::make_unique<qvrx::ProgramState>();
  state->settings.SevenPlusDir = dir.Path().string();
  state->settings.GoTextDir = dir.Path().string();
  state->settings.SevenPlusBackup = 0;
  state->settings.GoTextBackup = 0;
  int started = 0;
  for (auto _ : st) {
    for (char ch : stream)
      started += qvrx::ScanReceivedChar(*state, 1, ch) == qvrx::kScanBlockStarted ? 1 : 0;
  }
  qvrx::EndCapture(*state, 1);
  const double bytes = static_cast<double>(stream.size()) * static_cast<double>(st.iterations());
  st.SetBytesProcessed(static_cast<int64_t>(bytes));
  st.counters["MB"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  st.counters["blocks"] =
      benchmark::Counter(static_cast<double>(started) / static_cast<double>(st.iterations()));
}

void ScanChat(benchmark::State& st) { Scan(st, false); }
void ScanBlocks(benchmark::State& st) { Scan(st, true); }

BENCHMARK(ScanChat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ScanBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
