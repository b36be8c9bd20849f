// The program's signal set-up: a write refused by the file-size limit fails and is cleaned up
// instead of killing the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "app/ui/SignalBridge.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

TEST(SignalBridgeTest, AWriteOverTheFileSizeLimitFailsAndLeavesNoTemporaryFile) {
  test::EnsureApp();
  test::TempDir dir;
  const std::string target = dir.File("QVRX.INI");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SignalBridge bridge([] {});
    const rlimit limit{512, 512};  // far below the settings file's size
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    Settings s;
    SetDefaults(s, 1024, 768);
    const bool written = WriteSettingsFile(target, s, nullptr);
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
      (void)e;
      ++leftovers;
    }
    ::_exit(written ? 11 : leftovers != 0 ? 12 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "11: reported as written, 12: files left behind";
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace qvrx
