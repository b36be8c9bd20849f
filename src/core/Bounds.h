// Ranges for the numbers of QVRX.INI, applied where each number is used. The settings keep the
// value as the file holds it (so the file is written back as it was read); every use takes it
// through InRange, which gives the nearest value of the range and names a value out of range in
// the status line, once per run for each name and value.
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
struct ProgramState;

struct SettingRange {
  const char* name;  // as the status line names it
  std::int32_t low;
  std::int32_t high;
};

// The poll timing dialog's limits: Busy and Aktiv 1 to 100, Standby 1 to 200, the wait until
// standby 1 to 200 seconds.
inline constexpr SettingRange kPollBusyRange{"PollBusy", 1, 100};
inline constexpr SettingRange kPollActiveRange{"PollActive", 1, 100};
inline constexpr SettingRange kPollStandbyRange{"PollStandby", 1, 200};
inline constexpr SettingRange kStandbyWaitSecRange{"StandbyWaitSec", 1, 200};
// No dialog edits these two. 0 switches the link-status requests off; at most one a minute.
inline constexpr SettingRange kLinkPollIntervalRange{"LinkPollInterval", 0, 2400};
// Each attempt waits up to 2 s for the answer: at most 40 s before the TNC counts as lost.
inline constexpr SettingRange kMaxReadRetriesRange{"MaxReadRetries", 1, 20};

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

// `value` when it lies in `range`, else the nearer end of it; a value out of range is reported
// as "QVRX.INI: <name> außerhalb des Bereichs (<value>)" the first time.
std::int32_t InRange(const SettingRange& range, std::int32_t value, RangeNotices& notices,
                     StatusLine& status);
// The same with the program's notices and status line.
std::int32_t InRange(ProgramState& state, const SettingRange& range, std::int32_t value);

}  // namespace qvrx
