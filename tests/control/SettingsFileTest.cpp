/*
 * Checks that the settings record and its text file of 204 lines agree in both directions. Records
 * are formatted or written into a temporary directory, read back, and compared as a whole, field
 * by field or byte for byte. A line belongs to a field by its position alone, so the damage tests
 * take a well-formed file, replace one line by its 1-based number and look at the returned count,
 * the record and the lines kept as text. The parser for one number and the line reader are also
 * tested alone. The saving tests share a fixture with an old file on disk, which must survive a
 * failed write unchanged.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/Settings.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Splits a file written with CR LF line ends; a bare LF fails the test.
std::vector<std::string> CrLfLines(const std::string& bytes) {
  // ADD_FAILURE does not end the function, so a last piece without CR LF is reported and still
  // returned. Setting end to the size of the text moves start past it, and the loop stops:
  // "a\r\nb" gives "a" and "b".
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "last line has no CR LF";
      end = bytes.size();
    }
    std::string line = bytes.substr(start, end - start);
    // Only CR LF splits the text, so a bare LF stays inside the piece, where this search finds it.
    // The line is not stored yet, hence the + 1 for a 1-based number.
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in line " << lines.size() + 1;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

// Puts the line end after the last line too; a caller that wants the file to stop without one must
// cut it off.
std::string JoinLines(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// The screen size decides the window rectangles, so files made from these defaults are comparable
// only because the size is the same at each call.
Settings Defaults() {
  Settings s;
  SetDefaults(s, 1024, 768);
  return s;
}

// The number n makes the fonts differ from one another, so that two swapped fonts would show. For
// n = 7 the match is -10 and the name "DejaVu Sans Mono"; the values without n differ only from
// the default.
FontAttrs OtherFont(int n) {
  FontAttrs f;
  f.fsSelection = static_cast<std::uint16_t>(0x20 + n);
  f.lMatch = -3 - n;
  f.szFacename = n % 2 ? "DejaVu Sans Mono" : "Courier New";
  f.idRegistry = static_cast<std::uint16_t>(n);
  f.usCodePage = 850;
  f.lMaxBaselineExt = 20 + n;
  f.lAveCharWidth = 11 + n;
  f.fsType = 1;
  f.fsFontUse = 6;
  return f;
}

// Every value that QVRX.INI stores differs from its default (the test checks it line by line).
// The monitor's AsciiRate and RemoteAllowed are not in the file and keep their defaults.
Settings EveryFieldChanged() {
  // Starts from the defaults, so a field added to the file but forgotten here keeps its default
  // line, and the line-by-line check of the round trip reports it.
  Settings s = Defaults();
  s.ControlPos = {-5, 700, 380, 140};
  for (int ch = 0; ch < 5; ++ch) {
    ChannelSettings& c = s.Channel[ch];
    c.FramePos = {10 + ch, 20 + ch, 300 + ch, 200 + ch};
    c.FrameShown = 0;
    c.TextColor = 2 + ch;
    c.BackColor = -1;
    c.BellMs = 1000 + ch;
    // These two flags are inverted rather than set to a constant because their defaults depend on
    // the channel: 0 for the monitor, 1 for the sessions.
    c.ClickOnRx = !c.ClickOnRx;
    c.ConnectBell = !c.ConnectBell;
    c.PopupBeep = 0;
    c.PollBusy = 2 + ch;
    c.PollActive = 100 + ch;
    c.PollStandby = 200 + ch;
    c.TextFont = OtherFont(ch);
    // A change to channel 0 here would be lost on the way through the file, and the comparison of
    // the whole records after the round trip would fail.
    if (ch > 0) {
      c.AsciiRate = 50 + ch;
      c.RemoteAllowed = 0;
    }
  }
  s.EditorPos = {33, 44, 555, 333};
  s.EditorShown = 0;
  s.EditorTextColor = 4;
  s.EditorBackColor = 7;
  s.EditorFont = OtherFont(7);
  s.DialogFont = OtherFont(8);
  s.SetLineParams = 0;
  // The six button values must be ids that the reader accepts for their group. An unknown id would
  // be replaced by the default when read, and the records would no longer match.
  s.PortButton = 512;
  s.BaudButton = 533;
  s.DataBitsButton = 521;
  s.ParityButton = 525;
  s.StopBitsButton = 527;
  s.HandshakeButton = 761;
  s.TextHistoryOn = 0;
  s.CmdHistoryOn = 1;
  s.StandbyWaitSec = 120;
  s.LinkPollInterval = 0;
  s.LinkStatusLine = 0;
  s.NoScrollInMenu = 0;
  s.KeepCursor = 1;
  s.MleAutoResize = 0;
  s.RememberEcho = 1;
  s.MleAccelFlag = 0;
  s.MaxReadRetries = 9;
  s.DialogTimeoutSec = 30;
  s.CrSendsAtOnce = 1;
  s.EchoTncCommands = 0;
  s.Max80Columns = 0;
  s.DcbFlags1 = 0x09;
  s.DcbFlags2 = 0x81;
  s.DcbFlags3 = 0x04;
  // The highest value the reader keeps; 256 would come back as 250.
  s.AsciiFrameMax = 255;
  s.SevenPlusAutoSave = 0;
  s.SevenPlusBackup = 0;
  s.GoTextAutoSave = 0;
  s.GoTextBackup = 0;
  s.ConnectTextActive = 0;
  // The umlauts and the sharp s here and in the QRV texts make the round trip pass through the
  // conversion to code page 850 and back.
  s.ConnectTextFile = "Grüße.CTX";
  s.MyCall = "DB0XYZ-15";
  s.QrvShowInTitle = 0;
  s.QrvBeep = 0;
  s.QrvEnabled = {1, 1, 1, 1, 1};
  // The first text is empty on purpose: its default is not empty, and it has to take up a line of
  // its own or the texts after it would move up by one.
  s.QrvCall = {"", "de DL2ABC", "fm DB0ABC-7", "Straße", "ÖVSV"};
  s.EditorFileMask = "*.DOC";
  s.AsciiFileMask = "*.ASC";
  s.LogFileMask = "*.PRT";
  s.BlockFileMask = "*.BLOCK";
  s.PrinterDevice = "/dev/usb/lp0";
  s.SevenPlusDir = "/home/op/sieben plus";
  s.GoTextDir = "Gö Text";
  return s;
}

TEST(SetDefaults, PerChannelTableAndOverlappingGeometry) {
  // Begins with a record in which the stored fields are changed, so that a checked field
  // SetDefaults fails to set shows its old value.
  Settings s = EveryFieldChanged();
  SetDefaults(s, 1024, 768);

  // One row per channel, the monitor first. The member bell2 is compared with ConnectBell, while
  // bell is the duration in BellMs.
  struct Row {
    std::int32_t bell;
    std::uint16_t click, bell2, popup;
    std::int32_t busy, active, standby;
    std::uint16_t remote;
  };
  const Row rows[5] = {{0, 0, 0, 1, 4, 6, 15, 0},
                       {80, 1, 1, 1, 6, 10, 30, 1},
                       {80, 1, 1, 1, 6, 10, 50, 1},
                       {80, 1, 1, 1, 8, 12, 80, 1},
                       {80, 1, 1, 1, 8, 12, 80, 1}};
  for (int ch = 0; ch < 5; ++ch) {
    SCOPED_TRACE(ch);
    const ChannelSettings& c = s.Channel[ch];
    EXPECT_EQ(c.BellMs, rows[ch].bell);
    EXPECT_EQ(c.ClickOnRx, rows[ch].click);
    EXPECT_EQ(c.ConnectBell, rows[ch].bell2);
    EXPECT_EQ(c.PopupBeep, rows[ch].popup);
    EXPECT_EQ(c.PollBusy, rows[ch].busy);
    EXPECT_EQ(c.PollActive, rows[ch].active);
    EXPECT_EQ(c.PollStandby, rows[ch].standby);
    EXPECT_EQ(c.RemoteAllowed, rows[ch].remote);
    EXPECT_EQ(c.FrameShown, 8);
    EXPECT_EQ(c.TextColor, -1);
    EXPECT_EQ(c.BackColor, 15);
    EXPECT_EQ(c.TextFont, FontAttrs{});
  }
  // The expected rectangles keep 16 units from the screen edges: 768 - 16 - 128 = 624 for the
  // control window, 1024 - 16 - 656 = 352 for the last session and 1024 - 16 - 304 = 704 for the
  // editor. Another screen size needs other numbers.
  EXPECT_EQ(s.ControlPos, (FrameRect{16, 624, 376, 128}));
  EXPECT_EQ(s.Channel[0].FramePos, (FrameRect{392, 448, 304, 304}));
  EXPECT_EQ(s.Channel[1].FramePos, (FrameRect{16, 16, 656, 288}));
  EXPECT_EQ(s.Channel[4].FramePos, (FrameRect{352, 160, 656, 288}));
  EXPECT_EQ(s.EditorPos, (FrameRect{704, 448, 304, 304}));
  EXPECT_EQ(s.EditorShown, 8);
  EXPECT_EQ(s.QrvCall[0], "fm NOCALL");
  EXPECT_EQ(s.MyCall, "");
  EXPECT_EQ(s.AsciiFrameMax, 250);
}

TEST(SettingsFile, RoundTripOfEveryField) {
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  const Settings written = EveryFieldChanged();
  std::string error;
  ASSERT_TRUE(WriteSettingsFile(path, written, &error)) << error;

  const std::string bytes = ReadBytes(path);
  const std::vector<std::string> lines = CrLfLines(bytes);
  ASSERT_EQ(lines.size(), 204u);
  const std::vector<std::string> defaults = CrLfLines(FormatSettingsFile(Defaults()));
  // Both sizes must hold before the loop indexes the two lists in step. A line equal to its
  // default would weaken the test, since a reader that skipped the field could then go unnoticed.
  ASSERT_EQ(defaults.size(), 204u);
  for (std::size_t i = 0; i < 204; ++i)
    EXPECT_NE(lines[i], defaults[i]) << "line " << i + 1 << " still holds its default";

  // Code page 850 on disk; colour -1 written unsigned; the empty QRV text is an empty line.
  struct WrittenAs {
    int line;
    std::string bytes;
  };
  const WrittenAs writtenAs[] = {
      {1, "-5"},
      {11, "4294967295"},
      {180,
       "Gr\x81\xE1"
       "e.CTX"},
      {193, ""},
      {196,
       "Stra\xE1"
       "e"},
      {197, "\x99VSV"},
      {204, "G\x94 Text"},
  };
  for (const WrittenAs& w : writtenAs) EXPECT_EQ(lines[w.line - 1], w.bytes) << "line " << w.line;

  // Starts as a plain record, not as a copy of the written one, so the values that match
  // afterwards were not there before the read.
  Settings read;
  bool opened = false;
  EXPECT_EQ(ReadSettingsFile(path, read, &opened), 204);
  EXPECT_TRUE(opened);
  EXPECT_EQ(read, written);
}

// A file in the same layout from another program: LF line ends, blanks before and after numbers,
// explicit signs, no line end after the last line. Numeric line N holds N, string line N holds
// "text N", so every field shows which line it came from; the radio-button lines 146-151 hold
// an id of their buttons other than the default.
TEST(SettingsFile, ReadsEveryLineIntoItsFieldAndWritesItBackInPlace) {
  const std::set<int> stringLines = {21,  44,  67,  90,  113, 129, 138, 180, 181, 193, 194,
                                     195, 196, 197, 198, 199, 200, 201, 202, 203, 204};
  // A line's own number would not do here: 146 is no button id, so the field would take its
  // default and the text would be kept aside.
  const std::map<int, int> buttonLines = {{146, 511}, {147, 533}, {148, 521},
                                          {149, 525}, {150, 527}, {151, 761}};
  std::vector<std::string> foreign, canonical;
  for (int n = 1; n <= 204; ++n) {
    std::string value = std::to_string(buttonLines.count(n) ? buttonLines.at(n) : n);
    // Text lines get no extra blanks or signs, because these would become part of the value.
    if (stringLines.count(n)) {
      foreign.push_back("text " + value);
      canonical.push_back("text " + value);
      continue;
    }
    if (n == 1) value = "-16";
    // Two spellings of one 32-bit value: 4294967295 and -1 both read as colour -1. The writer
    // knows only the unsigned form, so both lines are expected back as 4294967295.
    if (n == 10 || n == 11) value = n == 10 ? "4294967295" : "-1";  // monitor colours
    canonical.push_back(n == 11 ? "4294967295" : value);
    if (n % 3 == 0 && value[0] != '-')
      value = "  +" + value;
    else if (n % 3 == 1)
      value = "\t" + value + " ";
    foreign.push_back(value);
  }
  std::string text = JoinLines(foreign, "\n");
  text.pop_back();

  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  WriteBytes(path, text);
  Settings s;
  // Neither field has a line for the monitor, but they are treated differently: AsciiRate must
  // keep the 33 set here, while the reader must turn RemoteAllowed back to 0.
  s.Channel[0].AsciiRate = 33;
  s.Channel[0].RemoteAllowed = 1;
  ASSERT_EQ(ReadSettingsFile(path, s), 204);

  auto rect = [](int n) { return FrameRect{n, n + 1, n + 2, n + 3}; };
  // Builds the font expected from nine lines in a row starting at n, with the name on the third:
  // font(19) expects the name "text 21".
  auto font = [](int n) {
    FontAttrs f;
    f.fsSelection = static_cast<std::uint16_t>(n);
    f.lMatch = n + 1;
    f.szFacename = "text " + std::to_string(n + 2);
    f.idRegistry = static_cast<std::uint16_t>(n + 3);
    f.usCodePage = static_cast<std::uint16_t>(n + 4);
    f.lMaxBaselineExt = n + 5;
    f.lAveCharWidth = n + 6;
    f.fsType = static_cast<std::uint16_t>(n + 7);
    f.fsFontUse = static_cast<std::uint16_t>(n + 8);
    return f;
  };
  auto str = [](int n) { return "text " + std::to_string(n); };

  // Each numeric field with the line it was read from; a field read from the wrong line, or
  // not read, names itself.
  struct NumberLine {
    const char* field;
    long long value;
    int line;
  };
  // A numeric line holds its own number, so the line is also the expected value. For the six
  // buttons, whose lines hold ids instead, the rows below give the id in the place of the line.
  auto checkNumbers = [](std::initializer_list<NumberLine> rows) {
    for (const NumberLine& r : rows) EXPECT_EQ(r.value, r.line) << r.field;
  };
  struct TextLine {
    const char* field;
    std::string value;
    int line;
  };
  auto checkTexts = [&](std::initializer_list<TextLine> rows) {
    for (const TextLine& r : rows) EXPECT_EQ(r.value, str(r.line)) << r.field;
  };

  EXPECT_EQ(s.ControlPos, (FrameRect{-16, 2, 3, 4}));
  for (int ch = 0; ch < 5; ++ch) {
    SCOPED_TRACE(ch);
    const int b = 5 + 23 * ch;
    const ChannelSettings& c = s.Channel[ch];
    EXPECT_EQ(c.FramePos, rect(b));
    EXPECT_EQ(c.TextFont, font(b + 14));
    checkNumbers({{"FrameShown", c.FrameShown, b + 4},
                  {"BellMs", c.BellMs, b + 7},
                  {"ClickOnRx", c.ClickOnRx, b + 8},
                  {"ConnectBell", c.ConnectBell, b + 9},
                  {"PopupBeep", c.PopupBeep, b + 10},
                  {"PollBusy", c.PollBusy, b + 11},
                  {"PollActive", c.PollActive, b + 12},
                  {"PollStandby", c.PollStandby, b + 13}});
    // The monitor's colours are -1 in the file; it has no AsciiRate or RemoteAllowed line.
    if (ch == 0) {
      EXPECT_EQ(c.TextColor, -1);
      EXPECT_EQ(c.BackColor, -1);
      EXPECT_EQ(c.AsciiRate, 33);
      EXPECT_EQ(c.RemoteAllowed, 0);
    } else {
      checkNumbers({{"TextColor", c.TextColor, b + 5},
                    {"BackColor", c.BackColor, b + 6},
                    {"AsciiRate", c.AsciiRate, 151 + ch},
                    {"RemoteAllowed", c.RemoteAllowed, 181 + ch}});
    }
  }
  EXPECT_EQ(s.EditorPos, rect(120));
  EXPECT_EQ(s.EditorFont, font(127));
  EXPECT_EQ(s.DialogFont, font(136));
  checkNumbers({{"EditorShown", s.EditorShown, 124},
                {"EditorTextColor", s.EditorTextColor, 125},
                {"EditorBackColor", s.EditorBackColor, 126},
                {"SetLineParams", s.SetLineParams, 145},
                {"PortButton", s.PortButton, 511},
                {"BaudButton", s.BaudButton, 533},
                {"DataBitsButton", s.DataBitsButton, 521},
                {"ParityButton", s.ParityButton, 525},
                {"StopBitsButton", s.StopBitsButton, 527},
                {"HandshakeButton", s.HandshakeButton, 761},
                {"TextHistoryOn", s.TextHistoryOn, 156},
                {"CmdHistoryOn", s.CmdHistoryOn, 157},
                {"StandbyWaitSec", s.StandbyWaitSec, 158},
                {"LinkPollInterval", s.LinkPollInterval, 159},
                {"LinkStatusLine", s.LinkStatusLine, 160},
                {"NoScrollInMenu", s.NoScrollInMenu, 161},
                {"KeepCursor", s.KeepCursor, 162},
                {"MleAutoResize", s.MleAutoResize, 163},
                {"RememberEcho", s.RememberEcho, 164},
                {"MleAccelFlag", s.MleAccelFlag, 165},
                {"MaxReadRetries", s.MaxReadRetries, 166},
                {"DialogTimeoutSec", s.DialogTimeoutSec, 167},
                {"CrSendsAtOnce", s.CrSendsAtOnce, 168},
                {"EchoTncCommands", s.EchoTncCommands, 169},
                {"Max80Columns", s.Max80Columns, 170},
                {"DcbFlags1", s.DcbFlags1, 171},
                {"DcbFlags2", s.DcbFlags2, 172},
                {"DcbFlags3", s.DcbFlags3, 173},
                {"AsciiFrameMax", s.AsciiFrameMax, 174},
                {"SevenPlusAutoSave", s.SevenPlusAutoSave, 175},
                {"SevenPlusBackup", s.SevenPlusBackup, 176},
                {"GoTextAutoSave", s.GoTextAutoSave, 177},
                {"GoTextBackup", s.GoTextBackup, 178},
                {"ConnectTextActive", s.ConnectTextActive, 179},
                {"QrvShowInTitle", s.QrvShowInTitle, 186},
                {"QrvBeep", s.QrvBeep, 187},
                {"QrvEnabled[0]", s.QrvEnabled[0], 188},
                {"QrvEnabled[1]", s.QrvEnabled[1], 189},
                {"QrvEnabled[2]", s.QrvEnabled[2], 190},
                {"QrvEnabled[3]", s.QrvEnabled[3], 191},
                {"QrvEnabled[4]", s.QrvEnabled[4], 192}});
  checkTexts({{"ConnectTextFile", s.ConnectTextFile, 180},
              {"MyCall", s.MyCall, 181},
              {"QrvCall[0]", s.QrvCall[0], 193},
              {"QrvCall[1]", s.QrvCall[1], 194},
              {"QrvCall[2]", s.QrvCall[2], 195},
              {"QrvCall[3]", s.QrvCall[3], 196},
              {"QrvCall[4]", s.QrvCall[4], 197},
              {"EditorFileMask", s.EditorFileMask, 198},
              {"AsciiFileMask", s.AsciiFileMask, 199},
              {"LogFileMask", s.LogFileMask, 200},
              {"BlockFileMask", s.BlockFileMask, 201},
              {"PrinterDevice", s.PrinterDevice, 202},
              {"SevenPlusDir", s.SevenPlusDir, 203},
              {"GoTextDir", s.GoTextDir, 204}});
  // Each number fitted its field, so none is kept as text. A kept line would be written back in
  // its foreign spelling and the comparison below would fail.
  EXPECT_TRUE(s.IniKeptLines.empty());

  // Written again, every value lands on its own line in the program's own form.
  EXPECT_EQ(FormatSettingsFile(s), JoinLines(canonical, "\r\n"));
}

// A number that does not fit its field no longer wraps into it: the field takes the default,
// the file still counts as read, and the line's text goes back into the file unchanged until
// the field is set.
TEST(SettingsFile, ANumberThatDoesNotFitItsFieldGivesTheDefaultAndKeepsItsText) {
  Settings defaults;
  SetDefaults(defaults, 1024, 768);
  defaults.MyCall = "DL1ABC";
  // Cuts the formatted text at each CR LF; it relies on the formatter ending every line, the last
  // one included, with that pair.
  const std::vector<std::string> good = [&] {
    std::vector<std::string> lines;
    const std::string text = FormatSettingsFile(defaults);
    for (std::size_t pos = 0; pos < text.size();) {
      const std::size_t end = text.find("\r\n", pos);
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }();
  // ReadSettingsFile is given no screen size, so the default expected for the window position is
  // the one of a plain record.
  const Settings fresh;
  struct Case {
    int line;
    const char* text;
    std::function<std::int64_t(const Settings&)> field;
    std::int64_t expected;
    const char* name;
  };
  // The large values are chosen by what cutting them would give: 1099511627776 is 2^40 and 65536
  // is 2^16, which would both become 0 in their fields. 2147483648 is one above a signed 32-bit
  // field and 4294967296 one above the unsigned form. 9999 and 762 fit the number but are no ids
  // of their button groups.
  const Case cases[] = {
      {146, "1099511627776", [](const Settings& s) { return s.PortButton; }, 510, "PortButton"},
      {146, "9999", [](const Settings& s) { return s.PortButton; }, 510, "PortButton"},
      {146, "-1", [](const Settings& s) { return s.PortButton; }, 510, "PortButton"},
      {147, "2400", [](const Settings& s) { return s.BaudButton; }, 518, "BaudButton"},
      {151, "762", [](const Settings& s) { return s.HandshakeButton; }, 760, "HandshakeButton"},
      {158, "1099511627776", [](const Settings& s) { return s.StandbyWaitSec; }, 25,
       "StandbyWaitSec"},
      {158, "2147483648", [](const Settings& s) { return s.StandbyWaitSec; }, 25, "StandbyWaitSec"},
      {156, "65536", [](const Settings& s) { return s.TextHistoryOn; }, 1, "TextHistoryOn"},
      {174, " -1 ", [](const Settings& s) { return s.AsciiFrameMax; }, 250, "AsciiFrameMax"},
      {10, "4294967296", [](const Settings& s) { return s.Channel[0].TextColor; },
       fresh.Channel[0].TextColor, "TextColor"},
      {1, "99999999999999999999999999", [](const Settings& s) { return s.ControlPos.x; },
       fresh.ControlPos.x, "ControlPos"},
  };
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    std::vector<std::string> lines = good;
    lines[static_cast<std::size_t>(c.line - 1)] = c.text;
    const std::string file = JoinLines(lines, "\r\n");
    WriteBytes(path, file);
    Settings s;
    // The full count separates this from a damaged file: a number out of range is still a number,
    // and reading continues.
    ASSERT_EQ(ReadSettingsFile(path, s), kSettingsValueCount);
    EXPECT_EQ(c.field(s), c.expected);
    // Just the replaced line is kept, with its 1-based number and the field's name.
    ASSERT_EQ(s.IniKeptLines.size(), 1u);
    EXPECT_EQ(s.IniKeptLines[0].line, c.line);
    EXPECT_EQ(s.IniKeptLines[0].name, c.name);
    EXPECT_EQ(s.MyCall, "DL1ABC");  // the rest of the file is read as it is
    // Written back, the file is as it was, byte for byte.
    EXPECT_EQ(FormatSettingsFile(s), file);
  }
  // A field set since writes its own value.
  std::vector<std::string> lines = good;
  lines[145] = "1099511627776";
  WriteBytes(path, JoinLines(lines, "\r\n"));
  Settings s;
  ASSERT_EQ(ReadSettingsFile(path, s), kSettingsValueCount);
  s.PortButton = 511;
  lines[145] = "511";
  EXPECT_EQ(FormatSettingsFile(s), JoinLines(lines, "\r\n"));
}

// A damaged file: the count tells how many values were read, and the record is left alone.
TEST(SettingsFile, DamagedFilesLeaveTheRecordUnchanged) {
  const std::vector<std::string> good = CrLfLines(FormatSettingsFile(Defaults()));
  struct Case {
    const char* what;
    int line;
    const char* content;
    int count;
  };
  const Case cases[] = {
      {"letter in a number", 3, "1x0", 2},
      {"letters only", 50, "abc", 49},
      {"digits then letters", 174, "12abc", 173},
      {"two numbers", 120, "1 2", 119},
      {"sign only", 146, "-", 145},
      {"empty number line", 1, "", 0},
  };
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  // The file holds defaults while this record holds none of them in its stored fields, so values
  // taken over before the bad line was met would show in the comparison.
  const Settings before = EveryFieldChanged();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = good;
    lines[c.line - 1] = c.content;
    WriteBytes(path, JoinLines(lines, "\r\n"));
    Settings s = before;
    bool opened = false;
    EXPECT_EQ(ReadSettingsFile(path, s, &opened), c.count);
    EXPECT_TRUE(opened);
    EXPECT_EQ(s, before);
  }
}

TEST(SettingsFile, FileLength) {
  const std::string good = FormatSettingsFile(EveryFieldChanged());
  const std::vector<std::string> lines = CrLfLines(good);
  struct Case {
    const char* what;
    std::string text;
    int count;
  };
  const Case cases[] = {
      {"cut after line 100", JoinLines({lines.begin(), lines.begin() + 100}, "\r\n"), 100},
      {"empty file", "", 0},
      {"no line end after line 204", good.substr(0, good.size() - 2), 204},
      {"lines after line 204", good + "1\r\nmore\r\n", 204},
  };
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.text);
    Settings s;
    EXPECT_EQ(ReadSettingsFile(path, s), c.count);
    // The record is filled only when all 204 values were read; the file cut after 100 lines leaves
    // it as constructed.
    EXPECT_EQ(s, c.count == 204 ? EveryFieldChanged() : Settings{});
  }
}

TEST(SettingsFile, MissingFileOrDirectoryIsNotOpened) {
  TempDir dir;
  Settings s;
  // Preset to the opposite of the expected result, so that a call which leaves the flag alone
  // fails the test.
  bool opened = true;
  EXPECT_EQ(ReadSettingsFile(dir.File("QVRX.INI"), s, &opened), 0);
  EXPECT_FALSE(opened);
  // A directory of that name exists and on Linux can even be opened for reading, yet it must be
  // reported like a missing file.
  std::filesystem::create_directory(dir.File("QVRX.INI"));
  opened = true;
  EXPECT_EQ(ReadSettingsFile(dir.File("QVRX.INI"), s, &opened), 0);
  EXPECT_FALSE(opened);
  EXPECT_EQ(s, Settings{});
}

TEST(SettingsFile, AsciiFrameMaxAbove255BecomesDefault) {
  const std::vector<std::string> good = CrLfLines(FormatSettingsFile(Defaults()));
  struct Case {
    const char* line;
    std::uint16_t value;
  };
  // Both sides of the limit: 255 is kept and 256 gives the default 250. There is no lower limit
  // above zero, so 0 is kept.
  const Case cases[] = {{"300", 250},
                        {"256", 250},
                        {"255", 255},
                        {"0", 0},
                        {"65836", 250} /* 300 once cut to 16 bits */};
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = good;
    lines[174 - 1] = c.line;
    WriteBytes(path, JoinLines(lines, "\r\n"));
    Settings s;
    ASSERT_EQ(ReadSettingsFile(path, s), 204);
    EXPECT_EQ(s.AsciiFrameMax, c.value);
  }
}

TEST(SettingsFile, MonitorNeverTakesRemoteCommands) {
  std::vector<std::string> lines = CrLfLines(FormatSettingsFile(Defaults()));
  // The values alternate over the four session lines, so a reader that is off by one line would
  // give the wrong channel its permission.
  lines[182 - 1] = "0";
  lines[183 - 1] = "1";
  lines[184 - 1] = "0";
  lines[185 - 1] = "1";
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  WriteBytes(path, JoinLines(lines, "\r\n"));
  Settings s;
  // Set before the read because the file has no line for the monitor: the 0 expected below can
  // only come from the reader itself.
  s.Channel[0].RemoteAllowed = 1;
  ASSERT_EQ(ReadSettingsFile(path, s), 204);
  EXPECT_EQ(s.Channel[0].RemoteAllowed, 0);
  EXPECT_EQ(s.Channel[1].RemoteAllowed, 0);
  EXPECT_EQ(s.Channel[2].RemoteAllowed, 1);
  EXPECT_EQ(s.Channel[3].RemoteAllowed, 0);
  EXPECT_EQ(s.Channel[4].RemoteAllowed, 1);
}

TEST(SettingsFile, StringLengthsAndLineEndsInStrings) {
  Settings s = Defaults();
  // The limits count characters, not bytes: Ä and ü take two bytes in UTF-8 but count once. The
  // name comes back with 1 + 30 = 31 characters, the QRV text with 1 + 27 = 28.
  s.Channel[2].TextFont.szFacename = "Ä" + std::string(39, 'f');  // 40 characters
  s.QrvCall[1] = "ü" + std::string(35, 'q');                      // 36 characters
  s.MyCall = "DL1ABC-15/P/MM";                                    // kept as read
  s.SevenPlusDir = std::string(5000, 'd');
  // Written as they are, these would break the line and shift the fields behind it. Each is
  // replaced by one "?", and the count of 204 lines below confirms that no line was added.
  s.ConnectTextFile = "two\nlines\r.CTX";
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  ASSERT_TRUE(WriteSettingsFile(path, s));
  ASSERT_EQ(CrLfLines(ReadBytes(path)).size(), 204u);

  Settings r;
  ASSERT_EQ(ReadSettingsFile(path, r), 204);
  EXPECT_EQ(r.Channel[2].TextFont.szFacename, "Ä" + std::string(30, 'f'));
  EXPECT_EQ(r.QrvCall[1], "ü" + std::string(27, 'q'));
  EXPECT_EQ(r.MyCall, "DL1ABC-15/P/MM");
  EXPECT_EQ(r.SevenPlusDir, std::string(kIniLineMax, 'd'));
  EXPECT_EQ(r.ConnectTextFile, "two?lines?.CTX");
}

// A lone CR inside a string line is no line end for the reader; it is read as "?", as the writer
// writes it, so that a file read and written again reads back the same.
TEST(SettingsFile, ALoneCrInAStringReadsAsTheWriterWritesIt) {
  std::vector<std::string> lines = CrLfLines(FormatSettingsFile(Defaults()));
  lines[201 - 1] = "30\rOG";   // BlockFileMask
  // A CR at the start of a line comes right after the LF of the line before, so it also checks
  // that the reader does not take it as part of that line end.
  lines[181 - 1] = "\rDL1AB";  // MyCall
  TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  WriteBytes(path, JoinLines(lines, "\r\n"));
  Settings r;
  ASSERT_EQ(ReadSettingsFile(path, r), 204);
  EXPECT_EQ(r.BlockFileMask, "30?OG");
  EXPECT_EQ(r.MyCall, "?DL1AB");

  // The second pass compares records, not bytes: the first file holds CRs, the second holds "?" in
  // their place, and both must read the same.
  const std::string again = dir.File("AGAIN.INI");
  ASSERT_TRUE(WriteSettingsFile(again, r));
  Settings back;
  ASSERT_EQ(ReadSettingsFile(again, back), 204);
  EXPECT_TRUE(back == r);
}

TEST(ParseIniNumber, Forms) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t value;
  };
  // Accepted are decimal numbers from -2^31 to 2^32 - 1, with blanks around them. Negative ones
  // come back as their 32-bit pattern, so -2147483648 gives 2147483648 and -1 gives 4294967295.
  // One step outside either end is refused, as is a blank between sign and digits.
  const Case cases[] = {
      {"12", true, 12},
      {"  12", true, 12},
      {"\t+7 ", true, 7},
      {"-1", true, 4294967295u},
      {"4294967295", true, 4294967295u},
      {"4294967296", false, 0},
      {"1099511627776", false, 0},
      {"-2147483648", true, 2147483648u},
      {"-2147483649", false, 0},
      {"-0", true, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"12abc", false, 0},
      {"1 2", false, 0},
      {"0x10", false, 0},
      {"- 5", false, 0},
      {"abc", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A value that no case expects, to prove that a refused text leaves the output untouched.
    std::uint32_t v = 99;
    EXPECT_EQ(ParseIniNumber(c.text, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 99u);
  }
}

TEST(IniLineReader, LineEndsAndOverlongLines) {
  const std::string full(kIniLineMax, 'x');
  std::string many;
  std::vector<std::string> manyLines;
  for (int i = 0; i < 3000; ++i) {  // crosses the read buffer's boundaries
    many += "line " + std::to_string(i) + "\r\n";
    manyLines.push_back("line " + std::to_string(i));
  }
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  };
  // A line of just kIniLineMax bytes takes its line end with it, so no empty line follows; a
  // longer one is handed out in pieces. A CR counts as part of the line end only before an LF or
  // at the end of the file. Elsewhere it stays in the text, and the "?" seen in the settings is
  // put in above this reader.
  const Case cases[] = {
      {"mixed line ends", "a\r\nb\nc", {"a", "b", "c"}},
      {"empty lines", "a\r\n\r\n\n", {"a", "", ""}},
      {"CR inside a line", "a\rb\n", {"a\rb"}},
      {"CR at the end", "a\r", {"a"}},
      {"empty file", "", {}},
      {"full line with CR LF", full + "\r\ny", {full, "y"}},
      {"full line with LF", full + "\ny", {full, "y"}},
      {"over-long line", full + "xx\n", {full, "xx"}},
      {"full line, lone CR", full + "\rz\n", {full, "\rz"}},
      {"many lines", many, manyLines},
  };
  TempDir dir;
  const std::string path = dir.File("lines.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path, c.text);
    IniLineReader reader;
    ASSERT_TRUE(reader.Open(path));
    std::vector<std::string> got;
    std::string line;
    while (reader.Next(line)) got.push_back(line);
    EXPECT_EQ(got, c.lines);
  }
}

// ---- saving ----

class SettingsSave : public ::testing::Test {
 protected:
  // Runs before each test with a new directory. The old file holds the defaults, while the tests
  // that try to replace it write other values, so any change to it is visible in the bytes.
  void SetUp() override {
    path = dir.File("QVRX.INI");
    ASSERT_TRUE(WriteSettingsFile(path, Defaults()));
    old = ReadBytes(path);
  }
  // The old file is byte for byte as it was, and no temporary file is left beside it.
  void ExpectOldFileIntact() {
    EXPECT_EQ(ReadBytes(path), old);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
      names.push_back(e.path().filename().string());
    // The directory may hold this one name only, so a leftover temporary file fails the comparison
    // whatever it is called.
    EXPECT_EQ(names, std::vector<std::string>{"QVRX.INI"});
  }
  TempDir dir;
  std::string path, old;
};

TEST_F(SettingsSave, ReplacesTheFileAndKeepsItsPermissions) {
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteSettingsFile(path, EveryFieldChanged()));
  EXPECT_EQ(ReadBytes(path), FormatSettingsFile(EveryFieldChanged()));
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask removes the file type bits of st_mode. A new file put in place of the old would carry
  // its own mode unless the writer copied it over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SettingsSave, ThroughASymbolicLinkTheTargetIsReplaced) {
  const std::string link = dir.File("link.ini");
  std::filesystem::create_symlink(path, link);
  ASSERT_TRUE(WriteSettingsFile(link, EveryFieldChanged()));
  // Renaming a new file onto the link's own path would replace the link with a plain file, so the
  // writer has to work on the path the link points to.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadBytes(path), FormatSettingsFile(EveryFieldChanged()));
}

TEST_F(SettingsSave, PathIsADirectory) {
  // A directory of its own keeps the fixture's file out of the count of entries at the end, where
  // only the directory named QVRX.INI may remain.
  const std::string sub = dir.File("sub");
  std::filesystem::create_directory(sub);
  std::filesystem::create_directory(sub + "/QVRX.INI");
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(sub + "/QVRX.INI", EveryFieldChanged(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(std::filesystem::is_directory(sub + "/QVRX.INI"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(sub),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SettingsSave, DirectoryMissing) {
  std::string error;
  EXPECT_FALSE(WriteSettingsFile(dir.File("nowhere/QVRX.INI"), Defaults(), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SettingsSave, DirectoryNotWritableOrFileWriteProtected) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  ::chmod(path.c_str(), 0444);
  // The directory is still writable here, and a rename needs no right on the file it replaces. The
  // write protection is therefore honoured only if the writer checks the file itself.
  EXPECT_FALSE(WriteSettingsFile(path, EveryFieldChanged()));
  ::chmod(path.c_str(), 0644);
  ::chmod(dir.Path().c_str(), 0555);
  // Now the file may be written but its directory may not, so no temporary file can be created
  // beside it.
  EXPECT_FALSE(WriteSettingsFile(path, EveryFieldChanged()));
  ::chmod(dir.Path().c_str(), 0755);
  ExpectOldFileIntact();
}

// The file size limit stops the write of the temporary file part way (EFBIG after 512 bytes).
TEST_F(SettingsSave, FailureAfterThePartlyWrittenTemporaryFile) {
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default this signal ends the process when the limit is passed. With it ignored, write
  // returns an error instead and the writer can report it.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so a process without special rights can
  // raise the soft one again.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The result is stored and checked only after limit and handler are restored. A failed ASSERT
  // returns at once and would leave the limit in force for the tests that follow.
  const bool ok = WriteSettingsFile(path, EveryFieldChanged(), &error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  // Confirms what the test rests on: a settings file is longer than the 512 bytes that the limit
  // lets through.
  ASSERT_GT(old.size(), 512u);
  EXPECT_FALSE(ok);
  // The text must name the write as the failed step, which shows that the temporary file had
  // already been opened.
  EXPECT_NE(error.find("write"), std::string::npos) << error;
  ExpectOldFileIntact();
}

}  // namespace
}  // namespace qvrx
