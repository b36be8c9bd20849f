// A mutex with a bounded wait that its owner may take again (recursive).
#pragma once

#include <mutex>

namespace qvrx {

class TimedRecursiveLock {
 public:
  // Waits at most `ms` milliseconds; true when the lock is now held by the caller.
  bool Request(int ms) {
#ifdef __SANITIZE_THREAD__
    // The thread sanitizer of GCC 12 does not see pthread_mutex_clocklock, which a wait on the
    // steady clock uses, and would miss the lock; a wait on the system clock it sees.
    return mutex_.try_lock_until(std::chrono::system_clock::now() + std::chrono::milliseconds(ms));
#else
    return mutex_.try_lock_for(std::chrono::milliseconds(ms));
#endif
  }
  void Release() { mutex_.unlock(); }

 private:
  std::recursive_timed_mutex mutex_;
};

}  // namespace qvrx
