/*
 * Provides the real-time Sleeper, whose pauses block only the calling thread.
 */
#include "platform/Sleeper.h"

#include <thread>

namespace qvrx {

namespace {

class SteadySleeper : public Sleeper {
 public:
  void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  Clock::time_point Now() override { return Clock::now(); }
};

}  // namespace

Sleeper& RealSleeper() {
  // Built once on the first call, even when threads race.
  static SteadySleeper sleeper;
  return sleeper;
}

}  // namespace qvrx
