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

  void TearDown() override {
    line_.reset();
    if (peer_ >= 0) close(peer_);
    if (listener_ >= 0) close(listener_);
  }

  std::string ReadPeer(std::size_t n) {
    std::string got;
    while (got.size() < n) {
      pollfd p{peer_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) break;
      char buf[512];
      const ssize_t k = recv(peer_, buf, std::min(sizeof buf, n - got.size()), 0);
      if (k <= 0) break;
      got.append(buf, static_cast<std::size_t>(k));
    }
    return got;
  }

  int listener_ = -1;
  int peer_ = -1;
  std::string device_;
  std::unique_ptr<SerialLine> line_;
};

TEST_F(TcpLinkTest, BytesPassBothWaysUnchanged) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  ASSERT_EQ(send(peer_, all.data(), all.size(), 0), 256);
  std::string got;
  for (int i = 0; i < 256; ++i) {
    const int b = line_->ReadByte();
    ASSERT_GE(b, 0) << "after " << i << " bytes";
    got.push_back(static_cast<char>(b));
  }
  EXPECT_EQ(got, all);
  ASSERT_TRUE(line_->Write(all.data(), all.size()));
  EXPECT_EQ(ReadPeer(256), all);
}

TEST_F(TcpLinkTest, SendsWithoutNagleDelay) {
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ASSERT_EQ(getsockopt(line_->Descriptor(), IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  EXPECT_NE(nodelay, 0);
}

TEST_F(TcpLinkTest, LineSettingsAreAcceptedAndTimeoutsKept) {
  EXPECT_TRUE(line_->SetBitRate(9600));
  EXPECT_TRUE(line_->SetLineControl(7, 'E', 2));
  DeviceControl dcb;
  dcb.readTimeout = 2;
  dcb.writeTimeout = 50;
  EXPECT_TRUE(line_->SetDeviceControl(dcb));
  EXPECT_EQ(line_->QueryDeviceControl().readTimeout, 2);
  EXPECT_EQ(line_->QueryDeviceControl().writeTimeout, 50);
  EXPECT_EQ(line_->ReadByte(), -1);  // time-out, not a lost link
  EXPECT_FALSE(line_->Lost());
}

TEST_F(TcpLinkTest, PeerCloseDeliversWhatWasSentThenLosesTheLine) {
  ASSERT_EQ(send(peer_, "AB", 2, 0), 2);
  close(peer_);
  peer_ = -1;
  EXPECT_EQ(line_->ReadByte(), 'A');
  EXPECT_EQ(line_->ReadByte(), 'B');
  EXPECT_EQ(line_->ReadByte(), -1);
  EXPECT_TRUE(line_->Lost());
  EXPECT_EQ(line_->ReadByte(), -1);
  EXPECT_FALSE(line_->Write("x", 1));
}

TEST(TcpLink, ConnectToAClosedPortFailsWithAReason) {
  int port = 0;
  const int fd = Listen(port);
  ASSERT_GE(fd, 0);
  close(fd);  // nobody listens there any more
  const std::string device = "tcp:127.0.0.1:" + std::to_string(port);
  std::string error;
  EXPECT_EQ(OpenSerialLine(device, &error), nullptr);
  EXPECT_NE(error.find(device), std::string::npos) << error;
}

TEST(TcpLink, MalformedAddressesAreRefused) {
  for (const char* device : {"tcp:", "tcp:localhost", "tcp::8001", "tcp:localhost:0",
                             "tcp:localhost:70000", "tcp:localhost:80x"}) {
    std::string error;
    EXPECT_EQ(OpenSerialLine(device, &error), nullptr) << device;
    EXPECT_FALSE(error.empty()) << device;
  }
}

}  // namespace
}  // namespace qvrx
