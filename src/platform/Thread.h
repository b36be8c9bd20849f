// Threads that are created suspended with a given stack size and resumed later.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace qvrx {

class SuspendedThread {
public:
  // Creates the thread suspended: `entry` runs only after Resume(). `Id()` is -1 when the
  // system refused to create it.
  SuspendedThread(std::function<void()> entry, std::size_t stackSize, const char* name);
  ~SuspendedThread();  // joins when the entry has been started; a never-resumed thread is released
  SuspendedThread(const SuspendedThread&) = delete;
  SuspendedThread& operator=(const SuspendedThread&) = delete;

  long Id() const;
  bool Started() const;  // Resume() was called
  void Resume();          // lets the entry run; further calls do nothing
  // Raises the thread to the highest scheduling priority the system grants to this user.
  // Returns false only when the system refuses the request for another reason than missing rights.
  bool SetTimeCritical();
  // Waits at most `ms` milliseconds for the entry to return; true when it has.
  bool Join(int ms);
  // Leaves a thread that did not end running in the background at program exit.
  void Detach();

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qvrx
