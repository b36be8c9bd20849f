// The status display at the right of the control window: the status text, where internal
// failures and notices of what was done are shown, and the receive rates sampled by the poll
// clock.
#pragma once

#include <array>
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
  // A notice of something done or seen ("Settings gespeichert", a capture that began, the
  // farewell), in the same "%s (%d)" form and with the same rules.
  void ShowNotice(std::string_view text, int number);
  // Replaces the status text as it stands, without a number.
  void SetText(std::string_view text);
  std::string Text() const;
  // True once after each change: the control window redraws its status area.
  bool TakeRefresh() { return refresh_.exchange(false); }
  void RequestRefresh() { refresh_ = true; }
  // A refresh waits (without taking it).
  bool RefreshPending() const { return refresh_.load(); }

  // The receive rates of channels 0, 1 and 2 in bytes per second, from the first sample on.
  void SetRates(int monitor, int session1, int session2);
  // "Byte/s: %d/%d/%d " once rates were set, "Byte/s: -/-/- " before.
  std::string RatesText() const;

 private:
  mutable std::mutex mutex_;
  void SetNumbered(std::string_view text, int number);

  std::string text_;
  std::atomic<bool> refresh_{false};
  bool ratesValid_ = false;  // guarded by mutex_, as are the rates
  std::array<int, 3> rates_{};
};

}  // namespace qvrx
