// Timed tasks of the simulated TNC (connect outcomes, acknowledgements, scenario lines),
// run from the engine's clock, never from a real timer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <vector>

#include "tnc/Text.h"

namespace tncsim {

class Scheduler {
 public:
  using Task = std::function<void(Time due)>;

  void At(Time due, Task task);
  std::optional<Time> Next() const;
  // Runs the earliest task if it is due at or before `now`; false when none is due.
  bool RunOne(Time now);
  void Clear();

 private:
  struct Entry {
    Time due;
    std::uint64_t order;
    Task task;
  };
  struct Later {
    bool operator()(const Entry& a, const Entry& b) const {
      return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
  };
  std::priority_queue<Entry, std::vector<Entry>, Later> queue_;
  std::uint64_t nextOrder_ = 0;
};

}  // namespace tncsim
