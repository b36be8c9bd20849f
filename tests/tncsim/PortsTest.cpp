// The simulator over real lines: a pseudo-terminal, a TCP port, the control socket and the
// executable. Waits are bounded reads, never sleeps.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "EngineHarness.h"
#include "support/TempDir.h"
#include "tncsim/Simulator.h"

namespace tncsim::test {
namespace {

using qvrx::test::TempDir;

using std::chrono::milliseconds;

// Reads until `count` bytes have come or `timeoutMs` passed without any.
std::string ReadBytes(int fd, std::size_t count, int timeoutMs = 3000) {
  // The time-out starts anew for every piece that arrives, so it limits a pause, not the whole
  // read. On a time-out, a closed line or an error the result is simply shorter than `count`,
  // which the caller's comparison then shows.
  std::string out;
  char buffer[512];
  while (out.size() < count) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) break;
    // Asking for no more than is still missing leaves the bytes of a following answer on the line
    // for the next call.
    ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - out.size()));
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

// Reads byte by byte so that nothing behind the newline is consumed: two answers that arrive
// together are returned by two calls. The newline is kept; a result without one means that the
// line ended or went quiet.
std::string ReadLine(int fd, int timeoutMs = 3000) {
  std::string line;
  while (line.empty() || line.back() != '\n') {
    std::string c = ReadBytes(fd, 1, timeoutMs);
    if (c.empty()) break;
    line += c;
  }
  return line;
}

// A short write counts as a failure. ASSERT_EQ needs a function returning void and leaves just
// this helper, so the calling test carries on after a failure here.
void WriteAll(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int OpenRawSlave(const std::string& path) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0) << path << ": " << std::strerror(errno);
  if (fd < 0) return fd;
  termios tio{};
  tcgetattr(fd, &tio);
  // Frames are binary. Without raw mode the terminal driver would echo input, turn CR into LF, and
  // hold bytes back until a line is complete.
  cfmakeraw(&tio);
  tcsetattr(fd, TCSANOW, &tio);
  return fd;
}

int ConnectTcp(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  return fd;
}

// A WaitFor predicate: an EVENT entry with this text has been recorded.
std::function<bool(const std::vector<TranscriptEntry>&)> HasEvent(std::string note) {
  // The note is captured by value because the predicate outlives this call. It searches the whole
  // list, so an event recorded before the wait began also satisfies it.
  return [note](const std::vector<TranscriptEntry>& entries) {
    for (const TranscriptEntry& e : entries) {
      if (e.kind == EntryKind::kEvent && e.note == note) return true;
    }
    return false;
  };
}

TEST(PtyPort, EndToEndOverARealPseudoTerminal) {
  TempDir dir;
  SimulatorOptions options;
  options.transcriptPath = dir.File("transcript.txt");
  Simulator sim(options);
  std::string error;
  ASSERT_TRUE(sim.StartPty(&error)) << error;
  ASSERT_EQ(sim.SlavePath().rfind("/dev/pts/", 0), 0u) << sim.SlavePath();

  int fd = OpenRawSlave(sim.SlavePath());
  ASSERT_GE(fd, 0);
  WriteAll(fd, Esc("JHOST 1\r"));
  // The echo is 11 bytes long and has to be read away first, or the next read would start with it
  // instead of with the answer to G.
  EXPECT_EQ(ReadBytes(fd, 11), "* JHOST 1\r\n");
  ASSERT_TRUE(sim.WaitForHostMode(true, milliseconds(3000)));
  WriteAll(fd, Frame(0, 1, "G"));
  EXPECT_EQ(ReadBytes(fd, 2), Ok(0));

  // A station from the in-process API reaches the program through the line.
  ASSERT_EQ(sim.Connect(2, "DL2BBB"), "");
  ASSERT_EQ(sim.SendLine(2, "Hello"), "");
  WriteAll(fd, Frame(2, 1, "G"));
  std::string status = TextAnswer(2, 3, "(2) CONNECTED to DL2BBB");
  EXPECT_EQ(ReadBytes(fd, status.size()), status);
  WriteAll(fd, Frame(2, 1, "G"));
  // Nine bytes: channel, code, length byte and the six of "Hello" with the CR that SendLine added.
  EXPECT_EQ(ReadBytes(fd, 9), DataAnswer(2, 7, "Hello\r"));
  WriteAll(fd, Frame(2, 0, "Hi Bob\r"));
  EXPECT_EQ(ReadBytes(fd, 2), Ok(2));
  EXPECT_EQ(sim.StationReceived(2), "Hi Bob\r");
  close(fd);

  std::vector<TranscriptEntry> frames = sim.Frames();
  // The three G polls and the info frame. The JHOST line was sent in terminal mode and does not
  // count as a frame.
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0].raw, Frame(0, 1, "G"));
  EXPECT_EQ(frames[3].raw, Frame(2, 0, "Hi Bob\r"));
  sim.Stop();
  std::ifstream in(options.transcriptPath);
  std::string first;
  std::getline(in, first);
  EXPECT_NE(first.find("EVENT listening on /dev/pts/"), std::string::npos) << first;
}

TEST(PtyPort, HostModeAndAHalfFrameSurviveTheProgramClosingTheLine) {
  TempDir dir;
  SimulatorOptions options;
  options.linkPath = dir.File("tnc");
  Simulator sim(options);
  std::string error;
  ASSERT_TRUE(sim.StartPty(&error)) << error;
  EXPECT_EQ(std::filesystem::read_symlink(options.linkPath).string(), sim.SlavePath());

  int fd = OpenRawSlave(options.linkPath);
  ASSERT_GE(fd, 0);
  WriteAll(fd, Esc("JHOST 1\r"));
  EXPECT_EQ(ReadBytes(fd, 11), "* JHOST 1\r\n");
  // Channel 0 and code 1 (command) only; the length byte and the payload are held back until the
  // line has been opened again.
  WriteAll(fd, Bytes({0x00, 0x01}));
  ASSERT_TRUE(sim.WaitFor(HasEvent("host mode on"), milliseconds(3000)));
  // The program uses the line exclusively; once it has closed it, it can open it again.
  ASSERT_EQ(ioctl(fd, TIOCEXCL), 0);
  close(fd);
  // Reopening waits for this event, so that the simulator has noticed the close before new bytes
  // arrive.
  ASSERT_TRUE(sim.WaitFor(HasEvent("line closed"), milliseconds(3000)));

  fd = OpenRawSlave(options.linkPath);
  ASSERT_GE(fd, 0);
  // Together with the earlier bytes this makes 00 01 00 4C: channel 0, command, one byte of
  // payload, L.
  WriteAll(fd, Bytes({0x00}) + "L");  // completes the frame begun before
  EXPECT_EQ(ReadBytes(fd, 6), TextAnswer(0, 1, "0 0"));
  close(fd);
  sim.Stop();
  // symlink_status looks at the link itself. Following it would report a link left behind as
  // missing once its pseudo-terminal is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(options.linkPath)));
}

TEST(TcpPort, OneClientAtATimeAndStateSurvivesReconnects) {
  Simulator sim;
  std::string error;
  // Port 0 lets the system choose a free port, so parallel test runs do not collide; TcpPort()
  // then tells which one it is.
  ASSERT_TRUE(sim.StartTcp(0, &error)) << error;
  ASSERT_GT(sim.TcpPort(), 0);
  EXPECT_EQ(sim.SlavePath(), "tcp:127.0.0.1:" + std::to_string(sim.TcpPort()));

  int fd = ConnectTcp(sim.TcpPort());
  WriteAll(fd, Esc("JHOST 1\r"));
  EXPECT_EQ(ReadBytes(fd, 11), "* JHOST 1\r\n");
  // The start of a frame for channel 1. The second client sends the rest, so an answer on channel
  // 1 proves that the half frame outlived the connection.
  WriteAll(fd, Bytes({0x01, 0x01}));
  ASSERT_TRUE(sim.WaitFor(HasEvent("host mode on"), milliseconds(3000)));
  close(fd);
  ASSERT_TRUE(sim.WaitFor(HasEvent("client disconnected"), milliseconds(3000)));

  fd = ConnectTcp(sim.TcpPort());
  WriteAll(fd, Bytes({0x00}) + "C");
  std::string answer = TextAnswer(1, 1, "CHANNEL NOT CONNECTED");
  EXPECT_EQ(ReadBytes(fd, answer.size()), answer);
  close(fd);
}

TEST(ControlSocket, TakesLinesAndAnswersEach) {
  TempDir dir;
  SimulatorOptions options;
  options.controlPath = dir.File("control");
  Simulator sim(options);
  std::string error;
  ASSERT_TRUE(sim.StartPty(&error)) << error;
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, options.controlPath.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  WriteAll(fd, "connect 1 DL2BBB\n");
  EXPECT_EQ(ReadLine(fd), "ok\n");
  // Both lines are faulty, and the single answer must name both, joined by "; ", rather than stop
  // at the first.
  std::string scenario = dir.Write("bad.scn", "frob\nat x send 1 y\n");
  WriteAll(fd, "load " + scenario + "\n");
  EXPECT_EQ(ReadLine(fd), "error: " + scenario + ": line 1: unknown action 'frob'; " + scenario +
                              ": line 2: at: 'x' is not a number of seconds\n");
  // Two lines in one write must give two answers in the same order, the error for the first not
  // holding up the second.
  WriteAll(fd, "bogus 1\nstatus\n");
  EXPECT_EQ(ReadLine(fd), "error: unknown action 'bogus'\n");
  std::string status = ReadLine(fd);
  EXPECT_EQ(status.rfind("ok mode=terminal", 0), 0u) << status;
  EXPECT_NE(status.find("ch1=connected:DL2BBB"), std::string::npos) << status;
  close(fd);
  EXPECT_EQ(sim.ChannelState(1), LinkState::kConnected);
}

TEST(ControlSocket, NeverReplacesAFileThatIsNotASocket) {
  TempDir dir;
  SimulatorOptions options;
  options.controlPath = dir.Write("precious.txt", "keep me");
  Simulator sim(options);
  std::string error;
  // An ordinary file already stands at the control path, so starting has to fail as a whole and
  // leave its contents as they were.
  EXPECT_FALSE(sim.StartPty(&error));
  EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
  std::ifstream in(options.controlPath);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
}

TEST(ControlLines, SimulatorMethodsAndLinesShareOneGrammar) {
  TempDir dir;
  Simulator sim;
  std::string reply;
  // An empty result means success; otherwise the result is the error text. Output such as the
  // status line comes back through the second argument.
  EXPECT_EQ(sim.Control("connect 1 DL2BBB via DL3CCC"), "");
  EXPECT_EQ(sim.Control("send 7 nobody"), "channel 7 is not connected");
  EXPECT_EQ(sim.Control("clock hostmode"), "'clock' belongs in a scenario file");
  EXPECT_EQ(sim.Control("load " + dir.File("missing.scn")).rfind("cannot read the scenario", 0),
            0u);
  EXPECT_EQ(sim.Control("status", &reply), "");
  EXPECT_NE(reply.find("ch1=connected:DL2BBB via DL3CCC"), std::string::npos) << reply;
  bool quit = false;
  sim.SetQuitHandler([&quit] { quit = true; });
  EXPECT_EQ(sim.Control("quit"), "");
  EXPECT_TRUE(quit);
  // The file can send on channel 1 because the link made at the top is still up; linkfailure then
  // ends it.
  std::string scenario = dir.Write("s.scn", "send 1 from the file\n");
  EXPECT_EQ(sim.LoadScenario(scenario), "");
  EXPECT_EQ(sim.Control("linkfailure 1"), "");
  EXPECT_EQ(sim.ChannelState(1), LinkState::kIdle);
}

// ---------------------------------------------------------------- the executable

struct Child {
  // Stays -1 when the pipes or the fork fail. The descriptors are the test's ends: `in` is written
  // to, `out` and `err` are read from.
  pid_t pid = -1;
  int in = -1, out = -1, err = -1;
};

Child Spawn(const std::vector<std::string>& args) {
  int in[2], out[2], err[2];
  Child c;
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // After dup2 the child needs none of the original ends. If it kept in[1], it would hold its
    // own stdin open and could not see the end of input.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, which would otherwise run or be flushed twice.
    _exit(127);
  }
  // The parent drops the child's ends; while it held out[1] or err[1], reading those pipes would
  // not reach an end after the child has gone.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  c.in = in[1];
  c.out = out[0];
  c.err = err[0];
  return c;
}

// Returns the exit code, -1 when a signal ended the child, or -2 when it was still running after
// 500 waits of 10 ms and had to be killed. The last waitpid collects the killed child so that no
// zombie remains.
int WaitExit(Child& c) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (waitpid(c.pid, &status, WNOHANG) == c.pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    poll(nullptr, 0, 10);  // up to 5 s for the child to end
  }
  kill(c.pid, SIGKILL);
  waitpid(c.pid, &status, 0);
  return -2;
}

class Executable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a build without the simulator
    // program reports skipped tests, not failures.
    if (!std::filesystem::exists(QVRX_TNCSIM_EXE)) GTEST_SKIP() << "not built: " QVRX_TNCSIM_EXE;
  }
};

TEST_F(Executable, ReportsScenarioErrorsWithLineNumbersAndRefusesToStart) {
  TempDir dir;
  std::string scenario = dir.Write("bad.scn", "# ok\nat 1 teleport 1\n");
  Child c = Spawn({QVRX_TNCSIM_EXE, "--scenario", scenario});
  EXPECT_EQ(WaitExit(c), 2);
  // The child has already ended, so its message is waiting in the pipe; asking for 4096 bytes
  // reads up to the end of it.
  std::string err = ReadBytes(c.err, 4096, 100);
  EXPECT_NE(err.find(scenario + ": line 2: unknown action 'teleport'"), std::string::npos) << err;
}

TEST_F(Executable, PrintsTheSlaveAndTakesControlLinesOnStdin) {
  TempDir dir;
  std::string transcript = dir.File("t.txt");
  Child c = Spawn({QVRX_TNCSIM_EXE, "--transcript", transcript, "--clock", "05.03.04 12:34:56"});
  std::string slave = ReadLine(c.out);
  ASSERT_FALSE(slave.empty());
  slave.pop_back();
  int fd = OpenRawSlave(slave);
  ASSERT_GE(fd, 0);
  // The first frame follows the CR in the same write, so the switch to host mode must take effect
  // right at the CR or the K frame would be read as text.
  WriteAll(fd, Esc("JHOST 1\r") + Frame(0, 1, "K"));
  std::string k = TextAnswer(0, 1, "0 05.03.04 12:34:56");
  EXPECT_EQ(ReadBytes(fd, 11 + k.size()), "* JHOST 1\r\n" + k);
  WriteAll(c.in, "connect 1 DL2BBB\nnonsense\n");
  EXPECT_EQ(ReadLine(c.out), "ok\n");
  EXPECT_EQ(ReadLine(c.out), "error: unknown action 'nonsense'\n");
  WriteAll(c.in, "quit\n");
  EXPECT_EQ(WaitExit(c), 0);
  close(fd);
  std::ifstream in(transcript);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The transcript shows a frame decoded and in hex: 00 channel, 01 command, 00 length less 1, 4b
  // the letter K.
  EXPECT_NE(text.find("CMD ch=0 'K' | 00 01 00 4b"), std::string::npos) << text;
}

}  // namespace
}  // namespace tncsim::test
