// Test double of the tone player: records (frequency, duration) pairs, never sleeps.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/Tones.h"
#include "support/RecordingTones.h"

namespace qvrx {

class RecordingTones : public Tones {
 public:
  void Beep(int frequencyHz, int durationMs, bool wait = false) override {
    (void)wait;
    std::lock_guard lock(mutex_);
    played_.emplace_back(frequencyHz, durationMs);
  }
  std::vector<std::pair<int, int>> Played() const {
    std::lock_guard lock(mutex_);
    return played_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<int, int>> played_;
};

}  // namespace qvrx
