/*
 * Drives the receive scanner one character at a time and checks what it makes of the stream: which
 * lines start and end 7plus and GoText blocks, which file a block goes to, and which lines reach
 * the remote command hook. Each test feeds text through Feed or Line, then looks at the answer to
 * the CR, the channel's fields, the status text and the bytes on disk. The channel state carries
 * over between calls, so a block stays open across lines until its stop line or EndCapture; the
 * table tests reset what they need for each case. The later tests cover over-long lines and TNC
 * status messages that arrive in the middle of a station's text.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "session/Capture.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::WriteBytes;

// " go_7+. 003 of 012 ARCHIV.7PL 0012345 ..." with the name at position 19.
std::string SevenPlusHeader(int part, int parts, const std::string& name) {
  // With three-digit numbers this prefix is 19 characters plus the terminating zero, so it fits
  // the buffer.
  char head[32];
  std::snprintf(head, sizeof head, " go_7+. %03d of %03d ", part, parts);
  return head + name + " 0012345 012 001234 (7PLUS v2.1)";
}

// The capture directory is a subdirectory of the temporary one, which lets tests place files
// beside it and see whether a block escapes.
class CaptureTest : public ::testing::Test {
 protected:
  CaptureTest() {
    fs::create_directory(capDir);
    state->settings.SevenPlusDir = capDir.string();
    state->settings.GoTextDir = capDir.string();
  }

  // Feeds `text` as received on `channel` and returns the scanner's answer to the last
  // character.
  int Feed(const std::string& text, int channel = 1) {
    // Empty text feeds nothing and returns 0.
    int last = 0;
    for (char ch : text) last = ScanReceivedChar(*state, channel, ch, remote);
    return last;
  }
  // One received line as stations send it: the text, CR and LF. Returns the answer to the CR.
  int Line(const std::string& text, int channel = 1) {
    const int atCr = Feed(text + "\r", channel);
    Feed("\n", channel);
    return atCr;
  }
  std::string Cap(const std::string& name) const { return (capDir / name).string(); }
  // Every name in the capture directory.
  std::set<std::string> Files() const {
    // Lists links, directories and pipes too, not just regular files, so a leftover of any kind
    // shows up.
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(capDir)) out.insert(e.path().filename().string());
    return out;
  }

  // The order of these members matters: `capDir` is built from `dir`, and `state` is destroyed
  // before the directory it writes to.
  test::TempDir dir;
  fs::path capDir = dir.Path() / "cap";
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  std::vector<std::pair<int, std::string>> remoteLines;
  // Records instead of executing. The view does not own its text, so the line is copied before the
  // scanner goes on.
  RemoteCommandHook remote = [this](int ch, std::string_view line) {
    remoteLines.emplace_back(ch, std::string(line));
  };
};

// Higher bits are dropped: 256 is 0x100 and gives "00", 0x1AB gives "AB", and -1 has all bits set
// and gives "FF".
TEST(HexByteTest, TwoUpperCaseDigitsOfTheLowByte) {
  const std::pair<int, const char*> cases[] = {{0, "00"},     {1, "01"},   {10, "0A"},
                                               {0x3F, "3F"},  {255, "FF"}, {256, "00"},
                                               {0x1AB, "AB"}, {-1, "FF"}};
  for (const auto& [value, digits] : cases) EXPECT_EQ(HexByte(value), digits) << value;
}

TEST_F(CaptureTest, MarkerLinesStartAndEndBlocksOnlyUnderTheirConditions) {
  // The kind of block open on the channel. At most one is open at a time, so `after` describes the
  // whole outcome.
  enum Running { kNone, kSeven, kGo };
  struct Case {
    const char* what;
    int channel;
    bool sevenAuto, goAuto;
    Running running;  // the block running before the line
    std::string line;
    int result;
    Running after;
  };
  const std::string seven = SevenPlusHeader(1, 1, "TEST.7PL");
  // The cases pin down an asymmetry. A header counts only in lower case, after a leading blank and
  // with a blank behind the marker, while a 7plus stop is also taken in upper case and a GoText
  // stop may stand in the middle of a line. A running block ignores headers and stops of the other
  // kind, and channel 0, the monitor, captures nothing.
  const Case cases[] = {
      {"7plus header", 1, true, true, kNone, seven, kScanBlockStarted, kSeven},
      {"7plus header on session 4", 4, true, true, kNone, seven, kScanBlockStarted, kSeven},
      {"marker at the very start", 1, true, true, kNone, seven.substr(1), kScanNothing, kNone},
      {"upper-case second character", 1, true, true, kNone, " GO_7+. 001 of 001 TEST.7PL",
       kScanNothing, kNone},
      {"no blank after the marker", 1, true, true, kNone, " go_7+.001 of 001 TEST.7PL",
       kScanNothing, kNone},
      {"monitor", 0, true, true, kNone, seven, kScanNothing, kNone},
      {"7plus auto-save off", 1, false, true, kNone, seven, kScanNothing, kNone},
      {"7plus stop without a block", 1, true, true, kNone, " stop_7+. (TEST.P01/01)", kScanNothing,
       kNone},
      {"7plus stop in upper case", 1, true, true, kSeven, " STOP_7+. (TEST.P01/01)",
       kScanBlockEnded, kNone},
      {"GoText stop does not end 7plus", 1, true, true, kSeven, " stop_text.", kScanNothing,
       kSeven},
      {"GoText header while 7plus runs", 1, true, true, kSeven, " go_text. X.TXT", kScanNothing,
       kSeven},
      {"GoText header", 2, true, true, kNone, " go_text. REPORT.TXT", kScanBlockStarted, kGo},
      {"GoText marker at the start", 2, true, true, kNone, "go_text. REPORT.TXT", kScanNothing,
       kNone},
      {"GoText without the blank", 2, true, true, kNone, " go_text.REPORT.TXT", kScanNothing,
       kNone},
      {"GoText on the monitor", 0, true, true, kNone, " go_text. REPORT.TXT", kScanNothing, kNone},
      {"GoText auto-save off", 2, true, false, kNone, " go_text. REPORT.TXT", kScanNothing, kNone},
      {"GoText stop without a block", 2, true, true, kNone, " stop_text.", kScanNothing, kNone},
      {"GoText stop", 2, true, true, kGo, "Ende: stop_text. 73", kScanBlockEnded, kNone},
      {"7plus stop does not end GoText", 2, true, true, kGo, " stop_7+.", kScanNothing, kGo},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A block left open by the previous case would change the meaning of this one, so state and
    // directory both start afresh.
    state = std::make_unique<ProgramState>();
    fs::remove_all(capDir);
    fs::create_directory(capDir);
    state->settings.SevenPlusDir = state->settings.GoTextDir = capDir.string();
    // The running block is opened before the case's switches are set, because it relies on the
    // default auto-save settings. The switches then affect just the line under test.
    if (k.running == kSeven) {
      ASSERT_EQ(Line(SevenPlusHeader(1, 1, "RUN.7PL"), k.channel), kScanBlockStarted);
    }
    if (k.running == kGo) {
      ASSERT_EQ(Line(" go_text. RUN.TXT", k.channel), kScanBlockStarted);
    }
    state->settings.SevenPlusAutoSave = k.sevenAuto;
    state->settings.GoTextAutoSave = k.goAuto;
    // Counted after the running block has made its file, so the comparison below sees only what
    // the tested line adds: one file for a new block, none otherwise.
    const std::size_t filesBefore = Files().size();

    EXPECT_EQ(Line(k.line, k.channel), k.result);
    const ChannelState& c = state->channels[k.channel];
    EXPECT_EQ(c.SevenPlusActive, k.after == kSeven);
    EXPECT_EQ(c.GoTextActive, k.after == kGo);
    EXPECT_EQ(c.LogActive, k.after != kNone);
    EXPECT_EQ(Files().size(), filesBefore + (k.result == kScanBlockStarted ? 1 : 0));
    // Nothing of a finished line may stay behind, or it would be glued to the front of the next
    // one.
    EXPECT_TRUE(c.CaptureLine.empty());
  }
}

TEST_F(CaptureTest, SevenPlusPartThreeOfTwelveGoesToArchivP03FromStartToStopLine) {
  const std::string header = SevenPlusHeader(3, 12, "ARCHIV.7PL");
  // The literal is split after \x80 because the following 0 is a hex digit and would otherwise be
  // read as part of the escape.
  const std::string body1 =
      "\x80"
      "0Z3$k8=Ra+#S9M%7x*T4aq.Q[2F4e%!Ms}t^}CB6@5G";  // cp850 bytes kept
  const std::string body2 = "XY.%Er.6@5G$Q4Yy\\vcjA8u]tYyeJ6a=P";
  const std::string stop = " stop_7+. (ARCHIV.P03/0C) 1234 5678 [...]";

  Line("Hallo, hier kommt Teil 3:");
  EXPECT_EQ(Line(header), kScanBlockStarted);
  // A reference into the state, so the checks further down see the values as they change with each
  // line.
  const ChannelState& c = state->channels[1];
  EXPECT_EQ(state->status.Text(), "7+Save Start (1)");
  EXPECT_EQ(c.SevenPlusPart, 3);
  EXPECT_EQ(c.SevenPlusParts, 12);
  EXPECT_EQ(c.SevenPlusName, "ARCHIV");
  EXPECT_EQ(c.LogName, Cap("ARCHIV.P03"));
  EXPECT_TRUE(c.LogActive);

  // Line feeds and bells are dropped; every line is on disk as soon as it is complete.
  Feed(body1.substr(0, 10) + "\a" + body1.substr(10) + "\r\n");
  // Read while the block is still open: the line must have reached the file by now, not just a
  // buffer. The bell fed in the middle is missing from the expected bytes.
  EXPECT_EQ(ReadBytes(Cap("ARCHIV.P03")), header + "\r\n" + body1 + "\r\n");
  Line(body2);
  // The count covers the text of the lines without CR and LF, and without the dropped bell.
  EXPECT_EQ(c.LogBytes, static_cast<std::int32_t>(header.size() + body1.size() + body2.size()));

  EXPECT_EQ(Line(stop), kScanBlockEnded);
  EXPECT_EQ(state->status.Text(), "7+Save Ende (1)");
  EXPECT_FALSE(c.SevenPlusActive);
  EXPECT_FALSE(c.LogActive);
  EXPECT_EQ(c.LogFile, nullptr);
  EXPECT_EQ(c.LogBytes, 0);
  // Comes after the stop line and must not be appended; the comparison below ends with the stop
  // line.
  Line("Und das war's.");
  EXPECT_EQ(ReadBytes(Cap("ARCHIV.P03")),
            header + "\r\n" + body1 + "\r\n" + body2 + "\r\n" + stop + "\r\n");
  EXPECT_EQ(Files(), (std::set<std::string>{"ARCHIV.P03"}));
}

TEST_F(CaptureTest, BackupKeepsTheOlderFileAsDollarName) {
  struct Case {
    const char* what;
    std::string header;
    const char* file;
    const char* backup;
  };
  // A 7plus backup swaps the P of the extension for a dollar sign, GoText swaps the last character
  // of the name. Part numbers are written in hex, so part 10 is P0A and its backup $0A.
  const Case cases[] = {
      {"7plus", SevenPlusHeader(3, 12, "ARCHIV.7PL"), "ARCHIV.P03", "ARCHIV.$03"},
      {"7plus part 10", SevenPlusHeader(10, 12, "ARCHIV.7PL"), "ARCHIV.P0A", "ARCHIV.$0A"},
      {"GoText", " go_text. REPORT.TXT", "REPORT.TXT", "REPORT.TX$"},
  };
  for (const Case& k : cases) {
    for (bool backupOn : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (backupOn ? " with backup" : " without backup"));
      fs::remove_all(capDir);
      fs::create_directory(capDir);
      state->settings.SevenPlusBackup = state->settings.GoTextBackup = backupOn;
      // Both names are already taken. With backup on, "alte Fassung" moves to the dollar name and
      // the still older text there is lost; with backup off, the dollar file stays and "alte
      // Fassung" is overwritten.
      WriteBytes(Cap(k.file), "alte Fassung");
      WriteBytes(Cap(k.backup), "noch aeltere Fassung");
      ASSERT_EQ(Line(k.header), kScanBlockStarted);
      Line("neu");
      // Ends the block without a stop line, which is why the expected file stops after "neu".
      EndCapture(*state, 1);
      EXPECT_EQ(ReadBytes(Cap(k.file)), k.header + "\r\nneu\r\n");
      EXPECT_EQ(ReadBytes(Cap(k.backup)), backupOn ? "alte Fassung" : "noch aeltere Fassung");
    }
  }
  // A missing file is no error: the block is saved and no backup appears.
  fs::remove_all(capDir);
  fs::create_directory(capDir);
  state->settings.GoTextBackup = 1;
  ASSERT_EQ(Line(" go_text. REPORT.TXT"), kScanBlockStarted);
  EXPECT_EQ(Files(), (std::set<std::string>{"REPORT.TXT"}));
}

TEST_F(CaptureTest, GoTextBlockIsStoredUnderItsOwnName) {
  ASSERT_EQ(Line(" go_text. REPORT.TXT"), kScanBlockStarted);
  EXPECT_EQ(state->status.Text(), "GoTextSave Start (1)");
  Line("Wochenbericht der Gruppe.");
  // An empty line inside a block is content and appears in the file as a bare CR LF.
  Line("");
  EXPECT_EQ(Line(" stop_text."), kScanBlockEnded);
  EXPECT_EQ(state->status.Text(), "GoTextSave Ende (1)");
  EXPECT_EQ(ReadBytes(Cap("REPORT.TXT")),
            " go_text. REPORT.TXT\r\nWochenbericht der Gruppe.\r\n\r\n stop_text.\r\n");
  // The name ends at a blank and takes at most 12 characters.
  ASSERT_EQ(Line(" go_text. A.TXT und mehr"), kScanBlockStarted);
  EndCapture(*state, 1);
  // Sixteen characters are sent; the first twelve, 1234567890AB, become the file name.
  ASSERT_EQ(Line(" go_text. 1234567890ABCDEF"), kScanBlockStarted);
  EndCapture(*state, 1);
  EXPECT_EQ(Files(), (std::set<std::string>{"REPORT.TXT", "A.TXT", "1234567890AB"}));
}

TEST_F(CaptureTest, HostileNamesStayPlainFilesInsideTheDirectory) {
  struct Case {
    std::string header;
    const char* stored;  // nullptr: refused
  };
  // Slashes, backslashes, control characters and a leading dot each become "!". For "../evil" the
  // first dot and the slash are replaced and the second dot stays, giving "!.!evil". A 7plus name
  // is cut at its first dot before the part extension is added, so "..\..\x.7PL" leaves an empty
  // name and is refused. Two blanks after a GoText marker also mean an empty name.
  const Case cases[] = {
      {" go_text. A\\B.TXT", "A!B.TXT"},
      {" go_text. ../evil", "!.!evil"},
      {" go_text. ..", "!."},
      {" go_text. .", "!"},
      {" go_text. .hidden", "!hidden"},
      {" go_text. /etc/passwd", "!etc!passwd"},
      {" go_text. a\x01"
       "b\x7f"
       "c",
       "a!b!c"},
      {" go_text. \x81"
       "ber.txt",
       "\xc3\xbc"
       "ber.txt"},  // cp850 ü, stored as UTF-8
      {" go_text. ", nullptr},
      {" go_text.  x", nullptr},
      {SevenPlusHeader(1, 1, "..\\..\\x.7PL"), nullptr},
      {SevenPlusHeader(1, 1, "A\\B.7PL"), "A!B.P01"},
      {SevenPlusHeader(1, 1, "a/../b.7PL"), "a!.P01"},  // the name ends at its first dot
      {SevenPlusHeader(2, 2, "/etc/x.7PL"), "!etc!x.P02"},
      {SevenPlusHeader(1, 1, ".7PL"), nullptr},
  };
  // What lies next to the capture directory must stay as it is.
  const std::string outside = (dir.Path() / "evil").string();
  // This is where "../evil" would land if the name were used as sent.
  WriteBytes(outside, "draussen");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.header);
    fs::remove_all(capDir);
    fs::create_directory(capDir);
    // Clears the notice of the previous case so that it cannot pass for one from this case.
    state->status.SetText("");
    const int result = Line(k.header);
    Line("Inhalt");
    EndCapture(*state, 1);
    if (k.stored) {
      EXPECT_EQ(result, kScanBlockStarted);
      const std::string expected = k.stored;
      EXPECT_EQ(Files(), (std::set<std::string>{expected}));
      // The replacement affects the file name alone; the header line inside the file keeps the
      // characters that were sent.
      EXPECT_EQ(ReadBytes(Cap(expected)), k.header + "\r\nInhalt\r\n");
    } else {
      EXPECT_EQ(result, kScanNothing);
      EXPECT_TRUE(Files().empty());
      EXPECT_EQ(state->status.Text(), k.header.find("go_7+") != std::string::npos
                                          ? "7+ Open Error (0)"
                                          : "GTx Open Error (0)");
    }
    EXPECT_EQ(ReadBytes(outside), "draussen");
    // Lists the parent directory, so a file created beside the capture directory is noticed under
    // whatever name it got.
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(dir.Path()))
      top.insert(e.path().filename().string());
    EXPECT_EQ(top, (std::set<std::string>{"cap", "evil"}));
  }
}

// Opening such an entry would do harm in different ways: a link leads the text to another file, a
// dangling link creates its target, and opening a pipe for writing can block until somebody reads.
TEST_F(CaptureTest, ANameTakenByALinkADirectoryOrAPipeIsRefused) {
  const std::string outside = (dir.Path() / "target").string();
  WriteBytes(outside, "bleibt");
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"symbolic link", [&](const std::string& p) { fs::create_symlink(outside, p); }},
      {"dangling link", [&](const std::string& p) { fs::create_symlink(dir.File("neu"), p); }},
      {"directory", [](const std::string& p) { fs::create_directory(p); }},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& k : cases) {
    for (bool backupOn : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (backupOn ? " with backup" : ""));
      fs::remove_all(capDir);
      fs::create_directory(capDir);
      // With backup on, the entry could also be moved aside before the open. The file list at the
      // end shows that it keeps its name and that no REPORT.TX$ appears.
      state->settings.GoTextBackup = backupOn;
      k.make(Cap("REPORT.TXT"));
      EXPECT_EQ(Line(" go_text. REPORT.TXT"), kScanNothing);
      EXPECT_EQ(state->status.Text(), "GTx Open Error (0)");
      const ChannelState& c = state->channels[1];
      EXPECT_FALSE(c.GoTextActive);
      EXPECT_FALSE(c.LogActive);
      EXPECT_EQ(c.LogFile, nullptr);
      Line("Inhalt");
      EXPECT_EQ(ReadBytes(outside), "bleibt");
      EXPECT_FALSE(fs::exists(dir.File("neu")));
      EXPECT_EQ(Files(), (std::set<std::string>{"REPORT.TXT"}));
    }
  }
}

// Both kinds of block must fail cleanly on a missing directory: each sets its own notice and
// leaves no active flag that would block the next header.
TEST_F(CaptureTest, AnUnusableDirectoryGivesBothOpenNotices) {
  state->settings.SevenPlusDir = (capDir / "fehlt").string();
  state->settings.GoTextDir = (capDir / "fehlt").string();
  EXPECT_EQ(Line(SevenPlusHeader(1, 1, "TEST.7PL")), kScanNothing);
  EXPECT_EQ(state->status.Text(), "7+ Open Error (0)");
  EXPECT_EQ(Line(" go_text. REPORT.TXT"), kScanNothing);
  EXPECT_EQ(state->status.Text(), "GTx Open Error (0)");
  const ChannelState& c = state->channels[1];
  EXPECT_FALSE(c.LogActive);
  EXPECT_FALSE(c.SevenPlusActive);
  EXPECT_FALSE(c.GoTextActive);
  // The slot is free again: the next header in a usable directory is saved.
  state->settings.GoTextDir = capDir.string();
  EXPECT_EQ(Line(" go_text. REPORT.TXT"), kScanBlockStarted);
}

TEST_F(CaptureTest, AnOpenLogfileBlocksTheCaptureWithoutANotice) {
  ChannelState& c = state->channels[1];
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  // Imitates a logfile the user already has open on the channel. The byte count of 17 is
  // arbitrary, chosen so that a reset or an addition would be noticed.
  c.LogActive = true;
  c.LogFile = log;
  c.LogBytes = 17;
  // Starts from an empty text, so the later check proves that the refusals were silent.
  state->status.SetText("");
  EXPECT_EQ(Line(SevenPlusHeader(1, 1, "TEST.7PL")), kScanNothing);
  EXPECT_EQ(Line(" go_text. REPORT.TXT"), kScanNothing);
  Line("Text");
  EXPECT_EQ(Line(" stop_text."), kScanNothing);
  EXPECT_EQ(state->status.Text(), "");
  EXPECT_TRUE(Files().empty());
  EXPECT_EQ(c.LogFile, log);
  EXPECT_EQ(c.LogBytes, 17);
  EXPECT_EQ(std::ftell(log), 0);  // the scanner writes nothing into the logfile
  // EndCapture closes the logfile as well.
  EndCapture(*state, 1);
  EXPECT_FALSE(c.LogActive);
  EXPECT_EQ(c.LogFile, nullptr);
  EXPECT_EQ(c.LogBytes, 0);
}

TEST_F(CaptureTest, AnOverLongLineIsCutButKeptWholeInTheFile) {
  ASSERT_EQ(Line(" go_text. LANG.TXT"), kScanBlockStarted);
  const ChannelState& c = state->channels[1];
  // The stop word replaces 11 letters at position 300, beyond the 255 characters kept for judging
  // the line. The length stays 600, and the block must go on.
  std::string longLine;
  for (int i = 0; i < 600; ++i) longLine += static_cast<char>('a' + i % 26);
  longLine.replace(300, 11, " stop_text.");  // past the cut: no end marker
  for (char ch : longLine) {
    ScanReceivedChar(*state, 1, ch, remote);
    // Checked after every character, since the limit has to hold while the line is growing and not
    // just at its end.
    ASSERT_LE(c.CaptureLine.size(), kCaptureLineMax);
  }
  EXPECT_EQ(Feed("\r\n"), kScanNothing);
  EXPECT_TRUE(c.GoTextActive);
  // A cut line that begins like a header or a remote command is neither.
  const std::string longHeader = " go_7+. 001 of 001 B.7PL " + std::string(280, 'x');
  EXPECT_EQ(Line(longHeader), kScanNothing);
  Line("//Q" + std::string(300, 'q'));
  EXPECT_TRUE(remoteLines.empty());
  // A line of exactly 255 characters is an ordinary line.
  const std::string full = " stop_text." + std::string(kCaptureLineMax - 11, 'z');
  EXPECT_EQ(Line(full), kScanBlockEnded);
  // The cut applies to the copy used for recognition; the file receives all characters of the long
  // lines.
  EXPECT_EQ(ReadBytes(Cap("LANG.TXT")), " go_text. LANG.TXT\r\n" + longLine + "\r\n" + longHeader +
                                            "\r\n//Q" + std::string(300, 'q') + "\r\n" + full +
                                            "\r\n");
  EXPECT_FALSE(fs::exists(Cap("B.P01")));
}

TEST_F(CaptureTest, LinesBeginningWithTwoSlashesGoToTheRemoteHook) {
  Line("//Q");
  // The bell and the line feed inside the command are dropped, so the hook receives "//VER".
  Feed("//\aV\nER\r");
  // The slashes must be the first two characters and adjacent: neither a leading blank nor a blank
  // between them gets through to the hook.
  Line(" //Q");
  Line("/ /D");
  Line("//CS", 3);
  EXPECT_EQ(remoteLines,
            (std::vector<std::pair<int, std::string>>{{1, "//Q"}, {1, "//VER"}, {3, "//CS"}}));
  remoteLines.clear();
  state->channels[2].RemoteAllowed = false;
  Line("//Q", 2);
  Line("//Q", 0);  // the monitor never allows remote commands
  EXPECT_TRUE(remoteLines.empty());
  // Without a hook the line is only scanned.
  remote = nullptr;
  EXPECT_EQ(Line("//Q"), kScanNothing);
}

// A link status message of the TNC as the ring delivers it: the line feed marked as coming
// before a status message, then the text with its zero byte and a line feed.
void StatusMessage(ProgramState& state, int channel, const std::string& text,
                   const RemoteCommandHook& remote) {
  // The announcement has to come first, so that the characters that follow are taken as TNC text
  // and not as the station's. The zero byte is appended as a separate string because a zero inside
  // a literal would end it early.
  ScanStatusMessage(state, channel);
  for (char ch : text + std::string(1, '\0') + "\n") ScanReceivedChar(state, channel, ch, remote);
}

TEST_F(CaptureTest, TheStationsFirstLineAfterAStatusMessageIsALineOfItsOwn) {
  // The station's first line after the connect: a remote command, a 7plus or a GoText header.
  StatusMessage(*state, 1, "(1) CONNECTED to DL2BBB", remote);
  Line("//VER");
  EXPECT_EQ(remoteLines, (std::vector<std::pair<int, std::string>>{{1, "//VER"}}));

  StatusMessage(*state, 2, "(2) CONNECTED to DL3CCC via DB0AAA - 24.12.26 12:00:01", remote);
  EXPECT_EQ(Line(SevenPlusHeader(1, 1, "ERSTE.7PL"), 2), kScanBlockStarted);
  // Blocks belong to their channel: the stop line on channel 1 must leave the block on channel 2
  // open, and the file below contains a single stop line.
  EXPECT_EQ(Line(" stop_7+. (ERSTE.P01/01)"), kScanNothing);  // channel 1 runs nothing
  EXPECT_EQ(Line(" stop_7+. (ERSTE.P01/01)", 2), kScanBlockEnded);
  EXPECT_EQ(ReadBytes(Cap("ERSTE.P01")),
            SevenPlusHeader(1, 1, "ERSTE.7PL") + "\r\n stop_7+. (ERSTE.P01/01)\r\n");

  // A status message whose zero byte was lost still ends at the next line end.
  ScanStatusMessage(*state, 3);
  Feed("(3) CONNECTED to DL4DDD", 3);
  Line("", 3);
  EXPECT_EQ(Line(" go_text. DRITTE.TXT", 3), kScanBlockStarted);
  EXPECT_TRUE(fs::exists(Cap("DRITTE.TXT")));
}

TEST_F(CaptureTest, AStatusMessageInsideABlockKeepsTheStationsTextAsItCame) {
  ASSERT_EQ(Line(" go_text. REPORT.TXT"), kScanBlockStarted);
  Line("erste Zeile");
  // A line the station had half sent when the TNC reported a link reset runs on after it.
  Feed("zweite ");
  StatusMessage(*state, 1, "(1) LINK RESET fm DL2BBB", remote);
  Line("Zeile");
  // The rest after a status message is a line of its own: a stop word in it ends the block.
  Feed("ende");
  StatusMessage(*state, 1, "(1) FRAME REJECT (0 1 2) fm DL2BBB", remote);
  EXPECT_EQ(Line(" stop_text."), kScanBlockEnded);
  // The status texts are absent, and "zweite " and "Zeile" are joined as if nothing had come
  // between them.
  EXPECT_EQ(ReadBytes(Cap("REPORT.TXT")),
            " go_text. REPORT.TXT\r\nerste Zeile\r\nzweite Zeile\r\nende stop_text.\r\n");
  EXPECT_TRUE(remoteLines.empty());
  // Nothing waits in the line after the block: the next line starts clean.
  StatusMessage(*state, 1, "(1) DISCONNECTED fm DL2BBB", remote);
  // After the block has ended, the text of a status message must not stay in the line buffer
  // either.
  EXPECT_EQ(state->channels[1].CaptureLine, "");
}

}  // namespace
}  // namespace qvrx
