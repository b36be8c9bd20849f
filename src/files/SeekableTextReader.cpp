/*
 * Reads text pieces from a descriptor through a buffer filled by pread, which takes its position
 * as an argument and leaves the descriptor's own offset alone. ReadLine takes bytes from Get,
 * which calls Refill when the buffer is used up. The end of the file and a failure are both
 * remembered, so no read is tried after either.
 */
#include "files/SeekableTextReader.h"

#include <unistd.h>

#include <cerrno>

namespace qvrx {

SeekableTextReader::SeekableTextReader(int fd, std::int64_t start, std::size_t readSize)
    : fd_(fd), buffer_(readSize ? readSize : 1), bufferStart_(start < 0 ? 0 : start) {}

bool SeekableTextReader::Refill() {
  if (ended_ || failed_) return false;
  // Must come before filled_ is cleared: the next read starts where the old buffer ended.
  bufferStart_ += static_cast<std::int64_t>(filled_);
  filled_ = next_ = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer_.data(), buffer_.size(), bufferStart_);
    if (n > 0) {
      filled_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failed_ = true;
    } else {
      ended_ = true;
    }
    return false;
  }
}

int SeekableTextReader::Get() {
  if (next_ == filled_ && !Refill()) return -1;
  return static_cast<unsigned char>(buffer_[next_++]);
}

bool SeekableTextReader::ReadLine(std::string& line, std::size_t bufferSize) {
  line.clear();
  start_ = bufferStart_ + static_cast<std::int64_t>(next_);
  if (failed_ || bufferSize < 2) return false;
  while (line.size() < bufferSize - 1) {
    int c = Get();
    if (c < 0) break;
    if (c == '\r') {
      const int next = Get();
      if (next == '\n') {
        c = '\n';
      } else if (next >= 0) {
        // Works even if Get has just refilled the buffer, as next_ is then 1.
        Unget();
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // After a failed read the piece is given up, even if line already holds characters.
  return !failed_ && !line.empty();
}

}  // namespace qvrx
