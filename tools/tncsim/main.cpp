// quorvex-tncsim: a TheFirmware-style host-mode TNC on a pseudo-terminal or a TCP port,
// with simulated stations and faults driven by a scenario file and control lines.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "tncsim/Simulator.h"

namespace {

const char kUsage[] =
    "usage: quorvex-tncsim [options]\n"
    "  --tcp PORT          serve host mode on 127.0.0.1:PORT (0: a free port) instead of a pty\n"
    "  --link PATH         make PATH a symlink to the pty slave\n"
    "  --scenario FILE     run the stations and faults of FILE\n"
    "  --transcript FILE   write every frame and answer to FILE\n"
    "  --control PATH      take control lines on a unix socket at PATH\n"
    "  --no-stdin          do not read control lines from standard input\n"
    "  --slow              about 100 ms per character in terminal mode\n"
    "  --baud N            pace both directions at N bit/s (10 bits per byte)\n"
    "  --clock 'DD.MM.YY HH:MM:SS'  start the TNC clock here instead of the local time\n"
    "  --version-text TEXT the answer to V\n"
    "The first line on standard output is the pty slave (or tcp:127.0.0.1:PORT). Control\n"
    "lines on standard input get one reply line each: ok, ok TEXT or error: TEXT.\n";

// Returns false on a missing field or a number out of range, and writes *out only once every check
// has passed, so a failed call leaves the caller's value as it was.
bool ParseClock(const std::string& text, std::int64_t* out) {
  tncsim::CivilTime c;
  int year2 = 0;
  if (std::sscanf(text.c_str(), "%d.%d.%d %d:%d:%d", &c.day, &c.month, &year2, &c.hour, &c.minute,
                  &c.second) != 6)
    return false;
  if (c.day < 1 || c.day > 31 || c.month < 1 || c.month > 12 || year2 < 0 || year2 > 99 ||
      c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || c.second < 0 || c.second > 59)
    return false;
  // Two-digit years pivot at 70: 69 becomes 2069, 70 becomes 1970.
  c.year = year2 < 70 ? 2000 + year2 : 1900 + year2;
  *out = tncsim::CivilToSeconds(c);
  return true;
}

// Returns the exit status 2, so main can print the message and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quorvex-tncsim: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  tncsim::SimulatorOptions options;
  options.transcriptMemoryLimit = 20000;
  std::string scenario;
  // -1 selects the pty. Zero can't mean "not given", because --tcp 0 asks for a free port.
  int tcpPort = -1;
  bool readStdin = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next argument as the option's value and advances i past it. At the end of the list
    // it returns false, so the && in the chain below fails and the option falls through to the
    // final else, which reports it as incomplete.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string v;
    long number = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--tcp" && value(&v)) {
      if (!tncsim::ParseInt(v, 0, 65535, &number)) return Fail("--tcp takes a port number");
      tcpPort = static_cast<int>(number);
    } else if (arg == "--link" && value(&v)) {
      options.linkPath = v;
    } else if (arg == "--scenario" && value(&v)) {
      scenario = v;
    } else if (arg == "--transcript" && value(&v)) {
      options.transcriptPath = v;
    } else if (arg == "--control" && value(&v)) {
      options.controlPath = v;
    } else if (arg == "--no-stdin") {
      readStdin = false;
    } else if (arg == "--slow") {
      options.engine.slowTerminal = true;
    } else if (arg == "--baud" && value(&v)) {
      if (!tncsim::ParseInt(v, 1, 1000000, &number)) return Fail("--baud takes 1 to 1000000");
      options.engine.baud = static_cast<int>(number);
    } else if (arg == "--clock" && value(&v)) {
      if (!ParseClock(v, &options.engine.tnc.clockStart))
        return Fail("--clock takes 'DD.MM.YY HH:MM:SS'");
      options.clockFromSystem = false;
    } else if (arg == "--version-text" && value(&v)) {
      options.engine.tnc.versionText = v;
    } else {
      std::fputs(kUsage, stderr);
      return Fail("unknown or incomplete option " + arg);
    }
  }

  // Signals are taken by sigwait below; every thread started from here inherits the mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // With SIGPIPE ignored, a write to a closed pipe or socket fails with EPIPE instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  tncsim::Simulator sim(options);
  // Loaded before the line is opened, so a scenario with errors exits with 2 and no pty or port
  // name is ever printed.
  if (!scenario.empty()) {
    std::string errors = sim.LoadScenario(scenario);
    if (!errors.empty()) {
      std::fputs(errors.c_str(), stderr);
      return 2;
    }
  }
  std::string error;
  bool started = tcpPort >= 0 ? sim.StartTcp(tcpPort, &error) : sim.StartPty(&error);
  if (!started) return Fail(error);
  std::printf("%s\n", sim.SlavePath().c_str());
  // Stdout is fully buffered when it is a pipe, so a program waiting for this name would hang
  // without the flush. Printing it before the stdin thread starts keeps it ahead of all replies.
  std::fflush(stdout);

  // Quitting takes the same path as an outside SIGTERM. The signal is blocked, so if it is raised
  // before main reaches sigwait it stays pending and is not lost.
  sim.SetQuitHandler([] { kill(getpid(), SIGTERM); });
  if (readStdin) {
    // The detached thread holds sim by reference, which stays valid because main ends in _exit and
    // never destroys it. End of input ends only this thread; the simulator runs on.
    std::thread([&sim] {
      std::string line;
      while (std::getline(std::cin, line)) {
        std::string reply;
        std::string failure = sim.Control(line, &reply);
        // A blank line gets no reply, so a caller pairing replies with lines must not count it.
        if (tncsim::Trim(line).empty()) continue;
        if (!failure.empty()) {
          std::printf("error: %s\n", tncsim::JoinLines(failure).c_str());
        } else if (!reply.empty()) {
          std::printf("ok %s\n", tncsim::JoinLines(reply).c_str());
        } else {
          std::printf("ok\n");
        }
        std::fflush(stdout);
      }
    }).detach();
  }

  int signal = 0;
  sigwait(&signals, &signal);
  sim.Stop();
  // _exit does not flush stdio buffers, so pending replies have to be written out here.
  std::fflush(stdout);
  // The stdin reader may still be blocked in a read; leave without running destructors
  // under its feet (Stop has already closed and flushed everything).
  _exit(0);
}
