// A burst of received text from a connected station, from the TNC into the session view: the
// real serial worker against quorvex-tncsim on a pty, the real poll clock ticking every 25 ms on
// a Qt timer, the real fetch into session 1's ChannelWindow on the offscreen platform (the other
// channels fetch into memory views). A station on session 1 is connected and seen by the
// program; then it sends its whole burst at once, so the TNC holds every frame of it, and the
// clock runs until the last byte is in the view.
//   Lines:  300 lines of 80 characters, each line with its CR one frame of 81 bytes.
//   Frames: 100 frames of 256 bytes.
// Each unpaced and with the simulator pacing its line at 9600 bit/s, with "Daten sofort
// nachholen" (fetchnow) off and on. seconds is the time from the moment the TNC holds the burst
// until the fetch that put the last byte into the view; line_limit_s is what the answer frames
// need at 9600 bit/s (10 bit times per byte, the data bytes and the three bytes of host-mode
// framing of each answer); poll_limit_s adds the four bytes of the poll (g) that each answer
// needs, as host mode sends nothing unasked: the most this line can carry of the burst.
// of_limit and of_poll_limit are seconds over each; speedup (on only) is the time with
// the option off over the time with it on, of the last off run of the same case before it.
// polls and out_of_turn count the program's g on session 1, other_frames everything else it sent
// meanwhile, ticks the clock's ticks (on a loaded machine they come late).
// QVRX_BURST_TRANSCRIPT=FILE writes the simulator's transcript of the burst.
// The cases ending in /sleeping drive the clock as the program does (control/ui/ClockTimer: the
// timer fires only for the ticks with work, the worker wakes it); the others tick every 25 ms
// as the clock did before. ticks counts the ticks that ran.
// Growth: the four sessions connected and the monitor hearing frames, each station sending an
// 80-character line every 0.4 s for 5 minutes at 9600 bit/s (more than the line carries), with
// the sleeping clock and "Daten sofort nachholen": the process's CPU (the simulator's thread
// included) and RSS, and every line counted into its window.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "control/ui/ClockTimer.h"
#include "core/ChannelState.h"
#include "core/MemoryTextView.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/PaintThreads.h"
#include "hostlink/HostLink.h"
#include "session/Capture.h"
#include "session/Fetch.h"
#include "session/LinkStatusLine.h"
#include "session/ui/ChannelWindow.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/WorkerOnSimulator.h"
#include "tnc/Transcript.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kBaud = 9600;
constexpr int kAnswerFraming = 3;  // channel, code, length
constexpr auto kBurstDeadline = 200s;

struct Burst {
  const char* name;
  int frames;
  int payload;  // bytes per frame
};
constexpr Burst kLines{"Lines", 300, 81};
constexpr Burst kFrames{"Frames", 100, 256};

// Frame i of a burst: printable text with its number in front, so a lost or doubled frame
// shows; a line ends in its CR.
std::string FrameText(const Burst& b, int i) {
  char head[16];
  std::snprintf(head, sizeof head, "%c%04d ", b.payload == 81 ? 'L' : 'F', i);
  std::string text = head;
  while (static_cast<int>(text.size()) < b.payload)
    text += static_cast<char>('a' + (i + text.size()) % 26);
  if (b.payload == 81) text.back() = '\r';
  return text;
}

double LineLimitSeconds(const Burst& b) {
  return static_cast<double>(b.frames) * (b.payload + kAnswerFraming) * 10.0 / kBaud;
}

// With the poll each answer needs: channel, code, length and "g".
constexpr int kPollBytes = 4;
double PollLimitSeconds(const Burst& b) {
  return LineLimitSeconds(b) + static_cast<double>(b.frames) * kPollBytes * 10.0 / kBaud;
}

struct Result {
  double seconds = 0;
  int answers = 0;        // data answers of the TNC on session 1 during the burst
  int polls = 0;          // g commands the program sent on session 1 during the burst
  int fetchNowPolls = 0;  // of them out of turn
  int otherFrames = 0;    // every other frame the program sent meanwhile (L, polls of 0, 2-4)
  int ticks = 0;          // ticks of the poll clock meanwhile (a loaded machine runs them late)
  std::string error;
};

// The program's fetch taps, counting what the scanner is given: the bytes (when `drained` is
// given) and the lines of each channel.
class CountingTaps : public qvrx::DefaultFetchTaps {
 public:
  CountingTaps(qvrx::ProgramState& state, std::size_t* drained,
               std::array<std::size_t, qvrx::kChannels>& lines)
      : DefaultFetchTaps(state), drained_(drained), lines_(lines) {}
  void ScanReceivedChar(int channel, char byte) override {
    if (drained_) ++*drained_;
    if (byte == '\r') ++lines_[channel];
    DefaultFetchTaps::ScanReceivedChar(channel, byte);
  }

 private:
  std::size_t* drained_;
  std::array<std::size_t, qvrx::kChannels>& lines_;
};

class Rig : public qvrx::test::WorkerOnSimulator {
 public:
  Rig() : context{state, tones, prompts, nullptr, dialogs, windowTaps} {}

  bool Start(bool fetchNow, int baud, bool sleeping, std::string& error) {
    qvrx::SetDefaults(state.settings, 1280, 1024);
    // The worker's wake-up reaches the GUI thread as a queued call, as in the program.
    events.onWakeClock = [this] {
      QMetaObject::invokeMethod(
          &timer,
          [this] {
            if (clockTimer) clockTimer->Wake();
          },
          Qt::QueuedConnection);
    };
    for (auto& v : views) v.SetTextLimit(qvrx::kSessionTextLimit);
    if (!StartWorker(error)) return false;
    if (baud > 0) {
      error = sim.Control("set baud " + std::to_string(baud));
      if (!error.empty()) return false;
    }
    window = std::make_unique<qvrx::ChannelWindow>(state, 1);
    window->Attach(&context);
    window->resize(640, 420);
    window->show();

    clockWindows.fetchText = [this](int ch) {
      if (ch == 1) {
        window->FetchText();
        if (drained >= expected && done == Clock::time_point{}) done = Clock::now();
      } else {
        qvrx::FetchText(state, ch, views[ch], frame, tones, viewTaps);
      }
    };
    clock = std::make_unique<qvrx::PollClock>(state, tones, prompts, links, clockWindows);
    clock->FetchNow = fetchNow;
    if (sleeping) {
      clockTimer = std::make_unique<qvrx::ClockTimer>(timer, *clock, [this] {
        ++ticks;
        clock->PollClockTick();
      });
      clockTimer->Start();
    } else {
      timer.setTimerType(Qt::PreciseTimer);
      timer.setInterval(qvrx::kTickMs);
      QObject::connect(&timer, &QTimer::timeout, [this] {
        ++ticks;
        clock->PollClockTick();
      });
      timer.start();
    }

    error = sim.Connect(1, "DL2BBB");
    if (!error.empty()) return false;
    if (!RunUntil([&] { return state.channels[1].LinkState == qvrx::TncLinkState::kInfoTransfer; },
                  20s)) {
      error = "the connect was not seen";
      return false;
    }
    // The connect message has been fetched into the view.
    if (!RunUntil([&] { return qvrx::CheckRBuf(state, 1) == 0 && window->View().Length() > 0; },
                  10s)) {
      error = "the connect message did not reach the view";
      return false;
    }
    return true;
  }

  Result Run(const Burst& b) {
    Result r;
    std::string scenario, all;
    for (int i = 0; i < b.frames; ++i) {
      const std::string text = FrameText(b, i);
      all += text;
      // "send" adds the CR; a frame of 256 goes out as it stands.
      scenario += b.payload == 81 ? "send 1 " + text.substr(0, text.size() - 1) + "\n"
                                  : "sendraw 1 " + text + "\n";
    }
    drained = 0;
    expected = all.size();
    done = {};
    const int ticksBefore = ticks;
    const std::size_t entriesBefore = sim.Transcript().size();
    const std::uint32_t outOfTurnBefore = clock->FetchNowPolls;
    const auto start = Clock::now();
    r.error = sim.LoadScenarioText(scenario);
    if (!r.error.empty()) return r;
    if (!RunUntil([&] { return done != Clock::time_point{}; }, kBurstDeadline)) {
      r.error = "not all text reached the view (" + std::to_string(drained) + " of " +
                std::to_string(expected) + " bytes)";
      return r;
    }
    r.seconds = std::chrono::duration<double>(done - start).count();
    r.fetchNowPolls = static_cast<int>(clock->FetchNowPolls - outOfTurnBefore);
    r.ticks = ticks - ticksBefore;
    const auto entries = sim.Transcript();
    // QVRX_BURST_TRANSCRIPT=FILE: the simulator's transcript of the burst, for a look at the gaps.
    if (const char* path = std::getenv("QVRX_BURST_TRANSCRIPT")) {
      std::ofstream out(path);
      for (std::size_t i = entriesBefore; i < entries.size(); ++i)
        out << tncsim::FormatEntry(entries[i]) << '\n';
    }
    for (std::size_t i = entriesBefore; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.kind == tncsim::EntryKind::kAnswer && e.channel == 1 && e.code == 7) ++r.answers;
      if (e.kind == tncsim::EntryKind::kCommand || e.kind == tncsim::EntryKind::kInfo) {
        if (e.channel == 1 && (e.payload == "g" || e.payload == "G"))
          ++r.polls;
        else
          ++r.otherFrames;
      }
    }
    // The view ends with the burst as it came, the CRs shown as line ends.
    std::string shown = window->View().Text();
    std::string tail = all.substr(all.size() - 2000);
    for (char& c : shown)
      if (c == '\n') c = '\r';
    if (shown.size() < tail.size() ||
        shown.compare(shown.size() - tail.size(), tail.size(), tail) != 0)
      r.error = "the view does not end with the burst";
    if (r.answers != b.frames)
      r.error = "the TNC answered " + std::to_string(r.answers) + " frames";
    return r;
  }

  ~Rig() {
    if (clockTimer) clockTimer->Stop();
    timer.stop();
    StopWorker();
    clockTimer.reset();
  }

  template <typename Condition>
  bool RunUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (!condition()) {
      if (Clock::now() > end) return condition();
      QEventLoop loop;
      QTimer::singleShot(1, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return true;
  }

  qvrx::ScriptedPrompts prompts;
  qvrx::test::ScriptedChannelDialogs dialogs;
  // The scanner runs as in the program; session 1's count of bytes tells when the last byte has
  // been drained into the window.
  CountingTaps windowTaps{state, &drained, lines};
  CountingTaps viewTaps{state, nullptr, lines};
  qvrx::ChannelContext context;
  std::array<qvrx::MemoryTextView, qvrx::kChannels> views;
  qvrx::test::ShownFrame frame;
  qvrx::test::ScriptedSessionWindows linkWindows;
  qvrx::LinkStatusLine links{state, tones, linkWindows};
  qvrx::test::ScriptedClockWindows clockWindows;
  std::unique_ptr<qvrx::ChannelWindow> window;
  std::unique_ptr<qvrx::PollClock> clock;
  QTimer timer;
  std::unique_ptr<qvrx::ClockTimer> clockTimer;
  std::size_t drained = 0;
  std::size_t expected = 0;
  std::array<std::size_t, qvrx::kChannels> lines{};  // CRs scanned into each window
  Clock::time_point done{};
  int ticks = 0;  // ticks of the poll clock so far
};

std::map<std::string, double> lastOff;  // case name without the option: the last time off

void BurstCase(benchmark::State& st, Burst b, int baud, bool fetchNow, bool sleeping) {
  const std::string key =
      std::string(b.name) + (baud ? "/9600" : "/unpaced") + (sleeping ? "/sleeping" : "");
  const double limit = LineLimitSeconds(b);
  const double pollLimit = PollLimitSeconds(b);
  for (auto _ : st) {
    Rig rig;
    std::string error;
    if (!rig.Start(fetchNow, baud, sleeping, error)) {
      st.SkipWithError(error.c_str());
      return;
    }
    const Result r = rig.Run(b);
    if (!r.error.empty()) {
      st.SkipWithError(r.error.c_str());
      return;
    }
    st.SetIterationTime(r.seconds);
    st.counters["seconds"] = r.seconds;
    st.counters["line_limit_s"] = limit;
    st.counters["of_limit"] = r.seconds / limit;
    st.counters["poll_limit_s"] = pollLimit;
    st.counters["of_poll_limit"] = r.seconds / pollLimit;
    st.counters["ms_per_frame"] = 1000.0 * r.seconds / b.frames;
    st.counters["polls"] = r.polls;
    st.counters["out_of_turn"] = r.fetchNowPolls;
    st.counters["other_frames"] = r.otherFrames;
    st.counters["ticks"] = r.ticks;
    std::string speedup;
    if (!fetchNow) {
      lastOff[key] = r.seconds;
    } else if (lastOff.count(key)) {
      st.counters["speedup"] = lastOff[key] / r.seconds;
      char text[64];
      std::snprintf(text, sizeof text, ", %.2fx faster than off", lastOff[key] / r.seconds);
      speedup = text;
    }
    std::printf(
        "%s %s fetchnow %s%s: %.2f s until all in the view (%.1f ms a frame), line limit at 9600 "
        "bit/s %.2f s (%.2f of it), with each answer's poll %.2f s (%.2f of it)%s; %d polls on "
        "session 1 (%d out of turn), %d other frames, %d ticks (%.1f ms apart)\n",
        b.name, baud ? "at 9600 bit/s" : "unpaced", fetchNow ? "on" : "off",
        sleeping ? " (sleeping clock)" : "", r.seconds, 1000.0 * r.seconds / b.frames, limit,
        r.seconds / limit, pollLimit, r.seconds / pollLimit, speedup.c_str(), r.polls,
        r.fetchNowPolls, r.otherFrames, r.ticks, 1000.0 * r.seconds / std::max(1, r.ticks));
    std::fflush(stdout);
  }
}

long RssKb() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double CpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void GrowthCase(benchmark::State& st) {
  constexpr int kSeconds = 300;
  constexpr double kEvery = 0.4;
  const int sends = static_cast<int>(kSeconds / kEvery);
  for (auto _ : st) {
    Rig rig;
    std::string error;
    if (!rig.Start(true, kBaud, true, error)) {
      st.SkipWithError(error.c_str());
      return;
    }
    for (int ch = 2; ch <= 4; ++ch) error += rig.sim.Connect(ch, "DL" + std::to_string(ch) + "CCC");
    if (!error.empty() ||
        !rig.RunUntil(
            [&] {
              for (int ch = 1; ch <= 4; ++ch)
                if (rig.state.channels[ch].LinkState != qvrx::TncLinkState::kInfoTransfer)
                  return false;
              return true;
            },
            20s)) {
      st.SkipWithError(("the connects were not seen " + error).c_str());
      return;
    }
    // The monitor shows every frame on the frequency, the stations' own included.
    qvrx::HostLink(rig.state, rig.tones).SendHostCmd(0, "M UISC", 0);
    const std::array<std::size_t, qvrx::kChannels> linesBefore = rig.lines;
    std::string scenario;
    char every[64];
    std::snprintf(every, sizeof every, "every %.1f until %d ", kEvery, kSeconds);
    for (int ch = 1; ch <= 4; ++ch)
      scenario += every + std::string("send ") + std::to_string(ch) + " " +
                  FrameText(kLines, ch).substr(0, 80) + "\n";
    scenario += "every 0.5 until " + std::to_string(kSeconds) +
                " monitor DL7ABC CQ UI F0 Monitor traffic of the growth benchmark 01234567\n";
    const long rss0 = RssKb();
    const double cpu0 = CpuSeconds();
    const auto start = Clock::now();
    error = rig.sim.LoadScenarioText(scenario);
    if (!error.empty()) {
      st.SkipWithError(error.c_str());
      return;
    }
    rig.RunUntil([&] { return Clock::now() - start > std::chrono::seconds(kSeconds); },
                 std::chrono::seconds(kSeconds + 10));
    const double cpu = CpuSeconds() - cpu0;
    const long rss = RssKb();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // What the line still owes the windows comes after; every line is to arrive.
    const auto allIn = [&] {
      for (int ch = 1; ch <= 4; ++ch)
        if (rig.lines[ch] - linesBefore[ch] < static_cast<std::size_t>(sends)) return false;
      return true;
    };
    const bool complete = rig.RunUntil(allIn, 180s);
    const double drainWall = std::chrono::duration<double>(Clock::now() - start).count() - wall;
    st.SetIterationTime(wall);
    st.counters["cpu_pct"] = 100.0 * cpu / wall;
    st.counters["rss_start_kb"] = static_cast<double>(rss0);
    st.counters["rss_end_kb"] = static_cast<double>(rss);
    std::printf(
        "Growth at 9600 bit/s, four sessions and the monitor, %d s: %.2f %% of one core "
        "(simulator included), RSS %ld kB at the start, %ld kB after; the rest in %.1f s "
        "more; lines per session (of %d sent):",
        kSeconds, 100.0 * cpu / wall, rss0, rss, drainWall, sends);
    for (int ch = 1; ch <= 4; ++ch) std::printf(" %zu", rig.lines[ch] - linesBefore[ch]);
    std::printf(", monitor lines %zu%s\n", rig.lines[0] - linesBefore[0],
                complete ? "" : " - LINES LOST");
    std::fflush(stdout);
    if (!complete) st.SkipWithError("not every line reached its window");
  }
}

void Register() {
  benchmark::RegisterBenchmark("Growth/four_sessions_and_monitor_9600", GrowthCase)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kSecond);
  for (const Burst& b : {kLines, kFrames}) {
    for (int baud : {0, kBaud}) {
      for (bool sleeping : {false, true}) {
        for (bool on : {false, true}) {
          const std::string name = std::string("Burst/") + b.name + (baud ? "/9600" : "/unpaced") +
                                   (on ? "/fetchnow_on" : "/fetchnow_off") +
                                   (sleeping ? "/sleeping" : "");
          benchmark::RegisterBenchmark(name.c_str(), BurstCase, b, baud, on, sleeping)
              ->Iterations(1)
              ->UseManualTime()
              ->Unit(benchmark::kSecond);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QVRX_NO_SOUND", "1");
  QApplication app(argc, argv);
  qvrx::UseOnePaintHelperThread();  // as the program does
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
