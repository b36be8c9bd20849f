// The status text at the right of the control window, where internal failures are reported.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace qvrx {

class StatusLine {
public:
  // "%s (%d)" into the status text; the control window shows it at its next tick.
  // Never blocks for long and never fails; a newer report replaces an older one.
  void ReportInternalError(std::string_view text, int number);
  // Replaces the status text as it stands ("Settings gespeichert", ...).
  void SetText(std::string_view text);
  std::string Text() const;
  // True once after each change: the control window redraws its status area.
  bool TakeRefresh() { return refresh_.exchange(false); }
  void RequestRefresh() { refresh_ = true; }

private:
  mutable std::mutex mutex_;
  std::string text_;
  std::atomic<bool> refresh_{false};
};

}  // namespace qvrx
