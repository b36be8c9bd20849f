// A text file read in the same pieces as TextFileReader (a fixed buffer per line, CR LF read as
// LF), through a large buffer of its own, from any position, telling where each piece starts.
// Large lists are indexed by these positions and read again from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvrx {

class SeekableTextReader {
 public:
  static constexpr std::size_t kReadSize = 64 * 1024;

  // Reads the open descriptor `fd` (not taken over) from byte `start`, `readSize` bytes at a
  // time.
  SeekableTextReader(int fd, std::int64_t start, std::size_t readSize = kReadSize);

  // As TextFileReader::ReadLine; Start() is then the file position of the piece's first byte.
  bool ReadLine(std::string& line, std::size_t bufferSize);
  std::int64_t Start() const { return start_; }
  // A read of the file failed (rather than ended); ReadLine gives false from then on.
  bool Failed() const { return failed_; }

 private:
  // The next byte, or -1 at the end of the file or after a failure.
  int Get();
  void Unget() { --next_; }
  bool Refill();

  int fd_;
  std::vector<char> buffer_;
  std::int64_t bufferStart_;  // file position of buffer_[0]
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
  std::int64_t start_ = 0;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace qvrx
