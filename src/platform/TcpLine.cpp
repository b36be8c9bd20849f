#include "platform/TcpLine.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/PollWait.h"

namespace qvrx {

namespace {

constexpr int kConnectTimeoutHundredths = 500;

// A TNC firmware serving host mode on a socket may write each answer byte on its own. With
// Nagle on its side and delayed ACKs on ours every answer would stall for about 40 ms, so
// this side acknowledges at once (TCP_QUICKACK, which the kernel clears again by itself and
// so is re-armed after every read) and sends without delay (TCP_NODELAY).
void ArmQuickAck(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
}

bool PeerGone(int err) {
  return err == ECONNRESET || err == EPIPE || err == ENOTCONN || err == ETIMEDOUT ||
         err == EHOSTUNREACH || err == ENETUNREACH || err == EBADF;
}

class TcpLine : public SerialLine {
 public:
  explicit TcpLine(int fd) : fd_(fd) {}
  ~TcpLine() override { Close(); }

  bool SetBitRate(int) override { return true; }
  bool SetLineControl(int, char, int) override { return true; }
  bool SetDeviceControl(const DeviceControl& dcb) override {
    dcb_ = dcb;
    return true;
  }
  DeviceControl QueryDeviceControl() const override { return dcb_; }

  // One send for the whole buffer; a rest is only left when the socket buffer is full.
  bool Write(const void* data, std::size_t length) override {
    if (fd_ < 0 || lost_) return false;
    return WriteAllUntil(
        fd_, data, length, DeadlineIn(dcb_.writeTimeout), POLLERR | POLLNVAL,
        [](int fd, const void* p, std::size_t n) { return send(fd, p, n, MSG_NOSIGNAL); },
        [](int err) { return PeerGone(err); }, lost_);
  }

  int ReadByte() override {
    if (pos_ < len_) return buf_[pos_++];
    if (fd_ < 0 || lost_) return -1;
    const int wait = (dcb_.timeoutFlags & 0x06) == 0x06 ? 0 : dcb_.readTimeout;
    const auto deadline = DeadlineIn(wait);
    for (;;) {
      const int ev = PollUntil(fd_, POLLIN, deadline);
      if (ev <= 0) return -1;
      const ssize_t n = recv(fd_, buf_, sizeof buf_, 0);
      if (n > 0) {
        ArmQuickAck(fd_);
        len_ = static_cast<std::size_t>(n);
        pos_ = 1;
        return buf_[0];
      }
      if (n == 0 || PeerGone(errno) || (ev & (POLLERR | POLLNVAL))) {
        lost_ = true;  // orderly close or reset by the peer
        return -1;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return -1;
      if (DeadlineClock::now() >= deadline) return -1;
    }
  }

  bool Lost() const override { return lost_; }
  int Descriptor() const override { return fd_; }

  void Close() override {
    if (fd_ < 0) return;
    close(fd_);
    fd_ = -1;
    pos_ = len_ = 0;
  }

 private:
  int fd_;
  DeviceControl dcb_;
  std::atomic<bool> lost_{false};
  unsigned char buf_[512];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

// Connects one address without blocking longer than `deadline`. Returns the socket or -1
// with errno set (ETIMEDOUT when the deadline passed).
int ConnectOne(const addrinfo* ai, DeadlineClock::time_point deadline) {
  const int fd =
      socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) {
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  const int ev = PollUntil(fd, POLLOUT, deadline);
  int err = 0;
  if (ev == 0) {
    err = ETIMEDOUT;
  } else if (ev < 0) {
    err = errno;
  } else {
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  }
  if (err == 0) return fd;
  close(fd);
  errno = err;
  return -1;
}

}  // namespace

bool SplitHostPort(const std::string& address, std::string& host, std::string& port) {
  const auto colon = address.rfind(':');
  host = colon == std::string::npos ? std::string() : address.substr(0, colon);
  port = colon == std::string::npos ? std::string() : address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  char* end = nullptr;
  const long portNumber = port.empty() ? 0 : std::strtol(port.c_str(), &end, 10);
  return !host.empty() && !port.empty() && *end == '\0' && portNumber >= 1 && portNumber <= 65535;
}

int ConnectTcp(const std::string& host, const std::string& port, int timeoutHundredths,
               std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* list = nullptr;
  const int gai = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (gai != 0) {
    error = gai_strerror(gai);
    return -1;
  }

  const auto deadline = DeadlineIn(timeoutHundredths);
  int fd = -1;
  int lastErr = ECONNREFUSED;
  for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = ConnectOne(ai, deadline);
    if (fd < 0) lastErr = errno;
    if (DeadlineClock::now() >= deadline) break;
  }
  freeaddrinfo(list);
  if (fd < 0) {
    error = "connect: " +
            (lastErr == ETIMEDOUT ? std::string("keine Antwort") : std::strerror(lastErr));
    return -1;
  }
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::unique_ptr<SerialLine> OpenTcpLine(const std::string& device, std::string& error) {
  std::string host, port;
  if (!SplitHostPort(device.substr(4), host, port)) {  // after "tcp:"
    error = device + ": erwartet tcp:HOST:PORT";
    return nullptr;
  }
  std::string reason;
  const int fd = ConnectTcp(host, port, kConnectTimeoutHundredths, reason);
  if (fd < 0) {
    error = device + ": " + reason;
    return nullptr;
  }
  ArmQuickAck(fd);
  return std::make_unique<TcpLine>(fd);
}

}  // namespace qvrx
