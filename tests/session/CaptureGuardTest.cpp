/*
 * Feeds 7plus and GoText blocks into the receive scanner and checks that none of them lands on a
 * file the station itself depends on. The name test asks the predicate directly. The fixture tests
 * send header, body and stop line through ScanReceivedChar, then compare the scanner's answer, the
 * status text and a snapshot of the directory taken beforehand. Refusal is checked by reserved
 * name, by the name a backup would take, and by files in use as logfile, send file, editor file or
 * connect text. The last test covers the default capture folders, where reserved names are free.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/ProgramState.h"
#include "session/Capture.h"
#include "session/CaptureGuard.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

TEST(CaptureGuardNames, TheProgramsFilesInAnyCaseAndNothingElse) {
  for (const char* name :
       {"QVRX.INI",     "qvrx.ini",     "Qvrx.Ext",     "QVRX.LOG",          "qvrx.adi",
        "QVRX.USR",     "QVRXUSR.$$$",  "qvrxusr.new",  "QVRX.CON",          "QVRX.CTX",
        "QVRX.RMI",     "qvrx.rmh",     "TNC.INI",      "tnc.exi",           "HOSTMODE.HLP",
        "hostmode.hlp", "SESSION0.SAV", "session4.sav", "SESSION2.BAK",      "SESSION3.$$$",
        "EDTX0.$$$",    "edtx4.$$$",    "QVRX.INI.BAD", "QVRX.INI.tmp123.0", "qvrx.ext.tmp9.1",
        "XPTHTEST.$$$"})
    EXPECT_TRUE(IsStationFileName(name)) << name;
  // Near misses: one character too many or too few, a different extension, or a number out of
  // range. SESSION4 and EDTX4 belong to the station, SESSION5 and EDTX5 do not.
  for (const char* name : {"", "QVRX", "QVRX.IN$", "QVRX.INIX", "XQVRX.INI", "TNC.IN", "TNC.INI!",
                           "SESSION5.SAV", "SESSION.SAV", "SESSION11.SAV", "SESSION1.TXT",
                           "EDTX1.TXT", "EDTX5.$$$", "REPORT.TXT", "HOSTMODE.HL$"})
    EXPECT_FALSE(IsStationFileName(name)) << name;
}

// Paths here are relative, so the tests count on `dir` making its temporary directory the current
// one. With both capture directories set to ".", a block is aimed straight at the station's own
// files.
class CaptureGuardTest : public ::testing::Test {
 protected:
  CaptureGuardTest() {
    state->settings.SevenPlusDir = ".";
    state->settings.GoTextDir = ".";
  }
  int Line(const std::string& text, int channel = 1) {
    for (char ch : text) ScanReceivedChar(*state, channel, ch);
    // The scanner judges a line at its CR, so that answer is kept and the one to the LF is
    // dropped.
    const int atCr = ScanReceivedChar(*state, channel, '\r');
    ScanReceivedChar(*state, channel, '\n');
    return atCr;
  }
  // A whole GoText block named `name` from the station on channel 1; the scanner's answer to
  // its header.
  int GoTextBlock(const std::string& name) {
    // Body and stop line follow even when the header was refused, so a snapshot taken afterwards
    // also shows that the later lines wrote nothing.
    const int started = Line(" go_text. " + name);
    Line("MYCALL DL9EVL");
    Line(" stop_text.");
    return started;
  }
  // Maps each regular file's path to its bytes, so a changed, added, removed or renamed file makes
  // two snapshots differ. The iterator does not follow directory links by default, so a link to
  // "." cannot send it round in circles.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator("."))
      if (e.is_regular_file()) out[e.path().string()] = ReadBytes(e.path().string());
    return out;
  }

  // Declared before `state` so that it is destroyed after it: the program state goes first, while
  // the directory still exists.
  test::ScopedTempDir dir;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
};

TEST_F(CaptureGuardTest, BlocksNamedAfterStationFilesLeaveThemAsTheyWere) {
  const char* existing[] = {"QVRX.INI", "QVRX.LOG",     "QVRX.USR",    "QVRX.CON",
                            "QVRX.CTX", "QVRX.RMI",     "QVRX.RMH",    "TNC.INI",
                            "TNC.EXI",  "HOSTMODE.HLP", "SESSION1.SAV"};
  // Each file contains its own name, so even two files swapped with each other would show in the
  // snapshot.
  for (const char* name : existing) WriteBytes(name, std::string("eigen ") + name + "\r\n");
  fs::create_directory("sub");
  // The link points back at the station directory, giving it a path that comparing text alone
  // would not recognise.
  ASSERT_EQ(::symlink(".", "hier"), 0);
  const std::string here = fs::current_path().string();
  const auto before = Snapshot();
  // The station directory however the capture directory names it.
  for (const std::string& capDir :
       {std::string("."), std::string("./"), here, std::string("sub/.."), std::string("hier")}) {
    for (bool backup : {true, false}) {
      state->settings.GoTextDir = capDir;
      state->settings.SevenPlusDir = capDir;
      state->settings.GoTextBackup = backup;
      state->settings.SevenPlusBackup = backup;
      // Some of these names, such as QVRX.ADI and EDTX1.$$$, are not on disk here. They are
      // refused all the same, because the name decides and not whether a file exists.
      for (std::string name :
           {"TNC.INI", "tnc.ini", "QVRX.INI", "qvrx.Log", "QVRX.CON", "QVRX.CTX", "QVRX.RMI",
            "QVRX.RMH", "HOSTMODE.HLP", "TNC.EXI", "QVRX.USR", "SESSION1.SAV", "EDTX1.$$$",
            "QVRX.EXT", "QVRX.ADI", "session0.sav", "QVRX.INI.BAD"}) {
        SCOPED_TRACE(capDir + " " + name + (backup ? " with backup" : ""));
        // The second round would stumble over anything the first refusal left behind, such as a
        // file or an active flag.
        for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(GoTextBlock(name), kScanNothing);
        EXPECT_EQ(state->status.Text(), std::string(kGoTextRefusedNotice) + name + " (1)");
        EXPECT_FALSE(state->channels[1].LogActive);
      }
      // The check goes by the whole name: a 7plus part of a file called TNC is saved.
      EXPECT_EQ(Line(" go_7+. 001 of 001 TNC.7PL 0000001"), kScanBlockStarted);
      // Part 1 of TNC.7PL is stored as TNC.P01. It and a possible backup TNC.$01 are removed so
      // that the final snapshot can match; removing a missing file is no error.
      Line(" stop_7+.");
      fs::remove("TNC.P01");
      fs::remove("TNC.$01");
    }
  }
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CaptureGuardTest, TheBackupOfABlockMayNotHitAProgramFileEither) {
  // A GoText backup replaces the last character of the name with a dollar sign, so EDTX1.$$X would
  // be backed up as EDTX1.$$$.
  WriteBytes("EDTX1.$$$", "Editortext fuer Kanal 1");
  const auto before = Snapshot();
  // The block itself has a free name; its backup would delete the editor's send file.
  EXPECT_EQ(GoTextBlock("EDTX1.$$X"), kScanNothing);
  // The notice names the backup file that caused the refusal, not the name in the header.
  EXPECT_EQ(state->status.Text(), std::string(kGoTextRefusedNotice) + "EDTX1.$$$ (1)");
  EXPECT_EQ(Snapshot(), before);
  // With backups off there is no second name to collide with, so the same header starts a block.
  state->settings.GoTextBackup = 0;
  EXPECT_EQ(GoTextBlock("EDTX1.$$X"), kScanBlockStarted);
  EXPECT_EQ(ReadBytes("EDTX1.$$$"), "Editortext fuer Kanal 1");
}

TEST_F(CaptureGuardTest, FilesTheProgramHasOpenOrInUseAreRefusedWhereverTheyAre) {
  fs::create_directories("cap");
  fs::create_directories("logs");
  WriteBytes("logs/s2.log", "Log von Kanal 2\r\n");
  WriteBytes("cap/brief.txt", "Editortext\r\n");
  WriteBytes("cap/send.txt", "wird gesendet\r\n");
  WriteBytes("cap/gruss.txt", "Connect-Text\r\n");
  WriteBytes("TNC.INI", "I DL1ABC\r\n");
  // A hard link shares no part of the path with TNC.INI, so it can be recognised by file identity
  // but not by its name.
  ASSERT_EQ(::link("TNC.INI", "cap/HARD.TXT"), 0);  // another name of the same file
  ChannelState& c2 = state->channels[2];
  c2.LogActive = true;
  // The header below asks for S2.LOG. The refusal must ignore letter case even where the file
  // system keeps the two names apart.
  c2.LogName = "logs/s2.log";
  ChannelState& c3 = state->channels[3];
  c3.SendActive = true;
  // Stored as an absolute path while the capture directory is the relative "cap", so both must be
  // resolved before they are compared.
  c3.SendName = fs::absolute("cap/send.txt").string();
  state->EditorFileName = "cap/BRIEF.TXT";  // the editor's file, not saved in this case yet
  state->settings.ConnectTextFile = "./cap/gruss.txt";
  const auto before = Snapshot();

  struct Case {
    const char* dir;
    const char* name;
  };
  for (const Case& k :
       {Case{"logs", "S2.LOG"}, Case{"cap", "send.txt"}, Case{"cap", "BRIEF.TXT"},
        Case{"cap", "brief.txt"}, Case{"cap", "Gruss.Txt"}, Case{"cap", "HARD.TXT"}}) {
    SCOPED_TRACE(std::string(k.dir) + "/" + k.name);
    state->settings.GoTextDir = k.dir;
    EXPECT_EQ(GoTextBlock(k.name), kScanNothing);
    EXPECT_EQ(state->status.Text(), std::string(kGoTextRefusedNotice) + k.name + " (1)");
  }
  EXPECT_EQ(Snapshot(), before);
  // Once the send has ended and the logfile is closed, the names are free again.
  c2.LogActive = false;
  // LogName and SendName keep their values; clearing the two flags is enough to release the files.
  c3.SendActive = false;
  state->settings.GoTextDir = "logs";
  EXPECT_EQ(GoTextBlock("S2.LOG"), kScanBlockStarted);
  state->settings.GoTextDir = "cap";
  EXPECT_EQ(GoTextBlock("send.txt"), kScanBlockStarted);
}

TEST_F(CaptureGuardTest, ANewStationsCaptureFoldersAreMadeAtTheFirstCapture) {
  // A fresh state drops the "." directories set by the fixture and brings back the defaults.
  state = std::make_unique<ProgramState>();  // the settings of a station without QVRX.INI
  EXPECT_EQ(state->settings.SevenPlusDir, kDefaultSevenPlusDir);
  EXPECT_EQ(state->settings.GoTextDir, kDefaultGoTextDir);
  EXPECT_FALSE(fs::exists("7plus"));
  EXPECT_FALSE(fs::exists("gotext"));
  EXPECT_EQ(GoTextBlock("TNC.INI"), kScanBlockStarted);  // in its folder, not the station's
  EXPECT_TRUE(fs::is_directory("gotext"));
  // Folders are made one at a time, on demand: the GoText block created its own and left the 7plus
  // folder for the first 7plus part.
  EXPECT_FALSE(fs::exists("7plus"));
  EXPECT_EQ(ReadBytes("gotext/TNC.INI"), " go_text. TNC.INI\r\nMYCALL DL9EVL\r\n stop_text.\r\n");
  EXPECT_FALSE(fs::exists("TNC.INI"));
  EXPECT_EQ(Line(" go_7+. 002 of 003 BILD.7PL 0000001"), kScanBlockStarted);
  Line(" stop_7+.");
  EXPECT_TRUE(fs::exists("7plus/BILD.P02"));
  // Any other missing directory stays missing: the block is not saved.
  state->settings.GoTextDir = "anders";
  EXPECT_EQ(GoTextBlock("X.TXT"), kScanNothing);
  EXPECT_FALSE(fs::exists("anders"));
  EXPECT_EQ(state->status.Text(), std::string(kGoTextOpenError) + " (0)");
}

}  // namespace
}  // namespace qvrx
