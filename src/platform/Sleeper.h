// The program's fixed pauses and the clock they are measured on, behind one interface: the
// program runs on RealSleeper(), which sleeps as asked on the steady clock; tests hand in one
// whose time runs faster, so that the worker's pauses do not stretch them.
#pragma once

#include <chrono>

namespace qvrx {

class Sleeper {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Sleeper() = default;
  virtual void Pause(int ms) = 0;
  // The time that Pause() moves on; deadlines for pauses are taken from it.
  virtual Clock::time_point Now() = 0;
};

// std::this_thread::sleep_for and std::chrono::steady_clock::now; shared by the whole process
// (it holds no state).
Sleeper& RealSleeper();

}  // namespace qvrx
