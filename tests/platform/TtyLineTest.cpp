#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/SerialLine.h"

namespace qvrx {
namespace {

// A pseudo-terminal: the test plays the TNC on the master side, the line opens the slave.
class PtyLine : public testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slavePath_ = ptsname(master_);
    // A descriptor of our own on the slave, opened before the line takes it exclusively,
    // to look at the terminal settings the line applies.
    observer_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(observer_, 0);
    std::string error;
    line_ = OpenSerialLine(slavePath_, &error);
    ASSERT_NE(line_, nullptr) << error;
    DeviceControl dcb;
    dcb.readTimeout = 100;
    ASSERT_TRUE(line_->SetDeviceControl(dcb));
  }

  void TearDown() override {
    line_.reset();
    if (observer_ >= 0) close(observer_);
    if (master_ >= 0) close(master_);
  }

  termios SlaveSettings() const {
    termios t{};
    EXPECT_EQ(tcgetattr(observer_, &t), 0);
    return t;
  }

  int master_ = -1;
  int observer_ = -1;
  std::string slavePath_;
  std::unique_ptr<SerialLine> line_;
};

// Raw mode: no line discipline, no translation, no flow control unless asked for (the bytes
// themselves are checked for both kinds of line in SerialLineTest).
TEST_F(PtyLine, TheTerminalIsInRawMode) {
  const termios t = SlaveSettings();
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | IXON | IXOFF | ISTRIP), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
}

TEST_F(PtyLine, SecondOpenerIsRefusedUntilTheLineIsClosed) {
  std::string error;
  EXPECT_EQ(OpenSerialLine(slavePath_, &error), nullptr);
  EXPECT_NE(error.find(slavePath_), std::string::npos) << error;
  line_->Close();
  EXPECT_NE(OpenSerialLine(slavePath_, &error), nullptr) << error;
}

// The pty driver forces CS8 and clears PARENB whatever it is given, so on a pty only the stop
// bits and the odd/even choice can be seen; a real UART keeps all of it.
TEST_F(PtyLine, LineControlReachesTheTerminal) {
  const struct {
    int dataBits;
    char parity;
    int stopBits;
    bool odd, twoStop;
  } cases[] = {
      {8, 'N', 1, false, false}, {7, 'E', 2, false, true}, {8, 'O', 2, true, true},
      {7, 'O', 1, true, false},  {8, 'N', 2, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dataBits << c.parity << c.stopBits);
    ASSERT_TRUE(line_->SetLineControl(c.dataBits, c.parity, c.stopBits));
    const termios t = SlaveSettings();
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
  }
  // Values outside the lists change nothing.
  EXPECT_FALSE(line_->SetLineControl(9, 'N', 1));
  EXPECT_FALSE(line_->SetLineControl(8, 'X', 1));
  EXPECT_FALSE(line_->SetLineControl(8, 'N', 3));
  EXPECT_EQ(SlaveSettings().c_cflag & (CSTOPB | PARODD), tcflag_t(CSTOPB));
}

TEST_F(PtyLine, BitRateReachesTheTerminal) {
  for (int rate : {2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
    ASSERT_TRUE(line_->SetBitRate(rate)) << rate;
  }
  ASSERT_TRUE(line_->SetBitRate(9600));
  termios t = SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
  EXPECT_FALSE(line_->SetBitRate(12345));
  t = SlaveSettings();
  EXPECT_EQ(cfgetospeed(&t), speed_t(B9600));
}

TEST_F(PtyLine, DeviceControlMapsHandshakeOntoTermios) {
  const struct {
    const char* what;
    std::uint8_t handshake, flowReplace;
    bool rtscts, ixon, ixoff;
  } cases[] = {
      {"hard default: DTR input handshake, RTS on", 2, 64, false, false, false},
      {"soft: XON/XOFF both ways", 0, 3, false, true, true},
      {"CTS output handshake", 0x08 | 0x01, 0x40, true, false, false},
      {"RTS input handshake", 0x01, 0x80, true, false, false},
      {"XON/XOFF towards the TNC only", 0, 0x02, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DeviceControl dcb;
    dcb.handshake = c.handshake;
    dcb.flowReplace = c.flowReplace;
    dcb.timeoutFlags = 2;
    dcb.writeTimeout = 100;
    dcb.readTimeout = 200;
    dcb.xonChar = 0x11;
    dcb.xoffChar = 0x13;
    ASSERT_TRUE(line_->SetDeviceControl(dcb));  // modem lines a pty refuses do not matter
    const termios t = SlaveSettings();
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.ixon);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, c.ixoff);
    EXPECT_EQ(t.c_cc[VSTART], 0x11);
    EXPECT_EQ(t.c_cc[VSTOP], 0x13);
    const DeviceControl back = line_->QueryDeviceControl();
    EXPECT_EQ(back.handshake, c.handshake);
    EXPECT_EQ(back.flowReplace, c.flowReplace);
    EXPECT_EQ(back.timeoutFlags, 2);
    EXPECT_EQ(back.readTimeout, 200);
    EXPECT_EQ(back.writeTimeout, 100);
  }
}

TEST_F(PtyLine, SoftHandshakeUsesTheConfiguredCharacters) {
  DeviceControl dcb;
  dcb.flowReplace = 3;
  dcb.xonChar = 0x01;
  dcb.xoffChar = 0x02;
  ASSERT_TRUE(line_->SetDeviceControl(dcb));
  const termios t = SlaveSettings();
  EXPECT_EQ(t.c_cc[VSTART], 0x01);
  EXPECT_EQ(t.c_cc[VSTOP], 0x02);
}

TEST(TtyLine, OpenFailsWithAReason) {
  const struct { const char* device; } cases[] = {{"/dev/qvrx-no-such-device"}, {"/dev/null"}};
  for (const auto& c : cases) {
    std::string error;
    EXPECT_EQ(OpenSerialLine(c.device, &error), nullptr) << c.device;
    EXPECT_NE(error.find(c.device), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qvrx
