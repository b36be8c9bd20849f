// A mutex with a bounded wait that its owner may take again (recursive).
#pragma once

#include <mutex>

namespace qvrx {

class TimedRecursiveLock {
 public:
  // Waits at most `ms` milliseconds; true when the lock is now held by the caller.
  bool Request(int ms) { return mutex_.try_lock_for(std::chrono::milliseconds(ms)); }
  void Release() { mutex_.unlock(); }

 private:
  std::recursive_timed_mutex mutex_;
};

}  // namespace qvrx
