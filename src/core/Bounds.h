// Ranges for the numbers of QVRX.INI, applied where each number is used. The settings keep the
// value as the file holds it (so the file is written back as it was read); every use takes it
// through InRange, which gives the setting's default for a value out of range and names that
// value in the status line, once per run for each name and value.
//
//   const int interval = InRange(state, kLinkPollIntervalRange, state.settings.LinkPollInterval);
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace qvrx {

class StatusLine;
struct LinkShared;

struct SettingRange {
  const char* name;  // as the status line names it
  std::int32_t low;
  std::int32_t high;
  std::int32_t fallback;  // the default, taken for a value out of range (per channel: see below)
};

// The poll timing dialog's limits: Busy and Aktiv 1 to 100, Standby 1 to 200, the wait until
// standby 1 to 200 seconds.
// The three poll rates have a default per channel (monitor, sessions 1 to 4), given to InRange.
inline constexpr SettingRange kPollBusyRange{"PollBusy", 1, 100, 0};
inline constexpr SettingRange kPollActiveRange{"PollActive", 1, 100, 0};
inline constexpr SettingRange kPollStandbyRange{"PollStandby", 1, 200, 0};
inline constexpr std::int32_t kDefaultPollBusy[5] = {4, 6, 6, 8, 8};
inline constexpr std::int32_t kDefaultPollActive[5] = {6, 10, 10, 12, 12};
inline constexpr std::int32_t kDefaultPollStandby[5] = {15, 30, 50, 80, 80};
inline constexpr SettingRange kStandbyWaitSecRange{"StandbyWaitSec", 1, 200, 25};
// No dialog edits these two. 0 switches the link-status requests off; at most one a minute.
inline constexpr SettingRange kLinkPollIntervalRange{"LinkPollInterval", 0, 2400, 50};
// Each attempt waits up to 2 s for the answer: at most 40 s before the TNC counts as lost.
inline constexpr SettingRange kMaxReadRetriesRange{"MaxReadRetries", 1, 20, 4};

// Which values out of range have been named already. Locked inside: the serial worker and the
// GUI thread both use it.
class RangeNotices {
 public:
  // True the first time this name and value come along.
  bool First(std::string_view name, std::int32_t value);

 private:
  std::mutex mutex_;
  std::set<std::pair<std::string, std::int32_t>> seen_;
};

// `value` when it lies in `range`, else `fallback` (the setting's default); a value out of range
// is reported as "QVRX.INI: <name> außerhalb des Bereichs (<value>)" the first time.
std::int32_t InRange(const SettingRange& range, std::int32_t value, std::int32_t fallback,
                     RangeNotices& notices, StatusLine& status);
// The same with the program's notices and status line, and the range's own default.
std::int32_t InRange(LinkShared& state, const SettingRange& range, std::int32_t value);
// With the default given: the poll rates, whose default is the channel's.
std::int32_t InRange(LinkShared& state, const SettingRange& range, std::int32_t value,
                     std::int32_t fallback);

}  // namespace qvrx
