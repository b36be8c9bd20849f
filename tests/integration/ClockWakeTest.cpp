// The serial worker wakes the sleeping poll clock when an exchange stored something its plan
// reads, and only then: idle polls answered with nothing leave the clock asleep.
#include <gtest/gtest.h>

#include "hostlink/HostLink.h"
#include "support/WorkerOnSimulator.h"

namespace qvrx {
namespace {

class ClockWakeTest : public ::testing::Test, public test::WorkerOnSimulator {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWorker(error)) << error;
    // The first exchange after the synchronisation moves the retry count the status area
    // shows; from here on an exchange without retries leaves it as it is.
    Exchange(0, "g");
  }
  void TearDown() override { StopWorker(); }

  // Queues `text` as a command on `ch` and waits until the worker has served it.
  void Exchange(int ch, const char* text) {
    HostLink(state, tones).SendHostCmd(ch, text, 0);
    const std::uint64_t ticket = state.TxQueue.StoredCount();
    ASSERT_TRUE(test::WaitFor([&] { return state.TxQueue.ServedCount() >= ticket; }));
  }
};

TEST_F(ClockWakeTest, OnlyExchangesThatStoreSomethingWakeTheClock) {
  struct Step {
    const char* what;
    std::function<void(ClockWakeTest&)> before;
    int ch;
    const char* command;
    bool wakes;
  };
  const Step steps[] = {
      {"idle poll of the monitor", nullptr, 0, "g", false},
      {"idle poll of a session", nullptr, 3, "g", false},
      {"link status of an idle session", nullptr, 1, "l", false},
      {"a station connects: the status message",
       [](ClockWakeTest& t) { t.sim.Connect(2, "DL2BBB"); }, 2, "g", true},
      {"its line: data for the ring", [](ClockWakeTest& t) { t.sim.SendLine(2, "Hallo"); }, 2, "g",
       true},
      {"idle poll after the data", nullptr, 2, "g", false},
      // The answer window is told through its own command, the clock's plan does not read it.
      {"an unknown command: a failure answer", nullptr, 0, "JUNK", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.before) s.before(*this);
    const int before = events.wakeups.load();
    Exchange(s.ch, s.command);
    EXPECT_EQ(events.wakeups.load() - before, s.wakes ? 1 : 0);
  }
}

}  // namespace
}  // namespace qvrx
