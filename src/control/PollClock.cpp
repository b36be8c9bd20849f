#include "control/PollClock.h"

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
                     PollClockHooks hooks)
    : state_(state),
      tones_(tones),
      prompts_(prompts),
      links_(links),
      link_(state, tones),
      hooks_(std::move(hooks)) {}

void PollClock::PollClockTick() {
  if (ticking_) return;
  TickGuard guard(ticking_);

  // A status text reported since the last tick is shown by this tick's check.
  if (state_.status.TakeRefresh()) {
    StatusPending = true;
    CheckTick = kCheckTicks;
  }

  PollGate = state_.HostLinkUp.load() != 0 && state_.TxQueue.FreeEntries() >= kGateFreeEntries;
  served_ = state_.TxQueue.ServedCount();
  linkIdle_ = state_.TxQueue.Idle();
  recentSlots_ = (recentSlots_ << 1) & ((1u << kFetchNowWindow) - 1);
  for (int w = 0; w < kChannels; ++w) PollChannel(w);
  ShowWriteFailures();

  SampleRates();

  if (++CheckTick > kCheckTicks) {
    CheckTick = 0;
    Check();
  }

  for (int w = 1; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    if (c.SendActive && PollGate && hooks_.asciiSendStep) hooks_.asciiSendStep(w);
    if (c.LinkState.load() == kLinkDisconnected && hooks_.abortAsciiSend) hooks_.abortAsciiSend(w);
  }
}

void PollClock::PollChannel(int w) {
  ChannelState& c = state_.channels[w];
  const ChannelSettings& cs = state_.settings.Channel[w];
  const bool pollEnabled = PollGate && !RBufFull(state_, w);
  const auto canPoll = [&] {
    return pollEnabled && state_.TncSynced.load() && c.MenuOpen == 0 && !state_.TxQueue.IsFull();
  };

  // Once a poll of this channel is answered: data keeps the channel polled out of turn, an
  // empty answer hands it back to the fixed rates.
  if (TakeAnswered(w)) {
    const std::uint64_t received = Received(w);
    dataChain_[w] = FetchNow && received != rxAtAnswer_[w];
    rxAtAnswer_[w] = received;
  }
  if (!FetchNow) dataChain_[w] = false;

  const int pollState = c.PollState.load();
  const int interval = pollState <= kPollStandby
                           ? InRange(state_, kPollStandbyRange, cs.PollStandby)
                       : pollState == kPollActive ? InRange(state_, kPollActiveRange, cs.PollActive)
                                                  : InRange(state_, kPollBusyRange, cs.PollBusy);
  const int taken = c.PollTick++;
  if (dataChain_[w]) {
    // One poll out of turn per tick, and at most two out at once: on a slow line the second
    // waits behind the one on the line and follows its answer at once. While requests wait at
    // the tick, the slots keep their share of the link for the others; a link that has served
    // everything has time to spare.
    if (PollsOut(w) < 2 && (linkIdle_ || FetchNowSlotFree()) && canPoll()) {
      if (!state_.settings.NoScrollInMenu) c.MenuOpen = 0;
      c.PollTick = 0;
      if (hooks_.fetchText) hooks_.fetchText(w);
      recentSlots_ |= 1u;
      ++FetchNowPolls;
      QueuePoll(w);
    }
  } else if (taken > interval) {
    if (!state_.settings.NoScrollInMenu) c.MenuOpen = 0;
    c.PollTick = 0;
    if (hooks_.fetchText) hooks_.fetchText(w);
    // The gate left room for this tick's frames; should the queue still be full, the poll
    // waits for the next interval rather than blocking the GUI thread.
    if (canPoll()) QueuePoll(w);
  }

  if (w >= 1) links_.RequestRhythm(w, pollEnabled);

  if (c.StandbyCountdown != 0)
    --c.StandbyCountdown;
  else
    c.PollState = kPollStandby;

  if (c.PassiveNoticeCount > 0 && --c.PassiveNoticeCount == 0) ShowPassiveNotice(w);
}

void PollClock::QueuePoll(int w) {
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
    if (hooks_.redrawStatus) hooks_.redrawStatus();
  }

  for (int w = 0; w < kChannels; ++w) {
    ChannelState& c = state_.channels[w];
    const int changed = c.ConnectStatusChanged.exchange(0);
    if (changed == 0) continue;
    if (changed == 1 && c.ConnectBell) PlayConnectBell();
    if (hooks_.setTitle) hooks_.setTitle(w, c.ConnectStatusText.Get());
    if (hooks_.labelButtons) hooks_.labelButtons();
  }
  // Every message since the last check, in the order the TNC sent them.
  for (const ConnectLogEntry& e : state_.ConnectLog.Take())
    if (hooks_.logConnect) hooks_.logConnect(e.channel, e.text);

  if (hooks_.editorStatus) hooks_.editorStatus();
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

void PollClock::Post(std::function<void()> work) {
  if (hooks_.post)
    hooks_.post(std::move(work));
  else
    work();
}

}  // namespace qvrx
