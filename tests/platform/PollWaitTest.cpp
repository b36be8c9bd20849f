// Waiting for a descriptor with a deadline and writing everything before one, on pipes and a
// socket pair.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/PollWait.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;

// A pipe whose write end does not block, closed at the end of the test.
struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    for (int& fd : fds)
      if (fd >= 0) close(fd);
  }
  // Fills the pipe until a write would block; returns how much it took.
  std::size_t Fill() const {
    std::size_t total = 0;
    const std::vector<char> chunk(4096, 'x');
    for (;;) {
      const ssize_t n = write(fds[1], chunk.data(), chunk.size());
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
    }
  }
  int fds[2] = {-1, -1};
  int& in = fds[0];
  int& out = fds[1];
};

TEST(DeadlineIn, CountsHundredthsOfASecondFromNowAndNothingForZeroOrLess) {
  struct Case {
    int hundredths;
    std::chrono::milliseconds ahead;
  } cases[] = {{50, 500ms}, {1, 10ms}, {0, 0ms}, {-1, 0ms}, {-3000, 0ms}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hundredths);
    const auto before = DeadlineClock::now();
    const auto deadline = DeadlineIn(c.hundredths);
    const auto after = DeadlineClock::now();
    EXPECT_GE(deadline, before + c.ahead);
    EXPECT_LE(deadline, after + c.ahead);
  }
}

TEST(PollUntil, ReportsWhatIsReadyAtOnce) {
  Pipe p;
  ASSERT_EQ(write(p.out, "a", 1), 1);
  EXPECT_EQ(PollUntil(p.in, POLLIN, DeadlineIn(1000)) & POLLIN, POLLIN);
  // A deadline already past still reports what is ready.
  EXPECT_EQ(PollUntil(p.in, POLLIN, DeadlineClock::now() - 1s) & POLLIN, POLLIN);
}

TEST(PollUntil, GivesZeroOnceTheDeadlineHasPassed) {
  Pipe p;
  const auto start = DeadlineClock::now();
  EXPECT_EQ(PollUntil(p.in, POLLIN, start + 50ms), 0);
  EXPECT_GE(DeadlineClock::now() - start, 50ms);
  EXPECT_EQ(PollUntil(p.in, POLLIN, start - 1s), 0);
}

TEST(PollUntil, ReportsAClosedPeerAndAnInvalidDescriptor) {
  Pipe p;
  close(p.out);
  p.out = -1;
  EXPECT_NE(PollUntil(p.in, POLLIN, DeadlineIn(1000)) & POLLHUP, 0);
  // poll() marks a descriptor that is not open instead of failing.
  EXPECT_EQ(PollUntil(p.in + 1000, POLLIN, DeadlineIn(1000)), POLLNVAL);
}

// A signal that interrupts the poll neither ends the wait early nor makes it fail.
TEST(PollUntil, ResumesAfterASignalWithTheTimeLeft) {
  struct sigaction quiet {};
  quiet.sa_handler = [](int) {};
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = 0;  // no SA_RESTART: poll() returns EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGUSR1, &quiet, &previous), 0);

  Pipe p;
  const pthread_t waiter = pthread_self();
  std::atomic<bool> stop{false};
  std::thread interrupter([&] {
    while (!stop) {
      pthread_kill(waiter, SIGUSR1);
      std::this_thread::sleep_for(5ms);
    }
  });
  const auto start = DeadlineClock::now();
  const int result = PollUntil(p.in, POLLIN, start + 200ms);
  const auto took = DeadlineClock::now() - start;
  stop = true;
  interrupter.join();
  sigaction(SIGUSR1, &previous, nullptr);

  EXPECT_EQ(result, 0);
  EXPECT_GE(took, 200ms);
}

// Writes through write(2); EPIPE counts as a gone peer.
struct WriteResult {
  bool ok;
  bool lost;
};
WriteResult WriteAll(int fd, const std::string& data, DeadlineClock::time_point deadline,
                     int lostEvents = POLLERR | POLLHUP | POLLNVAL) {
  bool lost = false;
  const bool ok = WriteAllUntil(
      fd, data.data(), data.size(), deadline, lostEvents,
      [](int f, const unsigned char* b, std::size_t n) { return write(f, b, n); },
      [](int e) { return e == EPIPE; }, lost);
  return {ok, lost};
}

TEST(WriteAllUntil, HandsOverEveryByteWhileTheReaderMakesRoom) {
  Pipe p;
  const std::size_t capacity = p.Fill();
  ASSERT_GT(capacity, 0u);
  // Three pipe-fulls more than there is room for: the writer has to wait for the reader.
  std::string data;
  for (std::size_t i = 0; i < 3 * capacity; ++i) data += static_cast<char>('a' + i % 26);
  std::string read;
  std::thread reader([&] {
    std::vector<char> buf(8192);
    const std::size_t want = capacity + data.size();
    while (read.size() < want) {
      const ssize_t n = ::read(p.in, buf.data(), buf.size());
      if (n <= 0) break;
      read.append(buf.data(), static_cast<std::size_t>(n));
    }
  });
  const WriteResult r = WriteAll(p.out, data, DeadlineIn(3000));
  close(p.out);  // the reader sees the end should the write have stopped short
  p.out = -1;
  reader.join();
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.lost);
  ASSERT_EQ(read.size(), capacity + data.size());
  EXPECT_EQ(read.substr(capacity), data);
}

TEST(WriteAllUntil, GivesUpAtTheDeadlineWhenNobodyReads) {
  Pipe p;
  p.Fill();
  const auto start = DeadlineClock::now();
  const WriteResult r = WriteAll(p.out, "more", start + 50ms);
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.lost);
  EXPECT_GE(DeadlineClock::now() - start, 50ms);
}

TEST(WriteAllUntil, AGonePeerIsReportedAsLost) {
  // On a socket pair send() with MSG_NOSIGNAL gives EPIPE instead of raising SIGPIPE.
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  close(sv[1]);
  bool lost = false;
  const std::string data = "gone";
  const bool ok = WriteAllUntil(
      sv[0], data.data(), data.size(), DeadlineIn(1000), POLLERR | POLLHUP,
      [](int f, const unsigned char* b, std::size_t n) { return send(f, b, n, MSG_NOSIGNAL); },
      [](int e) { return e == EPIPE; }, lost);
  close(sv[0]);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(lost);
}

TEST(WriteAllUntil, AnErrorThatIsNotAGonePeerFailsWithoutLoss) {
  Pipe p;
  bool lost = false;
  const std::string data = "x";
  // A read-only descriptor: write() fails with EBADF, which does not mean the peer has gone.
  const bool ok = WriteAllUntil(
      p.in, data.data(), data.size(), DeadlineIn(1000), POLLERR,
      [](int f, const unsigned char* b, std::size_t n) { return write(f, b, n); },
      [](int e) { return e == EPIPE; }, lost);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(lost);
}

// A device that tells of its end only through poll(): the write waits and the event ends it.
TEST(WriteAllUntil, AnEventOfTheLostSetWhileWaitingEndsTheWrite) {
  Pipe p;
  p.Fill();
  close(p.in);  // poll() on the write end now reports POLLERR
  p.in = -1;
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  bool lost = false;
  const std::string data = "x";
  const auto start = DeadlineClock::now();
  const bool ok = WriteAllUntil(
      p.out, data.data(), data.size(), DeadlineIn(1000), POLLERR,
      [](int f, const unsigned char* b, std::size_t n) {
        const ssize_t r = write(f, b, n);
        if (r < 0 && errno == EPIPE) errno = EAGAIN;
        return r;
      },
      [](int) { return false; }, lost);
  std::signal(SIGPIPE, previous);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(lost);
  EXPECT_LT(DeadlineClock::now() - start, 5s) << "it waited for the deadline";
}

}  // namespace
}  // namespace qvrx
