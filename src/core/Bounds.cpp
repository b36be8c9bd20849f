/*
 * Replaces a setting outside its range at the point of use and reports it once. The short forms of
 * InRange end in the long one, which asks RangeNotices before it writes to the status line.
 */
#include "core/Bounds.h"

#include "core/LinkShared.h"
#include "core/StatusLine.h"

namespace qvrx {

bool RangeNotices::First(std::string_view name, std::int32_t value) {
  std::lock_guard lock(mutex_);
  // The insert succeeds only for a new pair: PollBusy 0 is named once, and PollBusy 101 later is
  // named again.
  return seen_.emplace(std::string(name), value).second;
}

std::int32_t InRange(const SettingRange& range, std::int32_t value, std::int32_t fallback,
                     RangeNotices& notices, StatusLine& status) {
  if (value >= range.low && value <= range.high) return value;
  if (notices.First(range.name, value))
    status.ReportInternalError(std::string("QVRX.INI: ") + range.name + " außerhalb des Bereichs",
                               value);
  return fallback;
}

std::int32_t InRange(LinkShared& state, const SettingRange& range, std::int32_t value) {
  return InRange(range, value, range.fallback, state.RangeNotices, state.status);
}

std::int32_t InRange(LinkShared& state, const SettingRange& range, std::int32_t value,
                     std::int32_t fallback) {
  return InRange(range, value, fallback, state.RangeNotices, state.status);
}

}  // namespace qvrx
