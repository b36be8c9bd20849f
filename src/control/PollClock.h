// The poll clock: the program's only scheduler, one tick every 25 ms on the GUI thread (the
// control window's timer). Each tick decides per channel whether its window takes its received
// text now and whether the poll command g is queued, drives the link-status requests of the
// sessions, lets quiet channels fall back to the standby rate, counts down the passive-connect
// notice, samples the receive rates every 10 s, handles connect events once a second and paces
// the running ASCII sends.
//
// The windows are reached only through ClockWindows, so a test drives PollClockTick directly:
//   PollClock clock(state, tones, prompts, links, windows);
//   for (int i = 0; i < 1000; ++i) clock.PollClockTick();
//
// The program does not run every tick: most ticks of a quiet station only count. The clock
// plans the next tick with work (a poll, a link-status request, a send's frame, a countdown's
// end, a rate sample or status check that changes what is shown) and its timer sleeps until
// then; the ticks in between are counted exactly as a tick that found nothing to do counts
// them. Whatever may change the plan (the worker storing an answer, the user acting) leads to
// CatchUp for the ticks passed and a new plan:
//   clock.Replan();                                  // at start
//   clock.CatchUp(nowTick, [&] { clock.PollClockTick(); });  // at the timer, or a wake-up
//   clock.Replan();                                  // then sleep until clock.NextDue()
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/PollState.h"
#include "hostlink/HostLink.h"

namespace qvrx {

struct ChannelState;
struct ProgramState;
class LinkStatusLine;
class Prompts;
class Tones;

inline constexpr int kGateFreeEntries = 5;  // the tick queues nothing into a fuller queue
inline constexpr int kRateSampleTicks = 10 * kTicksPerSecond;  // 10 s
inline constexpr int kCheckTicks = kTicksPerSecond;            // once a second
// "Daten sofort nachholen": while requests wait in the queue, of any kFetchNowWindow ticks in a
// row at most kFetchNowSlots start a poll out of turn, so 30 % of the slots stay with the others.
inline constexpr int kFetchNowWindow = 10;
inline constexpr int kFetchNowSlots = 7;
// The extended poll's safety net: a session it does not name is polled at least this often,
// a connected one every 4 standby rounds of the monitor, an unconnected one every 10 s.
inline constexpr int kExtSafetyLinkedTicks = 4 * 17;
inline constexpr int kExtSafetyIdleTicks = 10 * kTicksPerSecond;

// What the clock needs of the windows and of the parts of the program above this layer. The
// program implements it once (StationWindows); a test hands in a recording fake.
class ClockWindows {
 public:
  virtual ~ClockWindows() = default;
  // UM_FETCHTEXT: channel window `channel` moves its received text into its view now, and
  // returns when it has (a direct call on the GUI thread).
  virtual void FetchText(int channel) = 0;
  // User message 1: the control window redraws its status area (right of the buttons).
  virtual void RedrawStatus() = 0;
  // A connect event: the channel frame's title becomes `title` (code page 850, the
  // channel's ConnectStatusText).
  virtual void SetTitle(int channel, const std::string& title) = 0;
  // A connect or disconnect message of the TNC on `channel` (each of ConnectLog, in order): the
  // logbook entry AppendLogEntry(MyCall, QrgText, `statusText`).
  virtual void LogConnect(int channel, const std::string& statusText) = 0;
  // Relabels the four session buttons of the control window (LabelSessionButtons).
  virtual void LabelSessionButtons() = 0;
  // User message 5: the editor refreshes its title, once a second.
  virtual void RefreshEditorTitle() = 0;
  // The ASCII-send pacing step of session `channel`; called while its send is active
  // (SendActive) and the tick's gate is open.
  virtual void AsciiSendStep(int channel) = 0;
  // The link state of session `channel` is Disconnected: its send is to stop (SendAbort := 1).
  // Called on every tick while that holds, whether or not a send runs.
  virtual void AbortAsciiSend(int channel) = 0;
  // Runs `work` on the GUI thread after the current tick has returned (a queued call). The
  // clock opens its modal notice through here: a dialog opened inside the timer's own handler
  // would stop the timer for as long as the dialog is open.
  virtual void Post(std::function<void()> work) = 0;
};

class PollClock {
 public:
  PollClock(ProgramState& state, Tones& tones, Prompts& prompts, LinkStatusLine& links,
            ClockWindows& windows);

  // One tick: gate, per-channel fetch and poll, link-status rhythm, standby, passive notice,
  // rates, the once-a-second check and the ASCII sends, in this order. A call made while a
  // tick runs (from one of the windows) returns at once.
  void PollClockTick();

  // The sleeping clock. Ticks are numbered from 1; TicksDone() is the last one run or counted
  // (during a tick: that tick). CatchUp brings the clock to tick `now`: the planned tick runs
  // through `runTick` (which calls PollClockTick, maybe with more around it), the ticks before
  // it are counted as idle ticks, and after each tick that ran the next one is planned.
  void CatchUp(std::int64_t now, const std::function<void()>& runTick);
  // Plans the next tick with work from the state as it is now; call it after anything that
  // may have changed the schedule (an answer stored, a command of the user, a dialog's end).
  void Replan();
  std::int64_t TicksDone() const { return done_; }
  std::int64_t NextDue() const { return nextDue_; }
  // The user acted: the once-a-second check refreshes the editor's title at its next turn.
  void UserActed() { userActed_ = true; }
  // The longest sleep: the plan is made again at least this often.
  static constexpr int kMaxSleepTicks = kRateSampleTicks;

  // Clock state, plain words of the GUI thread.
  std::int32_t StatTick = 0;             // ticks since the last rate sample
  std::int32_t CheckTick = 0;            // ticks since the last check
  bool StatusPending = false;            // a new status text waits to be shown
  bool RatesValid = false;               // set at the first rate sample, never cleared
  std::array<std::int32_t, 5> RxRate{};  // bytes per second over the last sample period
  std::uint32_t LastActivity = 0;  // RxByteTotal + TxByteTotal + ReadAttempts at the last redraw
  bool PollGate = false;           // frames may be queued on this tick
  // "Daten sofort nachholen" (QVRX.EXT fetchnow): a channel whose poll was answered with data
  // is polled again at the next tick, until an answer comes back empty. At most two of its polls
  // are out at a time, one on the line and one waiting behind it, so that on a slow line the
  // next goes out the moment an answer is in and the line is never asked for more than it
  // carries; while other requests wait, at most kFetchNowSlots of kFetchNowWindow ticks poll out
  // of turn. Off: the fixed rates alone.
  bool FetchNow = false;
  // Polls queued out of turn so far.
  std::uint32_t FetchNowPolls = 0;

 private:
  void PollChannel(int channel);
  // A tick's bookkeeping of a channel's polls, run or counted: the answer taken, the ticks
  // since its last poll; its turn starting again; the standby and passive-notice countdowns.
  void CountPollTick(int channel);
  void RestartTurn(ChannelState& c);
  void CountDown(int channel);
  // Ticks from the next one (1) to the first with work, from the state as it is now; notes the
  // gate the idle ticks before it count with.
  int TicksUntilDue();
  // A tick in which the plan has nothing to do: the counters move as PollClockTick moves them.
  void IdleTick();
  int PollInterval(int channel, PollLevel pollState);
  // The status area would show something new at a redraw.
  bool ShownChanged() const;
  // "Sammelabfrage (Kanal 255)" (QVRX.EXT extpoll, the state's ExtPollWanted), used while the
  // TNC answers the extended poll (ExtPollOk): a G on channel 255 goes with the monitor's poll
  // at most once per monitor standby interval; a session it names is polled at the next tick;
  // a quiet session in standby is polled only when named, when its ring holds text, or at the
  // safety interval. Active and busy channels and the monitor keep their rates. Off: the fixed
  // rates alone.
  bool ExtInUse() const;
  // The last answer of the extended poll named `channel`.
  bool ExtNamed(int channel) const;
  // Session `channel`'s poll tick passes without work: quiet, in standby, an empty ring.
  bool ExtSkips(int channel) const;
  int SafetyTicks(int channel) const;
  // Queues the poll g of `channel` and notes its place in the queue.
  void QueuePoll(int channel);
  // Forgets the polls of `channel` that have been answered; true when one had been.
  bool TakeAnswered(int channel);
  int PollsOut(int channel) const;
  // Of those, the ones the worker has not served yet.
  int PollsUnanswered(int channel) const;
  // The bytes `channel` has received so far (RxBytes and what the rate samples took off it).
  std::uint64_t Received(int channel) const;
  bool FetchNowSlotFree() const;
  void SampleRates();
  void Check();
  // The first and the last steps that every tick takes, run or counted.
  void TakeStatusRefresh();
  void SampleRatesAndCheck();
  void PlayConnectBell();
  void ShowPassiveNotice(int channel);
  // The boxes of the channel files that could not be written (WriteFailures), after the tick.
  void ShowWriteFailures();
  void Post(std::function<void()> work);

  ProgramState& state_;
  Tones& tones_;
  Prompts& prompts_;
  LinkStatusLine& links_;
  HostLink link_;
  ClockWindows& windows_;
  bool ticking_ = false;
  // Per channel: the queue's StoredCount() just after each of its polls still unanswered,
  // oldest first (0: none); the bytes received when an answer was last looked at; the last
  // answer carried data (the channel is polled out of turn).
  std::array<std::array<std::uint64_t, 2>, 5> pollTickets_{};
  std::array<std::uint64_t, 5> rxAtAnswer_{};
  std::array<bool, 5> dataChain_{};
  std::array<std::uint64_t, 5> rxSampled_{};  // taken off RxBytes by the rate samples
  std::uint32_t recentSlots_ = 0;             // bit i: a poll out of turn i ticks ago
  std::uint64_t served_ = 0;                  // this tick: the queue's ServedCount()
  bool linkIdle_ = false;                     // this tick: every queued request was served
  // The sleeping clock: ticks run or counted, the planned tick, the gate of the plan, the
  // status area's figures at its last redraw.
  std::array<std::int64_t, 5> sincePoll_{};  // ticks since the channel's last poll
  std::int64_t extTick_ = 0;                 // ticks since the last extended poll
  std::int64_t done_ = 0;
  std::int64_t nextDue_ = 1;
  bool planGate_ = false;
  std::array<bool, 5> planEnabled_{};
  bool userActed_ = false;
  std::uint32_t shownAttempts_ = 0;
  bool shownRatesValid_ = false;
  std::array<std::int32_t, 5> shownRates_{};
};

}  // namespace qvrx
