// The fetch of a session window on the real Qt widget (offscreen): 999 received characters
// drained from the ring and inserted into a full 20000-character session buffer, with the
// repaint that follows, against the 25 ms tick of the poll clock.
//   FetchWithTrim: every fetch finds the buffer above 19000 characters and cuts 3000 first.
//                  The buffer ends inside a line that the fetch continues: that line is wider
//                  than all others, so the horizontal scroll bar gets its slider in most fetches.
//   FetchWithTrimAtLineEnd: the same with the buffer ending at a line end, as it does after a
//                  station's whole lines: no line wider than the others comes.
//   FetchWithoutTrim: the same into a buffer of 17500 characters, which needs no trim.
//   FetchRunning:  fetch after fetch into a full buffer, trimming every third time or so.
// Each reports the median and the worst fetch in milliseconds and the worst as a share of a tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FetchBench.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/PaintThreads.h"
#include "platform/Tones.h"
#include "session/ui/ChannelWindow.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"

namespace {

constexpr int kChars = 999;
constexpr double kTickMs = 25.0;

// Counts the paint events of each widget and the area they cover, to show what a fetch repaints.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (on && event->type() == QEvent::Paint && watched->isWidgetType()) {
      const QRegion& region = static_cast<QPaintEvent*>(event)->region();
      Entry& e = seen[std::string(watched->metaObject()->className()) + " " +
                      watched->objectName().toStdString()];
      ++e.count;
      for (const QRect& r : region) e.area += static_cast<long>(r.width()) * r.height();
    }
    return false;
  }
  bool on = false;
  struct Entry {
    int count = 0;
    long area = 0;
  };
  std::map<std::string, Entry> seen;
};

struct Rig {
  Rig() : context{state, tones, prompts, nullptr, dialogs, taps} {
    state.channels[1].ClickOnRx = 0;
    state.channels[1].BellMs = 0;
    window = std::make_unique<qvrx::ChannelWindow>(state, 1);
    window->Attach(&context);
    window->resize(640, 420);
    window->show();
    QApplication::processEvents();
    qApp->installEventFilter(&paints);
  }
  ~Rig() { qApp->removeEventFilter(&paints); }
  void Receive(const std::string& text) {
    for (char c : text) qvrx::WriteRBuf(state, 1, c, qvrx::kMarkReceived);
  }
  // One fetch and the repaint it causes, in milliseconds; `fetchOnly` gets the fetch alone.
  double TimedFetch(std::vector<double>& fetchOnly) {
    bench::Settle();  // nothing of the preparation is counted
    paints.on = true;
    const auto start = std::chrono::steady_clock::now();
    window->FetchText();
    const auto fetched = std::chrono::steady_clock::now();
    bench::Settle();
    const auto end = std::chrono::steady_clock::now();
    paints.on = false;
    fetchOnly.push_back(std::chrono::duration<double, std::milli>(fetched - start).count());
    return std::chrono::duration<double, std::milli>(end - start).count();
  }

  PaintCounter paints;
  qvrx::ProgramState state;
  qvrx::RecordingTones tones;
  qvrx::ScriptedPrompts prompts;
  qvrx::test::ScriptedChannelDialogs dialogs;
  qvrx::DefaultFetchTaps taps{state};
  qvrx::ChannelContext context;
  std::unique_ptr<qvrx::ChannelWindow> window;
};

void Report(benchmark::State& st, const char* name, std::vector<double>& ms,
            std::vector<double>& fetchOnly) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  std::sort(fetchOnly.begin(), fetchOnly.end());
  const double median = ms[ms.size() / 2];
  const double worst = ms.back();
  st.counters["median_ms"] = median;
  st.counters["worst_ms"] = worst;
  st.counters["worst_of_tick_%"] = 100.0 * worst / kTickMs;
  st.counters["fetch_median_ms"] = fetchOnly[fetchOnly.size() / 2];
  std::printf(
      "%s: %zu fetches with repaint, median %.3f ms, 99th percentile %.3f ms, worst %.3f ms "
      "(%.1f %% of the 25 ms tick); the fetch alone: median %.3f ms, 99th percentile %.3f ms, "
      "worst %.3f ms\n",
      name, ms.size(), median, ms[ms.size() * 99 / 100], worst, 100.0 * worst / kTickMs,
      fetchOnly[fetchOnly.size() / 2], fetchOnly[fetchOnly.size() * 99 / 100], fetchOnly.back());
}

void PrintPaints(const char* name, const PaintCounter& paints, std::size_t fetches) {
  for (const auto& [widget, e] : paints.seen)
    std::printf("%s repaints %s: %.2f times per fetch, %.0f pixels per fetch\n", name,
                widget.c_str(), double(e.count) / fetches, double(e.area) / fetches);
}

// A fresh buffer of `filled` characters before each fetch.
void FetchInto(benchmark::State& st, const char* name, int filled, int expected) {
  Rig rig;
  const std::string full = bench::StationText(filled, 0);
  std::vector<double> ms, fetchOnly;
  int seed = 0;
  for (auto _ : st) {
    rig.window->View().SetText(full);
    rig.window->View().SetInsertionPoint(static_cast<int>(full.size()));
    rig.Receive(bench::StationText(kChars, ++seed));
    QApplication::processEvents();
    const double t = rig.TimedFetch(fetchOnly);
    st.SetIterationTime(t / 1000.0);
    ms.push_back(t);
  }
  if (rig.window->View().Length() != expected) st.SkipWithError("unexpected length");
  Report(st, name, ms, fetchOnly);
  PrintPaints(name, rig.paints, ms.size());
}

void FetchWithTrim(benchmark::State& st) {
  FetchInto(st, "FetchWithTrim", 19500, 19500 - 3000 + kChars);
}

void FetchWithTrimAtLineEnd(benchmark::State& st) {
  constexpr int kFilled = 19520;  // 244 lines of 79 characters and a CR
  FetchInto(st, "FetchWithTrimAtLineEnd", kFilled, kFilled - 3000 + kChars);
}

void FetchWithoutTrim(benchmark::State& st) {
  FetchInto(st, "FetchWithoutTrim", 17500, 17500 + kChars);
}

void FetchRunning(benchmark::State& st) {
  Rig rig;
  rig.window->View().SetText(bench::StationText(19990, 0));
  std::vector<double> ms, fetchOnly;
  int seed = 0;
  for (auto _ : st) {
    rig.Receive(bench::StationText(kChars, ++seed));
    const double t = rig.TimedFetch(fetchOnly);
    st.SetIterationTime(t / 1000.0);
    ms.push_back(t);
    if (rig.window->View().Length() > 20000) st.SkipWithError("buffer passed its limit");
  }
  Report(st, "FetchRunning", ms, fetchOnly);
  PrintPaints("FetchRunning", rig.paints, ms.size());
}

BENCHMARK(FetchWithTrim)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FetchWithTrimAtLineEnd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FetchWithoutTrim)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(FetchRunning)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(600);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qvrx::UseOnePaintHelperThread();  // as the program does
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
