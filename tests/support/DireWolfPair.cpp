/*
 * Runs two modem processes whose audio outputs feed each other through a pair of FIFOs. Start
 * makes a temporary folder, both FIFOs and two ports, has StartOne write the files for each side
 * and fork its process, then polls the logs until both report ready. A failed Start leaves behind
 * what it had made; Stop, which the destructor also calls, ends the processes and removes the
 * folder.
 */
#include "support/DireWolfPair.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace qvrx::test {

namespace {

// A free loopback port below the kernel's ephemeral range: Dire Wolf takes no AGW port above
// 49151 and falls back to 8000 for one.
int FreePort() {
  // The seed keeps its state between calls, so a later call goes on to other numbers; starting
  // from the process id sets parallel test runs apart.
  static unsigned seed = static_cast<unsigned>(getpid());
  for (int attempt = 0; attempt < 200; ++attempt) {
    // The candidates run from 20000 to 29999.
    const int port = 20000 + static_cast<int>(rand_r(&seed) % 10000);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);  // Dire Wolf listens on all addresses
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (free) return port;
  }
  return 0;
}

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return static_cast<bool>(out);
}

std::string Direwolf() {
  for (const char* p : {"/usr/bin/direwolf", "/usr/local/bin/direwolf"})
    if (access(p, X_OK) == 0) return p;
  return "";
}

}  // namespace

// A log that does not exist yet reads as an empty string, so Start may poll before the child has
// created it.
std::string DireWolfPair::Log(char which) const {
  std::ifstream in(dir_ + "/" + std::string(1, which) + ".log");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool DireWolfPair::StartOne(char which, const std::string& call, int port, int baud,
                            std::string& why) {
  const char other = which == 'A' ? 'B' : 'A';
  const std::string home = dir_ + "/h" + std::string(1, which);
  std::filesystem::create_directories(home);
  // ALSA cuts device strings near 29 characters: the FIFO paths stay short.
  const std::string out = dir_ + "/" + std::string(1, which) + std::string(1, other);
  // For A, `out` ends in AB and `in` in BA; for B the two are swapped, which crosses the link.
  const std::string in = dir_ + "/" + std::string(1, other) + std::string(1, which);
  // The ALSA device dwout defined here is the output named in the ADEVICE line of the second file.
  if (!Write(home + "/.asoundrc",
             "pcm.dwout { type file\n  slave.pcm null\n  file \"" + out + "\"\n  format raw }\n") ||
      !Write(dir_ + "/" + std::string(1, which) + ".conf",
             "ADEVICE stdin dwout\nARATE 44100\nCHANNEL 0\nMYCALL " + call + "\nMODEM " +
                 std::to_string(baud) + "\nFULLDUP ON\nAGWPORT " + std::to_string(port) +
                 "\nKISSPORT 0\n")) {
    why = "cannot write the Dire Wolf files in " + dir_;
    return false;
  }
  const std::string exe = Direwolf();
  const std::string conf = dir_ + "/" + std::string(1, which) + ".conf";
  const std::string log = dir_ + "/" + std::string(1, which) + ".log";
  pid_t pid = fork();
  if (pid < 0) {
    why = "fork failed";
    return false;
  }
  if (pid == 0) {
    // Read-write, so that neither start waits for the other end of its FIFO.
    int input = open(in.c_str(), O_RDWR);
    int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Exit codes 126 here and 127 after a failed exec end the child early, which the waitpid in
    // Start then notices.
    if (input < 0 || output < 0) _exit(126);
    // Standard input is open for writing too, so the modem meets no end of file when the other
    // side closes its end.
    dup2(input, 0);
    dup2(output, 1);
    dup2(output, 2);
    // ALSA reads .asoundrc from HOME, so each process gets its own dwout, leading to its own FIFO.
    setenv("HOME", home.c_str(), 1);
    execl(exe.c_str(), exe.c_str(), "-c", conf.c_str(), "-t", "0", "-",
          static_cast<char*>(nullptr));
    // _exit leaves out the exit handlers and the stdio buffers copied from the test process.
    _exit(127);
  }
  (which == 'A' ? pidA_ : pidB_) = pid;
  return true;
}

bool DireWolfPair::Start(const std::string& callA, const std::string& callB, int baud,
                         std::string& why) {
  if (Direwolf().empty()) {
    why = "direwolf is not installed (apt-get install direwolf)";
    return false;
  }
  char pattern[] = "/tmp/dwXXXXXX";
  if (!mkdtemp(pattern)) {
    why = "no temporary folder";
    return false;
  }
  dir_ = pattern;
  // Both FIFOs have to exist before the first StartOne, as the child opens its input without
  // O_CREAT.
  if (mkfifo((dir_ + "/AB").c_str(), 0600) != 0 || mkfifo((dir_ + "/BA").c_str(), 0600) != 0) {
    why = "mkfifo failed in " + dir_;
    return false;
  }
  portA_ = FreePort();
  // The probe socket is closed again by now, so the second call may draw the same port; hence the
  // comparison.
  portB_ = FreePort();
  while (portB_ == portA_) portB_ = FreePort();
  if (!StartOne('A', callA, portA_, baud, why) || !StartOne('B', callB, portB_, baud, why))
    return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string ready = "Ready to accept AGW client application 0 on port ";
  // The space at the end makes the port number match as a whole, not as the beginning of a longer
  // one.
  const std::string readyA = ready + std::to_string(portA_) + " ";
  const std::string readyB = ready + std::to_string(portB_) + " ";
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string a = Log('A'), b = Log('B');
    if (a.find(readyA) != std::string::npos && b.find(readyB) != std::string::npos) return true;
    for (pid_t pid : {pidA_, pidB_}) {
      int status = 0;
      // This also reaps the child, so its pid is reset below and Stop will not signal a number
      // that is no longer ours.
      if (waitpid(pid, &status, WNOHANG) == pid) {
        why = "direwolf ended at its start:\n" + (pid == pidA_ ? a : b);
        (pid == pidA_ ? pidA_ : pidB_) = -1;
        return false;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  why = "direwolf did not get ready within 20 s:\n" + Log('A');
  return false;
}

void DireWolfPair::Stop() {
  for (pid_t* pid : {&pidA_, &pidB_}) {
    // A pid of -1 must not reach kill, which would then signal every process this user may signal.
    if (*pid <= 0) continue;
    kill(*pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Zero means still running; after 3 s SIGKILL follows, and the blocking waitpid collects the
    // process.
    while (waitpid(*pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(*pid, SIGKILL);
        waitpid(*pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *pid = -1;
  }
  if (!dir_.empty()) {
    std::error_code ec;
    // The error_code form reports file system errors without throwing, which matters as the
    // destructor runs this. Both processes have been dealt with before their folder goes.
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }
}

}  // namespace qvrx::test
