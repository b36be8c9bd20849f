// Tones: beeps of a frequency and a duration, played in order on a thread of their own.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace qvrx {

class Tones {
public:
  virtual ~Tones() = default;
  // Queues a tone and returns at once. With `wait` the caller returns when it has sounded
  // (or, with no sound device, after its duration).
  virtual void Beep(int frequencyHz, int durationMs, bool wait = false) = 0;
};

// Sine tones through ALSA ("default" device). Without a device the tones are silent but keep
// their duration for callers that wait. The environment variable QVRX_NO_SOUND=1 mutes them.
std::unique_ptr<Tones> MakeAlsaTones();

// Test double: records (frequency, duration) pairs, never sleeps.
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
