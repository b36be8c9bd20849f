// Tones: beeps of a frequency and a duration, played in order on a thread of their own.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Where a tone player sends its samples (16-bit signed, mono): the ALSA device in the program,
// a recorder in tests. Called from the player thread only.
class ToneOutput {
 public:
  virtual ~ToneOutput() = default;
  virtual int SampleRate() const = 0;
  // Gets the device ready before a run of tones; false when there is none (the run is silent).
  virtual bool Open() = 0;
  // Hands samples to the device, waiting while its buffer is full; false when the device failed.
  virtual bool Write(const std::int16_t* samples, std::size_t count) = 0;
  // Returns once everything written has sounded.
  virtual void Drain() = 0;
  // Gives the device back; called when the queue has run empty and at the end.
  virtual void Close() = 0;
};

// A player thread with a queue of (frequency, duration) that plays the tones in order on
// `output`. A frequency or duration of 0 or less is no tone at all.
std::unique_ptr<Tones> MakeTonePlayer(std::unique_ptr<ToneOutput> output);

// The samples of one tone: a sine with a short fade in and out against clicks. A frequency the
// sample rate cannot carry (at or above half of it) gives silence of the same length.
class ToneWave {
 public:
  ToneWave(int frequencyHz, int durationMs, int sampleRate);
  std::size_t Total() const { return total_; }
  // Fills up to `count` samples and returns how many; 0 once the tone is complete.
  std::size_t Fill(std::int16_t* out, std::size_t count);

 private:
  double step_;  // phase step per sample, in radians
  std::size_t total_;
  std::size_t fade_;
  std::size_t done_ = 0;
  bool silent_;
};

}  // namespace qvrx
