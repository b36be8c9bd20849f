/*
 * Checks the key=value file QVRX.EXT at three levels. First ExtSettings alone: what Load accepts,
 * how Set and Erase change single lines, and that all other text survives. Then the Apply and
 * Store pairs, which carry entries into ProgramState or ComNames and back. Last LoadSettings and
 * SaveSettings, which handle the file together with QVRX.INI. The usual path is load, apply,
 * change the state, store, save, and the tests compare the resulting text byte for byte, since
 * line order and foreign lines must be kept.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/ExtSettings.h"
#include "control/Layout.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "core/ProgramState.h"
#include "platform/ComNames.h"
#include "support/FakeWindows.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

class ExtSettingsTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::string File() const { return dir.File("QVRX.EXT"); }
};

TEST_F(ExtSettingsTest, RoundTripKeepsUnknownKeysNotesAndOrder) {
  test::WriteBytes(File(),
                   "# Quorvex/2 extensions\n"
                   "com2=/dev/ttyUSB0\r\n"
                   "charset3 = cp437\n"
                   "\n"
                   "poll.fast=1\n");
  ExtSettings ext;
  std::vector<int> damaged;
  ASSERT_EQ(ext.Load(File(), &damaged), ExtSettings::LoadResult::Read);
  EXPECT_TRUE(damaged.empty());
  // The line ended in \r\n, and the \r must not become part of the device name.
  EXPECT_EQ(ext.Get("com2"), "/dev/ttyUSB0");
  EXPECT_EQ(ext.Get("charset3"), "cp437");
  EXPECT_EQ(ext.Get("com1"), std::nullopt);

  // An existing key is rewritten in its own place, here with a plain \n, while a new key such as
  // com4 goes to the end.
  ext.Set("com2", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0");
  ext.Set("com4", "/dev/ttyACM0");
  ASSERT_TRUE(ext.Save(File()));
  EXPECT_EQ(test::ReadBytes(File()),
            "# Quorvex/2 extensions\n"
            "com2=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\n"
            "charset3 = cp437\n"  // untouched lines stay as they were written
            "\n"
            "poll.fast=1\n"
            "com4=/dev/ttyACM0\n");

  ExtSettings again;
  ASSERT_EQ(again.Load(File()), ExtSettings::LoadResult::Read);
  // Reading back what was saved gives the same text, so repeated starts do not slowly change the
  // file.
  EXPECT_EQ(again.Text(), ext.Text());
  EXPECT_EQ(again.Get("com4"), "/dev/ttyACM0");
  EXPECT_EQ(again.Get("poll.fast"), "1");
}

TEST_F(ExtSettingsTest, DamagedLinesAreSkippedNamedAndKept) {
  test::WriteBytes(File(),
                   "com1=/dev/ttyUSB1\n"
                   "just some words\n"    // no '='
                   "=/dev/ttyS1\n"        // no key
                   "com 3=/dev/ttyS2\n"   // a key with a space
                   "com4=/dev/tty\xff\n"  // not UTF-8
                   "com2=/dev/ttyÄ\n");   // UTF-8 is fine
  ExtSettings ext;
  std::vector<int> damaged;
  ASSERT_EQ(ext.Load(File(), &damaged), ExtSettings::LoadResult::Read);
  // Line numbers count from 1 and include every line of the file, so the good com1 line is number
  // 1.
  EXPECT_EQ(damaged, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(ext.Get("com1"), "/dev/ttyUSB1");
  EXPECT_EQ(ext.Get("com2"), "/dev/ttyÄ");
  EXPECT_EQ(ext.Get("com4"), std::nullopt);
  EXPECT_EQ(ext.Get("com 3"), std::nullopt);
  // Rewritten, the damaged lines stay for the user to mend.
  ext.Set("com1", "/dev/ttyUSB2");
  EXPECT_EQ(ext.Text(),
            "com1=/dev/ttyUSB2\njust some words\n=/dev/ttyS1\ncom 3=/dev/ttyS2\n"
            "com4=/dev/tty\xff\ncom2=/dev/ttyÄ\n");
  EXPECT_EQ(DamagedLinesText(damaged), "QVRX.EXT: Zeilen 2, 3, 4, 5 fehlerhaft, übergangen");
  EXPECT_EQ(DamagedLinesText({7}), "QVRX.EXT: Zeile 7 fehlerhaft, übergangen");
}

TEST_F(ExtSettingsTest, MissingAndUnreadableFiles) {
  ExtSettings ext;
  // An entry from before, so that HasEntries below proves that Load drops the old content even
  // when there is no file.
  ext.Set("com1", "/dev/ttyUSB0");
  EXPECT_EQ(ext.Load(File()), ExtSettings::LoadResult::Missing);
  EXPECT_FALSE(ext.HasEntries());  // nothing extra
  // A directory under the file's name exists but cannot be read as a file, which separates
  // Unreadable from Missing.
  std::filesystem::create_directory(File());
  EXPECT_EQ(ext.Load(File()), ExtSettings::LoadResult::Unreadable);
  EXPECT_FALSE(ext.HasEntries());
}

TEST_F(ExtSettingsTest, SetEraseAndDuplicates) {
  test::WriteBytes(File(), "com1=/dev/a\ncom1=/dev/b\n");
  ExtSettings ext;
  ext.Load(File());
  EXPECT_EQ(ext.Get("com1"), "/dev/b");  // the later line counts
  ext.Set("com1", "/dev/c\nx=y");        // a line end cannot split the entry
  // The earlier duplicate is turned into a comment. Otherwise erasing com1 below would bring
  // /dev/a back to life. The line end in the value became a space, so "x=y" does not turn into an
  // entry of its own.
  EXPECT_EQ(ext.Text(), "# com1=/dev/a\ncom1=/dev/c x=y\n");
  // Such a line would count as damaged at the next load, so Set does not take the key.
  ext.Set("bad key", "v");
  EXPECT_EQ(ext.Get("bad key"), std::nullopt);
  ext.Erase("com1");
  EXPECT_EQ(ext.Text(), "# com1=/dev/a\n");
  // The comment that is left is text but not an entry.
  EXPECT_FALSE(ext.HasEntries());
}

TEST_F(ExtSettingsTest, FetchNowIsOnUnlessTheFileSaysZero) {
  ExtSettings ext;
  EXPECT_TRUE(FetchNowOn(ext));  // a new station
  // Written even though the file had no such line; switching back on writes 1 and does not remove
  // the line.
  StoreFetchNow(ext, false);
  EXPECT_EQ(ext.Text(), "fetchnow=0\n");
  EXPECT_FALSE(FetchNowOn(ext));
  StoreFetchNow(ext, true);
  EXPECT_EQ(ext.Text(), "fetchnow=1\n");
  EXPECT_TRUE(FetchNowOn(ext));
}

TEST_F(ExtSettingsTest, TheAdifLogbookIsOnUnlessTheFileSaysZeroAndGetsALineOnlyWhenSwitched) {
  const struct {
    const char* file;  // QVRX.EXT as read
    // Only the value 0 switches the logbook off; an empty file and the unknown word "yes" both
    // leave it on.
    int on;            // WriteAdif after reading it
  } cases[] = {{"", 1}, {"adif=1\n", 1}, {"adif=0\n", 0}, {"adif=yes\n", 1}, {"adif = 0\n", 0}};
  for (const auto& c : cases) {
    test::WriteBytes(File(), c.file);
    ExtSettings ext;
    ext.Load(File());
    ProgramState state;
    // Starts as the opposite of the expected value, so ApplyAdif has to set it in every case, also
    // when the file has no adif line.
    state.WriteAdif = 1 - c.on;
    ApplyAdif(ext, state);
    EXPECT_EQ(state.WriteAdif, c.on) << c.file;
    // Left as read, the file keeps its text; switched, the line says so.
    StoreAdif(state, ext);
    EXPECT_EQ(ext.Text(), c.file);
    state.WriteAdif = 1 - c.on;
    StoreAdif(state, ext);
    // For "adif=yes" the state was 1, so the switched line must read 0; for "adif = 0" it must
    // read 1.
    EXPECT_EQ(ext.Get(kAdifKey), c.on ? "0" : "1") << c.file;
  }
}

TEST_F(ExtSettingsTest, ExtendedPollIsOnUnlessTheFileSaysZeroAndKeptBesideTheOtherKeys) {
  ExtSettings ext;
  EXPECT_TRUE(ExtPollOn(ext));  // a new station
  StoreFetchNow(ext, false);
  // Each switch touches its own line only: fetchnow=0 stays in front while extpoll goes from 0 to
  // 1.
  StoreExtPoll(ext, false);
  EXPECT_EQ(ext.Text(), "fetchnow=0\nextpoll=0\n");
  EXPECT_FALSE(ExtPollOn(ext));
  EXPECT_FALSE(FetchNowOn(ext));
  StoreExtPoll(ext, true);
  EXPECT_EQ(ext.Text(), "fetchnow=0\nextpoll=1\n");
  EXPECT_TRUE(ExtPollOn(ext));
}

TEST_F(ExtSettingsTest, ComDevicesGoBothWays) {
  ExtSettings ext;
  ext.Set("com3", "/dev/ttyACM0");
  ext.Set("com9", "/dev/ttyS8");  // not a COM name of the program: left alone
  ComNames names;
  names.SetStored(1, "/dev/old");
  // The file decides for all COM names: com1 has no line, so the device stored before is cleared
  // and not kept.
  ApplyComDevices(ext, names);
  EXPECT_EQ(names.Stored(1), "");
  EXPECT_EQ(names.Device(3), "/dev/ttyACM0");
  names.SetStored(2, "/dev/ttyUSB0");
  // An empty device means no pick, so the com3 line is removed on storing. com2 is appended behind
  // the untouched com9.
  names.SetStored(3, "");
  StoreComDevices(names, ext);
  EXPECT_EQ(ext.Text(), "com9=/dev/ttyS8\ncom2=/dev/ttyUSB0\n");
}

TEST_F(ExtSettingsTest, CharsetsGoBothWays) {
  ExtSettings ext;
  ext.Set("charset1", "utf8");
  ext.Set("charset2", "klingon");  // not a charset: Auto, and the line stays
  ext.Set("charset4", "cp437");
  ProgramState state;
  // Channel 3 has no line in the file, so applying must put this back to Auto.
  state.channels[3].StationCharset = Charset::Latin1;
  ApplyCharsets(ext, state);
  const Charset applied[kChannels] = {Charset::Auto, Charset::Utf8, Charset::Auto, Charset::Auto,
                                      Charset::Cp437};
  for (int ch = 0; ch < kChannels; ++ch)
    EXPECT_EQ(state.channels[ch].StationCharset, applied[ch]) << "channel " << ch;
  state.channels[0].StationCharset = Charset::Latin1;
  state.channels[1].StationCharset = Charset::Auto;
  // Channel 1 is Auto again and loses its line, and channel 0 gets a new one at the end. Channel 2
  // is Auto as well, but its unreadable name stays because the user never changed that pick.
  StoreCharsets(state, ext);
  EXPECT_EQ(ext.Text(), "charset2=klingon\ncharset4=cp437\ncharset0=latin1\n");
}

// QVRX.EXT is read after QVRX.INI at start-up and written with it.
class ExtSettingsStoreTest : public ::testing::Test {
 protected:
  ExtSettingsStoreTest() {
    for (int w = 0; w < kWindows; ++w) windows.exists[w] = true;
  }
  // Passes pointers to the fixture's own objects, so a test can prepare them before a load or save
  // and look at them afterwards.
  ExtSettingsRef Ext() { return {&ext, &names}; }

  // The tests below use bare file names, which have to end up in this directory.
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  test::FakeWindows windows;
  ExtSettings ext;
  ComNames names;
};

TEST_F(ExtSettingsStoreTest, LoadTakesTheDevicesAndNamesDamagedLinesOnce) {
  test::WriteBytes("QVRX.EXT", "com2=/dev/ttyUSB3\nnonsense\ncharset1=cp850\n");
  LoadSettings(state, prompts, windows, Ext());
  EXPECT_EQ(names.Device(2), "/dev/ttyUSB3");
  EXPECT_EQ(names.Source(2), ComSource::Stored);
  EXPECT_EQ(state.status.Text(), "QVRX.EXT: Zeile 2 fehlerhaft, übergangen");
  // The welcome box is QVRX.INI's; QVRX.EXT adds no box.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Information);
}

// The demo's settings carry a layout made for 1280x1024; on a smaller screen that was never
// saved on, the start fits the windows to it. Saved once, the layout is the user's and stays.
TEST_F(ExtSettingsStoreTest, ALayoutNeverSavedIsFittedToTheScreenUntilItIsSaved) {
  Settings made;
  SetDefaults(made, 1280, 1024);
  made.MyCall = "DL1ABC";
  // Differs from the fitted place, so the check after loading fails if the stored position is
  // simply kept.
  made.Channel[2].FramePos = {500, 700, 600, 300};  // a place of the 1280x1024 layout
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, made, nullptr));
  test::WriteBytes("QVRX.EXT", "# demo\nlayout=fit\n");
  windows.width = 1366;
  windows.height = 768;
  // The arrangement keeps the size of the control window, so the fake window needs the stored one
  // for the comparison below.
  windows.rect[kWinControl] = made.ControlPos;

  EXPECT_EQ(LoadSettings(state, prompts, windows, Ext()), 1);
  // The expected places come from the same function, so this checks that loading uses the
  // overlapping type, the real screen size and the control window's size, not the geometry itself.
  const Arrangement fitted = ComputeArrangement(kArrangeOverlapping, 1366, 768, made.ControlPos);
  EXPECT_EQ(state.settings.ControlPos, fitted.control);
  EXPECT_EQ(windows.rect[kWinControl], fitted.control);
  EXPECT_EQ(windows.rect[kWinEditor], fitted.editor);
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(state.settings.Channel[ch].FramePos, fitted.channel[ch]);
  EXPECT_EQ(state.settings.MyCall, "DL1ABC");  // the rest of the file stays

  ASSERT_TRUE(SaveSettings(state, prompts, windows, Ext()));
  // Saving removes the layout line and keeps the comment; that missing line is what stops the next
  // start from fitting again.
  EXPECT_EQ(test::ReadBytes("QVRX.EXT"), "# demo\n");

  // The next start keeps the saved layout, even a place the user moved a window to.
  Settings saved;
  ASSERT_EQ(ReadSettingsFile(kSettingsFile, saved, nullptr), kSettingsLines);
  // A place no arrangement gives, so a second fitting would be noticed.
  saved.Channel[2].FramePos = {300, 200, 500, 300};
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, saved, nullptr));
  ProgramState next;
  EXPECT_EQ(LoadSettings(next, prompts, windows, Ext()), 1);
  EXPECT_EQ(next.settings.Channel[2].FramePos, (FrameRect{300, 200, 500, 300}));
}

TEST_F(ExtSettingsStoreTest, SaveWritesThePicksBesideQvrxIni) {
  test::WriteBytes("QVRX.EXT", "charset1=cp850\ncom1=/dev/ttyS5\n");
  LoadSettings(state, prompts, windows, Ext());
  EXPECT_EQ(state.channels[1].StationCharset, Charset::Cp850);
  // Clears the pick read from the file, so its com1 line has to go; the picks for com4 and channel
  // 2 are appended, and charset1 stays first, unchanged.
  names.SetStored(1, "");
  names.SetStored(4, "/dev/serial/by-id/usb-TNC");
  state.channels[2].StationCharset = Charset::Utf8;
  ASSERT_TRUE(SaveSettings(state, prompts, windows, Ext()));
  EXPECT_EQ(test::ReadBytes("QVRX.EXT"),
            "charset1=cp850\ncom4=/dev/serial/by-id/usb-TNC\ncharset2=utf8\n");
  Settings ini;
  EXPECT_EQ(ReadSettingsFile(kSettingsFile, ini), kSettingsLines);  // its layout unchanged
}

TEST_F(ExtSettingsStoreTest, AStationThatPickedNothingGetsNoFile) {
  LoadSettings(state, prompts, windows, Ext());
  ASSERT_TRUE(SaveSettings(state, prompts, windows, Ext()));
  EXPECT_TRUE(std::filesystem::exists(kSettingsFile));
  // With no entry and no old text there is nothing to write, so not even an empty file may appear.
  EXPECT_FALSE(std::filesystem::exists("QVRX.EXT"));
  EXPECT_EQ(state.status.Text(), "");
}

TEST_F(ExtSettingsStoreTest, AFailedWriteShowsItsBoxAndLeavesTheOldFile) {
  if (::geteuid() == 0) {
    // Root writes into a write-protected folder; a directory in the file's place fails for all.
    std::filesystem::create_directory("QVRX.EXT");
  } else {
    test::WriteBytes("QVRX.EXT", "com1=/dev/ttyS5\n");
    ::chmod("QVRX.EXT", 0444);
  }
  // Gives the save something to write; without a change the write might not be tried at all.
  names.SetStored(2, "/dev/ttyUSB0");
  EXPECT_FALSE(SaveSettings(state, prompts, windows, Ext()));
  // LoadSettings was not called here, so there is no welcome box and the single box belongs to the
  // failed write.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.EXT");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  if (::geteuid() != 0) {
    // ext never read this file and holds only com2, so finding com1 here proves that the old
    // content was neither replaced nor cut off.
    EXPECT_EQ(test::ReadBytes("QVRX.EXT"), "com1=/dev/ttyS5\n");
  }
}

}  // namespace
}  // namespace qvrx
