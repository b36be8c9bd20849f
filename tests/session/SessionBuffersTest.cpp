/*
 * Checks that the text of each channel's view survives in a SESSIONn.SAV file and comes back from
 * it. The fixture hangs one in-memory view on every channel's TextCtl, and SaveBuffer and
 * RestoreBuffer reach the text through that pointer, so a test steers them by filling, swapping or
 * clearing it. On disk each line ends in CR LF, in the view in a single LF. Both calls answer 1
 * when done and 0 otherwise, and the recorded prompts show whether the user was told.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "session/SessionBuffers.h"
#include "support/FullDisk.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class SessionBuffersTest : public ::testing::Test {
 protected:
  SessionBuffersTest() {
    for (int ch = 0; ch < kChannels; ++ch) {
      // The limit must be in place before a restore, as it decides how much of a long file the
      // view takes.
      views[ch].SetTextLimit(state->channels[ch].TextLimit);
      state->channels[ch].TextCtl = &views[ch];
    }
  }
  // Declared first, so it is set up before the other members and outlives them.
  test::ScopedTempDir dir;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  std::array<MemoryTextView, kChannels> views;
  ScriptedPrompts prompts;
};

TEST_F(SessionBuffersTest, SavesEveryChannelAsCp850WithCrLf) {
  views[0].SetText("fm DB0ABC to CQ\n");
  views[1].SetText("Gr\x81\xe1 aus M\x81nchen\nzweite Zeile\n");  // cp850 ü and ß
  views[3].SetText("ohne Zeilenende");
  views[4].SetText("CR LF\r\nnur CR\rnur LF\n");  // line ends as stations send them
  // The result counts saved channels. Channel 2 has an empty view and still counts, leaving an
  // empty file.
  EXPECT_EQ(SaveSessionBuffers(*state, prompts), 5);
  EXPECT_EQ(ReadBytes("SESSION0.SAV"), "fm DB0ABC to CQ\r\n");
  EXPECT_EQ(ReadBytes("SESSION1.SAV"), "Gr\x81\xe1 aus M\x81nchen\r\nzweite Zeile\r\n");
  EXPECT_TRUE(std::filesystem::exists("SESSION2.SAV"));
  EXPECT_EQ(ReadBytes("SESSION2.SAV"), "");
  EXPECT_EQ(ReadBytes("SESSION3.SAV"), "ohne Zeilenende");
  EXPECT_EQ(ReadBytes("SESSION4.SAV"), "CR LF\r\nnur CR\r\nnur LF\r\n");
  EXPECT_EQ(state->channels[1].TextBuf, views[1].Text());
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(prompts.busyDepth, 0);
  EXPECT_FALSE(std::filesystem::exists("SESSION1.$$$"));
}

TEST_F(SessionBuffersTest, RestoreGivesBackWhatWasSaved) {
  // Mixes the line ends: the CR LF and the lone CR each become one LF, while the two LFs stay two,
  // so the empty line survives.
  const std::string text = "Zeile 1\r\nZeile 2 mit \x84 und \r im Text\n\nEnde";
  views[2].SetText(text);
  ASSERT_EQ(SaveBuffer(*state, prompts, 2), 1);
  // A new, empty view proves that the text comes from the file and not from what views[2] still
  // holds.
  MemoryTextView fresh;
  fresh.SetTextLimit(kSessionTextLimit);
  state->channels[2].TextCtl = &fresh;
  EXPECT_EQ(RestoreBuffer(*state, prompts, 2), 1);
  // The same lines; each line end comes back as one LF.
  EXPECT_EQ(fresh.Text(), "Zeile 1\nZeile 2 mit \x84 und \n im Text\n\nEnde");
  EXPECT_EQ(prompts.busyDepth, 0);
}

TEST_F(SessionBuffersTest, MissingFileIsNoErrorAndLeavesTheView) {
  views[4].SetText("schon da");
  EXPECT_EQ(RestoreBuffer(*state, prompts, 4), 0);
  EXPECT_EQ(views[4].Text(), "schon da");
  EXPECT_TRUE(prompts.shown.empty());
  std::filesystem::create_directory("SESSION3.SAV");  // not a file either
  EXPECT_EQ(RestoreBuffer(*state, prompts, 3), 0);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(SessionBuffersTest, OverlongFileFillsTheBufferAndIsKeptWholeAside) {
  struct Case {
    int channel;
    std::size_t kept;
  };
  // Channel 0, the monitor, keeps less than the others, so the cut has to follow the channel's own
  // limit.
  for (const Case& c : {Case{1, 19999}, Case{0, 5999}}) {
    SCOPED_TRACE(c.channel);
    prompts.shown.clear();
    std::string file;
    // Stops at 25002 bytes in 2176 lines. Without the CRs 22826 characters remain, enough to
    // overfill both views and to keep the index below inside the string.
    for (int i = 0; file.size() < 25000; ++i) file += "Zeile " + std::to_string(i) + "\r\n";
    const std::string name = SessionBufferFileName(c.channel);
    WriteBytes(name, file);
    EXPECT_EQ(RestoreBuffer(*state, prompts, c.channel), 1);
    std::string expected;
    for (std::size_t i = 0; expected.size() < c.kept; ++i) {
      if (file[i] != '\r') expected += file[i];
    }
    EXPECT_EQ(views[c.channel].Length(), static_cast<int>(c.kept));
    EXPECT_EQ(views[c.channel].Text(), expected);
    EXPECT_EQ(ReadBytes("SESSION" + std::to_string(c.channel) + ".BAK"), file);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, name);
    EXPECT_NE(prompts.shown[0].text.find(std::to_string(c.kept) + " Zeichen"), std::string::npos);
    EXPECT_NE(prompts.shown[0].text.find(".BAK"), std::string::npos);
  }
}

TEST_F(SessionBuffersTest, LineEndsCountAsOneCharacterAtTheLimit) {
  // 19997 letters and one CR LF: exactly 19998 characters plus one more.
  const std::string fits = std::string(19997, 'a') + "\r\nb";
  WriteBytes("SESSION1.SAV", fits);
  // The file has 20000 bytes but only 19999 characters once CR LF counts as one, so a check on the
  // byte size would raise a false notice.
  EXPECT_EQ(RestoreBuffer(*state, prompts, 1), 1);
  EXPECT_EQ(views[1].Length(), 19999);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_FALSE(std::filesystem::exists("SESSION1.BAK"));

  // One line feed more than fits: the notice, and nothing lost.
  WriteBytes("SESSION1.SAV", fits + "\r\n");
  // Now 20000 characters: the final LF is cut from the view, and only the .BAK still has it.
  EXPECT_EQ(RestoreBuffer(*state, prompts, 1), 1);
  EXPECT_EQ(views[1].Length(), 19999);
  EXPECT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(ReadBytes("SESSION1.BAK"), fits + "\r\n");
}

TEST_F(SessionBuffersTest, FailedWriteKeepsTheOldFileAndTheOthersAreSaved) {
  WriteBytes("SESSION2.SAV", "alter Inhalt\r\n");
  std::filesystem::create_directory("SESSION2.$$$");  // the write cannot be started
  for (int ch = 0; ch < kChannels; ++ch) views[ch].SetText("neu " + std::to_string(ch));
  // Channel 2 fails and is not counted; channels 3 and 4 come after it and must still be written.
  EXPECT_EQ(SaveSessionBuffers(*state, prompts), 4);
  EXPECT_EQ(ReadBytes("SESSION2.SAV"), "alter Inhalt\r\n");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Message");
  EXPECT_EQ(prompts.shown[0].title, "SESSION2.SAV");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(ReadBytes("SESSION4.SAV"), "neu 4");
  EXPECT_EQ(prompts.busyDepth, 0);
}

TEST_F(SessionBuffersTest, AFullDiskKeepsTheOldFileAndTheBoxNamesTheReason) {
  WriteBytes("SESSION1.SAV", "alter Inhalt\r\n");
  views[1].SetText(std::string(3000, 'n'));
  {
    // The inner block lifts the disk limit before the files are checked.
    test::FullDisk disk({"SESSION1.$$$"}, 100);
    EXPECT_EQ(SaveBuffer(*state, prompts, 1), 0);
  }
  EXPECT_EQ(ReadBytes("SESSION1.SAV"), "alter Inhalt\r\n");
  EXPECT_FALSE(std::filesystem::exists("SESSION1.$$$"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "SESSION1.SAV");
  EXPECT_EQ(
      prompts.shown[0].text,
      "Sorry - diese Datei konnte nicht angelegt werden.\nGrund: No space left on device\n\n");
}

TEST_F(SessionBuffersTest, ChannelWithoutWindowKeepsItsLastSave) {
  WriteBytes("SESSION3.SAV", "vom letzten Mal\r\n");
  state->channels[3].TextCtl = nullptr;
  // Without a view there is no text to save, and writing an empty file would destroy the last good
  // one.
  EXPECT_EQ(SaveBuffer(*state, prompts, 3), 0);
  EXPECT_EQ(ReadBytes("SESSION3.SAV"), "vom letzten Mal\r\n");
  // The file exists here, so the 0 comes from the missing view.
  EXPECT_EQ(RestoreBuffer(*state, prompts, 3), 0);
  EXPECT_NE(state->status.Text().find("SaveBuffer"), std::string::npos);
}

}  // namespace
}  // namespace qvrx
