// A short text that one thread writes and another reads (channel status texts, the TNC answer
// text). Every access copies under a lock, so a reader never sees half a text.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

namespace qvrx {

class SharedText {
 public:
  explicit SharedText(std::size_t capacity, std::string_view text = {})
      : capacity_(capacity), text_(text.substr(0, capacity - 1)) {}
  // Keeps at most capacity - 1 characters, as the fixed buffer with its zero byte did.
  void Set(std::string_view text) {
    std::lock_guard lock(mutex_);
    text_.assign(text.substr(0, capacity_ - 1));
  }
  // Appends what still fits; returns false when something had to be cut.
  bool Append(std::string_view text) {
    std::lock_guard lock(mutex_);
    const std::size_t room = capacity_ - 1 - text_.size();
    text_.append(text.substr(0, room));
    return text.size() <= room;
  }
  std::string Get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  std::size_t Capacity() const { return capacity_; }

 private:
  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace qvrx
