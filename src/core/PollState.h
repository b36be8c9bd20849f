// The poll clock's period and the poll states of a channel.
#pragma once

namespace qvrx {

// The control window's timer runs the poll clock once every kTickMs.
inline constexpr int kTickMs = 25;
inline constexpr int kTicksPerSecond = 1000 / kTickMs;

// How often a channel is polled (ChannelState::PollState). The worker only raises the state
// (text arrived: active, a long frame: busy), the poll clock lowers it to standby once the
// channel has been quiet for StandbyWaitSec. The levels are ordered, so the worker's raise
// stays one compare-and-swap on the atomic field.
enum class PollLevel : int {
  kStandby = 0,
  kActive = 1,
  kBusy = 2,
};

// The word the windows show for a poll state: "Standby", "Aktiv" or "Busy"; nullptr for any
// other value, for which each window shows its own.
inline const char* PollStateWord(PollLevel pollState) {
  switch (pollState) {
    case PollLevel::kStandby:
      return "Standby";
    case PollLevel::kActive:
      return "Aktiv";
    case PollLevel::kBusy:
      return "Busy";
    default:
      return nullptr;
  }
}

}  // namespace qvrx
