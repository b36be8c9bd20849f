// The poll clock's period and the poll states of a channel.
#pragma once

namespace qvrx {

// The control window's timer runs the poll clock once every kTickMs.
inline constexpr int kTickMs = 25;
inline constexpr int kTicksPerSecond = 1000 / kTickMs;

// How often a channel is polled (ChannelState::PollState). The worker only raises the state
// (text arrived: active, a long frame: busy), the poll clock lowers it to standby once the
// channel has been quiet for StandbyWaitSec. The field stays an std::atomic<int>, so the
// worker's raise remains one compare-and-swap on a plain integer; the names convert to int.
enum PollLevel : int {
  kPollStandby = 0,
  kPollActive = 1,
  kPollBusy = 2,
};

// The word the windows show for a poll state: "Standby", "Aktiv" or "Busy"; nullptr for any
// other value, for which each window shows its own.
inline const char* PollStateWord(int pollState) {
  switch (pollState) {
    case kPollStandby:
      return "Standby";
    case kPollActive:
      return "Aktiv";
    case kPollBusy:
      return "Busy";
    default:
      return nullptr;
  }
}

}  // namespace qvrx
