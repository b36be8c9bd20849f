// Threads that are created suspended with a given stack size and resumed later.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace qvrx {

class SuspendedThread {
 public:
  // Creates the thread suspended: `entry` runs only after Resume(). `Id()` is -1 when the
  // system refused to create it. The stack holds at least `stackSize` bytes (the C library's
  // own share of a thread stack comes on top); `name` is cut to the 15 characters Linux keeps.
  SuspendedThread(std::function<void()> entry, std::size_t stackSize, const char* name);
  // A never-resumed thread is released and leaves without running the entry. A started one is
  // joined: the destructor waits for its entry to return, so that the thread never outlives
  // what the entry uses. The owner ends the entry first (its stop flag, its queue).
  ~SuspendedThread();
  SuspendedThread(const SuspendedThread&) = delete;
  SuspendedThread& operator=(const SuspendedThread&) = delete;

  long Id() const;       // the kernel's thread id, or -1
  bool Started() const;  // Resume() was called
  void Resume();         // lets the entry run; further calls do nothing
  // Raises the thread to the highest scheduling priority the system grants to this user:
  // real-time (SCHED_FIFO, else SCHED_RR) at the highest level allowed, else the lowest nice
  // value allowed, else it stays normal. May be called before Resume().
  // Returns false only when the system refuses the request for another reason than missing rights.
  bool SetTimeCritical();
  // Waits at most `ms` milliseconds for the entry to return; true when it has. False at once
  // for a thread that was never created.
  bool Join(int ms);
  // Waits for the entry to return, however long it takes. Returns at once for a thread that
  // was never created or never resumed.
  void Join();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qvrx
