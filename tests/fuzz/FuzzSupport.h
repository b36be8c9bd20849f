// What the fuzz targets share: quiet doubles of the seams (no boxes, no tones, no events kept, so
// that a long run does not grow), a working directory for the files a target writes, a reader of
// the input's option bytes and a check that stops the run with a message.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Prompts.h"
#include "hostlink/LinkEvents.h"
#include "platform/Tones.h"
#include "support/TempDir.h"

// A broken promise of the code under test: told on standard error, then abort() so that
// libFuzzer keeps the input and the replay test fails.
#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace qvrx::fuzz {

// Answers every question with "no" / "cancel" and keeps nothing.
class QuietPrompts : public Prompts {
 public:
  void Message(const std::string&, const std::string&, BoxIcon) override { ++boxes; }
  bool YesNo(const std::string&, const std::string&) override { return false; }
  void Information(const std::string&, const std::string&, const std::string&) override {}
  bool OpenFile(const std::string&, const std::string&, std::string&) override { return false; }
  bool SaveAsFile(const std::string&, const std::string&, std::string&) override { return false; }
  int FileExists(const std::string&) override { return kBtnCancel; }
  bool FileName(const std::string&, std::string&, bool, int&) override { return false; }
  bool LineInput(const std::string&, std::string&) override { return false; }
  bool PortParameters(Settings&) override { return false; }
  void BusyPointer(bool) override {}
  int boxes = 0;
};

class QuietTones : public Tones {
 public:
  void Beep(int, int, bool) override {}
};

class QuietLinkEvents : public LinkEvents {
 public:
  void InitProgress(int) override {}
  void PostCommand(int) override {}
  void QrvMatch(int entry) override { FUZZ_CHECK(entry >= 1 && entry <= 5); }
};

// A fresh temporary directory that is the current directory for the whole run (removed at exit).
inline const std::filesystem::path& WorkDir() {
  static const test::ScopedTempDir dir;
  static const std::filesystem::path path = dir.Path();
  return path;
}

// The input as a few option bytes in front and the rest.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next byte, or 0 when none is left.
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  // Everything not taken yet.
  std::string_view Rest() const {
    return {reinterpret_cast<const char*>(data_) + pos_, size_ - pos_};
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  test::WriteBytes(path.string(), std::string(bytes));
}

// How many descriptors the process holds open: a reader that forgets to close shows here.
inline int OpenDescriptors() {
  int count = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++count;
    ::closedir(d);
  }
  return count;
}

// CR LF as LF, as the text readers give the lines.
inline std::string CrLfAsLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace qvrx::fuzz
