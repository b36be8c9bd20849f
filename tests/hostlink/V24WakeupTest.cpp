// The serial worker sleeps on its queue: it wakes for a request and for the shutdown, never to
// look around while nothing is queued. The queue counts the wake-ups of its consumer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/ProgramState.h"
#include "hostlink/FakeLine.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "support/FastSleeper.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(V24WorkerWakeups, TheIdleWorkerWakesOnlyForRequestsAndForTheEnd) {
  test::FastSleeper sleeper{1000};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  auto tnc = std::make_shared<test::FakeTnc>();
  test::FrameAssembler assembler;
  RecordingTones tones;
  RecordingLinkEvents events;
  state.settings.PortButton = 510;
  state.LinkRunning = true;
  test::UseFakeLines(port, tnc);
  tnc->onWrite = [&](std::string_view bytes) { assembler.Feed(*tnc, bytes); };
  assembler.answer = [](const std::string&) { return "\x01\x00"s; };  // nothing waits
  ASSERT_EQ(port.Open(nullptr), 1);
  state.TncSynced = true;
  state.HostLinkUp = true;

  TxFrameQueue& queue = state.TxQueue;
  HostLink link(state, tones);
  std::thread thread([&] { V24thread(state, port, tones, events, sleeper); });
  ASSERT_TRUE(test::WaitFor([&] { return queue.ConsumerWaiting(); }));
  EXPECT_EQ(queue.ConsumerWakeups(), 0u);

  constexpr int kRequests = 3;
  for (int i = 1; i <= kRequests; ++i) {
    link.SendHostCmd(1, "G", 0);
    // Served and back in the wait.
    ASSERT_TRUE(test::WaitFor([&] { return queue.Idle() && queue.ConsumerWaiting(); }));
    EXPECT_EQ(queue.ConsumerWakeups(), static_cast<std::uint64_t>(i));
  }
  // Nothing queued: a wait with a time-out would wake up here, one that sleeps on the queue
  // does not.
  EXPECT_FALSE(test::WaitFor([&] { return queue.ConsumerWakeups() > kRequests; }, 200ms));

  state.LinkRunning = false;
  queue.StopConsumer();
  thread.join();
  EXPECT_EQ(queue.ConsumerWakeups(), static_cast<std::uint64_t>(kRequests + 1));
  EXPECT_EQ(tnc->Written(), "\x01\x01\x00G\x01\x01\x00G\x01\x01\x00G"s);
}

}  // namespace
}  // namespace qvrx
