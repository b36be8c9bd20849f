/*
 * Checks what OpenSerialLine does with device names of the form tcp:host:port. The fixture listens
 * on loopback, opens a line to that port and then accepts the connection, leaving a live link
 * whose socket options and settings calls can be examined. The tests without the fixture cover
 * opens that must fail, where the result is null and the error text is filled in.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/SerialLine.h"

namespace qvrx {
namespace {

// A listening socket on 127.0.0.1 with a port the system picks.
int Listen(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  // On failure `port` keeps its old value, so callers check the result before using it.
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(fd, 1) != 0)
    return -1;
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

class TcpLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    int port = 0;
    listener_ = Listen(port);
    ASSERT_GE(listener_, 0);
    device_ = "tcp:127.0.0.1:" + std::to_string(port);
    std::string error;
    line_ = OpenSerialLine(device_, &error);
    ASSERT_NE(line_, nullptr) << error;
    peer_ = accept(listener_, nullptr, nullptr);
    ASSERT_GE(peer_, 0);
  }

  // Also runs when an assertion in SetUp has failed, so each descriptor may still be -1.
  void TearDown() override {
    line_.reset();
    if (peer_ >= 0) close(peer_);
    if (listener_ >= 0) close(listener_);
  }

  int listener_ = -1;
  int peer_ = -1;
  std::string device_;
  std::unique_ptr<SerialLine> line_;
};

TEST_F(TcpLinkTest, SendsWithoutNagleDelay) {
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ASSERT_EQ(getsockopt(line_->Descriptor(), IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  // A new TCP socket has this option at 0, so a nonzero value shows that opening the line set it.
  EXPECT_NE(nodelay, 0);
}

// A TCP link has no UART: the line settings are accepted and change nothing.
TEST_F(TcpLinkTest, LineSettingsAreAccepted) {
  EXPECT_TRUE(line_->SetBitRate(9600));
  EXPECT_TRUE(line_->SetLineControl(7, 'E', 2));
  DeviceControl dcb;
  dcb.handshake = 2;
  dcb.flowReplace = 3;
  EXPECT_TRUE(line_->SetDeviceControl(dcb));
  EXPECT_FALSE(line_->Lost());
}

TEST(TcpLink, ConnectToAClosedPortFailsWithAReason) {
  int port = 0;
  const int fd = Listen(port);
  ASSERT_GE(fd, 0);
  // Borrowing a port and giving it back yields a number where a connection is refused, without
  // relying on a fixed port being unused.
  close(fd);  // nobody listens there any more
  const std::string device = "tcp:127.0.0.1:" + std::to_string(port);
  std::string error;
  EXPECT_EQ(OpenSerialLine(device, &error), nullptr);
  EXPECT_NE(error.find(device), std::string::npos) << error;
}

TEST(TcpLink, MalformedAddressesAreRefused) {
  // Port 70000 exceeds 65535 and would wrap to 4464 if cut to 16 bits; "80x" would pass as 80 if
  // parsing stopped at the first non-digit.
  for (const char* device : {"tcp:", "tcp:localhost", "tcp::8001", "tcp:localhost:0",
                             "tcp:localhost:70000", "tcp:localhost:80x"}) {
    std::string error;
    EXPECT_EQ(OpenSerialLine(device, &error), nullptr) << device;
    EXPECT_FALSE(error.empty()) << device;
  }
}

}  // namespace
}  // namespace qvrx
