// Line by line through the program's text files: CR LF on disk, LF in memory, code page 850
// bytes passed through unchanged. Lines are read into fixed buffers, so a line longer than the
// buffer comes as several pieces. A file edited by hand with LF alone, or whose last line has
// no line end, reads the same.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace qvrx {

class TextFileReader {
 public:
  explicit TextFileReader(const std::string& name);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  // The next piece, as a buffer of `bufferSize` characters with its terminating zero takes it:
  // at most bufferSize - 1 characters, up to and including the line end (LF; a CR before it is
  // dropped). False at the end of the file.
  bool ReadLine(std::string& line, std::size_t bufferSize);

 private:
  std::FILE* file_;
};

class TextFileWriter {
 public:
  // `append` adds to the end of an existing file; otherwise the file is created or truncated.
  TextFileWriter(const std::string& name, bool append);
  ~TextFileWriter();  // closes, if Close was not called
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // The size of the file when it was opened (the start of what this writer adds).
  long StartSize() const { return startSize_; }
  // Writes `text` with every LF as CR LF.
  void Write(std::string_view text);
  // Flushes, optionally forces the data onto the disk, and closes. True when every byte was
  // written; otherwise Error() holds the first errno.
  bool Close(bool sync = false);
  // As Close, but a failed write cuts the file back to the size it had when it was opened, so
  // that an append adds all or nothing.
  bool CloseOrRevert();
  int Error() const { return error_; }

 private:
  void Flush();
  void Fail(int error);

  int fd_ = -1;
  std::string pending_;  // written in large pieces
  long startSize_ = 0;
  int error_ = 0;
};

// Strips one trailing LF.
void StripLineEnd(std::string& line);

}  // namespace qvrx
