#include "platform/TtyLine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/PollWait.h"

namespace qvrx {

namespace {

// Handshake byte.
constexpr std::uint8_t kDtrOn = 0x01;
constexpr std::uint8_t kDtrInputHandshake = 0x02;
constexpr std::uint8_t kCtsOutputHandshake = 0x08;
// Flow-replace byte.
constexpr std::uint8_t kAutoTransmitFlow = 0x01;  // obey XON/XOFF from the TNC
constexpr std::uint8_t kAutoReceiveFlow = 0x02;   // send XON/XOFF to the TNC
constexpr std::uint8_t kRtsModeMask = 0xC0;
constexpr std::uint8_t kRtsOn = 0x40;
constexpr std::uint8_t kRtsInputHandshake = 0x80;
constexpr std::uint8_t kRtsToggling = 0xC0;
// Time-out byte: both read bits together mean "no wait".
constexpr std::uint8_t kReadNoWait = 0x06;

bool SpeedFor(int bitsPerSecond, speed_t& speed) {
  static constexpr struct {
    int rate;
    speed_t speed;
  } kSpeeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& s : kSpeeds) {
    if (s.rate == bitsPerSecond) {
      speed = s.speed;
      return true;
    }
  }
  return false;
}

// The device is gone (USB adapter pulled, pty master closed).
bool GoneError(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

class TtyLine : public SerialLine {
 public:
  explicit TtyLine(int fd) : fd_(fd) {}
  ~TtyLine() override { Close(); }

  bool SetBitRate(int bitsPerSecond) override {
    speed_t speed;
    if (!SpeedFor(bitsPerSecond, speed)) return false;
    termios t;
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return tcsetattr(fd_, TCSANOW, &t) == 0;
  }

  bool SetLineControl(int dataBits, char parity, int stopBits) override {
    tcflag_t size;
    switch (dataBits) {
      case 5:
        size = CS5;
        break;
      case 6:
        size = CS6;
        break;
      case 7:
        size = CS7;
        break;
      case 8:
        size = CS8;
        break;
      default:
        return false;
    }
    if (stopBits != 1 && stopBits != 2) return false;
    if (parity != 'N' && parity != 'E' && parity != 'O') return false;
    termios t;
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
    t.c_cflag |= size;
    if (parity != 'N') t.c_cflag |= PARENB;
    if (parity == 'O') t.c_cflag |= PARODD;
    if (stopBits == 2) t.c_cflag |= CSTOPB;
    return tcsetattr(fd_, TCSANOW, &t) == 0;
  }

  // termios offers XON/XOFF both ways and RTS/CTS (both directions at once) and lets DTR and
  // RTS be raised or dropped. DTR and DSR handshakes have no equivalent: DTR input handshake
  // keeps DTR raised, which is what the TNC sees from a ready receiver.
  bool SetDeviceControl(const DeviceControl& dcb) override {
    dcb_ = dcb;
    termios t;
    if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return false;
    const std::uint8_t rtsMode = dcb.flowReplace & kRtsModeMask;
    const bool hardware = (dcb.handshake & kCtsOutputHandshake) || rtsMode == kRtsInputHandshake;
    if (hardware)
      t.c_cflag |= CRTSCTS;
    else
      t.c_cflag &= ~CRTSCTS;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    if (dcb.flowReplace & kAutoTransmitFlow) t.c_iflag |= IXON;
    if (dcb.flowReplace & kAutoReceiveFlow) t.c_iflag |= IXOFF;
    t.c_cc[VSTART] = static_cast<cc_t>(dcb.xonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb.xoffChar);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return false;

    // Modem lines: a pty or an adapter without them refuses, which is no reason to fail.
    SetModemLine(TIOCM_DTR, (dcb.handshake & (kDtrOn | kDtrInputHandshake)) != 0);
    if (!hardware) SetModemLine(TIOCM_RTS, rtsMode == kRtsOn || rtsMode == kRtsToggling);
    return true;
  }

  DeviceControl QueryDeviceControl() const override { return dcb_; }

  // Waits for room while the output buffer is full or the line is held by flow control.
  bool Write(const void* data, std::size_t length) override {
    if (fd_ < 0 || lost_) return false;
    return WriteAllUntil(
        fd_, data, length, DeadlineIn(dcb_.writeTimeout), POLLHUP | POLLERR | POLLNVAL,
        [](int fd, const void* p, std::size_t n) { return write(fd, p, n); },
        [](int err) { return GoneError(err); }, lost_);
  }

  int ReadByte() override {
    if (pos_ < len_) return buf_[pos_++];
    if (fd_ < 0 || lost_) return -1;
    const int wait = (dcb_.timeoutFlags & kReadNoWait) == kReadNoWait ? 0 : dcb_.readTimeout;
    const auto deadline = DeadlineIn(wait);
    for (;;) {
      const int ev = PollUntil(fd_, POLLIN, deadline);
      if (ev <= 0) return -1;
      if (ev & POLLNVAL) {
        lost_ = true;
        return -1;
      }
      // Read even on a hang-up: bytes that arrived before it are still delivered.
      const ssize_t n = read(fd_, buf_, sizeof buf_);
      if (n > 0) {
        len_ = static_cast<std::size_t>(n);
        pos_ = 1;
        return buf_[0];
      }
      if (n == 0 || GoneError(errno) || (ev & (POLLHUP | POLLERR))) {
        lost_ = true;
        return -1;
      }
      if (errno != EAGAIN && errno != EINTR) return -1;
      if (DeadlineClock::now() >= deadline) return -1;
    }
  }

  bool Lost() const override { return lost_; }
  int Descriptor() const override { return fd_; }

  void Close() override {
    if (fd_ < 0) return;
    ioctl(fd_, TIOCNXCL);
    close(fd_);  // also drops the flock
    fd_ = -1;
    pos_ = len_ = 0;
  }

 private:
  void SetModemLine(int line, bool on) {
    int bits = line;
    ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits);
  }

  int fd_;
  DeviceControl dcb_;
  std::atomic<bool> lost_{false};
  unsigned char buf_[256];
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

std::string Describe(const std::string& path, const char* what, int err) {
  return path + ": " + what + ": " + std::strerror(err);
}

}  // namespace

std::unique_ptr<SerialLine> OpenTtyLine(const std::string& path, std::string& error) {
  // Non-blocking: opening must not wait for a carrier. The descriptor stays non-blocking so
  // that reads and writes can honour their time-outs with poll().
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    error = err == EBUSY ? path + ": wird von einem anderen Programm benutzt"
                         : path + ": " + std::strerror(err);
    return nullptr;
  }
  if (!isatty(fd)) {
    close(fd);
    error = path + ": keine serielle Schnittstelle";
    return nullptr;
  }
  // TIOCEXCL keeps other (unprivileged) programs from opening the tty at all; the lock also
  // catches a second opener with the right to ignore TIOCEXCL.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    close(fd);
    error = err == EWOULDBLOCK ? path + ": wird von einem anderen Programm benutzt"
                               : Describe(path, "flock", err);
    return nullptr;
  }
  ioctl(fd, TIOCEXCL);

  termios t;
  if (tcgetattr(fd, &t) != 0) {
    error = Describe(path, "tcgetattr", errno);
    ioctl(fd, TIOCNXCL);
    close(fd);
    return nullptr;
  }
  cfmakeraw(&t);
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  t.c_cflag &= ~CRTSCTS;
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    error = Describe(path, "tcsetattr", errno);
    ioctl(fd, TIOCNXCL);
    close(fd);
    return nullptr;
  }
  return std::make_unique<TtyLine>(fd);
}

}  // namespace qvrx
