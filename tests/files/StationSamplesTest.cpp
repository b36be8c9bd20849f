// The files a new station starts from (data/station, which run.sh and quorvex-station copy):
// nothing in them that goes on the air in someone else's name, and a logbook that is already
// there, so that the first connect writes its entry without the box about a missing logbook.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "files/Logbook.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;

const fs::path kStation = fs::path(QVRX_SOURCE_DIR) / "data" / "station";
const fs::path kDemo = fs::path(QVRX_SOURCE_DIR) / "data" / "demo";

// An amateur callsign: a prefix of one or two characters with a digit, a digit, and one to
// four letters (DL1AAA, DB0XYZ, 9A1AA, K1ABC), as a word of its own.
const std::regex kCallsign(
    R"((^|[^A-Za-z0-9])([A-Za-z]{1,2}|[0-9][A-Za-z]|[A-Za-z][0-9])[0-9][A-Za-z]{1,4}($|[^A-Za-z0-9]))");
// The demo's made-up places.
const std::regex kDemoPlace("Musterstadt|Beispielhausen|Neudorf", std::regex::icase);

// "FILE:LINE: text" for every line of the files in `folder` that `pattern` finds.
std::vector<std::string> Findings(const fs::path& folder, const std::regex& pattern) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::istringstream lines(test::ReadBytes(e.path().string()));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n)
      if (std::regex_search(line, pattern))
        out.push_back(e.path().filename().string() + ":" + std::to_string(n) + ": " + line);
  }
  return out;
}

TEST(StationSamplesTest, HoldNoCallsignAndNoMadeUpPlace) {
  ASSERT_TRUE(fs::is_directory(kStation));
  EXPECT_EQ(Findings(kStation, kCallsign), std::vector<std::string>{});
  EXPECT_EQ(Findings(kStation, kDemoPlace), std::vector<std::string>{});
  // The pattern does find the calls and places that the demo's files use.
  EXPECT_FALSE(Findings(kDemo, kCallsign).empty());
  EXPECT_FALSE(Findings(kDemo, kDemoPlace).empty());
  for (const char* call : {"DL1AAA", "DB0XYZ", "dl2bbb", "9A1AA", "K1ABC", "DL1AAA-2"})
    EXPECT_TRUE(std::regex_search(std::string("an ") + call + ".", kCallsign)) << call;
  for (const char* word : {"CP850", "TNC2", "JO40AA", "AX25", "7plus", "438.300", "S1"})
    EXPECT_FALSE(std::regex_search(std::string("an ") + word + ".", kCallsign)) << word;
}

TEST(StationSamplesTest, TheLogbookIsEmptyAndTheFirstEntryShowsNoBox) {
  const std::string sample = test::ReadBytes((kStation / kLogbookFile).string());
  std::string header;
  for (char c : LogbookHeader()) header += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(sample, header);

  // A new station: the copy of the samples' logbook takes the first entry without a box.
  test::ScopedTempDir dir;
  fs::copy_file(kStation / kLogbookFile, kLogbookFile);
  ProgramState state;
  ScriptedPrompts prompts;
  ASSERT_TRUE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DL2BBB"));
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(test::ReadBytes(kLogbookFile),
            header + "\r\n DL1ABC     -       (1) CONNECTED to DL2BBB");

  // Deleted later, the logbook is announced and made anew.
  fs::remove(kLogbookFile);
  ASSERT_TRUE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) DISCONNECTED fm DL2BBB"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.LOG");
  EXPECT_EQ(test::ReadBytes(kLogbookFile),
            header + "\r\n DL1ABC     -       (1) DISCONNECTED fm DL2BBB");
}

}  // namespace
}  // namespace qvrx
