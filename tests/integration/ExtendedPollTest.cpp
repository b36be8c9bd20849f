// The poll clock with and without the extended poll against the real serial worker and the TNC
// simulator: the same stations connect and send, the monitor hears the same frames, and every
// window ends with the same text. The clock is driven tick by tick, each tick followed by the
// worker's answers to what it queued.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "hostlink/HostLink.h"
#include "session/Fetch.h"
#include "session/LinkStatusLine.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/WorkerOnSimulator.h"

namespace qvrx {
namespace {

class ExtendedPollRig : public test::WorkerOnSimulator {
 public:
  explicit ExtendedPollRig(bool extPoll) {
    SetDefaults(state.settings, 1280, 1024);
    for (int ch = 0; ch < kChannels; ++ch) {
      state.channels[ch].TakeSettings(state.settings.Channel[ch]);
      views[ch].SetTextLimit(kSessionTextLimit);
    }
    state.ExtPollWanted = extPoll;
    clockWindows.fetchText = [this](int ch) {
      FetchText(state, ch, views[ch], frame, tones, taps);
    };
  }
  ~ExtendedPollRig() { StopWorker(); }

  // What the initialisation does for it: one G on 255, whose answer tells whether it is used.
  void Probe() {
    state.ExtPollOk = false;
    if (state.ExtPollWanted) HostLink(state, tones).SendExtendedPoll();
    Served();
  }
  void Served() {
    const std::uint64_t ticket = state.TxQueue.StoredCount();
    ASSERT_TRUE(test::WaitFor([&] { return state.TxQueue.ServedCount() >= ticket; }));
  }
  // Ticks until `done` holds (at most `limit` ticks); each tick's frames are answered before the
  // next tick.
  template <typename Done>
  bool TickUntil(Done done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      clock->PollClockTick();
      ++ticks;
      Served();
    }
    return done();
  }

  ScriptedPrompts prompts;
  test::ShownFrame frame;
  test::ScriptedSessionWindows linkWindows;
  LinkStatusLine links{state, tones, linkWindows};
  std::array<MemoryTextView, kChannels> views;
  DefaultFetchTaps taps{state};
  test::ScriptedClockWindows clockWindows;
  std::unique_ptr<PollClock> clock =
      std::make_unique<PollClock>(state, tones, prompts, links, clockWindows);
  int ticks = 0;
};

TEST(ExtendedPoll, TheSameTextArrivesInEveryWindowWithAndWithoutIt) {
  struct Row {
    const char* name;
    bool extPoll;
  };
  const Row rows[] = {{"without", false}, {"with Sammelabfrage", true}};
  std::array<std::string, kChannels> first;
  int ticksWithout = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ExtendedPollRig rig(row.extPoll);
    std::string error;
    ASSERT_TRUE(rig.StartWorker(error)) << error;
    rig.Probe();
    EXPECT_EQ(rig.state.ExtPollOk.load(), row.extPoll ? 1 : 0);
    HostLink(rig.state, rig.tones).SendHostCmd(0, "M USIC", 0);
    rig.Served();
    for (int ch = 1; ch < kChannels; ++ch)
      ASSERT_EQ(rig.sim.Connect(ch, "DL" + std::to_string(ch) + "BBB"), "");
    ASSERT_EQ(rig.sim.Control("monitor DL3CCC CQ UI F0 Hello all"), "");
    for (int ch = 1; ch < kChannels; ++ch) {
      ASSERT_EQ(rig.sim.SendLine(ch, "first line to " + std::to_string(ch)), "");
      ASSERT_EQ(rig.sim.SendLine(ch, "second line to " + std::to_string(ch)), "");
    }
    const auto sessionsArrived = [&] {
      for (int ch = 1; ch < kChannels; ++ch)
        if (rig.views[ch].Text().find("second line to " + std::to_string(ch)) == std::string::npos)
          return false;
      return true;
    };
    // The monitor's last frame: the acknowledgement of the last line.
    const auto monitorArrived = [&] {
      return rig.views[0].Text().find("fm NOCALL to DL4BBB ctl RR2v") != std::string::npos;
    };
    ASSERT_TRUE(rig.TickUntil(sessionsArrived, 2000));
    const int sessionTicks = rig.ticks;
    ASSERT_TRUE(rig.TickUntil(monitorArrived, 2000));
    std::printf("%s: the sessions' text in after %d ticks, the monitor's after %d\n", row.name,
                sessionTicks, rig.ticks);
    for (int ch = 0; ch < kChannels; ++ch) {
      SCOPED_TRACE(ch);
      const std::string text = rig.views[ch].Text();
      if (ch > 0) {
        EXPECT_EQ(text, "\n(" + std::to_string(ch) + ") CONNECTED to DL" + std::to_string(ch) +
                            "BBB\nfirst line to " + std::to_string(ch) + "\nsecond line to " +
                            std::to_string(ch) + "\n");
      }
      if (row.extPoll)
        EXPECT_EQ(text, first[ch]);
      else
        first[ch] = text;
    }
    // The sessions were polled when the G on 255 named them, sooner than their standby rates
    // (up to 82 ticks) brought them round.
    if (row.extPoll)
      EXPECT_LT(sessionTicks, ticksWithout);
    else
      ticksWithout = sessionTicks;
  }
}

}  // namespace
}  // namespace qvrx
