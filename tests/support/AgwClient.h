// A small blocking AGW client for tests and benchmarks: the remote station on a modem.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/TcpLine.h"
#include "tnc/Agw.h"

namespace qvrx::test {

// Holds one socket and no lock, so one thread at a time should use it. Bytes read by WaitFor go
// through parser_, which keeps a partial frame until the rest arrives.
class AgwClient {
 public:
  ~AgwClient() { Close(); }

  bool Connect(int port, std::string& error) {
    fd_ = ConnectTcp("127.0.0.1", std::to_string(port), 300, error);
    return fd_ >= 0;
  }
  // Setting fd_ to -1 makes a second call, such as the destructor's, do nothing. Frames already
  // parsed can still be fetched.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  bool Put(char kind, const std::string& from = "", const std::string& to = "",
           const std::string& data = "", std::uint8_t pid = 0) {
    tncsim::AgwFrame f;
    f.kind = kind;
    f.from = from;
    f.to = to;
    f.data = data;
    f.pid = pid;
    const std::string bytes = tncsim::EncodeAgw(f);
    std::size_t done = 0;
    while (done < bytes.size()) {
      pollfd p{fd_, POLLOUT, 0};
      // The 2 seconds apply to each wait for room, not to the whole frame, so a false result can
      // leave part of a frame sent.
      if (poll(&p, 1, 2000) <= 0) return false;
      ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0 && errno != EAGAIN) return false;
      if (n > 0) done += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The next frame that `match` accepts, within `timeout`; frames passed over are kept in
  // Seen().
  std::optional<tncsim::AgwFrame> WaitFor(
      const std::function<bool(const tncsim::AgwFrame&)>& match,
      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // Buffered frames are tried before the clock is read, so even a zero timeout looks at them.
      // A frame once taken is not offered to a later call; the accepted one is in seen_ too.
      while (auto f = parser_.Next()) {
        seen_.push_back(*f);
        if (seen_.size() > 10000) seen_.pop_front();
        if (match(*f)) return f;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || fd_ < 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[8192];
      ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      // Zero bytes means the peer closed the connection; with fd_ at -1, later waits end as soon
      // as the parser is empty.
      if (n == 0) {
        Close();
        return std::nullopt;
      }
      if (n > 0) parser_.Push(std::string_view(buf, static_cast<std::size_t>(n)));
    }
  }
  std::optional<tncsim::AgwFrame> WaitForKind(
      char kind, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return WaitFor([kind](const tncsim::AgwFrame& f) { return f.kind == kind; }, timeout);
  }
  // Information received until `text` is in it (everything received is kept in Received()).
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    // received_ is not cleared between calls, so text from an earlier wait counts at once.
    if (received_.find(text) != std::string::npos) return true;
    return WaitFor(
               [&](const tncsim::AgwFrame& f) {
                 // Only data frames taken by this wait are added; those consumed by other waits
                 // are just in seen_. Searching the joined text finds a match split over two
                 // frames.
                 if (f.kind == 'D') received_ += f.data;
                 return received_.find(text) != std::string::npos;
               },
               timeout)
        .has_value();
  }
  const std::string& Received() const { return received_; }
  const std::deque<tncsim::AgwFrame>& Seen() const { return seen_; }

 private:
  int fd_ = -1;
  tncsim::AgwParser parser_;
  std::deque<tncsim::AgwFrame> seen_;
  std::string received_;
};

}  // namespace qvrx::test
