#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/SerialDevices.h"
#include "support/NoDacOverride.h"
#include "support/Pty.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;

// A device folder of symbolic links to pseudo-terminals standing in for serial devices.
class SerialDevicesTest : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(ById()); }
  std::string Root() const { return dir.Path().string(); }
  std::string ById() const { return Root() + "/serial/by-id"; }

  // A node `name` in the folder that leads to a fresh pty; returns the pty's path.
  std::string Node(const std::string& name) {
    ptys.push_back(std::make_unique<test::PtyPair>());
    const std::string slave = ptys.back()->SlavePath();
    fs::create_symlink(slave, Root() + "/" + name);
    return slave;
  }
  // A by-id link as udev makes it: relative, to the node in the folder.
  void ById(const std::string& name, const std::string& node) {
    fs::create_symlink("../../" + node, ById() + "/" + name);
  }
  // Keeps `slave` open the way another program holding it would.
  int Hold(const std::string& slave) {
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    held.push_back(fd);
    return fd;
  }
  void TearDown() override {
    for (int fd : held)
      if (fd >= 0) ::close(fd);
    for (int fd : locked) ::close(fd);
  }

  static std::vector<std::string> Names(const std::vector<SerialDevice>& devices) {
    std::vector<std::string> names;
    for (const SerialDevice& d : devices) names.push_back(d.name);
    return names;
  }
  static const SerialDevice* Find(const std::vector<SerialDevice>& devices,
                                  const std::string& name) {
    for (const SerialDevice& d : devices)
      if (d.name == name) return &d;
    return nullptr;
  }

  test::TempDir dir;
  std::vector<std::unique_ptr<test::PtyPair>> ptys;
  std::vector<int> held;
  std::vector<int> locked;
};

TEST_F(SerialDevicesTest, ByIdFirstThenTheNodesThatAnswerInNumericOrder) {
  const std::string usb0 = Node("ttyUSB0");
  const std::string acm0 = Node("ttyACM0");
  Node("ttyUSB1");
  Node("ttyS10");
  Node("ttyS2");
  Node("ttyS0");
  ById("usb-FTDI_FT232R_USB_UART_A60-if00-port0", "ttyUSB0");
  ById("usb-Arduino_Uno_7533-if00", "ttyACM0");
  ById("usb-gone-if00-port0", "ttyUSB9");  // unplugged: the link points nowhere
  // A serial node without a device behind it: a pty still locked fails its open with EIO.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  locked.push_back(master);
  fs::create_symlink(::ptsname(master), Root() + "/ttyS1");
  test::WriteBytes(Root() + "/ttyS3", "");   // not a terminal
  test::WriteBytes(Root() + "/ttyXY0", "");  // not a serial name

  const std::vector<SerialDevice> devices = ListSerialDevices(Root());
  EXPECT_EQ(Names(devices), (std::vector<std::string>{"usb-Arduino_Uno_7533-if00",
                                                      "usb-FTDI_FT232R_USB_UART_A60-if00-port0",
                                                      "ttyUSB1", "ttyS0", "ttyS2", "ttyS10"}));
  ASSERT_EQ(devices.size(), 6u);
  EXPECT_EQ(devices[0].path, ById() + "/usb-Arduino_Uno_7533-if00");
  EXPECT_EQ(devices[0].target, acm0);
  EXPECT_EQ(devices[1].target, usb0);
  EXPECT_EQ(devices[2].path, Root() + "/ttyUSB1");
  EXPECT_EQ(devices[2].target, "");
  for (const SerialDevice& d : devices) {
    EXPECT_EQ(d.state, SerialState::Free) << d.name;
    EXPECT_EQ(SerialStateText(d), "frei") << d.name;
  }
}

TEST_F(SerialDevicesTest, ADeviceHeldByAnotherProgramIsBusy) {
  const std::string exclusive = Node("ttyUSB0");
  const std::string flocked = Node("ttyUSB1");
  Node("ttyUSB2");  // nobody holds it
  ById("usb-TNC-if00-port0", "ttyUSB0");
  const int a = Hold(exclusive);
  ASSERT_GE(a, 0);
  ASSERT_EQ(::ioctl(a, TIOCEXCL), 0);  // as a terminal program does
  const int b = Hold(flocked);
  ASSERT_GE(b, 0);
  ASSERT_EQ(::flock(b, LOCK_EX | LOCK_NB), 0);  // as this program does beside TIOCEXCL

  const std::vector<SerialDevice> devices = ListSerialDevices(Root());
  ASSERT_EQ(Names(devices), (std::vector<std::string>{"usb-TNC-if00-port0", "ttyUSB1", "ttyUSB2"}));
  EXPECT_EQ(devices[0].state, SerialState::Busy);
  EXPECT_EQ(devices[1].state, SerialState::Busy);
  EXPECT_EQ(devices[2].state, SerialState::Free);
  EXPECT_NE(SerialStateText(devices[0]).find("belegt"), std::string::npos);
  // Listing takes the probe's lock away again: a second listing finds the free one free.
  EXPECT_EQ(ListSerialDevices(Root())[2].state, SerialState::Free);
}

TEST_F(SerialDevicesTest, ADeviceTheUserMayNotOpenSaysSoWithTheHint) {
  const std::string slave = Node("ttyACM0");
  ASSERT_EQ(::chmod(slave.c_str(), 0), 0);
  std::vector<SerialDevice> devices;
  {
    // Root opens every device unless it gives that right up for the moment.
    test::NoDacOverride asUser;
    if (::geteuid() == 0 && !asUser.Active()) {
      ::chmod(slave.c_str(), 0620);
      GTEST_SKIP() << "root that cannot give up CAP_DAC_OVERRIDE; the text is tested below";
    }
    devices = ListSerialDevices(Root());
  }
  ::chmod(slave.c_str(), 0620);
  ASSERT_EQ(devices.size(), 1u);
  EXPECT_EQ(devices[0].state, SerialState::NoPermission);
  EXPECT_NE(SerialStateText(devices[0]).find("Keine Berechtigung"), std::string::npos);
}

TEST(SerialStateTextTest, EachStateHasItsText) {
  struct Case {
    SerialState state;
    const char* group;
    const char* detail;
    const char* text;
  };
  const Case cases[] = {
      {SerialState::Free, "dialout", "", "frei"},
      {SerialState::Busy, "dialout", "", "belegt – von einem Programm exklusiv geöffnet"},
      {SerialState::NoPermission, "dialout", "",
       "Keine Berechtigung – Benutzer in die Gruppe dialout aufnehmen (sudo adduser $USER "
       "dialout), dann neu anmelden"},
      // Distributions that give the serial nodes another group name it instead.
      {SerialState::NoPermission, "uucp", "",
       "Keine Berechtigung – Benutzer in die Gruppe uucp aufnehmen (sudo adduser $USER uucp), "
       "dann neu anmelden"},
      // A node of root's group (or of no known group): dialout is what the user should ask for.
      {SerialState::NoPermission, "root", "",
       "Keine Berechtigung – Benutzer in die Gruppe dialout aufnehmen (sudo adduser $USER "
       "dialout), dann neu anmelden"},
      {SerialState::NoPermission, "", "",
       "Keine Berechtigung – Benutzer in die Gruppe dialout aufnehmen (sudo adduser $USER "
       "dialout), dann neu anmelden"},
      {SerialState::Failed, "dialout", "Input/output error", "nicht nutzbar: Input/output error"},
  };
  for (const Case& c : cases) {
    SerialDevice d;
    d.state = c.state;
    d.group = c.group;
    d.detail = c.detail;
    EXPECT_EQ(SerialStateText(d), c.text) << c.group << " " << static_cast<int>(c.state);
  }
}

TEST_F(SerialDevicesTest, AMissingFolderListsNothing) {
  EXPECT_TRUE(ListSerialDevices(Root() + "/nowhere").empty());
  EXPECT_TRUE(ListSerialDevices(Root()).empty());  // an empty by-id folder and no nodes
}

SerialDevice Found(const std::string& path, const std::string& name, const std::string& target) {
  SerialDevice d;
  d.path = path;
  d.name = name;
  d.target = target;
  return d;
}

// What a first run offers for a COM name, from a made-up device list.
TEST(FirstRunDeviceTest, OffersTheFirstDeviceOnlyWhereTheBuiltInOneIsMissing) {
  const SerialDevice byId =
      Found("/dev/serial/by-id/usb-FTDI_TNC-if00-port0", "usb-FTDI_TNC-if00-port0", "/dev/ttyUSB0");
  const SerialDevice usb = Found("/dev/ttyUSB0", "ttyUSB0", "");
  const SerialDevice s0 = Found("/dev/ttyS0", "ttyS0", "");
  const SerialDevice s1 = Found("/dev/ttyS1", "ttyS1", "");
  const SerialDevice linkToS1 = Found("/dev/serial/by-id/pci-serial", "pci-serial", "/dev/ttyS1");
  struct Case {
    const char* what;
    int com;
    std::vector<SerialDevice> devices;
    std::string offered;
  };
  const std::vector<Case> cases = {
      {"COM2 missing: the by-id link first", 2, {byId, s0}, byId.path},
      {"COM2 missing, only a node", 2, {usb}, usb.path},
      {"COM2 missing, the first of several nodes", 2, {s0, usb}, s0.path},
      {"COM2 present", 2, {usb, s1}, ""},
      {"COM2 present behind a by-id link", 2, {linkToS1, usb}, ""},
      {"COM1 present", 1, {usb, s0}, ""},
      {"no devices at all", 2, {}, ""},
      {"outside COM1..COM4", 5, {usb}, ""},
  };
  for (const Case& c : cases) {
    const ComNames names;
    EXPECT_EQ(FirstRunDevice(names, c.com, c.devices), c.offered) << c.what;
  }
}

TEST(FirstRunDeviceTest, ADeviceChosenBeforeStays) {
  const std::vector<SerialDevice> devices{Found("/dev/ttyUSB0", "ttyUSB0", "")};
  ComNames stored;
  stored.SetStored(2, "/dev/ttyACM3");
  ComNames option;
  option.Set(2, "/dev/pts/9");
  ComNames environment;
  ::setenv("QVRX_COM2", "/dev/ttyUSB7", 1);
  environment.ApplyEnvironment();
  ::unsetenv("QVRX_COM2");
  for (const ComNames* names : {&stored, &option, &environment})
    EXPECT_EQ(FirstRunDevice(*names, 2, devices), "") << names->Device(2);
}

}  // namespace
}  // namespace qvrx
