/*
 * Builds a channel's record from tables indexed by its number, with poll counters that start at
 * different values per channel, and copies the user's window settings into it later.
 */
#include "core/ChannelState.h"

#include <array>

#include "core/Settings.h"

namespace qvrx {

namespace {
constexpr std::array<int, kChannels> kLinkMenuIds{0, 41, 42, 42, 44};
constexpr std::array<int, kChannels> kCntLinkPoll{0, 48, 46, 44, 42};
}  // namespace

ChannelState::ChannelState(int channel)
    : ChannelLink(channel),
      TextCtlId(20 + channel),
      TextLimit(channel == 0 ? kMonitorTextLimit : kSessionTextLimit),
      LinkMenuId(kLinkMenuIds[channel]),
      RemoteAllowed(channel != 0),
      CntLinkPoll(kCntLinkPoll[channel]),
      PollTick(channel) {
  // Reserves 6001 bytes for the monitor and 20001 for a session.
  TextBuf.reserve(TextLimit + 1);
  CaptureLine.reserve(256);
}

void ChannelState::TakeSettings(const ChannelSettings& s) {
  BellMs = s.BellMs;
  ClickOnRx = s.ClickOnRx;
  PopupBeep = s.PopupBeep;
  ConnectBell = s.ConnectBell;
  TextFont = s.TextFont;
  TextColor = s.TextColor;
  BackColor = s.BackColor;
  // Any non-zero setting allows remote commands, except on channel 0.
  RemoteAllowed = Channel != 0 && s.RemoteAllowed != 0;
}

}  // namespace qvrx
