// The session window's fetch into its text view (SessionTextView) on the offscreen platform:
// fetch after fetch of received characters (999, or one line of 80) into a full 20000-character
// buffer, trimming whenever it passes 19000, with the repaint that follows.
//   Running/Session:     a station sending code page 850.
//   RunningUtf8/Session: a station whose charset is UTF-8, with umlauts.
// Each reports the median, 99th percentile and worst fetch with repaint in milliseconds, the
// fetch alone, and what each kind of widget repainted per fetch.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FetchBench.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/PaintThreads.h"
#include "core/ui/SessionTextView.h"
#include "session/Fetch.h"
#include "support/RecordingTones.h"

namespace {

constexpr int kLimit = 20000;

// The same with a UTF-8 "ä" (two bytes) for some of the letters, as a Linux station sends
// umlauts; a fetch may end between the two bytes.
std::string StationTextUtf8(int length, int seed) {
  std::string text = bench::StationText(length, seed);
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if ((i + static_cast<std::size_t>(seed)) % 13 == 0 && text[i] >= 'a' && text[i + 1] >= 'a') {
      text[i] = '\xC3';
      text[++i] = '\xA4';
    }
  }
  return text;
}

// The paint events of each widget and the pixels they cover.
class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      Entry& e = seen[watched->metaObject()->className()];
      ++e.count;
      for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
        e.pixels += static_cast<long>(r.width()) * r.height();
    }
    return false;
  }
  struct Entry {
    int count = 0;
    long pixels = 0;
  };
  std::map<std::string, Entry> seen;
};

class ShownFrame : public qvrx::FetchFrame {
 public:
  bool FrameVisible() const override { return true; }
  void PopUpWindow() override {}
};

void Run(benchmark::State& st, const char* name, qvrx::SessionTextView& view,
         const std::function<void()>& fetch, qvrx::ProgramState& state,
         std::string (*received)(int, int)) {
  view.resize(640, 400);
  view.show();
  view.SetTextLimit(kLimit);
  view.SetText(bench::StationText(kLimit - 10, 0));
  view.SetInsertionPoint(view.Length());
  bench::Settle();
  PaintCounter paints;
  qApp->installEventFilter(&paints);
  std::vector<double> ms, fetchOnly;
  int seed = 0;
  for (auto _ : st) {
    for (char c : received(static_cast<int>(st.range(0)), ++seed))
      qvrx::WriteRBuf(state, 1, c, qvrx::kMarkReceived);
    const auto start = std::chrono::steady_clock::now();
    fetch();
    const auto fetched = std::chrono::steady_clock::now();
    bench::Settle();
    const auto end = std::chrono::steady_clock::now();
    const double t = std::chrono::duration<double, std::milli>(end - start).count();
    st.SetIterationTime(t / 1000.0);
    ms.push_back(t);
    fetchOnly.push_back(std::chrono::duration<double, std::milli>(fetched - start).count());
    if (view.Length() > kLimit) st.SkipWithError("buffer passed its limit");
  }
  qApp->removeEventFilter(&paints);
  std::sort(ms.begin(), ms.end());
  std::sort(fetchOnly.begin(), fetchOnly.end());
  st.counters["median_ms"] = ms[ms.size() / 2];
  st.counters["worst_ms"] = ms.back();
  std::printf(
      "%s/%d: %zu fetches with repaint, median %.3f ms, 99th percentile %.3f ms, worst %.3f ms; "
      "the fetch alone: median %.3f ms, worst %.3f ms\n",
      name, static_cast<int>(st.range(0)), ms.size(), ms[ms.size() / 2], ms[ms.size() * 99 / 100],
      ms.back(), fetchOnly[fetchOnly.size() / 2], fetchOnly.back());
  for (const auto& [widgetClass, e] : paints.seen)
    std::printf("%s/%d repaints %s: %.2f times per fetch, %.0f pixels per fetch\n", name,
                static_cast<int>(st.range(0)), widgetClass.c_str(), double(e.count) / ms.size(),
                double(e.pixels) / ms.size());
}

// The session view as the session window sets it up, for a station sending in `charset`.
void RunSession(benchmark::State& st, const char* name, qvrx::Charset charset) {
  qvrx::ProgramState state;
  state.channels[1].ClickOnRx = 0;
  state.channels[1].BellMs = 0;
  state.channels[1].StationCharset = charset;
  qvrx::RecordingTones tones;
  ShownFrame frame;
  qvrx::DefaultFetchTaps taps(state);
  qvrx::SessionTextView view;
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view.setFrameShape(QFrame::NoFrame);
  view.UseQuietScrollBars();
  view.SetReadOnly(true);
  Run(
      st, name, view, [&] { qvrx::FetchText(state, 1, view, frame, tones, taps); }, state,
      charset == qvrx::Charset::Utf8 ? StationTextUtf8 : bench::StationText);
}

void RunningSession(benchmark::State& st) {
  RunSession(st, "Running/Session", qvrx::Charset::Auto);
}
// A station whose charset is UTF-8: its text shown through InsertAs.
void RunningSessionUtf8(benchmark::State& st) {
  RunSession(st, "RunningUtf8/Session", qvrx::Charset::Utf8);
}

BENCHMARK(RunningSession)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Arg(999)
    ->Arg(80);
BENCHMARK(RunningSessionUtf8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Arg(999)
    ->Arg(80);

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
