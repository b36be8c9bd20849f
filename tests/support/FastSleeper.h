// A Sleeper whose time runs `speed` times faster than the wall clock: a pause of N ms sleeps
// N/speed ms, and Now() moves on `speed` times as fast, so deadlines taken from it end as
// early. Every pause asked for is kept, so a test can check the pauses themselves.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Sleeper.h"

namespace qvrx::test {

class FastSleeper : public Sleeper {
 public:
  explicit FastSleeper(int speed = 100) : speed_(speed), origin_(Clock::now()) {}

  void Pause(int ms) override {
    {
      std::lock_guard lock(mutex_);
      pauses_.push_back(ms);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000LL / speed_));
  }
  Clock::time_point Now() override { return origin_ + (Clock::now() - origin_) * speed_; }

  std::vector<int> Pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
  }
  std::size_t Count(int ms) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(pauses_.begin(), pauses_.end(), ms));
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    pauses_.clear();
  }

 private:
  const int speed_;
  const Clock::time_point origin_;
  mutable std::mutex mutex_;
  std::vector<int> pauses_;
};

}  // namespace qvrx::test
