// The real executable on the offscreen platform: it starts, runs and ends cleanly.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/ProgramState.h"
#include "support/Pty.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Runs the command through the shell and collects its standard output in pieces of up to 511
// characters; the exit status is dropped. If the pipe cannot be opened the result is empty, and
// the searches in the caller then fail.
std::string RunAndCapture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

TEST(Executable, HelpAndVersion) {
  const std::string help = RunAndCapture(std::string(QVRX_EXE) + " --help");
  EXPECT_NE(help.find("--com1 DEVICE"), std::string::npos);
  EXPECT_NE(help.find("QVRX_COM1"), std::string::npos);
  EXPECT_NE(RunAndCapture(std::string(QVRX_EXE) + " --version").find("Quorvex/2"),
            std::string::npos);
  // An option without its device has to end in a status other than 0.
  EXPECT_NE(std::system((std::string(QVRX_EXE) + " --com3 >/dev/null 2>&1").c_str()), 0);
}

TEST(Executable, StartsOnAPortAndEndsCleanlyOnSigterm) {
  test::ScopedTempDir dir;
  test::PtyPair pty;
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  // Matches QVRX_COM3 in the child, which leads this port to the pseudo terminal.
  s.PortButton = 511;  // COM3
  ASSERT_TRUE(WriteSettingsFile("QVRX.INI", s, nullptr));
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // fork. The child inherits the current directory and finds them there.
  for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
    std::ofstream(f) << "x\r\n";
  }

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QVRX_NO_SOUND", "1", 1);
    ::setenv("QVRX_COM3", pty.SlavePath().c_str(), 1);
    // Open descriptors survive exec, so the redirection also holds for the program started next.
    // If exec fails, status 127 makes the exit check below fail.
    std::freopen("/dev/null", "w", stderr);
    ::execl(QVRX_EXE, QVRX_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Give it time to come up (a signal during start-up is handled too, see ProgramFrameTest).
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  bool ended = false;
  // 100 rounds of 100 ms give the 10 s limit. WNOHANG makes waitpid() return 0 while the child
  // still runs, so the loop goes on.
  for (int i = 0; i < 100 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Kill and reap, so that no process outlives a failed test.
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the program did not end within 10 s of SIGTERM";
  }
  // False if the signal itself killed the process: the program has to catch SIGTERM and leave by a
  // normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Settings again;
  EXPECT_EQ(ReadSettingsFile("QVRX.INI", again, nullptr), 204);
  EXPECT_EQ(again.MyCall, "DL1ABC");
  EXPECT_EQ(again.PortButton, 511);
}

}  // namespace
}  // namespace qvrx
