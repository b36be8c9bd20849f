// A fresh temporary directory that becomes the current directory for the life of the object,
// so tests never touch the user's files.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace qvrx::test {

class ScopedTempDir {
 public:
  ScopedTempDir() {
    char pattern[] = "/tmp/qvrx-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    path_ = made ? made : "/tmp";
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path previous_;
};

}  // namespace qvrx::test
