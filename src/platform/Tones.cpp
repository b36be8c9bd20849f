#include "platform/Tones.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

namespace qvrx {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.4 * 32767;  // loud enough, well clear of clipping
constexpr int kFadeMs = 5;
constexpr std::size_t kChunk = 1024;  // samples per write, about 23 ms at 44.1 kHz
// Tones that nobody waits for are dropped beyond this, so a burst of bells cannot pile up
// minutes of sound.
constexpr std::size_t kMaxQueued = 32;

}  // namespace

ToneWave::ToneWave(int frequencyHz, int durationMs, int sampleRate) {
  const int rate = std::max(sampleRate, 1);
  total_ = durationMs > 0
               ? static_cast<std::size_t>(static_cast<long long>(durationMs) * rate / 1000)
               : 0;
  silent_ = frequencyHz <= 0 || 2LL * frequencyHz >= rate;
  step_ = silent_ ? 0.0 : 2.0 * kPi * frequencyHz / rate;
  fade_ = std::min<std::size_t>(static_cast<std::size_t>(rate) * kFadeMs / 1000, total_ / 3);
}

std::size_t ToneWave::Fill(std::int16_t* out, std::size_t count) {
  const std::size_t n = std::min(count, total_ - done_);
  for (std::size_t k = 0; k < n; ++k, ++done_) {
    if (silent_) {
      out[k] = 0;
      continue;
    }
    double gain = 1.0;
    const std::size_t fromEnd = total_ - 1 - done_;
    if (fade_ > 0 && done_ < fade_) gain = static_cast<double>(done_) / fade_;
    if (fade_ > 0 && fromEnd < fade_) gain = std::min(gain, static_cast<double>(fromEnd) / fade_);
    // The phase is computed from the sample index, so long tones do not drift.
    const double phase = std::fmod(step_ * static_cast<double>(done_), 2.0 * kPi);
    out[k] = static_cast<std::int16_t>(std::lround(kAmplitude * gain * std::sin(phase)));
  }
  return n;
}

namespace {

class TonePlayer : public Tones {
 public:
  explicit TonePlayer(std::unique_ptr<ToneOutput> output) : output_(std::move(output)) {
    thread_ = std::thread([this] { Run(); });
  }

  ~TonePlayer() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  void Beep(int frequencyHz, int durationMs, bool wait) override {
    if (frequencyHz <= 0 || durationMs <= 0) return;
    std::unique_lock lock(mutex_);
    if (stop_) return;
    if (!wait && queue_.size() >= kMaxQueued) return;
    const std::uint64_t seq = ++queuedSeq_;
    queue_.push_back({frequencyHz, durationMs, seq});
    cv_.notify_all();
    if (wait) cv_.wait(lock, [&] { return playedSeq_ >= seq || stop_; });
  }

 private:
  struct Tone {
    int frequencyHz;
    int durationMs;
    std::uint64_t seq;
  };

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (stop_) break;
      const Tone tone = queue_.front();
      queue_.pop_front();
      lock.unlock();
      Play(tone);
      lock.lock();
      playedSeq_ = tone.seq;
      cv_.notify_all();
      if (queue_.empty() && open_) {
        lock.unlock();
        output_->Close();
        open_ = false;
        lock.lock();
      }
    }
    lock.unlock();
    if (open_) output_->Close();
    open_ = false;
  }

  void Play(const Tone& tone) {
    if (!open_) open_ = output_->Open();
    if (!open_) {
      SilentWait(std::chrono::milliseconds(tone.durationMs));
      return;
    }
    ToneWave wave(tone.frequencyHz, tone.durationMs, output_->SampleRate());
    std::int16_t buffer[kChunk];
    std::size_t written = 0;
    while (!Stopping()) {
      const std::size_t n = wave.Fill(buffer, kChunk);
      if (n == 0) break;
      if (!output_->Write(buffer, n)) {
        // The device went away mid-tone: keep the rest of the duration silently.
        output_->Close();
        open_ = false;
        const auto restMs = static_cast<long long>(wave.Total() - written) * 1000 /
                            std::max(output_->SampleRate(), 1);
        SilentWait(std::chrono::milliseconds(restMs));
        return;
      }
      written += n;
    }
    if (!Stopping()) output_->Drain();
  }

  // Sleeps for `d` unless the player is being stopped.
  void SilentWait(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, d, [&] { return stop_; });
  }

  bool Stopping() {
    std::lock_guard lock(mutex_);
    return stop_;
  }

  std::unique_ptr<ToneOutput> output_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<Tone> queue_;
  std::uint64_t queuedSeq_ = 0;
  std::uint64_t playedSeq_ = 0;
  bool stop_ = false;
  bool open_ = false;  // player thread only
  std::thread thread_;
};

void QuietAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

// The "default" PCM of ALSA (which also reaches PulseAudio and PipeWire), 44.1 kHz mono.
class AlsaOutput : public ToneOutput {
 public:
  AlsaOutput() {
    // A missing device is normal here (no sound card, a server without audio); keep ALSA
    // from printing its complaints on every attempt.
    snd_lib_error_set_handler(QuietAlsaErrors);
  }
  ~AlsaOutput() override { Close(); }

  int SampleRate() const override { return kRate; }

  bool Open() override {
    if (pcm_) return true;
    // Non-blocking, so that a busy or absent device is reported at once.
    if (snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      return false;
    }
    if (snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           100000) < 0) {
      Close();
      return false;
    }
    return true;
  }

  bool Write(const std::int16_t* samples, std::size_t count) override {
    if (!pcm_) return false;
    int idleWaits = 0;
    while (count > 0) {
      const snd_pcm_sframes_t n = snd_pcm_writei(pcm_, samples, count);
      if (n > 0) {
        samples += n;
        count -= static_cast<std::size_t>(n);
        idleWaits = 0;
        continue;
      }
      if (n == -EAGAIN || n == 0) {
        // Buffer full: wait for room, but not for a device that has stopped taking samples.
        const int ready = snd_pcm_wait(pcm_, 100);
        if (ready == 0 && ++idleWaits > 10) return false;
        if (ready < 0 && snd_pcm_recover(pcm_, ready, 1) < 0) return false;
        continue;
      }
      if (snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0) return false;
    }
    return true;
  }

  void Drain() override {
    if (!pcm_) return;
    // In non-blocking mode drain returns at once and the state says when it is done;
    // the wait is bounded in case the device has stalled.
    if (snd_pcm_drain(pcm_) == -EAGAIN) {
      for (int i = 0; i < 300 && snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (snd_pcm_state(pcm_) == SND_PCM_STATE_DRAINING) snd_pcm_drop(pcm_);
    }
    snd_pcm_prepare(pcm_);
  }

  void Close() override {
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

 private:
  static constexpr unsigned kRate = 44100;
  snd_pcm_t* pcm_ = nullptr;
};

// No device at all: every tone is silent and keeps its duration.
class SilentOutput : public ToneOutput {
 public:
  int SampleRate() const override { return 44100; }
  bool Open() override { return false; }
  bool Write(const std::int16_t*, std::size_t) override { return false; }
  void Drain() override {}
  void Close() override {}
};

bool SoundMuted() {
  const char* v = std::getenv("QVRX_NO_SOUND");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace

std::unique_ptr<Tones> MakeTonePlayer(std::unique_ptr<ToneOutput> output) {
  return std::make_unique<TonePlayer>(std::move(output));
}

std::unique_ptr<Tones> MakeAlsaTones() {
  if (SoundMuted()) return MakeTonePlayer(std::make_unique<SilentOutput>());
  return MakeTonePlayer(std::make_unique<AlsaOutput>());
}

}  // namespace qvrx
