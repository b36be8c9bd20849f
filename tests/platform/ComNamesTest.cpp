/*
 * Checks which device each of COM1 to COM4 stands for, and which source decided it. Names come in
 * through the environment, the command line and the stored pick, and are read back through Device,
 * DeviceFor, Source and Stored. Each test builds its own ComNames, so the process environment is
 * the one thing they share; the fixture empties it first and restores it afterwards. Variables
 * therefore have to be set inside the test, before ApplyEnvironment is called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/ComNames.h"

namespace qvrx {
namespace {

// Clears QVRX_COM1..4 for the test and puts back what the environment held.
class ComNamesTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int com = 1; com <= 4; ++com) {
      const char* v = std::getenv(Var(com).c_str());
      // Copied into a string because the pointer from getenv may not outlive the unsetenv below.
      // An unset variable is kept apart from an empty one, so that each comes back as it was.
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(Var(com).c_str());
    }
  }
  // GoogleTest also runs this after a failed assertion in the test body, so changed variables do
  // not leak into the next test. saved_[0] belongs to COM1.
  void TearDown() override {
    for (int com = 1; com <= 4; ++com) {
      if (saved_[com - 1])
        setenv(Var(com).c_str(), saved_[com - 1]->c_str(), 1);
      else
        unsetenv(Var(com).c_str());
    }
  }
  static std::string Var(int com) { return "QVRX_COM" + std::to_string(com); }

  // Runs ParseComOption over `args` the way main() does and collects the errors.
  static std::vector<std::string> ParseAll(std::vector<std::string> args, ComNames& names) {
    // The pointers refer to the buffers of `args`, which is this function's own copy; it must not
    // grow or be reassigned while argv is in use.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    std::vector<std::string> errors;
    int i = 0;
    // ParseComOption moves `i` itself when it returns true; otherwise the loop steps on. For
    // "--com1 /dev/pts/7 -x" starting at index 1, `i` goes to 3 and then to 4.
    while (i < static_cast<int>(argv.size())) {
      std::string error;
      if (ParseComOption(i, static_cast<int>(argv.size()), argv.data(), names, error)) {
        if (!error.empty()) errors.push_back(error);
      } else {
        ++i;
      }
    }
    return errors;
  }

  std::vector<std::optional<std::string>> saved_;
};

TEST_F(ComNamesTest, DefaultsAreTheFirstFourSerialPorts) {
  ComNames names;
  EXPECT_EQ(names.Device(1), "/dev/ttyS0");
  EXPECT_EQ(names.Device(4), "/dev/ttyS3");
  EXPECT_EQ(names.DeviceFor("COM2"), "/dev/ttyS1");
  // A name outside COM1 to COM4 is passed through unchanged, so a device path can be given
  // directly. Device() with a number outside 1 to 4 gives an empty string instead.
  EXPECT_EQ(names.DeviceFor("COM5"), "COM5");
  EXPECT_EQ(names.DeviceFor("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(names.DeviceFor(""), "");
  EXPECT_EQ(names.Device(0), "");
  EXPECT_EQ(names.Device(5), "");
}

TEST_F(ComNamesTest, EnvironmentNamesOtherDevices) {
  setenv("QVRX_COM2", "/dev/ttyUSB0", 1);
  setenv("QVRX_COM4", "tcp:192.168.1.5:8001", 1);
  setenv("QVRX_COM3", "", 1);  // empty: the default stays
  ComNames names;
  names.ApplyEnvironment();
  EXPECT_EQ(names.DeviceFor("COM1"), "/dev/ttyS0");
  EXPECT_EQ(names.DeviceFor("COM2"), "/dev/ttyUSB0");
  EXPECT_EQ(names.DeviceFor("COM3"), "/dev/ttyS2");
  EXPECT_EQ(names.DeviceFor("COM4"), "tcp:192.168.1.5:8001");
}

TEST_F(ComNamesTest, CommandLineWinsOverEnvironment) {
  setenv("QVRX_COM1", "/dev/ttyUSB0", 1);
  setenv("QVRX_COM2", "/dev/ttyUSB1", 1);
  ComNames names;
  // COM2 has no option below and so keeps its environment device, while COM1 has both and takes
  // the option's.
  names.ApplyEnvironment();
  EXPECT_TRUE(
      ParseAll({"quorvex", "--com1", "/dev/pts/7", "-x", "--com3=tcp:tnc:8001"}, names).empty());
  EXPECT_EQ(names.Device(1), "/dev/pts/7");
  EXPECT_EQ(names.Device(2), "/dev/ttyUSB1");
  EXPECT_EQ(names.Device(3), "tcp:tnc:8001");
  EXPECT_EQ(names.Device(4), "/dev/ttyS3");
}

TEST_F(ComNamesTest, OptionParsingStepsPastWhatItTakes) {
  // `recognised` is the return value and `error` tells whether a message was set. A known option
  // without a value is both, and moves the index by one only, so in the "--com2 --com3 x" row
  // "--com3" is still there to be parsed next.
  const struct {
    std::vector<std::string> args;
    bool recognised;
    int nextIndex;
    bool error;
    int com;
    const char* device;  // of `com` afterwards
  } cases[] = {
      {{"--com1", "/dev/ttyUSB0", "more"}, true, 2, false, 1, "/dev/ttyUSB0"},
      {{"--com4=/dev/ttyACM0"}, true, 1, false, 4, "/dev/ttyACM0"},
      {{"--com2"}, true, 1, true, 2, "/dev/ttyS1"},                 // value missing
      {{"--com2="}, true, 1, true, 2, "/dev/ttyS1"},                // value empty
      {{"--com2", "--com3", "x"}, true, 1, true, 2, "/dev/ttyS1"},  // next option is no value
      {{"--com5", "/dev/x"}, false, 0, false, 1, "/dev/ttyS0"},
      {{"--com10=/dev/x"}, false, 0, false, 1, "/dev/ttyS0"},
      {{"--com"}, false, 0, false, 1, "/dev/ttyS0"},
      {{"-v"}, false, 0, false, 1, "/dev/ttyS0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    // The rows are const, but argv needs writable char pointers, hence the copy.
    std::vector<std::string> args = c.args;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    ComNames names;
    std::string error;
    int i = 0;
    EXPECT_EQ(ParseComOption(i, static_cast<int>(argv.size()), argv.data(), names, error),
              c.recognised);
    EXPECT_EQ(i, c.nextIndex);
    EXPECT_EQ(!error.empty(), c.error) << error;
    // In the rows that are not recognised, `com` is 1, which shows that the default was left
    // alone.
    EXPECT_EQ(names.Device(c.com), c.device);
    if (c.error) {
      // Six characters are the option without its value: "--com2=" is looked for as "--com2".
      EXPECT_NE(error.find(c.args[0].substr(0, 6)), std::string::npos) << error;
    }
  }
}

// option > environment > QVRX.EXT > default, for every combination of the three.
TEST_F(ComNamesTest, PrecedenceOfTheFourSources) {
  // An empty string means that the source gives nothing. The eight rows are the two states of each
  // of the three sources.
  struct Case {
    const char* option;
    const char* environment;
    const char* stored;
    const char* device;
    ComSource source;
  };
  const Case cases[] = {
      {"", "", "", "/dev/ttyS1", ComSource::Default},
      {"", "", "/dev/ttyUSB0", "/dev/ttyUSB0", ComSource::Stored},
      {"", "/dev/ttyACM0", "", "/dev/ttyACM0", ComSource::Environment},
      {"", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/ttyACM0", ComSource::Environment},
      {"/dev/pts/4", "", "", "/dev/pts/4", ComSource::Option},
      {"/dev/pts/4", "", "/dev/ttyUSB0", "/dev/pts/4", ComSource::Option},
      {"/dev/pts/4", "/dev/ttyACM0", "", "/dev/pts/4", ComSource::Option},
      {"/dev/pts/4", "/dev/ttyACM0", "/dev/ttyUSB0", "/dev/pts/4", ComSource::Option},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.option) + " | " + c.environment + " | " + c.stored;
    // The variable outlives a pass of the loop, so a row without one has to remove what the row
    // before it set.
    if (*c.environment)
      setenv("QVRX_COM2", c.environment, 1);
    else
      unsetenv("QVRX_COM2");
    ComNames names;
    names.ApplyEnvironment();
    // Set() stands in for a parsed option here, and Source() is expected to report it as Option.
    if (*c.option) names.Set(2, c.option);
    // The stored device arrives after the environment and the options, as at start-up.
    names.SetStored(2, c.stored);
    EXPECT_EQ(names.Device(2), c.device) << what;
    // Written in lower case here and in capitals in the other tests; both have to find the same
    // port.
    EXPECT_EQ(names.DeviceFor("com2"), c.device) << what;
    EXPECT_EQ(names.Source(2), c.source) << what;
    // The stored pick stays readable even when the environment or an option outranks it.
    EXPECT_EQ(names.Stored(2), c.stored) << what;
    EXPECT_EQ(names.Device(1), "/dev/ttyS0") << what;  // the others stay
  }
}

TEST_F(ComNamesTest, RemovingThePickBringsTheDefaultBack) {
  ComNames names;
  names.SetStored(3, "/dev/serial/by-id/usb-FTDI_TNC-if00-port0");
  EXPECT_EQ(names.Device(3), "/dev/serial/by-id/usb-FTDI_TNC-if00-port0");
  names.SetStored(3, "");
  EXPECT_EQ(names.Device(3), "/dev/ttyS2");
  EXPECT_EQ(names.Source(3), ComSource::Default);
  names.SetStored(0, "/dev/x");  // outside 1..4: nothing
  names.SetStored(5, "/dev/x");
  // 0 and 5 lie just outside the range, so checking all four ports would catch a write that landed
  // on a neighbour.
  for (int com = 1; com <= 4; ++com) EXPECT_EQ(names.Stored(com), "") << com;
}

}  // namespace
}  // namespace qvrx
