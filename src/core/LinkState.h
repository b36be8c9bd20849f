// The link states a host-mode TNC reports for a channel: the sixth number of its answer to the
// command l, plus the state a session has before its first answer.
#pragma once

#include <cstdint>

namespace qvrx {

// The TNC's numbers are kept as the values, so a number without a name (above 16) stays what
// the TNC sent and the status line can show it in decimal.
enum class TncLinkState : std::uint16_t {
  kDisconnected = 0,
  kLinkSetup = 1,
  kFrameReject = 2,
  kDiscRequest = 3,
  kInfoTransfer = 4,
  kRejectSent = 5,
  kWaitAck = 6,
  kDeviceBusy = 7,
  kRemoteBusy = 8,
  kBothBusy = 9,
  kWaitDevBusy = 10,
  kWaitRemBusy = 11,
  kWaitBothBusy = 12,
  kRejDevBusy = 13,
  kRejRemBusy = 14,
  kRejBothBusy = 15,
  kStatusUnknown = 16,  // no answer yet
};

// The number of named states, kDisconnected .. kStatusUnknown.
inline constexpr int kLinkStateNames = 17;

// The link state for the TNC's number, taken as an unsigned 16-bit value.
constexpr TncLinkState LinkStateFromNumber(std::uint16_t number) {
  return static_cast<TncLinkState>(number);
}

// The TNC's number of a link state.
constexpr int LinkStateNumber(TncLinkState state) { return static_cast<int>(state); }

// Disconnected, or not known yet: no link runs that a command could act on.
constexpr bool LinkIdle(TncLinkState state) {
  return state == TncLinkState::kDisconnected || state == TncLinkState::kStatusUnknown;
}

}  // namespace qvrx
