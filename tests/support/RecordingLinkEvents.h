// Test double of the worker's event sink: keeps every call in order.
#pragma once

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "hostlink/LinkEvents.h"
#include "support/RecordingLinkEvents.h"

namespace qvrx {

// Test double: keeps every call in order, e.g. "InitProgress 4", "PostCommand 195".
class RecordingLinkEvents : public LinkEvents {
 public:
  void InitProgress(int line) override { Add("InitProgress " + std::to_string(line)); }
  void PostCommand(int command) override { Add("PostCommand " + std::to_string(command)); }
  void QrvMatch(int entry) override { Add("QrvMatch " + std::to_string(entry)); }
  // Counted apart from the calls above: the worker wakes the clock after many exchanges.
  void WakeClock() override {
    ++wakeups;
    if (onWakeClock) onWakeClock();
  }
  std::atomic<int> wakeups{0};
  // Called on the worker's thread; set it before the worker runs.
  std::function<void()> onWakeClock;
  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // How often `call` came.
  std::size_t Count(const std::string& call) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count(calls_.begin(), calls_.end(), call));
  }

 private:
  void Add(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

}  // namespace qvrx
