// Answer bytes as the TNC sends them, for the frame reader; -1 (a read time-out) once they are
// used up.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "hostlink/FrameReader.h"

namespace qvrx::test {

class BytesSource : public ByteSource {
 public:
  explicit BytesSource(std::string bytes) : bytes_(std::move(bytes)) {}
  int ReadByte() override {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
  }
  void FlushInput() override {
    pos_ = bytes_.size();
    ++flushes;
  }
  std::size_t Left() const { return bytes_.size() - pos_; }
  int flushes = 0;

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
};

}  // namespace qvrx::test
