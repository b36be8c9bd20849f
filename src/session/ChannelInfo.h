// What the channel information dialog 608 shows of one channel: link status, poll state, the
// last frame's length, the logfile, the 7plus or GoText capture and the ASCII send. Read
// without locks, twice a second, from fields that are single words or locked texts.
#pragma once

#include <optional>
#include <string>

#include "core/PollState.h"

namespace qvrx {

struct ProgramState;

inline constexpr int kChannelInfoRefreshMs = 500;

// All texts UTF-8. A title that is not set leaves the group's title as it was.
struct ChannelInfo {
  bool LinkGroupEnabled = false;         // group 502 and line 634: a session with link polling
  std::string LinkStatus;                // 634
  std::string PollState;                 // 507
  std::string RxFrame;                   // 556
  std::string LogLine;                   // 580
  std::optional<std::string> LogTitle;   // 581
  std::string CaptureLine;               // 591
  std::string SendLine;                  // 582
  std::optional<std::string> SendTitle;  // 575
};

// "Session-Info für Kanal %d".
std::string ChannelInfoTitle(int channel);
// "Standby", "Aktiv", "Busy" for the poll states 0, 1, 2.
std::string PollStateName(PollLevel pollState);
// "ASCII-Sendfile (%d von %d Bytes)".
std::string SendGroupTitle(long long sent, long long size);

// The one place where the dialog reads the channel's state.
ChannelInfo ReadChannelInfo(const ProgramState& state, int channel);

}  // namespace qvrx
