// The ASCII file send against the simulator: the real poll clock paces the real send, the
// real serial worker writes the frames over a pty, a station on session 1 receives them. The
// test drives the ticks itself (each as soon as the worker has taken what the last one
// queued), so the pauses are counted in ticks and the run takes a few seconds, not minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "control/AsciiSend.h"
#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "session/Fetch.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/WorkerOnSimulator.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

using namespace std::chrono_literals;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
  return test::WaitFor(done, timeout);
}

std::string Lines(int count, int length, char end) {
  std::string out;
  for (int i = 0; i < count; ++i)
    out +=
        std::to_string(1000 + i) + std::string(length - 4, static_cast<char>('a' + i % 26)) + end;
  return out;
}

class AsciiSendAgainstSimulator : public ::testing::Test, protected test::WorkerOnSimulator {
 protected:
  void SetUp() override {
    SetDefaults(state.settings, 1024, 768);
    std::string error;
    ASSERT_TRUE(StartWorker(error)) << error;
    for (auto& v : views) v.SetTextLimit(kSessionTextLimit);

    clockWindows.fetchText = [this](int ch) {
      FetchText(state, ch, views[ch], frame, tones, taps);
    };
    clockWindows.asciiSendStep = [this](int ch) {
      const std::int32_t before = state.channels[ch].SentBytes;
      ascii.PacingStep(ch);
      if (state.channels[ch].SentBytes != before) frameTicks.push_back(tick);
    };
    clockWindows.abortAsciiSend = [this](int ch) { ascii.AbortAsciiSend(ch); };
    clock = std::make_unique<PollClock>(state, tones, prompts, links, clockWindows);

    // A station on session 1, seen by the program's own link-status requests.
    ASSERT_EQ(sim.Connect(1, "DL2BBB"), "");
    ASSERT_TRUE(
        TickUntil([&] { return state.channels[1].LinkState == TncLinkState::kInfoTransfer; }));
  }
  void TearDown() override { StopWorker(); }

  // One tick, then the wait until the worker has taken everything it queued.
  bool Tick() {
    ++tick;
    clock->PollClockTick();
    if (afterTick) afterTick();
    return WaitUntil([&] { return state.TxQueue.Waiting() == 0; }, 5s);
  }
  bool TickUntil(const std::function<bool()>& done, int limit = 40000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      if (!Tick()) return false;
    }
    return done();
  }
  // The information frames the simulator got on session 1.
  std::vector<std::string> InfoFrames() const {
    std::vector<std::string> out;
    for (const auto& e : sim.Frames())
      if (e.kind == tncsim::EntryKind::kInfo && e.channel == 1) out.push_back(e.payload);
    return out;
  }

  test::ScopedTempDir dir;
  ScriptedPrompts prompts;
  std::array<MemoryTextView, kChannels> views;
  DefaultFetchTaps taps{state};
  test::ShownFrame frame;
  test::ScriptedSessionWindows linkWindows;
  LinkStatusLine links{state, tones, linkWindows};
  AsciiSend ascii{state, tones, prompts};
  test::ScriptedClockWindows clockWindows;
  std::unique_ptr<PollClock> clock;
  int tick = 0;
  std::vector<int> frameTicks;
  std::function<void()> afterTick;
};

TEST_F(AsciiSendAgainstSimulator, ThreeHundredLinesArriveCompleteWithThePausesOfTheRate) {
  state.settings.Channel[1].AsciiRate = 202;  // a frame of two lines is one second: 40 ticks
  const std::string file = Lines(300, 100, '\n');
  test::WriteBytes("LANG.TXT", file);
  const int startTick = tick;
  ASSERT_EQ(ascii.StartAsciiSend("LANG.TXT", 1, 0), 1);
  ASSERT_TRUE(TickUntil([&] { return !state.channels[1].SendActive; }));

  const std::string expected = Lines(300, 100, '\r');
  ASSERT_TRUE(WaitUntil([&] { return sim.StationReceived(1).size() >= expected.size(); }, 10s));
  const auto frames = InfoFrames();
  std::string joined;
  for (const auto& f : frames) {
    EXPECT_EQ(f.size(), 202u);
    joined += f;
  }
  EXPECT_EQ(frames.size(), 150u);
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(sim.StationReceived(1), expected);

  ASSERT_EQ(frameTicks.size(), 150u);
  EXPECT_EQ(frameTicks.front() - startTick, 11);
  for (std::size_t i = 1; i < frameTicks.size(); ++i)
    ASSERT_EQ(frameTicks[i] - frameTicks[i - 1], 41) << "frame " << i;
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().title, "LANG.TXT");
  EXPECT_EQ(prompts.shown.back().text,
            "Der ASCII-Filetransfer wurde beendet.\nEs wurden 30300 Bytes an Kanal 1 verschickt.");
  // Every frame was echoed into the session's own view.
  EXPECT_NE(views[1].Text().find(std::string(96, 'd')), std::string::npos);
}

TEST_F(AsciiSendAgainstSimulator, ALineOfSixHundredGoesOutIn249And249And103) {
  state.settings.Channel[1].AsciiRate = 255;
  const std::string line = std::string(300, 'L') + std::string(300, 'R');
  test::WriteBytes("ZEILE.TXT", line + "\n");
  ASSERT_EQ(ascii.StartAsciiSend("ZEILE.TXT", 1, 1), 1);
  ASSERT_TRUE(TickUntil([&] { return !state.channels[1].SendActive; }));
  ASSERT_TRUE(WaitUntil([&] { return InfoFrames().size() >= 3; }, 10s));
  const auto frames = InfoFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], line.substr(0, 249));
  EXPECT_EQ(frames[1], line.substr(249, 249));
  // Only the piece that ends the line gets the carriage return: 102 + 1.
  EXPECT_EQ(frames[2], line.substr(498) + "\r");
  EXPECT_EQ(frames[2].size(), 103u);
  EXPECT_EQ(sim.StationReceived(1), line + "\r");
  EXPECT_TRUE(prompts.shown.empty());  // quiet
}

TEST_F(AsciiSendAgainstSimulator, AnAbortSendsNoFrameAfterTheOneThatIsDue) {
  state.settings.Channel[1].AsciiRate = 255;  // 101 / 255: a frame on every tick
  state.settings.AsciiFrameMax = 150;
  test::WriteBytes("ABBRUCH.TXT", Lines(50, 100, '\n'));
  ASSERT_EQ(ascii.StartAsciiSend("ABBRUCH.TXT", 1, 0), 1);
  afterTick = [&] {
    if (state.channels[1].SentBytes == 303 && !state.channels[1].SendAbort) ascii.AbortAsciiSend(1);
  };
  ASSERT_TRUE(TickUntil([&] { return !state.channels[1].SendActive; }));
  afterTick = nullptr;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(Tick());
  ASSERT_TRUE(WaitUntil([&] { return InfoFrames().size() >= 4; }, 10s));
  EXPECT_EQ(InfoFrames().size(), 4u);
  EXPECT_EQ(sim.StationReceived(1), Lines(4, 100, '\r'));
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().text,
            "Der ASCII-Filetransfer wurde abgebrochen.\nEs wurden 404 Bytes an Kanal 1 "
            "verschickt.");
}

TEST_F(AsciiSendAgainstSimulator, ADisconnectEndsTheSendAtItsNextFrame) {
  state.settings.Channel[1].AsciiRate = 20;  // 202 characters: 400 ticks between frames
  test::WriteBytes("WEG.TXT", Lines(20, 100, '\n'));
  ASSERT_EQ(ascii.StartAsciiSend("WEG.TXT", 1, 0), 1);
  ASSERT_TRUE(TickUntil([&] { return frameTicks.size() == 1; }));
  ASSERT_EQ(sim.Disconnect(1), "");
  ASSERT_TRUE(TickUntil([&] { return !state.channels[1].SendActive; }));
  // The frame that fell due after the disconnect was the last one.
  EXPECT_EQ(frameTicks.size(), 2u);
  EXPECT_EQ(frameTicks[1] - frameTicks[0], 401);
  EXPECT_EQ(state.channels[1].SentBytes, 404);
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().text,
            "Der ASCII-Filetransfer wurde abgebrochen.\nEs wurden 404 Bytes an Kanal 1 "
            "verschickt.");
}

}  // namespace
}  // namespace qvrx
