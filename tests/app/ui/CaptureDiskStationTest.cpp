// A GoText block from a station on the TNC simulator, captured by the whole program while the
// disk fills up: the block ends with the abort notice, a box names the file and the system's
// reason, the partial file stays, and the next block with room again is saved whole.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>

#include "app/ui/Station.h"
#include "core/ProgramState.h"
#include "support/FullDisk.h"
#include "support/StationFixture.h"
#include "support/TempDir.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

constexpr int kDeadlineMs = 15000;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CaptureDiskStationTest : public test::StationFixture {};

TEST_F(CaptureDiskStationTest, ABlockOnAFullDiskEndsWithTheAbortNoticeAndABox) {
  ASSERT_TRUE(StartSimulator());
  std::filesystem::create_directory("cap");
  ASSERT_TRUE(WriteStationSettings(sim.SlavePath(), [](Settings& s) {
    s.ConnectTextActive = 0;
    s.GoTextDir = "cap";
  }));
  MakeStation();
  ASSERT_TRUE(station->Startup()) << testing::PrintToString(prompts.Summary());
  ASSERT_TRUE(QTest::qWaitFor([&] { return station->state.TncSynced.load(); }, kDeadlineMs));
  ProgramState& state = station->state;
  ASSERT_EQ(sim.Control("connect 1 DL4DDD"), "");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return state.channels[1].LinkState == TncLinkState::kInfoTransfer; }, kDeadlineMs));
  ASSERT_EQ(sim.SendLine(1, "Hallo."), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(1), "Hallo.\n"); }, kDeadlineMs));

  const std::string file = "cap/REPORT.TXT";
  {
    test::FullDisk disk({"REPORT.TXT"}, 30);
    for (const char* line : {" go_text. REPORT.TXT", "zeile 1", "zeile 2", " stop_text."})
      ASSERT_EQ(sim.SendLine(1, line), "");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          for (const auto& s : prompts.shown)
            if (s.title == file) return true;
          return false;
        },
        kDeadlineMs))
        << testing::PrintToString(prompts.Summary());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Contains(ViewText(1), " stop_text.\n"); }, kDeadlineMs));
  }
  int boxes = 0;
  for (const auto& s : prompts.shown) {
    if (s.title != file) continue;
    ++boxes;
    EXPECT_EQ(s.text,
              "Sorry - diese Datei konnte nicht geschrieben werden.\nGrund: No space left on "
              "device\n\n");
  }
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(state.status.Text(), "GoTextSave abgebrochen (1)");
  EXPECT_FALSE(state.channels[1].LogActive);
  EXPECT_EQ(test::ReadBytes(file),
            std::string(" go_text. REPORT.TXT\r\nzeile 1\r\n").substr(0, 30));

  // With room again the next block is saved whole.
  for (const char* line : {" go_text. REPORT.TXT", "zeile 1", " stop_text."})
    ASSERT_EQ(sim.SendLine(1, line), "");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return state.status.Text() == "GoTextSave Ende (1)"; }, kDeadlineMs))
      << state.status.Text();
  EXPECT_EQ(test::ReadBytes(file), " go_text. REPORT.TXT\r\nzeile 1\r\n stop_text.\r\n");
}

}  // namespace
}  // namespace qvrx
