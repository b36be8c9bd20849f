// A fresh directory under the system temp dir for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tncsim::test {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tncsim-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    // The error_code overload reports a failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps line ends as given. The stream closes on return, so the caller can read
    // the file at once.
    std::ofstream out(File(name), std::ios::binary);
    out << bytes;
    return File(name);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tncsim::test
