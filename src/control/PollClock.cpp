#include "control/PollClock.h"

#include <algorithm>
#include <bit>

#include "core/Bounds.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/RxRing.h"
#include "core/Sounds.h"
#include "platform/Tones.h"
#include "session/InfoTexts.h"
#include "session/LinkStatusLine.h"

namespace qvrx {

namespace {

class TickGuard {
 public:
  explicit TickGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~TickGuard() { flag_ = false; }
  TickGuard(const TickGuard&) = delete;
  TickGuard& operator=(const TickGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

PollClock::PollClock(ProgramState& state, Tones& tones, Prompts& prompts, LinkStatusLine& links,
                     ClockWindows& windows)
    : state_(state),
      tones_(tones),
      prompts_(prompts),
      links_(links),
      link_(state, tones),
      windows_(windows) {}

void PollClock::PollClockTick() {
  if (ticking_) return;
  TickGuard guard(ticking_);

  TakeStatusRefresh();

  PollGate = state_.HostLinkUp.load() && state_.TxQueue.FreeEntries() >= kGateFreeEntries;
  served_ = state_.TxQueue.ServedCount();
  linkIdle_ = state_.TxQueue.Idle();
  recentSlots_ = (recentSlots_ << 1) & ((1u << kFetchNowWindow) - 1);
  for (int w = 0; w < kChannels; ++w) PollChannel(w);
  ShowWriteFailures();

  SampleRatesAndCheck();

  for (int w = 1; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    if (c.SendActive && PollGate) windows_.AsciiSendStep(w);
    if (c.LinkState.load() == TncLinkState::kDisconnected) windows_.AbortAsciiSend(w);
  }
}

void PollClock::PollChannel(int w) {
  ChannelState& c = state_.channels[w];
  const bool pollEnabled = PollGate && !RBufFull(state_, w);
  const auto canPoll = [&] {
    return pollEnabled && state_.TncSynced.load() && !c.MenuOpen && !state_.TxQueue.IsFull();
  };

  CountPollTick(w);
  const int interval = PollInterval(w, c.PollState.load());
  const int taken = c.PollTick++;
  if (dataChain_[w]) {
    // One poll out of turn per tick, and at most two out at once: on a slow line the second
    // waits behind the one on the line and follows its answer at once. While requests wait at
    // the tick, the slots keep their share of the link for the others; a link that has served
    // everything has time to spare.
    if (PollsOut(w) < 2 && (linkIdle_ || FetchNowSlotFree()) && canPoll()) {
      RestartTurn(c);
      windows_.FetchText(w);
      recentSlots_ |= 1u;
      ++FetchNowPolls;
      QueuePoll(w);
    }
  } else if (ExtNamed(w) && PollsOut(w) == 0 && canPoll()) {
    // The extended poll named the channel: it is polled at once.
    RestartTurn(c);
    windows_.FetchText(w);
    QueuePoll(w);
  } else if (taken > interval) {
    RestartTurn(c);
    if (!ExtSkips(w)) {
      windows_.FetchText(w);
      // The gate left room for this tick's frames; should the queue still be full, the poll
      // waits for the next interval rather than blocking the GUI thread.
      if (canPoll()) QueuePoll(w);
      if (w == 0 && ExtInUse() && extTick_ > PollInterval(0, PollLevel::kStandby) && canPoll()) {
        extTick_ = 0;
        link_.SendExtendedPoll();
      }
    }
  }

  if (w >= 1) links_.RequestRhythm(w, pollEnabled);
  CountDown(w);
}

void PollClock::CountPollTick(int w) {
  // Once a poll of this channel is answered: data keeps the channel polled out of turn, an
  // empty answer hands it back to the fixed rates.
  if (TakeAnswered(w)) {
    const std::uint64_t received = Received(w);
    dataChain_[w] = FetchNow && received != rxAtAnswer_[w];
    rxAtAnswer_[w] = received;
  }
  if (!FetchNow) dataChain_[w] = false;
  ++sincePoll_[w];
  if (w == 0) ++extTick_;
}

void PollClock::RestartTurn(ChannelState& c) {
  if (!state_.settings.NoScrollInMenu) c.MenuOpen = false;
  c.PollTick = 0;
}

void PollClock::CountDown(int w) {
  ChannelState& c = state_.channels[w];
  if (c.StandbyCountdown != 0)
    --c.StandbyCountdown;
  else
    c.PollState = PollLevel::kStandby;
  if (c.PassiveNoticeCount > 0 && --c.PassiveNoticeCount == 0) ShowPassiveNotice(w);
}

int PollClock::PollInterval(int w, PollLevel pollState) {
  const ChannelSettings& cs = state_.settings.Channel[w];
  if (pollState <= PollLevel::kStandby)
    return InRange(state_, kPollStandbyRange, cs.PollStandby, kDefaultPollStandby[w]);
  if (pollState == PollLevel::kActive)
    return InRange(state_, kPollActiveRange, cs.PollActive, kDefaultPollActive[w]);
  return InRange(state_, kPollBusyRange, cs.PollBusy, kDefaultPollBusy[w]);
}

bool PollClock::ExtInUse() const { return state_.ExtPollWanted.load() && state_.ExtPollOk.load(); }

bool PollClock::ExtNamed(int w) const {
  return ExtInUse() && (state_.ExtPollWaiting.load() & (1u << w)) != 0;
}

int PollClock::SafetyTicks(int w) const {
  return state_.channels[w].LinkState.load() == TncLinkState::kDisconnected ? kExtSafetyIdleTicks
                                                                            : kExtSafetyLinkedTicks;
}

bool PollClock::ExtSkips(int w) const {
  if (w == 0 || !ExtInUse()) return false;
  const ChannelState& c = state_.channels[w];
  return c.PollState.load() <= PollLevel::kStandby && CheckRBuf(state_, w) == 0 &&
         sincePoll_[w] < SafetyTicks(w);
}

void PollClock::CatchUp(std::int64_t now, const std::function<void()>& runTick) {
  while (done_ < now) {
    ++done_;
    if (done_ >= nextDue_) {
      runTick();
      Replan();
    } else {
      IdleTick();
    }
  }
}

void PollClock::Replan() { nextDue_ = done_ + TicksUntilDue(); }

int PollClock::TicksUntilDue() {
  // A report waits to be shown, or the queue is nearly full: every tick, as before.
  if (state_.status.RefreshPending()) return 1;
  const bool linkUp = state_.HostLinkUp.load();
  planGate_ = linkUp && state_.TxQueue.FreeEntries() >= kGateFreeEntries;
  if (linkUp && !planGate_) return 1;

  int due = kMaxSleepTicks;
  const auto within = [&due](std::int64_t ticks) {
    due = static_cast<int>(std::clamp<std::int64_t>(ticks, 1, due));
  };
  const int linkInterval =
      InRange(state_, kLinkPollIntervalRange, state_.settings.LinkPollInterval);
  for (int w = 0; w < kChannels; ++w) {
    const ChannelState& c = state_.channels[w];
    planEnabled_[w] = planGate_ && !RBufFull(state_, w);
    // Polls out of turn follow an answer with data at the next tick; an empty answer is
    // taken by the idle ticks as a tick takes it.
    if (FetchNow && (dataChain_[w] || (PollsOut(w) > 0 && Received(w) != rxAtAnswer_[w]))) return 1;

    // A channel the extended poll named is polled once its polls are answered.
    if (ExtNamed(w) && PollsUnanswered(w) == 0 && planEnabled_[w] && state_.TncSynced.load() &&
        !c.MenuOpen)
      return 1;

    // The poll: due in the tick whose taken PollTick passes the interval. The interval is the
    // one of the poll state until the standby countdown has run out and the tick after it set
    // Standby, the standby one from then on.
    const PollLevel state = c.PollState.load();
    const std::int64_t tick = c.PollTick;
    const std::int64_t now = PollInterval(w, state) - tick + 2;
    const std::int64_t standbyFrom = static_cast<std::int64_t>(c.StandbyCountdown) + 2;
    std::int64_t poll =
        state <= PollLevel::kStandby || now < standbyFrom
            ? now
            : std::max(standbyFrom, PollInterval(w, PollLevel::kStandby) - tick + 2);
    // With the extended poll a quiet session's poll ticks pass without work until it is
    // named or its safety interval is through.
    if (w >= 1 && ExtInUse() && CheckRBuf(state_, w) == 0) {
      const std::int64_t step = PollInterval(w, PollLevel::kStandby) + 2;
      poll = std::max<std::int64_t>(poll, 1);
      while (poll < due && (state <= PollLevel::kStandby || poll >= standbyFrom) &&
             sincePoll_[w] + poll < SafetyTicks(w))
        poll += step;
    }
    within(poll);

    if (w >= 1 && planEnabled_[w] && linkInterval != 0)
      within(static_cast<std::int64_t>(linkInterval) - c.CntLinkPoll + 2);
    if (c.PassiveNoticeCount > 0) within(c.PassiveNoticeCount);
    if (w >= 1 && c.SendActive && planGate_)
      within(static_cast<std::int64_t>(c.SendDelay) - c.SendTick + 1);
  }

  // A rate sample that changes a figure, a check that has something to show or to tell.
  bool sampleChanges = !RatesValid;
  for (int w = 0; w < kChannels; ++w)
    sampleChanges = sampleChanges || RxRate[w] != 0 || state_.channels[w].RxBytes.load() != 0;
  if (sampleChanges) within(kRateSampleTicks + 1 - StatTick);
  bool checkHasWork = StatusPending || userActed_ || ShownChanged();
  for (int w = 0; w < kChannels; ++w)
    checkHasWork = checkHasWork ||
                   state_.channels[w].ConnectStatusChanged.load() != ConnectStatusChange::kNone;
  if (checkHasWork) within(kCheckTicks + 1 - CheckTick);
  return due;
}

bool PollClock::ShownChanged() const {
  return state_.ReadAttempts.load() != shownAttempts_ || RatesValid != shownRatesValid_ ||
         RxRate != shownRates_;
}

void PollClock::IdleTick() {
  TakeStatusRefresh();
  PollGate = planGate_;
  served_ = state_.TxQueue.ServedCount();
  recentSlots_ = (recentSlots_ << 1) & ((1u << kFetchNowWindow) - 1);
  const int linkInterval =
      InRange(state_, kLinkPollIntervalRange, state_.settings.LinkPollInterval);
  for (int w = 0; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    CountPollTick(w);
    // A poll tick that the extended poll lets pass: the count starts again.
    if (c.PollTick++ > PollInterval(w, c.PollState.load())) RestartTurn(c);
    if (w >= 1 && planEnabled_[w] && linkInterval != 0) ++c.CntLinkPoll;
    CountDown(w);
  }

  SampleRatesAndCheck();

  for (int w = 1; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    if (c.SendActive && planGate_) ++c.SendTick;
    if (c.LinkState.load() == TncLinkState::kDisconnected) windows_.AbortAsciiSend(w);
  }
}

// A status text reported since the last tick is shown by this tick's check.
void PollClock::TakeStatusRefresh() {
  if (state_.status.TakeRefresh()) {
    StatusPending = true;
    CheckTick = kCheckTicks;
  }
}

void PollClock::SampleRatesAndCheck() {
  SampleRates();
  if (++CheckTick > kCheckTicks) {
    CheckTick = 0;
    Check();
  }
}

void PollClock::QueuePoll(int w) {
  sincePoll_[w] = 0;
  state_.ExtPollWaiting.fetch_and(~(1u << w));
  if (PollsOut(w) == 0) rxAtAnswer_[w] = Received(w);
  link_.SendHostCmd(w, "g", 0);
  // A request another thread stores meanwhile makes the ticket later, never earlier.
  auto& tickets = pollTickets_[w];
  const std::uint64_t ticket = state_.TxQueue.StoredCount();
  if (tickets[0] == 0)
    tickets[0] = ticket;
  else
    tickets[1] = ticket;  // a fixed poll while two are out replaces the newer
}

bool PollClock::TakeAnswered(int w) {
  auto& tickets = pollTickets_[w];
  bool answered = false;
  while (tickets[0] != 0 && served_ >= tickets[0]) {
    tickets[0] = tickets[1];
    tickets[1] = 0;
    answered = true;
  }
  return answered;
}

int PollClock::PollsUnanswered(int w) const {
  const std::uint64_t served = state_.TxQueue.ServedCount();
  int n = 0;
  for (std::uint64_t ticket : pollTickets_[w])
    if (ticket != 0 && served < ticket) ++n;
  return n;
}

int PollClock::PollsOut(int w) const {
  return (pollTickets_[w][0] != 0 ? 1 : 0) + (pollTickets_[w][1] != 0 ? 1 : 0);
}

std::uint64_t PollClock::Received(int w) const {
  return rxSampled_[w] + state_.channels[w].RxBytes.load();
}

bool PollClock::FetchNowSlotFree() const { return std::popcount(recentSlots_) < kFetchNowSlots; }

void PollClock::SampleRates() {
  if (++StatTick <= kRateSampleTicks) return;
  RatesValid = true;
  StatTick = 0;
  for (int w = 0; w < kChannels; ++w) {
    // Taking and clearing in one step keeps the bytes the worker counts meanwhile.
    const std::uint32_t bytes = state_.channels[w].RxBytes.exchange(0);
    rxSampled_[w] += bytes;
    RxRate[w] = static_cast<std::int32_t>(bytes / 10);
  }
  state_.status.SetRates(RxRate[0], RxRate[1], RxRate[2]);
}

void PollClock::Check() {
  const std::uint32_t activity =
      state_.RxByteTotal.load() + state_.TxByteTotal.load() + state_.ReadAttempts.load();
  if (activity != LastActivity || StatusPending) {
    LastActivity = activity;
    StatusPending = false;
    shownAttempts_ = state_.ReadAttempts.load();
    shownRatesValid_ = RatesValid;
    shownRates_ = RxRate;
    windows_.RedrawStatus();
  }
  userActed_ = false;

  for (int w = 0; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    const ConnectStatusChange changed = c.ConnectStatusChanged.exchange(ConnectStatusChange::kNone);
    if (changed == ConnectStatusChange::kNone) continue;
    if (changed == ConnectStatusChange::kLinkMessage && c.ConnectBell) PlayConnectBell();
    windows_.SetTitle(w, c.ConnectStatusText.Get());
    windows_.LabelSessionButtons();
  }
  // Every message since the last check, in the order the TNC sent them.
  for (const ConnectLogEntry& e : state_.ConnectLog.Take()) windows_.LogConnect(e.channel, e.text);

  windows_.RefreshEditorTitle();
}

void PollClock::ShowWriteFailures() {
  for (WriteFailure& f : state_.WriteFailures.Take()) {
    Prompts& prompts = prompts_;
    Post([&prompts, f] { ShowWriteError(prompts, f.file, f.error); });
  }
}

void PollClock::PlayConnectBell() { ::qvrx::PlayConnectBell(tones_); }

void PollClock::ShowPassiveNotice(int channel) {
  const InfoText info = PassiveConnectInfo(state_.channels[channel].ConnectStatusText.Get());
  Prompts& prompts = prompts_;
  Post([&prompts, info] { ShowInformation(prompts, info); });
}

void PollClock::Post(std::function<void()> work) { windows_.Post(std::move(work)); }

}  // namespace qvrx
