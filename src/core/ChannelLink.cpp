/*
 * Gives a channel the starting values that depend on its number; a session begins with a
 * placeholder such as "(2) UNKNOWN" as its connect status.
 */
#include "core/ChannelLink.h"

#include <array>
#include <string>

namespace qvrx {

namespace {
constexpr std::array<PollLevel, kChannels> kPollState{PollLevel::kActive, PollLevel::kActive,
                                                      PollLevel::kActive, PollLevel::kStandby,
                                                      PollLevel::kStandby};
}  // namespace

// The channel indexes a five-entry table, so it must lie in 0 to 4.
ChannelLink::ChannelLink(int channel)
    : Channel(channel),
      LinkState(channel == 0 ? TncLinkState::kDisconnected : TncLinkState::kStatusUnknown),
      PollState(kPollState[channel]) {
  if (channel > 0) ConnectStatusText.Set("(" + std::to_string(channel) + ") UNKNOWN");
}

}  // namespace qvrx
