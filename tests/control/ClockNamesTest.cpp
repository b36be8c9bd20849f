// The lines' deadline clock and the control window's poll clock are used side by side.
#include <gtest/gtest.h>

#include <chrono>

#include "control/PollClock.h"
#include "core/ProgramState.h"
#include "platform/PollWait.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

TEST(ClockNamesTest, DeadlineClockAndPollClockMeetInOneSource) {
  const DeadlineClock::time_point before = DeadlineClock::now();
  EXPECT_GE(DeadlineIn(50) - before, std::chrono::milliseconds(500));
  const DeadlineClock::time_point none = DeadlineIn(-1);
  EXPECT_LE(none, DeadlineClock::now());

  auto state = std::make_unique<ProgramState>();
  RecordingTones tones;
  ScriptedPrompts prompts;
  LinkStatusLine links(*state, tones);
  PollClock clock(*state, tones, prompts, links);
  clock.PollClockTick();
  EXPECT_EQ(clock.StatTick, 1);
}

}  // namespace
}  // namespace qvrx
