// The callsign list dialog on a large QVRX.USR, on the offscreen platform:
//   Open/Records:  a 50 MB list of ordinary records (about 110 bytes each): the time until the
//                  dialog shows its list, the memory it holds meanwhile and after it closed,
//                  the time to select the last record and to search the last callsign.
//   Open/Dense:    a 50 MB list of bare record lines ("=X" and a line end): the most entries a
//                  file of that size can hold, more than the list box shows.
// Memory is the resident set of the process (VmRSS) before the file is opened, with the dialog
// open, and after it closed.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "FetchBench.h"
#include "files/CallsignList.h"
#include "files/ui/CallsignListDialog.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace {

constexpr long kFileBytes = 50L * 1024 * 1024;

double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}

std::string Call(long n) {
  char call[32];
  std::snprintf(call, sizeof call, "DL%07ld @ DB0BOX", n);
  return call;
}

// Writes the list in pieces, so that its text is never held whole; returns the last callsign.
std::string WriteList(bool dense) {
  std::ofstream out(qvrx::kCallsignFile, std::ios::binary | std::ios::trunc);
  long written = 0, n = 0;
  std::string chunk;
  while (written < kFileBytes) {
    chunk.clear();
    while (chunk.size() < 65536) {
      ++n;
      if (dense) {
        chunk += "=X\r\n";
      } else {
        chunk += "=" + Call(n) + "\r\n!Name " + std::to_string(n) +
                 "\r\n%Am Wasserturm 12, 12345 Beispielhausen\r\n&JO40AA\r\n:Z99\r\n*TNC2\r\n"
                 ">Notiz zum Eintrag\r\n\r\n";
      }
    }
    out << chunk;
    written += static_cast<long>(chunk.size());
  }
  return dense ? "X" : Call(n);
}

double MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

void Open(benchmark::State& st, bool dense) {
  qvrx::test::ScopedTempDir dir;
  const std::string last = WriteList(dense);
  qvrx::ScriptedPrompts prompts;
  for (auto _ : st) {
    double indexMs = 0;
    std::size_t records = 0;
    {
      const auto start = std::chrono::steady_clock::now();
      qvrx::CallsignIndex index;
      if (!index.Open()) st.SkipWithError("list not readable");
      indexMs = MsSince(start);
      records = index.Size();
    }
    const double before = ResidentMb();
    const auto start = std::chrono::steady_clock::now();
    double openMs = 0, openMb = 0, selectMs = 0, searchMs = 0;
    int rows = 0;
    {
      qvrx::CallsignListDialog d(prompts);
      d.resize(800, 500);
      d.show();
      bench::Settle();
      openMs = MsSince(start);
      openMb = ResidentMb();
      QAbstractItemView* list = d.List();
      rows = list->model()->rowCount();

      const auto select = std::chrono::steady_clock::now();
      list->setCurrentIndex(list->model()->index(rows - 1, 0));
      bench::Settle();
      selectMs = MsSince(select);
      if (d.Field(610)->text().toStdString() != last) st.SkipWithError("wrong record shown");

      // The search finds the first record of the callsign: in the dense list the first one.
      list->setCurrentIndex(list->model()->index(rows / 2, 0));
      prompts.lineInputs = {last};
      const auto search = std::chrono::steady_clock::now();
      d.Search();
      bench::Settle();
      searchMs = MsSince(search);
      const int expected = dense ? 0 : rows - 1;
      if (list->currentIndex().row() != expected) st.SkipWithError("search missed");
      openMb = std::max(openMb, ResidentMb());
      d.close();
    }
    bench::Settle();
    const double after = ResidentMb();
    st.SetIterationTime(openMs / 1000.0);
    st.counters["open_ms"] = openMs;
    st.counters["open_MB"] = openMb - before;
    std::printf(
        "%s: %zu records in %.1f MB, %d entries shown; open %.0f ms (the index alone %.0f ms), "
        "select the last "
        "%.0f ms, search the last %.0f ms; resident %.0f MB before, %.0f MB open (+%.0f), %.0f MB "
        "after closing\n",
        dense ? "Dense" : "Records", records, kFileBytes / 1048576.0, rows, openMs, indexMs,
        selectMs, searchMs, before, openMb, openMb - before, after);
  }
}

void Records(benchmark::State& st) { Open(st, false); }
void Dense(benchmark::State& st) { Open(st, true); }

}  // namespace

BENCHMARK(Records)
    ->Name("Open/Records")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Dense)->Name("Open/Dense")->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
