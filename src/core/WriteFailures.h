// Files that could not be written at a moment when no box may open (inside the text fetch,
// with the ring locked): the poll clock shows them after its tick, the shutdown before the end.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace qvrx {

struct WriteFailure {
  std::string file;  // UTF-8, as the program named it
  int error;         // errno
};

class WriteFailureQueue {
 public:
  void Add(std::string file, int error) {
    std::lock_guard lock(mutex_);
    pending_.push_back({std::move(file), error});
  }
  std::vector<WriteFailure> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<WriteFailure> pending_;
};

}  // namespace qvrx
