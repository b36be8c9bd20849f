/*
 * Keeps timed tasks in due order and runs them one per call, those due together in the order they
 * were added.
 */
#include "tnc/Scheduler.h"

namespace tncsim {

void Scheduler::At(Time due, Task task) { queue_.push(Entry{due, nextOrder_++, std::move(task)}); }

std::optional<Time> Scheduler::Next() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.top().due;
}

bool Scheduler::RunOne(Time now) {
  if (queue_.empty() || queue_.top().due > now) return false;
  // Copied out and popped before it runs, because a task may call At itself.
  Entry entry = queue_.top();
  queue_.pop();
  entry.task(entry.due);
  return true;
}

void Scheduler::Clear() {
  while (!queue_.empty()) queue_.pop();
}

}  // namespace tncsim
