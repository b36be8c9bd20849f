#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Tones.h"

namespace qvrx {
namespace {

TEST(ToneWave, IsASineOfTheRightLengthAndFrequencyWithSoftEdges) {
  constexpr int kRate = 8000;
  ToneWave wave(500, 200, kRate);
  ASSERT_EQ(wave.Total(), 1600u);
  std::vector<std::int16_t> s(2000);
  std::size_t n = 0;
  while (std::size_t k = wave.Fill(s.data() + n, 333)) n += k;  // in odd-sized pieces
  ASSERT_EQ(n, 1600u);
  s.resize(n);

  int peak = 0, crossings = 0;
  for (std::size_t i = 0; i < n; ++i) {
    peak = std::max(peak, std::abs(int(s[i])));
    if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  EXPECT_GT(peak, 8000);   // clearly audible
  EXPECT_LT(peak, 32767);  // never clipped
  // 500 Hz for 0.2 s: 100 periods, two sign changes each.
  EXPECT_NEAR(crossings, 200, 3);
  // The fade starts and ends the tone at (nearly) zero, so it does not click.
  EXPECT_LT(std::abs(int(s.front())), 200);
  EXPECT_LT(std::abs(int(s.back())), 200);
  EXPECT_LT(std::abs(int(s[1])), std::abs(int(s[20])) + 1);
}

TEST(ToneWave, FrequencyTheRateCannotCarryIsSilenceOfTheSameLength) {
  ToneWave wave(5000, 10, 8000);
  std::vector<std::int16_t> s(wave.Total());
  ASSERT_EQ(wave.Fill(s.data(), s.size()), 80u);
  for (auto v : s) EXPECT_EQ(v, 0);
  EXPECT_EQ(wave.Fill(s.data(), s.size()), 0u);
}

// Records what the player hands to the device.
struct Recording {
  std::mutex mutex;
  bool haveDevice = true;
  bool failWrites = false;
  int opens = 0, closes = 0, writes = 0;
  std::size_t pending = 0;           // samples since the last drain
  std::vector<std::size_t> drained;  // samples of each drained tone
};

class RecordingOutput : public ToneOutput {
 public:
  explicit RecordingOutput(Recording& r) : r_(r) {}
  int SampleRate() const override { return 8000; }
  bool Open() override {
    std::lock_guard lock(r_.mutex);
    ++r_.opens;
    return r_.haveDevice;
  }
  bool Write(const std::int16_t*, std::size_t count) override {
    std::lock_guard lock(r_.mutex);
    ++r_.writes;
    if (r_.failWrites) return false;
    r_.pending += count;
    return true;
  }
  void Drain() override {
    std::lock_guard lock(r_.mutex);
    r_.drained.push_back(r_.pending);
    r_.pending = 0;
  }
  void Close() override {
    std::lock_guard lock(r_.mutex);
    ++r_.closes;
  }

 private:
  Recording& r_;
};

TEST(TonePlayer, PlaysTonesInOrderAndSkipsEmptyOnes) {
  Recording rec;
  auto tones = MakeTonePlayer(std::make_unique<RecordingOutput>(rec));
  tones->Beep(440, 30);
  tones->Beep(0, 30);   // no frequency
  tones->Beep(880, 0);  // no duration
  tones->Beep(880, -5);
  tones->Beep(660, 20, true);
  // The waiting caller returns only once its tone has sounded.
  std::lock_guard lock(rec.mutex);
  EXPECT_EQ(rec.drained, (std::vector<std::size_t>{240, 160}));
}

TEST(TonePlayer, WithoutADeviceWaitingCallersStillReturn) {
  Recording rec;
  rec.haveDevice = false;
  auto tones = MakeTonePlayer(std::make_unique<RecordingOutput>(rec));
  tones->Beep(440, 20, true);
  tones->Beep(440, 20, true);
  std::lock_guard lock(rec.mutex);
  EXPECT_GE(rec.opens, 1);
  EXPECT_EQ(rec.writes, 0);
  EXPECT_TRUE(rec.drained.empty());
}

TEST(TonePlayer, DeviceFailingMidToneIsClosedAndTheWaitEnds) {
  Recording rec;
  rec.failWrites = true;
  auto tones = MakeTonePlayer(std::make_unique<RecordingOutput>(rec));
  tones->Beep(440, 50, true);
  tones->Beep(440, 50, true);  // the next tone tries the device again
  std::lock_guard lock(rec.mutex);
  EXPECT_EQ(rec.opens, 2);
  EXPECT_EQ(rec.writes, 2);
  EXPECT_EQ(rec.closes, 2);
}

TEST(TonePlayer, DestructionStopsASilentToneAndDropsTheQueue) {
  Recording rec;
  rec.haveDevice = false;
  auto tones = MakeTonePlayer(std::make_unique<RecordingOutput>(rec));
  for (int i = 0; i < 3; ++i) tones->Beep(440, 600000);  // ten minutes each
  tones.reset();  // returns without sitting out the durations
  std::lock_guard lock(rec.mutex);
  EXPECT_LE(rec.opens, 1);  // the queued tones were never started
}

// A device that takes samples at their real pace.
class PacedOutput : public RecordingOutput {
 public:
  PacedOutput(Recording& r, std::promise<void>& firstWrite)
      : RecordingOutput(r), first_(firstWrite) {}
  bool Write(const std::int16_t* samples, std::size_t count) override {
    RecordingOutput::Write(samples, count);
    if (!signalled_) {
      signalled_ = true;
      first_.set_value();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(count * 1000 / SampleRate()));
    return true;
  }

 private:
  std::promise<void>& first_;
  bool signalled_ = false;
};

TEST(TonePlayer, DestructionStopsASoundingToneWithoutPlayingItOut) {
  Recording rec;
  std::promise<void> firstWrite;
  auto started = firstWrite.get_future();
  auto tones = MakeTonePlayer(std::make_unique<PacedOutput>(rec, firstWrite));
  tones->Beep(440, 600000);
  started.wait();
  tones.reset();
  std::lock_guard lock(rec.mutex);
  EXPECT_LT(rec.writes, 10);         // of the 4688 pieces of a ten-minute tone
  EXPECT_TRUE(rec.drained.empty());  // not drained either
  EXPECT_EQ(rec.closes, 1);          // the device is given back
}

TEST(AlsaTones, MutedByEnvironmentButKeepsTheInterface) {
  setenv("QVRX_NO_SOUND", "1", 1);
  auto tones = MakeAlsaTones();
  ASSERT_NE(tones, nullptr);
  tones->Beep(800, 10, true);
  tones->Beep(800, 10);
}

}  // namespace
}  // namespace qvrx
