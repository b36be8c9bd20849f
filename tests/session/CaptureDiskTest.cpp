// A capture on a disk that fills up: the block ends at the failed write with the abort notice,
// its partial file stays, and the failure waits for its box with the file's name and reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "session/Capture.h"
#include "support/FullDisk.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;

class CaptureDiskTest : public ::testing::Test {
 protected:
  CaptureDiskTest() {
    state.settings.SevenPlusDir = dir.Path().string();
    state.settings.GoTextDir = dir.Path().string();
  }
  void Line(const std::string& text) {
    for (char ch : text + "\r\n") ScanReceivedChar(state, 1, ch);
  }

  test::TempDir dir;
  ProgramState state;
};

TEST_F(CaptureDiskTest, AFullDiskBreaksTheBlockOffAndKeepsWhatWasWritten) {
  const std::string sevenHeader = " go_7+. 001 of 001 ARCHIV.7PL 0012345 012 001234 (7PLUS v2.1)";
  struct Case {
    const char* what;
    std::string header, file, stop, abort;
    std::size_t room;  // bytes the disk takes of the file
  };
  const Case cases[] = {
      {"GoText, full in the middle", " go_text. REPORT.TXT", "REPORT.TXT", " stop_text.",
       "GoTextSave abgebrochen (1)", 30},
      {"GoText, full at once", " go_text. REPORT.TXT", "REPORT.TXT", " stop_text.",
       "GoTextSave abgebrochen (1)", 0},
      {"GoText, full at the stop line", " go_text. REPORT.TXT", "REPORT.TXT", " stop_text.",
       "GoTextSave abgebrochen (1)", 22 + 9 + 9},
      {"7plus, full in the middle", sevenHeader, "ARCHIV.P01", " stop_7+. (ARCHIV.P01/01)",
       "7+Save abgebrochen (1)", 70},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fs::remove(dir.Path() / k.file);
    const std::string full = k.header + "\r\nzeile 1\r\nzeile 2\r\n" + k.stop + "\r\n";
    {
      test::FullDisk disk({k.file}, k.room);
      Line(k.header);
      Line("zeile 1");
      Line("zeile 2");
      Line(k.stop);
    }
    EXPECT_EQ(state.status.Text(), k.abort);
    EXPECT_FALSE(state.channels[1].LogActive);
    EXPECT_EQ(state.channels[1].GoTextActive + state.channels[1].SevenPlusActive, 0);
    // The partial file stays, exactly as far as the disk took it.
    ASSERT_TRUE(fs::exists(dir.Path() / k.file));
    EXPECT_EQ(test::ReadBytes((dir.Path() / k.file).string()), full.substr(0, k.room));
    const std::vector<WriteFailure> failures = state.WriteFailures.Take();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, (dir.Path() / k.file).string());
    EXPECT_EQ(failures[0].error, ENOSPC);
  }

  // With room again the next block is saved whole and ends as always.
  Line(" go_text. REPORT.TXT");
  Line("zeile 1");
  Line(" stop_text.");
  EXPECT_EQ(state.status.Text(), "GoTextSave Ende (1)");
  EXPECT_EQ(test::ReadBytes((dir.Path() / "REPORT.TXT").string()),
            " go_text. REPORT.TXT\r\nzeile 1\r\n stop_text.\r\n");
  EXPECT_TRUE(state.WriteFailures.Take().empty());
}

}  // namespace
}  // namespace qvrx
