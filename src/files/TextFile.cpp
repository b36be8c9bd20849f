/*
 * Reads and writes text files through two classes that each own one open handle and release it in
 * the destructor. The reader takes single characters from a stdio stream and joins CR LF to LF.
 * The writer gathers converted text in memory and passes it on in blocks; its first error sticks,
 * so that later text is dropped and closing reports false.
 */
#include "files/TextFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileWrite.h"

namespace qvrx {

TextFileReader::TextFileReader(const std::string& name) : file_(std::fopen(name.c_str(), "rb")) {}

TextFileReader::~TextFileReader() {
  if (file_) std::fclose(file_);
}

bool TextFileReader::ReadLine(std::string& line, std::size_t bufferSize) {
  line.clear();
  if (!file_ || bufferSize < 2) return false;
  while (line.size() < bufferSize - 1) {
    int c = std::getc(file_);
    if (c == EOF) break;
    // CR LF counts as one character, even at the buffer's edge: with bufferSize 4, "abcd" CR LF
    // comes as "abc", then "d" LF. A CR before anything else stays in the text.
    if (c == '\r') {
      const int next = std::getc(file_);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file_);
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

TextFileWriter::TextFileWriter(const std::string& name, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  fd_ = ::open(name.c_str(), flags, 0666);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  if (append) {
    const off_t end = ::lseek(fd_, 0, SEEK_END);
    if (end > 0) startSize_ = static_cast<long>(end);
  }
}

TextFileWriter::~TextFileWriter() {
  if (fd_ >= 0) Close();
}

void TextFileWriter::Fail(int error) {
  // Zero in error_ means no failure, so a failure that brings no errno is kept as EIO.
  if (error_ == 0) error_ = error ? error : EIO;
}

void TextFileWriter::Write(std::string_view text) {
  if (fd_ < 0 || error_) return;
  for (char c : text) {
    if (c == '\n') pending_.push_back('\r');
    pending_.push_back(c);
  }
  if (pending_.size() >= 65536) Flush();
}

void TextFileWriter::Flush() {
  int error = 0;
  if (!error_ && !WriteFully(fd_, pending_, &error)) Fail(error);
  pending_.clear();
}

bool TextFileWriter::Close(bool sync) {
  // A second call ends here with false, because fd_ is -1 once the file is closed.
  if (fd_ < 0) return false;
  Flush();
  if (sync && !error_ && ::fsync(fd_) != 0) Fail(errno);
  if (::close(fd_) != 0) Fail(errno);
  fd_ = -1;
  return error_ == 0;
}

bool TextFileWriter::CloseOrRevert() {
  if (fd_ < 0) return false;
  Flush();
  if (error_) {
    // Best effort: the caller reports the failed write either way.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, startSize_);
  }
  return Close();
}

void StripLineEnd(std::string& line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
}

}  // namespace qvrx
