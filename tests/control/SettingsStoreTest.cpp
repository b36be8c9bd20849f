#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "control/ArrangeCommand.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "core/ProgramState.h"
#include "support/FakeWindows.h"
#include "support/FullDisk.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using test::FakeWindows;

// Binary mode keeps the \r\n pairs the comparisons look for. A file that cannot be opened reads as
// an empty string.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  SettingsStoreTest() {
    // Every window exists unless a test says otherwise. Indexes 0 to 4 are the channels, followed
    // by kWinControl (5) and kWinEditor (6).
    for (int w = 0; w < kWindows; ++w) windows.exists[w] = true;
  }
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  FakeWindows windows;
};

TEST_F(SettingsStoreTest, NoFileGivesTheWelcomeAndTheDefaultLayout) {
  windows.exists.fill(false);
  windows.exists[kWinControl] = windows.exists[kWinEditor] = true;
  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Information);
  EXPECT_NE(prompts.shown[0].text.find("W I L L K O M M E N"), std::string::npos);
  // The control window starts at 100,100 and is moved to the top left corner.
  EXPECT_EQ(windows.log[0], "Place 5 100,100,376,128");
  EXPECT_EQ(windows.rect[kWinControl], (FrameRect{16, 624, 376, 128}));
  EXPECT_EQ(windows.rect[kWinEditor], (FrameRect{704, 448, 304, 304}));
  EXPECT_TRUE(windows.visible[kWinEditor]);
  EXPECT_EQ(windows.log.back(), "Activate 6");
  EXPECT_EQ(state.settings.Channel[0].FramePos, (FrameRect{392, 448, 304, 304}));
  EXPECT_EQ(state.settings.Channel[4].FramePos, (FrameRect{352, 160, 656, 288}));
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(state.settings.Channel[ch].FrameShown, kShown);
}

// A QVRX.INI that is there but cannot be read is no first run: it is named as unreadable and
// the defaults are used.
TEST_F(SettingsStoreTest, AnUnreadableSettingsFileIsNotTakenForAFirstRun) {
  // A directory under the file's name exists but cannot be read as a file. This holds for root as
  // well, whom permission bits would not stop.
  std::filesystem::create_directory(kSettingsFile);
  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.INI");
  EXPECT_EQ(prompts.shown[0].text,
            "Tut mir leid - die Konfigurationsdatei kann nicht gelesen werden.\nEs werden "
            "Standardwerte verwendet.\n\n");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(windows.rect[kWinControl], (FrameRect{16, 624, 376, 128}));  // the default layout
  EXPECT_EQ(state.settings.Channel[2].PollStandby, 50);
}

// Windows whose title bar a stored position puts off this screen come back onto it, and the
// status line says how many were moved; a window within reach keeps its numbers.
TEST_F(SettingsStoreTest, WindowsOffTheScreenAreBroughtBackOntoIt) {
  // The screen size must be in place before LoadSettings, which measures the stored positions
  // against it.
  windows.width = 1280;
  windows.height = 1024;
  Settings s;
  SetDefaults(s, 1280, 1024);
  const FrameRect kept = s.Channel[1].FramePos;
  // The width is kept and x becomes 1280 - 376 = 904, so the window ends at the right edge.
  s.ControlPos = {1282, 500, 376, 128};           // right of the screen
  s.EditorPos = {-2000, 300, 300, 200};           // left of it
  // The title bar is at the upper edge, 1010 + 300 = 1310, which is beyond 1024. So y becomes 1024
  // - 300 = 724.
  s.Channel[0].FramePos = {100, 1010, 400, 300};  // title bar above the top
  s.Channel[2].FramePos = {100, -400, 400, 300};  // below the bottom
  // The sum of x and width does not fit a 32-bit int, so this also covers overflow in the range
  // check. The size is cut to the screen, which leaves 0,0 as the only position where it fits.
  s.Channel[3].FramePos = {2147483000, 2147483000, 2147483647, 2147483647};  // nonsense
  s.Channel[4].FramePos = {1240, 100, 400, 300};  // 40 pixels on screen: too few
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));

  EXPECT_EQ(LoadSettings(state, prompts, windows), 1);
  EXPECT_TRUE(prompts.shown.empty());
  // The six are the control window, the editor and channels 0, 2, 3 and 4. Moving them is reported
  // on the status line only, without a box.
  EXPECT_EQ(state.status.Text(), "QVRX.INI: Fenster außerhalb des Bildschirms verschoben (6)");
  EXPECT_EQ(windows.rect[kWinControl], (FrameRect{904, 500, 376, 128}));
  EXPECT_EQ(windows.rect[kWinEditor], (FrameRect{0, 300, 300, 200}));
  const Settings& got = state.settings;
  EXPECT_EQ(got.Channel[0].FramePos, (FrameRect{100, 724, 400, 300}));
  EXPECT_EQ(got.Channel[1].FramePos, kept);
  EXPECT_EQ(got.Channel[2].FramePos, (FrameRect{100, 0, 400, 300}));
  EXPECT_EQ(got.Channel[3].FramePos, (FrameRect{0, 0, 1280, 1024}));
  EXPECT_EQ(got.Channel[4].FramePos, (FrameRect{880, 100, 400, 300}));
}

TEST_F(SettingsStoreTest, AFormatErrorNamesTheCountAndPutsAllDefaultsInForce) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  s.Channel[2].PollStandby = 77;
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  std::string text = ReadAll(kSettingsFile);
  std::size_t pos = 0;
  for (int i = 0; i < 100; ++i) pos = text.find("\r\n", pos) + 2;
  std::ofstream(kSettingsFile, std::ios::binary) << text.substr(0, pos);

  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.INI (100 Zeilen)");
  EXPECT_EQ(prompts.shown[0].text,
            "Tut mir leid - Formatfehler in der Konfigurationsdatei.\nEs werden Standardwerte "
            "verwendet.\n\nDie fehlerhafte Datei bleibt als QVRX.INI.BAD erhalten.\n\n");
  EXPECT_EQ(state.settings.Channel[2].PollStandby, 50);  // the value read before the cut is gone
  EXPECT_EQ(state.settings.MyCall, "");
}

// A file that cannot be read as settings is the user's all the same: its bytes are kept as
// QVRX.INI.BAD (an older one replaced) before a save writes the defaults over it.
TEST_F(SettingsStoreTest, ADamagedFileIsKeptAsBadBeforeTheSaveReplacesIt) {
  Settings s;
  SetDefaults(s, 1024, 768);
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  const std::string good = ReadAll(kSettingsFile);
  const std::size_t line150 = [&] {
    std::size_t pos = 0;
    for (int i = 0; i < 150; ++i) pos = good.find("\r\n", pos) + 2;
    return pos;
  }();
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a line too many in the middle", good.substr(0, line150) + "\r\n" + good.substr(line150)},
      {"binary junk", std::string("\x7f"
                                  "ELF\x02\x01\x01\0\0\0\xff\xfe\r\n\x01",
                                  16) +
                          good},
      {"cut in the middle of a line", good.substr(0, line150 - 3)},
      {"empty", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::ofstream(kDamagedSettingsFile, std::ios::binary) << "an older damaged file";
    std::ofstream(kSettingsFile, std::ios::binary) << k.bytes;
    prompts.shown.clear();
    EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_TRUE(
        prompts.shown[0].text.ends_with("\n\nDie fehlerhafte Datei bleibt als QVRX.INI.BAD "
                                        "erhalten.\n\n"))
        << prompts.shown[0].text;
    EXPECT_EQ(ReadAll(kDamagedSettingsFile), k.bytes);
    ASSERT_TRUE(SaveSettings(state, prompts, windows));
    Settings again;
    EXPECT_EQ(ReadSettingsFile(kSettingsFile, again), kSettingsValueCount);
    EXPECT_EQ(ReadAll(kDamagedSettingsFile), k.bytes);
  }
}

TEST_F(SettingsStoreTest, ADamagedFileThatCannotBeKeptIsNotReplaced) {
  const std::string damaged = "12\r\nkeine Zahl\r\n";
  std::ofstream(kSettingsFile, std::ios::binary) << damaged;
  std::filesystem::create_directory(kDamagedSettingsFile);  // the copy cannot be written
  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_TRUE(prompts.shown[0].text.ends_with(
      "Die fehlerhafte Datei kann nicht als QVRX.INI.BAD gesichert werden und wird daher nicht "
      "überschrieben.\nGrund: " +
      std::string(std::strerror(EISDIR)) + "\n\n"))
      << prompts.shown[0].text;

  EXPECT_FALSE(SaveSettings(state, prompts, windows));
  EXPECT_EQ(ReadAll(kSettingsFile), damaged);
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].title, "QVRX.INI");

  // Once the copy can be made, the save makes it and then writes.
  std::filesystem::remove(kDamagedSettingsFile);
  EXPECT_TRUE(SaveSettings(state, prompts, windows));
  EXPECT_EQ(ReadAll(kDamagedSettingsFile), damaged);
  Settings again;
  EXPECT_EQ(ReadSettingsFile(kSettingsFile, again), kSettingsValueCount);
}

// Numbers that fit no field are named in the status line, not taken for a format error; the
// defaults stand in for them and the save writes their text back.
TEST_F(SettingsStoreTest, NumbersOutOfRangeAreNamedAndTheirTextSurvivesTheSave) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  std::string text = ReadAll(kSettingsFile);
  auto replaceLine = [&](int line, const std::string& value) {
    std::size_t pos = 0;
    for (int i = 1; i < line; ++i) pos = text.find("\r\n", pos) + 2;
    text.replace(pos, text.find("\r\n", pos) - pos, value);
  };
  replaceLine(146, "1099511627776");  // 2^40 as the port
  replaceLine(166, "1099511627776");  // and as MaxReadRetries
  std::ofstream(kSettingsFile, std::ios::binary) << text;

  EXPECT_EQ(LoadSettings(state, prompts, windows), 1);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(state.status.Text(),
            "QVRX.INI: PortButton und 1 weitere außerhalb des Bereichs, Zeile (146)");
  EXPECT_EQ(state.settings.PortButton, 510);
  EXPECT_EQ(state.settings.MaxReadRetries, 4);
  EXPECT_EQ(state.settings.MyCall, "DL1ABC");
  ASSERT_TRUE(SaveSettings(state, prompts, windows));
  const std::string saved = ReadAll(kSettingsFile);
  auto lineOf = [](const std::string& t, int line) {
    std::size_t pos = 0;
    for (int i = 1; i < line; ++i) pos = t.find("\r\n", pos) + 2;
    return t.substr(pos, t.find("\r\n", pos) - pos);
  };
  EXPECT_EQ(lineOf(saved, 146), "1099511627776");
  EXPECT_EQ(lineOf(saved, 166), "1099511627776");
  EXPECT_EQ(lineOf(saved, 181), "DL1ABC");
}

// A damaged file that the user removed meanwhile needs no copy: the save writes.
TEST_F(SettingsStoreTest, ADamagedFileRemovedMeanwhileNoLongerHoldsUpTheSave) {
  std::ofstream(kSettingsFile, std::ios::binary) << "12\r\nkeine Zahl\r\n";
  std::filesystem::create_directory(kDamagedSettingsFile);
  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  std::filesystem::remove(kSettingsFile);
  EXPECT_TRUE(SaveSettings(state, prompts, windows));
  Settings again;
  EXPECT_EQ(ReadSettingsFile(kSettingsFile, again), kSettingsValueCount);
}

// A file without the read right cannot be copied: the save leaves it alone.
TEST_F(SettingsStoreTest, AFileWithoutTheReadRightIsNotReplacedByTheDefaults) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  std::ofstream(kSettingsFile, std::ios::binary) << "12\r\n";
  ASSERT_EQ(::chmod(kSettingsFile, 0200), 0);
  EXPECT_EQ(LoadSettings(state, prompts, windows), 0);
  EXPECT_FALSE(SaveSettings(state, prompts, windows));
  ::chmod(kSettingsFile, 0600);
  EXPECT_EQ(ReadAll(kSettingsFile), "12\r\n");
}

// What a save cut off by a crash left beside QVRX.INI goes at the next start; a save of a
// process still running and names of other shapes stay.
TEST_F(SettingsStoreTest, LeftoversOfAnInterruptedSaveGoAtTheStart) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  const std::string dead = std::to_string(child);
  const std::string gone[] = {"QVRX.INI.tmp" + dead + ".0", "QVRX.INI.tmp" + dead + ".17",
                              "QVRX.INI.tmp" + std::to_string(::getpid()) + ".3"};
  const std::string kept[] = {"QVRX.INI.tmp1.0", "QVRX.INI.tmp" + dead,
                              "QVRX.INI.tmp" + dead + ".x", "QVRX.INI.tmp-notizen"};
  for (const auto& f : gone) std::ofstream(f) << "halb";
  for (const auto& f : kept) std::ofstream(f) << "anderes";
  Settings s;
  SetDefaults(s, 1024, 768);
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  EXPECT_EQ(LoadSettings(state, prompts, windows), 1);
  for (const auto& f : gone) EXPECT_FALSE(std::filesystem::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(std::filesystem::exists(f)) << f;
}

TEST_F(SettingsStoreTest, AValidFilePlacesTheControlWindowAndTheEditor) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.ControlPos = {40, 500, 400, 140};
  s.EditorPos = {500, 300, 300, 200};
  s.EditorShown = kShown;
  s.EditorTextColor = 2;
  s.EditorBackColor = 7;  // neutral: the editor keeps its own background
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  // Background 13 is set before the load, so the test can tell that the neutral 7 leaves it alone
  // while text colour 2 replaces the -1.
  windows.text[kWinEditor].SetColors(-1, 13);

  EXPECT_EQ(LoadSettings(state, prompts, windows), 1);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(windows.rect[kWinControl], s.ControlPos);
  EXPECT_EQ(windows.rect[kWinEditor], s.EditorPos);
  EXPECT_TRUE(windows.visible[kWinEditor]);
  EXPECT_EQ(windows.text[kWinEditor].TextColor(), 2);
  EXPECT_EQ(windows.text[kWinEditor].BackColor(), 13);
}

TEST_F(SettingsStoreTest, SaveTakesTheLiveWindowsAndALaterLoadGivesTheSameNumbers) {
  SetDefaults(state.settings, 1024, 768);
  for (int w = 0; w < kWindows; ++w) {
    // Each window gets its own numbers, for example {30, 60, 303, 203} for window 3, so a mix-up
    // between windows shows in the comparison.
    windows.rect[w] = {10 * w, 20 * w, 300 + w, 200 + w};
    windows.visible[w] = true;
  }
  windows.visible[3] = false;
  windows.text[1].SetColors(4, -1);
  FontAttrs font;
  font.szFacename = "DejaVu Sans Mono";
  font.lMaxBaselineExt = 17;
  windows.text[2].SetFont(font);

  ASSERT_TRUE(SaveSettings(state, prompts, windows));
  ProgramState again;
  bool opened = false;
  // Reading the file directly, into a second ProgramState, shows what was really stored: nothing
  // is corrected for the screen and nothing comes from the state that was saved.
  ASSERT_EQ(ReadSettingsFile(kSettingsFile, again.settings, &opened), kSettingsLines);
  const Settings& r = again.settings;
  EXPECT_EQ(r.ControlPos, windows.rect[kWinControl]);
  EXPECT_EQ(r.EditorPos, windows.rect[kWinEditor]);
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(r.Channel[ch].FramePos, windows.rect[ch]);
  EXPECT_EQ(r.Channel[3].FrameShown, 0);
  EXPECT_EQ(r.Channel[2].FrameShown, kShown);
  EXPECT_EQ(r.Channel[1].TextColor, 4);
  EXPECT_EQ(r.Channel[1].BackColor, -1);
  EXPECT_EQ(r.Channel[2].TextFont, font);
  EXPECT_EQ(state.settings.Channel[2].TextFont, font);  // the live font is kept in the settings
}

TEST_F(SettingsStoreTest, AFailedSaveLeavesTheOldFileAndShowsTheBox) {
  std::ofstream(kSettingsFile, std::ios::binary) << "old contents\r\n";
  // A file size limit makes the write of the new file fail part way, for any user.
  struct rlimit before {};
  ::getrlimit(RLIMIT_FSIZE, &before);
  struct rlimit small = before;
  small.rlim_cur = 256;
  auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = SaveSettings(state, prompts, windows);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadAll(kSettingsFile), "old contents\r\n");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.INI");
  EXPECT_EQ(prompts.shown[0].text,
            "Sorry - Konfigurationsdatei kann nicht angelegt werden,\ndie Konfigurationsdaten "
            "werden nicht gespeichert.\n\nGrund: " +
                std::string(std::strerror(EFBIG)) + "\n\n");
  // Nothing half-written is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, AFullDiskKeepsTheOldFileAndTheBoxNamesTheReason) {
  std::ofstream(kSettingsFile, std::ios::binary) << "old contents\r\n";
  bool saved = true;
  {
    // The new file is written beside the old one under a name of its own.
    test::FullDisk disk({"QVRX.INI*"}, 100);
    saved = SaveSettings(state, prompts, windows);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(ReadAll(kSettingsFile), "old contents\r\n");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.INI");
  EXPECT_TRUE(prompts.shown[0].text.starts_with("Sorry - Konfigurationsdatei kann nicht"))
      << prompts.shown[0].text;
  EXPECT_TRUE(prompts.shown[0].text.ends_with("\n\nGrund: No space left on device\n\n"))
      << prompts.shown[0].text;
}

TEST_F(SettingsStoreTest, ArrangeAppliedShowsAllAndBringsThemForwardInOrder) {
  windows.rect[kWinControl] = {100, 100, 376, 128};
  ArrangeWindows(state, windows, 1, true);
  EXPECT_EQ(windows.rect[1], (FrameRect{16, 232, 496, 216}));
  EXPECT_EQ(windows.rect[4], (FrameRect{512, 16, 496, 216}));
  std::vector<std::string> activations;
  for (const auto& l : windows.log) {
    if (l.rfind("Activate", 0) == 0) activations.push_back(l);
  }
  // Session 1 ends in front of the sessions, the editor on top.
  EXPECT_EQ(activations, (std::vector<std::string>{"Activate 0", "Activate 4", "Activate 3",
                                                   "Activate 2", "Activate 1", "Activate 6"}));
  EXPECT_EQ(state.settings.Channel[3].FramePos, windows.rect[3]);
}

TEST_F(SettingsStoreTest, RestoreFromTheFileNeverHidesAVisibleWindow) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.Channel[3].FrameShown = 0;
  s.Channel[3].FramePos = {1, 2, 300, 200};
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  // The file calls channel 3 hidden while its window is visible: the position is taken over, the
  // hidden state is not.
  windows.visible.fill(true);
  const Settings before = state.settings;

  EXPECT_EQ(RestoreWindowPositions(windows), 1);
  EXPECT_EQ(windows.rect[3], (FrameRect{1, 2, 300, 200}));
  EXPECT_TRUE(windows.visible[3]);
  EXPECT_EQ(windows.rect[kWinControl], s.ControlPos);
  EXPECT_EQ(state.settings, before);  // the settings themselves are not changed

  std::filesystem::remove(kSettingsFile);
  EXPECT_EQ(RestoreWindowPositions(windows), 0);
}

TEST_F(SettingsStoreTest, TheArrangeDialogsAnswerPicksTheArrangement) {
  struct Case {
    int choice;
    FrameRect session1;
  } cases[] = {
      {705, {16, 232, 496, 216}},  // side by side
      {707, {16, 340, 992, 108}},  // one below the other
      {706, {16, 16, 656, 288}},   // overlapping
  };
  for (const Case& c : cases) {
    windows.rect[kWinControl] = {100, 100, 376, 128};
    ApplyArrangeChoice(state, windows, c.choice);
    EXPECT_EQ(windows.rect[1], c.session1) << c.choice;
  }
  windows.log.clear();
  ApplyArrangeChoice(state, windows, 0);  // cancelled
  EXPECT_TRUE(windows.log.empty());
}

}  // namespace
}  // namespace qvrx
