// CPU use of the running program: the real quorvex executable on the offscreen platform, all
// its windows open (control window, editor, monitor and the four sessions as the default
// settings show them), against quorvex-tncsim on a pty. settle_s seconds after the TNC is
// synchronised and polled, the program's utime + stime from /proc/PID/stat is taken over 10 s
// and given as a percentage of one core (cpu_pct; counted in clock ticks, so a few tenths of a
// per cent either way); cpu_pct_ns does the same from the threads' schedstat run times in
// nanoseconds, the finer figure. frames_per_s is what the program sent to the TNC meanwhile
// (its polls and link-status requests), sim_cpu_pct the simulator's own share.
// wakeups_per_s counts the program's context switches over the same 10 s (voluntary and
// involuntary, summed over /proc/PID/task/*/status): each one is the kernel switching a thread
// of the program in or out, mostly a sleeping thread woken by its timer or its file descriptor.
// Each benchmark also prints the threads that woke, by name, with their wake-ups per second
// and run time.
// work_ticks_per_s counts the ticks in which the program sent something (frames less than 10 ms
// apart are one tick's), gui_wakeups_per_s the GUI thread's context switches alone.
// QVRX_IDLE_BASELINE=/path/to/an/other/quorvex runs that build and this one alternately, twice
// each, with the same simulator; each run prints its figures and this build's are the counters.
// The extended poll ("Sammelabfrage", QVRX.EXT extpoll) is measured on and off.
//   IdleCpu:        no traffic.
//   BusyMonitorCpu: a monitored frame with 48 bytes of information every 100 ms (the program
//                   fetches what its poll rate allows; monitored_per_s says how many).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/Settings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 10.0;
constexpr int kStartDeadlineSeconds = 20;

fs::path ExeDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// utime + stime of the whole process in seconds, from /proc/PID/stat (fields 14 and 15).
double CpuSecondsFromStat(pid_t pid) {
  const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(end + 2));
  std::string f;
  unsigned long long utime = 0, stime = 0;
  // After the name: state (3) ... utime is field 14, stime 15.
  for (int field = 3; field <= 15 && fields >> f; ++field) {
    if (field == 14) utime = std::stoull(f);
    if (field == 15) stime = std::stoull(f);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The run time of each thread in seconds, from /proc/PID/task/TID/schedstat (nanoseconds).
std::map<std::string, double> ThreadSeconds(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  std::map<std::string, double> out;
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    std::istringstream in(ReadFile(t.path() / "schedstat"));
    unsigned long long ns = 0;
    if (in >> ns) out[t.path().filename().string()] = static_cast<double>(ns) / 1e9;
  }
  return out;
}

// One thread's figures from /proc/PID/task/TID: its name, its run time in seconds and its
// context switches (voluntary: it slept and was woken; involuntary: it was preempted).
struct ThreadSample {
  std::string name;
  double seconds = 0;
  unsigned long long voluntary = 0, involuntary = 0;
};

unsigned long long StatusField(const std::string& status, const std::string& key) {
  const std::size_t at = status.find(key + ":");
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + key.size() + 1));
}

std::map<std::string, ThreadSample> SampleThreads(pid_t pid) {
  const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  std::map<std::string, ThreadSample> out;
  for (const auto& t : fs::directory_iterator(tasks, ec)) {
    ThreadSample s;
    s.name = ReadFile(t.path() / "comm");
    while (!s.name.empty() && s.name.back() == '\n') s.name.pop_back();
    // The GUI thread is the one whose id is the process id; other threads may share its name.
    if (t.path().filename() == std::to_string(pid)) s.name += " (GUI)";
    std::istringstream in(ReadFile(t.path() / "schedstat"));
    unsigned long long ns = 0;
    if (in >> ns) s.seconds = static_cast<double>(ns) / 1e9;
    const std::string status = ReadFile(t.path() / "status");
    s.voluntary = StatusField(status, "voluntary_ctxt_switches");
    s.involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
    out[t.path().filename().string()] = s;
  }
  return out;
}

// Per thread (its name and id) what it did between two samples, in the order of the most
// wake-ups first; a thread that started meanwhile counts from zero.
struct ThreadFigures {
  std::string name;
  double seconds = 0;
  unsigned long long voluntary = 0, involuntary = 0;
};

std::vector<ThreadFigures> ThreadsBetween(const std::map<std::string, ThreadSample>& before,
                                          const std::map<std::string, ThreadSample>& after) {
  std::vector<ThreadFigures> out;
  for (const auto& [tid, a] : after) {
    const auto it = before.find(tid);
    const ThreadSample b = it == before.end() ? ThreadSample{} : it->second;
    out.push_back({a.name + "/" + tid, a.seconds - b.seconds, a.voluntary - b.voluntary,
                   a.involuntary - b.involuntary});
  }
  std::sort(out.begin(), out.end(), [](const ThreadFigures& x, const ThreadFigures& y) {
    return x.voluntary + x.involuntary > y.voluntary + y.involuntary;
  });
  return out;
}

// What the threads ran between two readings. A thread that ended meanwhile (Qt's pooled
// threads end after 30 s without work) counts nothing of the last moments it may have run.
double ThreadSecondsBetween(const std::map<std::string, double>& before,
                            const std::map<std::string, double>& after) {
  double total = 0;
  for (const auto& [tid, seconds] : after) {
    const auto it = before.find(tid);
    total += seconds - (it == before.end() ? 0.0 : it->second);
  }
  return total;
}

int CountLines(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void WriteStation(const fs::path& dir) {
  fs::create_directories(dir);
  qvrx::Settings s;
  qvrx::SetDefaults(s, 1280, 1024);
  s.MyCall = "DL1BEN";
  s.PortButton = 510;  // COM2
  qvrx::WriteSettingsFile((dir / "QVRX.INI").string(), s, nullptr);
  const fs::path samples = ExeDir().parent_path() / "data" / "station";
  std::error_code ec;
  if (fs::is_directory(samples, ec)) {
    for (const auto& e : fs::directory_iterator(samples, ec))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing, ec);
  }
  for (const char* f :
       {"TNC.INI", "TNC.EXI", "QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
    if (!fs::exists(dir / f)) std::ofstream(dir / f, std::ios::binary) << "M USIC\r\n";
  }
}

struct Process {
  pid_t pid = -1;
  int out = -1;  // its standard output, when taken
};

// Starts `argv` in `cwd`; its standard output on a pipe when `takeOutput`, else /dev/null.
Process Spawn(const std::vector<std::string>& argv, const fs::path& cwd, bool takeOutput) {
  int pipeFds[2] = {-1, -1};
  if (takeOutput && ::pipe(pipeFds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(takeOutput ? pipeFds[1] : null, 1);
    ::dup2(null, 2);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QVRX_NO_SOUND", "1", 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (takeOutput) ::close(pipeFds[1]);
  return {pid, takeOutput ? pipeFds[0] : -1};
}

std::string ReadLine(int fd, int timeoutSeconds) {
  std::string line;
  const auto until = Clock::now() + std::chrono::seconds(timeoutSeconds);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  while (Clock::now() < until) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n == 1) {
      if (c == '\n') return line;
      line += c;
    } else if (n == 0) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  return {};
}

void End(Process& p) {
  if (p.pid <= 0) return;
  ::kill(p.pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
      p.pid = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (p.pid > 0) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, &status, 0);
    p.pid = -1;
  }
  if (p.out >= 0) ::close(p.out);
  p.out = -1;
}

struct Figures {
  double wall = 0, cpu = 0, cpuNs = 0, simCpu = 0;
  int frames = 0;
  int workTicks = 0;  // groups of frames, each group one tick's
  double guiWakeups = 0;
  int threads = 0;
  int monitored = 0;  // monitor headers the program fetched from the TNC
  std::vector<ThreadFigures> perThread;
  std::string error;
};

// The ticks that sent frames: frames less than 10 ms after the one before belong to its tick.
int WorkTicks(const std::string& transcript, std::size_t from) {
  int ticks = 0;
  double last = -1;
  std::istringstream in(transcript.substr(std::min(from, transcript.size())));
  for (std::string line; std::getline(in, line);) {
    if (line.find(" CMD ") == std::string::npos && line.find(" INFO ") == std::string::npos)
      continue;
    if (line.rfind("T+", 0) != 0) continue;
    const double t = std::atof(line.c_str() + 2);
    if (last < 0 || t - last > 0.010) ++ticks;
    last = t;
  }
  return ticks;
}

Figures Measure(const std::string& scenario, double settleSeconds, const std::string& exe,
                int extPoll) {
  Figures fig;
  char pattern[] = "/tmp/qvrx-bench-idle-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (!made) {
    fig.error = "no temporary directory";
    return fig;
  }
  const fs::path dir = made;
  const fs::path station = dir / "station";
  const fs::path transcript = dir / "transcript.txt";
  WriteStation(station);
  std::ofstream(station / "QVRX.EXT") << "extpoll=" << extPoll << "\n";

  std::vector<std::string> simArgs{(ExeDir() / "quorvex-tncsim").string(), "--no-stdin",
                                   "--transcript", transcript.string()};
  if (!scenario.empty()) {
    std::ofstream(dir / "load.scn") << scenario;
    simArgs.push_back("--scenario");
    simArgs.push_back((dir / "load.scn").string());
  }
  Process sim = Spawn(simArgs, dir, true);
  Process program;
  const std::string slave = sim.pid > 0 ? ReadLine(sim.out, 5) : "";
  if (slave.empty()) {
    fig.error = "the simulator did not start";
  } else {
    program = Spawn({exe, "--com2", slave}, station, false);
    // Synchronised and initialised: the link-status requests of all four sessions went out,
    // and the monitor is being polled after them.
    bool ready = false;
    const auto until = Clock::now() + std::chrono::seconds(kStartDeadlineSeconds);
    while (!ready && Clock::now() < until && program.pid > 0 && ::kill(program.pid, 0) == 0) {
      const std::string t = ReadFile(transcript);
      const std::size_t init = t.find("CMD ch=4 'l'");
      ready = init != std::string::npos && t.find("CMD ch=0 'g'", init) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ready) fig.error = "the program did not synchronise with the simulator";
  }

  if (fig.error.empty()) {
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    const std::string before = ReadFile(transcript);
    const int framesBefore = CountLines(before, " CMD ") + CountLines(before, " INFO ");
    const int monitoredBefore = CountLines(before, " ANS ch=0 code=5 ");
    const double cpu0 = CpuSecondsFromStat(program.pid);
    const auto threads0 = ThreadSeconds(program.pid);
    const auto sample0 = SampleThreads(program.pid);
    const double sim0 = CpuSecondsFromStat(sim.pid);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasureSeconds));
    const double cpu1 = CpuSecondsFromStat(program.pid);
    const auto threads1 = ThreadSeconds(program.pid);
    const auto sample1 = SampleThreads(program.pid);
    const double sim1 = CpuSecondsFromStat(sim.pid);
    fig.wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const std::string t = ReadFile(transcript);
    fig.frames = CountLines(t, " CMD ") + CountLines(t, " INFO ") - framesBefore;
    fig.workTicks = WorkTicks(t, before.size());
    fig.monitored = CountLines(t, " ANS ch=0 code=5 ") - monitoredBefore;
    fig.cpu = cpu1 - cpu0;
    fig.cpuNs = ThreadSecondsBetween(threads0, threads1);
    fig.threads = static_cast<int>(threads1.size());
    fig.perThread = ThreadsBetween(sample0, sample1);
    for (const ThreadFigures& th : fig.perThread)
      if (th.name.find("(GUI)") != std::string::npos)
        fig.guiWakeups = static_cast<double>(th.voluntary + th.involuntary);
    fig.simCpu = sim1 - sim0;
    if (cpu0 < 0 || cpu1 < 0) fig.error = "the program ended during the measurement";
  }
  End(program);
  End(sim);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return fig;
}

void Print(const Figures& fig, const std::string& name, const std::string& build, double settle) {
  unsigned long long voluntary = 0, involuntary = 0;
  for (const ThreadFigures& t : fig.perThread) {
    voluntary += t.voluntary;
    involuntary += t.involuntary;
  }
  std::printf(
      "%s [%s], from %.0f s after the sync: program %.2f %% of one core (%.2f %% by schedstat) "
      "over %.1f s, %.1f frames/s to the TNC in %.1f ticks/s with work, %.1f monitored "
      "frames/s shown; simulator %.2f %%\n",
      name.c_str(), build.c_str(), settle, 100.0 * fig.cpu / fig.wall, 100.0 * fig.cpuNs / fig.wall,
      fig.wall, fig.frames / fig.wall, fig.workTicks / fig.wall, fig.monitored / fig.wall,
      100.0 * fig.simCpu / fig.wall);
  std::printf(
      "  context switches: %.1f/s (%.1f/s voluntary, %.1f/s involuntary), GUI thread %.1f/s\n",
      static_cast<double>(voluntary + involuntary) / fig.wall,
      static_cast<double>(voluntary) / fig.wall, static_cast<double>(involuntary) / fig.wall,
      fig.guiWakeups / fig.wall);
  for (const ThreadFigures& t : fig.perThread) {
    if (t.voluntary + t.involuntary == 0 && t.seconds <= 0) continue;
    std::printf("    %-24s %7.1f wake-ups/s (%6.1f + %5.1f involuntary)  %.3f %% of a core\n",
                t.name.c_str(), static_cast<double>(t.voluntary + t.involuntary) / fig.wall,
                static_cast<double>(t.voluntary) / fig.wall,
                static_cast<double>(t.involuntary) / fig.wall, 100.0 * t.seconds / fig.wall);
  }
  std::fflush(stdout);
}

void Report(benchmark::State& state, const std::string& scenario, const std::string& name) {
  const double settle = static_cast<double>(state.range(0));
  const int extPoll = static_cast<int>(state.range(1));
  const std::string self = (ExeDir() / "quorvex").string();
  const char* baseline = std::getenv("QVRX_IDLE_BASELINE");
  for (auto _ : state) {
    const int rounds = baseline ? 2 : 1;
    double wall = 0, cpu = 0, cpuNs = 0, frames = 0, simCpu = 0, monitored = 0, work = 0, gui = 0;
    double wakeups = 0;
    int threads = 0;
    for (int round = 0; round < rounds; ++round) {
      if (baseline) Print(Measure(scenario, settle, baseline, extPoll), name, "baseline", settle);
      const Figures fig = Measure(scenario, settle, self, extPoll);
      if (!fig.error.empty()) {
        state.SkipWithError(fig.error.c_str());
        return;
      }
      Print(fig, name, "this build, extpoll=" + std::to_string(extPoll), settle);
      wall += fig.wall;
      cpu += fig.cpu;
      cpuNs += fig.cpuNs;
      frames += fig.frames;
      simCpu += fig.simCpu;
      monitored += fig.monitored;
      work += fig.workTicks;
      gui += fig.guiWakeups;
      threads = fig.threads;
      for (const ThreadFigures& t : fig.perThread)
        wakeups += static_cast<double>(t.voluntary + t.involuntary);
    }
    state.SetIterationTime(wall / rounds);
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    state.counters["cpu_pct_ns"] = 100.0 * cpuNs / wall;
    state.counters["frames_per_s"] = frames / wall;
    state.counters["work_ticks_per_s"] = work / wall;
    state.counters["gui_wakeups_per_s"] = gui / wall;
    state.counters["sim_cpu_pct"] = 100.0 * simCpu / wall;
    state.counters["monitored_per_s"] = monitored / wall;
    state.counters["threads"] = threads;
    state.counters["wakeups_per_s"] = wakeups / wall;
  }
}

void IdleCpu(benchmark::State& state) { Report(state, "", "idle"); }

void BusyMonitorCpu(benchmark::State& state) {
  Report(state,
         "clock hostmode\n"
         "every 0.1 monitor DL1AAA CQ UI F0 Monitor traffic for the busy benchmark 0123\n",
         "busy monitor");
}

// Right after the start the channels still poll at their active rates (the echoed
// initialisation commands count as received text); 25 s later (StandbyWaitSec) they are all
// back at their standby rates.
BENCHMARK(IdleCpu)
    ->ArgNames({"settle_s", "extpoll"})
    ->Args({2, 1})
    ->Args({28, 0})
    ->Args({28, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BusyMonitorCpu)
    ->ArgNames({"settle_s", "extpoll"})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
