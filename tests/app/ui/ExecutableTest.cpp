// The real executable on the offscreen platform against the TNC simulator: it starts, runs and
// ends cleanly on a signal, and what it leaves behind it wrote itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/ProgramState.h"
#include "session/SessionBuffers.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

std::string RunAndCapture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// The index of the first entry after `from` that `is` holds for, or the size when none does.
template <typename Pred>
std::size_t FindFrom(const std::vector<tncsim::TranscriptEntry>& t, std::size_t from, Pred is) {
  for (std::size_t i = from; i < t.size(); ++i)
    if (is(t[i])) return i;
  return t.size();
}

bool IsCommand(const tncsim::TranscriptEntry& e, int channel, const std::string& payload) {
  return e.kind == tncsim::EntryKind::kCommand && e.channel == channel && e.payload == payload;
}

TEST(Executable, HelpAndVersion) {
  const std::string help = RunAndCapture(std::string(QVRX_EXE) + " --help");
  EXPECT_NE(help.find("--com1 DEVICE"), std::string::npos);
  EXPECT_NE(help.find("QVRX_COM1"), std::string::npos);
  EXPECT_NE(RunAndCapture(std::string(QVRX_EXE) + " --version").find("Quorvex/2"),
            std::string::npos);
  EXPECT_NE(std::system((std::string(QVRX_EXE) + " --com3 >/dev/null 2>&1").c_str()), 0);
}

TEST(Executable, RunsAgainstTheSimulatorAndOnSigtermLeavesHostModeAndSavesItsFiles) {
  test::ScopedTempDir dir;
  tncsim::Simulator sim;
  std::string error;
  ASSERT_TRUE(sim.StartPty(&error)) << error;
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  s.PortButton = 511;  // COM3
  ASSERT_TRUE(WriteSettingsFile("QVRX.INI", s, nullptr));
  std::ofstream("TNC.INI", std::ios::binary) << "M USIC\r\n";
  std::ofstream("TNC.EXI", std::ios::binary) << "M N\r\n";
  for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
    std::ofstream(f) << "x\r\n";
  }

  // Everything the child needs is made before the fork, as the simulator's thread runs here.
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "QVRX_NO_SOUND=1",
                               "QVRX_COM3=" + sim.SlavePath()};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (!v.starts_with("QT_QPA_PLATFORM=") && !v.starts_with("QVRX_")) env.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  char* const argv[] = {const_cast<char*>(QVRX_EXE), nullptr};
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(devNull, STDERR_FILENO);
    ::execve(QVRX_EXE, argv, envp.data());
    ::_exit(127);
  }
  ::close(devNull);
  // Whatever happens below, the program does not outlive the test.
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (reaped) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  // The start-up switched the TNC into host mode and sent TNC.INI and the call from QVRX.INI.
  ASSERT_TRUE(sim.WaitForCommand("I DL1ABC", std::chrono::seconds(20)));
  EXPECT_TRUE(sim.InHostMode());
  EXPECT_TRUE(sim.WaitForCommand("M USIC", std::chrono::seconds(1)));
  // A monitored frame, answered to a poll and fetched into the monitor at its next poll.
  ASSERT_EQ(sim.Monitor({"DL2BBB", "QST", {}, "UI^", "F0", "Gruss vom Simulator\r", true}), "");
  // A signal during start-up ends the program at once, keeping nothing. Start-up is over once
  // the initialisation dialog has closed, half a second after the last link status request
  // (channel 4). The monitor is polled at most every 5 ticks of 25 ms (its busy rate), and the
  // ticks and that close run on the same event loop: eight polls after the request come later
  // than the close.
  // The first poll after the frame's answer has fetched the frame into the monitor.
  ASSERT_TRUE(sim.WaitFor(
      [](const std::vector<tncsim::TranscriptEntry>& t) {
        const std::size_t answer = FindFrom(t, 0, [](const auto& e) {
          return e.kind == tncsim::EntryKind::kAnswer && e.payload == "Gruss vom Simulator\r";
        });
        const std::size_t fetched =
            FindFrom(t, answer, [](const auto& e) { return IsCommand(e, 0, "g"); });
        std::size_t poll = FindFrom(t, 0, [](const auto& e) { return IsCommand(e, 4, "l"); });
        for (int i = 0; i < 8 && poll < t.size(); ++i)
          poll = FindFrom(t, poll + 1, [](const auto& e) { return IsCommand(e, 0, "g"); });
        return fetched < t.size() && poll < t.size();
      },
      std::chrono::seconds(20)));
  // The settings were read at start; what is there after the exit the program wrote itself.
  ASSERT_TRUE(std::filesystem::remove("QVRX.INI"));

  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  const bool ended = test::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                                   std::chrono::seconds(10));
  ASSERT_TRUE(ended) << "the program did not end within 10 s of SIGTERM";
  reaper.reaped = true;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  // The exit sent TNC.EXI and took the TNC out of host mode, the leave frame last.
  EXPECT_TRUE(sim.WaitForHostMode(false, std::chrono::seconds(5)));
  const auto frames = sim.Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[frames.size() - 2].payload, "M N");
  EXPECT_EQ(frames.back().raw, std::string("\x00\x01\x06JHOST 0", 10));
  // The settings file and the monitor's buffer, with the frame the simulator sent.
  Settings again;
  EXPECT_EQ(ReadSettingsFile("QVRX.INI", again, nullptr), 204);
  EXPECT_EQ(again.MyCall, "DL1ABC");
  EXPECT_EQ(again.PortButton, 511);
  std::ifstream in(SessionBufferFileName(0), std::ios::binary);
  const std::string monitor((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(monitor.find("Gruss vom Simulator"), std::string::npos) << monitor;
}

// A damaged QVRX.INI: the program keeps it as QVRX.INI.BAD while it shows the format error, and
// a SIGTERM then (or at any later point) cannot lose those bytes.
TEST(Executable, ADamagedSettingsFileSurvivesAsBadThroughSigterm) {
  test::ScopedTempDir dir;
  const std::string damaged = std::string("12\r\n\x01\x02 kaputt \xff\r\n", 16) + "30\r\n";
  std::ofstream("QVRX.INI", std::ios::binary) << damaged;
  std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "QVRX_NO_SOUND=1",
                               "QVRX_COM2=/nonexistent/qvrx-tty"};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (!v.starts_with("QT_QPA_PLATFORM=") && !v.starts_with("QVRX_")) env.push_back(v);
  }
  std::vector<char*> envp;
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  char* const argv[] = {const_cast<char*>(QVRX_EXE), nullptr};
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    ::execve(QVRX_EXE, argv, envp.data());
    ::_exit(127);
  }
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (reaped) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};

  ASSERT_TRUE(test::WaitFor([] { return std::filesystem::exists("QVRX.INI.BAD"); },
                            std::chrono::seconds(20)));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(test::WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                            std::chrono::seconds(10)));
  reaper.reaped = true;
  std::ifstream in("QVRX.INI.BAD", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), damaged);
}

}  // namespace
}  // namespace qvrx
