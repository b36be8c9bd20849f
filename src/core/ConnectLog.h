// The connect-status messages of the TNC on their way to the logbook: the serial worker adds
// each one as it arrives, the GUI thread's once-a-second check takes them all in that order, so
// a burst of connects and disconnects between two checks loses none.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qvrx {

struct ConnectLogEntry {
  int channel;
  std::string text;  // code page 850, as the TNC sent it, cut as ConnectStatusText cuts it
};

class ConnectLogQueue {
 public:
  // More than a second's worth of messages at any line speed; beyond it the oldest wait on.
  static constexpr std::size_t kMaxWaiting = 1000;

  // False when the queue was full and the message was not kept.
  bool Add(int channel, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (pending_.size() >= kMaxWaiting) return false;
    pending_.push_back({channel, std::string(text)});
    return true;
  }
  std::vector<ConnectLogEntry> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<ConnectLogEntry> pending_;
};

}  // namespace qvrx
