// What both kinds of line promise behind SerialLine, run on a pseudo-terminal and on a TCP
// connection alike: the test plays the TNC on the far end.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/SerialLine.h"

namespace qvrx {
namespace {

std::string AllBytes() {  // includes CR, LF, XON 0x11, XOFF 0x13, ^C, ^D
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

// Reads `n` bytes from `fd`, waiting up to a few seconds for them.
std::string ReadFd(int fd, std::size_t n) {
  // The five seconds apply to each wait, not to the whole read. On a timeout, end of file or error
  // the bytes so far are returned, so a caller comparing contents fails instead of hanging.
  std::string got;
  while (got.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) break;
    char buf[512];
    // Asking for no more than is missing leaves bytes beyond `n` unread in the descriptor.
    const ssize_t k = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (k <= 0) break;
    got.append(buf, static_cast<std::size_t>(k));
  }
  return got;
}

// The far end of a pseudo-terminal: the line opens the slave.
class PtyPeer {
 public:
  PtyPeer() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave cannot be opened before unlockpt. If a step fails, device_ stays empty, which
    // SetUp checks first.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) device_ = ptsname(master_);
  }
  ~PtyPeer() { Close(); }
  const std::string& Device() const { return device_; }
  // A pty has no connection to accept, so this just publishes master_ as fd_; until then Fd()
  // gives -1.
  bool Ready() { return fd_ >= 0 || (fd_ = master_) >= 0; }
  int Fd() const { return fd_; }
  void Close() {
    if (master_ >= 0) close(master_);
    // Both members name one descriptor. It is closed once and both are reset, so the destructor
    // does nothing more after a test has called Close().
    master_ = fd_ = -1;
  }

 private:
  int master_ = -1;
  int fd_ = -1;
  std::string device_;
};

// The far end of a TCP link: a listener on 127.0.0.1 that accepts the line's connection.
class TcpPeer {
 public:
  TcpPeer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // The port is still 0 from the zeroed address, so bind lets the system choose one and
    // getsockname reads it back.
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    device_ = "tcp:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
  }
  ~TcpPeer() {
    Close();
    if (listener_ >= 0) close(listener_);
  }
  const std::string& Device() const { return device_; }
  // accept blocks until a connection is pending, so the line must have been opened first. Later
  // calls return at once because fd_ is set.
  bool Ready() { return fd_ >= 0 || (fd_ = accept(listener_, nullptr, nullptr)) >= 0; }
  int Fd() const { return fd_; }
  // Ends only the accepted connection; the listener stays open until destruction.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int listener_ = -1;
  int fd_ = -1;
  std::string device_;
};

template <typename Peer>
class SerialLineTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(peer_.Device().empty());
    std::string error;
    // Opening comes before Ready(): the kernel completes a TCP connection in the listener's
    // backlog, so one thread can connect first and accept afterwards.
    line_ = OpenSerialLine(peer_.Device(), &error);
    ASSERT_NE(line_, nullptr) << error;
    ASSERT_TRUE(peer_.Ready());
    DeviceControl dcb;
    dcb.readTimeout = 100;
    ASSERT_TRUE(line_->SetDeviceControl(dcb));
  }

  bool PeerWrite(const std::string& bytes) {
    // A short write counts as failure, as does -1.
    return write(peer_.Fd(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  }

  // Declared before line_, so the line is destroyed first, while its far end still exists.
  Peer peer_;
  std::unique_ptr<SerialLine> line_;
};

using Peers = testing::Types<PtyPeer, TcpPeer>;
class PeerNames {
 public:
  template <typename T>
  static std::string GetName(int) {
    return std::is_same_v<T, PtyPeer> ? "Pty" : "Tcp";
  }
};
TYPED_TEST_SUITE(SerialLineTest, Peers, PeerNames);

// A terminal left in its default mode would fail here: it turns CR into LF, takes 0x11 and 0x13 as
// flow control and 0x03 as an interrupt.
TYPED_TEST(SerialLineTest, EveryByteValuePassesBothWaysUnchanged) {
  const std::string all = AllBytes();
  ASSERT_TRUE(this->PeerWrite(all));
  std::string got;
  for (int i = 0; i < 256; ++i) {
    // Byte 0xFF has to arrive as 255. Sign-extended it would be -1, the value that reports a
    // timeout.
    const int b = this->line_->ReadByte();
    ASSERT_GE(b, 0) << "after " << i << " bytes";
    got.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(got, all);
  ASSERT_TRUE(this->line_->Write(all.data(), all.size()));
  EXPECT_EQ(ReadFd(this->peer_.Fd(), 256), all);
}

TYPED_TEST(SerialLineTest, AReadWithoutDataTimesOutAndTheLineStays) {
  DeviceControl dcb;
  dcb.readTimeout = 2;
  dcb.writeTimeout = 50;
  ASSERT_TRUE(this->line_->SetDeviceControl(dcb));
  EXPECT_EQ(this->line_->QueryDeviceControl().readTimeout, 2);
  EXPECT_EQ(this->line_->QueryDeviceControl().writeTimeout, 50);
  EXPECT_EQ(this->line_->ReadByte(), -1);
  // ReadByte gives -1 for a timeout and for a lost line alike; Lost() tells them apart. The byte
  // read afterwards shows that the line still works.
  EXPECT_FALSE(this->line_->Lost());
  ASSERT_TRUE(this->PeerWrite("x"));
  EXPECT_EQ(this->line_->ReadByte(), 'x');
}

TYPED_TEST(SerialLineTest, AVanishedPeerLosesTheLineAfterWhatItSent) {
  ASSERT_TRUE(this->PeerWrite("AB"));
  EXPECT_EQ(this->line_->ReadByte(), 'A');
  this->peer_.Close();
  // A socket delivers what arrived before its peer went; a pty's hang-up may drop it.
  int b = this->line_->ReadByte();
  if constexpr (std::is_same_v<TypeParam, TcpPeer>) {
    EXPECT_EQ(b, 'B');
    b = this->line_->ReadByte();
  } else if (b == 'B') {
    b = this->line_->ReadByte();
  }
  // By now 'B' has been consumed or dropped, so b holds the result of a read with nothing left to
  // deliver.
  EXPECT_EQ(b, -1);
  EXPECT_TRUE(this->line_->Lost());
  EXPECT_EQ(this->line_->ReadByte(), -1);
  // A TCP socket usually still accepts a first send after its peer has closed, so the line cannot
  // count on that send failing to notice the loss.
  EXPECT_FALSE(this->line_->Write("x", 1));
}

TYPED_TEST(SerialLineTest, ClosingTheLineLetsTheDeviceBeOpenedAgain) {
  this->line_->Close();
  EXPECT_EQ(this->line_->Descriptor(), -1);
  EXPECT_EQ(this->line_->ReadByte(), -1);
  std::string error;
  // The far end is still there: the pty master remains open, and for TCP the new connection waits
  // in the listener's backlog without being accepted.
  auto again = OpenSerialLine(this->peer_.Device(), &error);
  EXPECT_NE(again, nullptr) << error;
}

}  // namespace
}  // namespace qvrx
