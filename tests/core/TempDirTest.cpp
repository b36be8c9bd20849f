// The tests' temporary directories: made fresh, removed whole, and never a fallback to a folder
// the helper did not make.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/TempDir.h"

namespace qvrx::test {
namespace {

namespace fs = std::filesystem;

// Points TMPDIR somewhere for the life of the object.
class TmpDirVariable {
 public:
  explicit TmpDirVariable(const std::string& value) {
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpDirVariable() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST(TempDirTest, IsFreshAndRemovedWithItsContents) {
  fs::path made;
  {
    TempDir dir;
    made = dir.Path();
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_TRUE(fs::is_empty(made));
    fs::create_directory(made / "sub");
    dir.Write("sub/../a.txt", "x");
    EXPECT_EQ(ReadBytes(dir.File("a.txt")), "x");
    TempDir other;
    EXPECT_NE(other.Path(), made);
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST(TempDirTest, ScopedOneIsTheCurrentDirectoryAndRestoresThePrevious) {
  const fs::path before = fs::current_path();
  std::string inside;
  {
    ScopedTempDir dir;
    inside = dir.Path();
    EXPECT_EQ(fs::current_path(), fs::path(inside));
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(inside));
}

// When mkdtemp fails the helper must not take the system's temporary folder (or any folder it
// did not make) as its own: it would remove everything in it when it goes.
TEST(TempDirTest, FailsHardWhenNoDirectoryCanBeMade) {
  TempDir outer;
  const std::string keep = outer.Write("keep.txt", "still here");
  const std::string nested = (outer.Path() / "not-there").string();
  {
    TmpDirVariable tmp(nested);  // a folder that does not exist: mkdtemp fails
    EXPECT_THROW(TempDir{}, std::runtime_error);
    EXPECT_THROW(ScopedTempDir{}, std::runtime_error);
  }
  {
    TmpDirVariable tmp(outer.Path().string());
    // A folder the user may not write into (root may write anywhere).
    fs::permissions(outer.Path(), fs::perms::owner_write, fs::perm_options::remove);
    if (::geteuid() != 0) {
      EXPECT_THROW(TempDir{}, std::runtime_error);
    }
    fs::permissions(outer.Path(), fs::perms::owner_write, fs::perm_options::add);
  }
  EXPECT_EQ(ReadBytes(keep), "still here");
  EXPECT_TRUE(fs::is_directory(outer.Path()));
}

}  // namespace
}  // namespace qvrx::test
