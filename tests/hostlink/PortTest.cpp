#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/ProgramState.h"
#include "hostlink/FakeLine.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "support/FastSleeper.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

class PortTest : public ::testing::Test {
 protected:
  PortTest() {
    state.settings.PortButton = 510;
    test::UseFakeLines(port, tnc);
  }
  test::FastSleeper sleeper{1000};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  std::shared_ptr<test::FakeTnc> tnc = std::make_shared<test::FakeTnc>();
  ScriptedPrompts prompts;
};

TEST_F(PortTest, FailedReopensWithoutPromptsAreReportedOncePerRun) {
  tnc->failOpens = 10;
  state.status.TakeRefresh();
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_EQ(state.status.Text(), "COM2: no such device");
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_FALSE(state.status.TakeRefresh());
  EXPECT_FALSE(state.PortOpen);

  port.ReportNextFailure();  // a new synchronisation
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_TRUE(state.status.TakeRefresh());

  // The user's own reset always tells, with the box.
  EXPECT_EQ(port.Reset(&prompts), 0);
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(prompts.Summary(),
            std::vector<std::string>{"Message:Quorvex/2: Problem beim Initialisieren von COM2"});

  // Once the port is back, the next failure is reported again.
  tnc->failOpens = 0;
  EXPECT_EQ(port.Reset(nullptr), 1);
  EXPECT_TRUE(state.PortOpen);
  tnc->failOpens = 1;
  state.status.TakeRefresh();
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(PortTest, UncountedAndFrameWritesLeaveTxByteTotalToTheCaller) {
  ASSERT_EQ(port.Open(nullptr), 1);
  EXPECT_TRUE(port.WriteUncounted("\x1bJHOST 1\r"));
  port.WriteFrame(
      std::string("\x01\x00\x02"
                  "abc",
                  6));
  EXPECT_EQ(state.TxByteTotal, 0u);
  EXPECT_TRUE(port.WriteByte(0x01));
  EXPECT_TRUE(port.WriteText("JHOST 0"));
  EXPECT_EQ(state.TxByteTotal, 8u);
  // On a tty the frame goes out as the header bytes one by one and then the payload bytes.
  EXPECT_EQ(tnc->Writes(),
            (std::vector<std::string>{"\x1bJHOST 1\r", std::string(1, '\x01'), std::string(1, '\0'),
                                      "\x02", "a", "b", "c", "\x01", "JHOST 0"}));
}

TEST_F(PortTest, EveryReopenAppliesOneWholeSetOfLineSettings) {
  // Two sets as the port dialog stores them: COM2 at 2400 bit/s with even parity, COM3 at
  // 57600 bit/s with odd parity.
  const PortParams setA{510, 516, 522, 524, 526, 760};
  const PortParams setB{511, 533, 522, 525, 526, 760};
  names.Set(2, "dev-a");
  names.Set(3, "dev-b");
  setA.StoreInto(state.settings);

  // The dialog's store, over and over, from a thread of its own.
  std::atomic<bool> done{false};
  std::atomic<int> stores{0};
  std::thread dialog([&] {
    for (int i = 0; !done; ++i) {
      (i % 2 == 0 ? setB : setA).StoreInto(state.settings);
      ++stores;
    }
  });
  // While a device is being opened the dialog stores at least twice more, so a reopen that
  // read the settings one by one would mix the device of one set with the line of another.
  tnc->onOpen = [&] {
    const int seen = stores;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (stores < seen + 2 && std::chrono::steady_clock::now() < end) std::this_thread::yield();
  };
  std::thread worker([&] {
    for (int i = 0; i < 200; ++i) port.Reset(nullptr);
  });
  worker.join();
  done = true;
  dialog.join();

  const auto setups = tnc->Setups();
  ASSERT_EQ(setups.size(), 200u);
  int mixed = 0;
  for (const auto& setup : setups) {
    const bool a = setup.device == "dev-a";
    ASSERT_TRUE(a || setup.device == "dev-b") << setup.device;
    const bool whole =
        a ? setup.baud == 2400 && setup.parity == 'E' : setup.baud == 57600 && setup.parity == 'O';
    if (!whole) ++mixed;
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_EQ(port.PortName(), setups.back().device == "dev-a" ? "COM2" : "COM3");
}

TEST_F(PortTest, ABufferByteThatIsRefusedIsWrittenOnceMoreAfterAPause) {
  ASSERT_EQ(port.Open(nullptr), 1);
  tnc->ClearRecords();
  // The line refuses the first write of "b" and both writes of "c".
  int refusals = 0;
  tnc->onRefuse = [&](std::string_view bytes) {
    return bytes == "c" || (bytes == "b" && !refusals++);
  };
  const std::uint8_t data[] = {'a', 'b', 'c', 'd'};
  port.WriteBuffer(data, sizeof data);
  EXPECT_EQ(tnc->Written(), "abd");
  EXPECT_EQ(sleeper.Pauses(), (std::vector<int>{20, 20}));  // before the second try of b and c
}

// A port whose device is missing: the box keeps its checklist and names the device and the
// system's reason below it, as the status line does.
TEST(PortOpenTest, TheBoxNamesTheDeviceAndTheReason) {
  const test::TempDir dir;
  const std::string device = dir.Path().string() + "/ttyS1";
  ProgramState state;
  state.settings.PortButton = 510;
  ComNames names;
  names.Set(2, device);
  test::FastSleeper sleeper{1000};
  Port port{state, names, sleeper};
  ScriptedPrompts prompts;
  EXPECT_EQ(port.Open(&prompts), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  const std::string& text = prompts.shown[0].text;
  EXPECT_EQ(prompts.shown[0].title, "Quorvex/2: Problem beim Initialisieren von COM2");
  EXPECT_EQ(text.rfind("Bitte überprüfen Sie folgende Punkte:\n\na) Wird der Port", 0), 0u);
  const std::string last = "\n\n" + device + ": No such file or directory";
  ASSERT_GE(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
  EXPECT_NE(text.find("Funktion Einstellungen -> Reset."), std::string::npos);
  EXPECT_EQ(state.status.Text(), "COM2: " + device + ": No such file or directory");
}

}  // namespace
}  // namespace qvrx
