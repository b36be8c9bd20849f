// The logbook: its exact bytes as the poll clock fills it, the column layout, the extract of the
// last 100 lines, and logbooks that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/ProgramState.h"
#include "files/Logbook.h"
#include "hostlink/FrameReader.h"
#include "session/LinkStatusLine.h"
#include "support/BytesSource.h"
#include "support/FullDisk.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using test::BytesSource;

// Has to stay above `kHeaderOnDisk`, which is built from it when the program starts.
const std::string kRule(77, '-');
// Ends right after the rule, without a line end. An entry brings its own line end in front, so
// header and entries join without a blank line.
const std::string kHeaderOnDisk =
    "        *** Logbuch Packet Radio  -  Quorvex/2 ***\r\n\r\n"
    " MYCALL    QRG      Logstatus\r\n" +
    kRule;
constexpr const char* kMissingText =
    "Das Logbuch ist leider nicht aufzufinden.\nEs wird daher neu angelegt.\n\n";

// Keeps the callsign, the prompts and a directory of its own for each test. `Log` reads through
// the directory's path while the code under test writes plain "QVRX.LOG", which works because the
// directory is also the current one.
class LogbookTest : public ::testing::Test {
 protected:
  LogbookTest() { state.settings.MyCall = "DL1ABC"; }
  std::string Log() const { return test::ReadBytes(dir.File("QVRX.LOG")); }
  int Notices() const {
    int n = 0;
    // The comparison adds 1 or 0. Title and text both have to match, so a box about a failed write
    // under the same title is not counted.
    for (const auto& s : prompts.shown) n += s.title == "QVRX.LOG" && s.text == kMissingText;
    return n;
  }

  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
};

TEST_F(LogbookTest, ThreeConnectEventsAfterDeletingTheLogbookGiveHeaderRuleAndEntries) {
  RecordingTones tones;
  test::ScriptedSessionWindows linkWindows;
  LinkStatusLine links(state, tones, linkWindows);
  std::vector<std::function<void()>> posted;
  test::ScriptedClockWindows clockWindows;
  // Keeps the posted work instead of running it, so the test decides when the writing happens and
  // can look at the disk before that.
  clockWindows.post = [&posted](std::function<void()> work) { posted.push_back(std::move(work)); };
  clockWindows.logConnect = LogConnectHook(state, prompts, clockWindows.post);
  PollClock clock(state, tones, prompts, links, clockWindows);

  SetDefaults(state.settings, 1024, 768);
  // Set again because `SetDefaults` has just been run over the settings that hold the callsign.
  state.settings.MyCall = "DL1ABC";
  RecordingLinkEvents events;
  FrameReader reader(state, tones, events);
  auto answer = [&](int channel, int code, const std::string& text) {
    // A frame is the channel byte, the code byte, the text and a closing zero. The zero is added
    // as a single character, since it would end a string literal.
    BytesSource source(std::string{static_cast<char>(channel), static_cast<char>(code)} + text +
                       '\0');
    ASSERT_EQ(reader.ReadFrame(source), 1);
  };
  answer(1, 3, "(1) CONNECTED to DB0BOX");
  answer(2, 3, "(2) LINK RESET from DL2BBB");
  // The answer to a status request: a title, no entry.
  state.channels[3].ConnStatusRequested = true;
  answer(3, 1, "DISCONNECTED fm DL3CCC");
  // One tick more than `kCheckTicks`, so that a check is sure to fall into the loop and pick up
  // the events read so far.
  for (int i = 0; i < kCheckTicks + 1; ++i) clock.PollClockTick();
  // The QRG of a later event is the one of that moment.
  state.QrgText.Set("438.300");
  answer(1, 3, "(1) DISCONNECTED fm DB0BOX");
  for (int i = 0; i < kCheckTicks + 1; ++i) clock.PollClockTick();

  // Nothing is written inside the tick; the queued work writes all three in their order.
  EXPECT_FALSE(::access("QVRX.LOG", F_OK) == 0);
  for (std::size_t i = 0; i < posted.size(); ++i) posted[i]();
  // The first two entries show " - " although the QRG was set before the queued work ran. The QRG
  // therefore has to be taken when the check hands the event over, not when the entry is written.
  EXPECT_EQ(Log(), kHeaderOnDisk +
                       "\r\n DL1ABC     -       (1) CONNECTED to DB0BOX"
                       "\r\n DL1ABC     -       (2) LINK RESET from DL2BBB"
                       "\r\n DL1ABC    438.300  (1) DISCONNECTED fm DB0BOX");
  // Three entries, one notice: the first of them creates the file, and the others find it there.
  EXPECT_EQ(Notices(), 1);
}

TEST_F(LogbookTest, EntriesWhileTheMissingLogbookBoxIsOpenComeAfterItOnce) {
  std::vector<std::function<void()>> posted;
  auto post = [&posted](std::function<void()> work) { posted.push_back(std::move(work)); };
  auto hook = LogConnectHook(state, prompts, post);
  // The box runs a nested event loop; a connect event handled meanwhile only joins the queue.
  prompts.onShown = [&](const ScriptedPrompts::Shown& s) {
    if (s.text != kMissingText) return;
    hook(2, "(2) CONNECTED to DL2BBB");
  };
  hook(1, "(1) CONNECTED to DB0BOX");
  ASSERT_EQ(posted.size(), 1u);
  posted[0]();
  // The second event posts no work of its own; the run already under way writes it. Writing it
  // straight from the box would put it before the first entry or create the header twice.
  EXPECT_EQ(posted.size(), 1u);
  EXPECT_EQ(Log(), kHeaderOnDisk +
                       "\r\n DL1ABC     -       (1) CONNECTED to DB0BOX"
                       "\r\n DL1ABC     -       (2) CONNECTED to DL2BBB");
  EXPECT_EQ(Notices(), 1);
}

TEST_F(LogbookTest, ColumnsOfTheEntryLine) {
  struct Case {
    std::string mycall, qrg, line;
  };
  // The line is a blank, MYCALL filled up to 9, a blank, the QRG filled up to 8, a blank and the
  // text, which puts the text at 1 + 9 + 1 + 8 + 1 = 20. A callsign of 11 characters moves the
  // rest by two.
  const std::vector<Case> cases{
      {"DL1ABC", " - ", " DL1ABC     -       connected"},
      {"DL1ABCDEF", "144.6750", " DL1ABCDEF 144.6750 connected"},
      {"DL1A", "", " DL1A               connected"},
      // A longer MYCALL is written whole; the columns after it move right.
      {"DL1ABCDEF/P", " - ", " DL1ABCDEF/P  -       connected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mycall);
    EXPECT_EQ(LogEntryText(c.mycall, c.qrg, "connected"), "\n" + c.line);
  }
  // Header and entry columns: MYCALL at 1, QRG at 11, the status text at 20.
  const std::string header = LogbookHeader();
  // Cut at the blank before MYCALL, so that positions count from the start of the header's column
  // line.
  const std::string columns = header.substr(header.find(" MYCALL"));
  // Drops the line feed in front of the entry, so its positions compare with those of the header
  // line.
  const std::string entry = LogEntryText("DL1ABCDEF", "144.6750", "Logstatus").substr(1);
  EXPECT_EQ(columns.find("MYCALL"), 1u);
  EXPECT_EQ(columns.find("QRG"), 11u);
  EXPECT_EQ(columns.find("Logstatus"), 20u);
  EXPECT_EQ(entry.find("DL1ABCDEF"), 1u);
  EXPECT_EQ(entry.find("144.6750"), 11u);
  EXPECT_EQ(entry.find("Logstatus"), 20u);
}

TEST_F(LogbookTest, AnExistingLogbookGetsTheEntryOnlyAndUmlautsStay) {
  // The old file has no line end after its last line. The entry's leading CR LF separates the two,
  // so the old line must not run into the new one.
  test::WriteBytes("QVRX.LOG", "alt\r\n alte Zeile");
  const std::string status = "(1) CONNECTED to DL1\x84\x94\x81";  // code page 850 bytes
  EXPECT_TRUE(AppendLogEntry(state, prompts, "DL1ABC", " - ", status));
  EXPECT_EQ(Log(), "alt\r\n alte Zeile\r\n DL1ABC     -       " + status);
  EXPECT_TRUE(prompts.shown.empty());
  // The extract turns CR LF into a line feed and passes the other bytes through, so the code page
  // 850 bytes come back unchanged.
  EXPECT_EQ(ReadLogExtract(), "alt\n alte Zeile\n DL1ABC     -       " + status);
}

TEST_F(LogbookTest, TheExtractHoldsTheLastHundredLines) {
  struct Case {
    int lines;
    bool finalLineEnd;
    int first;  // number of the first line shown
  };
  // For 1000 lines the first one shown is 1000 - 100 + 1 = 901, with or without a final line end:
  // a line end closes a line and does not start an empty one. 100 lines are shown whole, and 101
  // begin at the second.
  for (const Case& c : {Case{40, false, 1}, Case{40, true, 1}, Case{1000, false, 901},
                        Case{1000, true, 901}, Case{100, false, 1}, Case{101, true, 2}}) {
    SCOPED_TRACE(std::to_string(c.lines) + (c.finalLineEnd ? " with line end" : ""));
    std::string file, expected;
    for (int n = 1; n <= c.lines; ++n) {
      const std::string line = " DL1ABC     -       Zeile " + std::to_string(n);
      const bool last = n == c.lines;
      file += line + (last && !c.finalLineEnd ? "" : "\r\n");
      if (n >= c.first) expected += line + (last && !c.finalLineEnd ? "" : "\n");
    }
    test::WriteBytes("QVRX.LOG", file);
    EXPECT_EQ(ReadLogExtract(), expected);
  }
}

TEST_F(LogbookTest, TheExtractCountsALongLineAsSeveral) {
  // 99 short lines, then one of 600 characters: its three pieces are the last three lines.
  std::string file;
  for (int n = 1; n <= 99; ++n) file += "Zeile " + std::to_string(n) + "\r\n";
  file += std::string(600, 'x');
  test::WriteBytes("QVRX.LOG", file);
  std::string expected;
  for (int n = 3; n <= 99; ++n) expected += "Zeile " + std::to_string(n) + "\n";
  EXPECT_EQ(ReadLogExtract(), expected + std::string(600, 'x'));
  // No value, not an empty text, so a caller can tell a missing logbook from an empty one.
  EXPECT_EQ(ReadLogExtract("MISSING.LOG"), std::nullopt);
}

TEST_F(LogbookTest, ALogbookThatCannotBeOpenedIsReportedInTheStatusLine) {
  ASSERT_EQ(::mkdir("QVRX.LOG", 0755), 0);  // a directory: no open for appending, even as root
  EXPECT_FALSE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0BOX"));
  EXPECT_EQ(Notices(), 1);
  // `rfind` from position 0 matches at the start alone, so this asks whether the text begins so.
  // What follows in the brackets is left open.
  EXPECT_EQ(state.status.Text().rfind("AppendLogEntry.fopen failed. (", 0), 0u)
      << state.status.Text();
  EXPECT_TRUE(state.status.TakeRefresh());
}

TEST_F(LogbookTest, AnEntryThatCannotBeWrittenLeavesTheLogbookAsItWas) {
  const std::string before = kHeaderOnDisk + "\r\n DL1ABC     -       (1) CONNECTED to DB0BOX";
  test::WriteBytes("QVRX.LOG", before);
  // The 10 bytes of room are fewer than the entry needs, so its write fails after a part has gone
  // through, and that part has to be cut off again. The body runs in a child process, where a
  // failed expectation would not reach this one; its exit code tells which step failed, with 0 for
  // none.
  const int rc = test::RunWithFileSizeLimit(before.size() + 10, [&] {
    if (AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) DISCONNECTED fm DB0BOX")) return 1;
    if (state.status.Text().rfind("AppendLogEntry.fwrite failed. (", 0) != 0) return 2;
    if (test::ReadBytes("QVRX.LOG") != before) return 3;  // no half entry
    // One box, with the system's reason.
    if (prompts.shown.size() != 1 || prompts.shown[0].title != "QVRX.LOG" ||
        !prompts.shown[0].text.ends_with("Grund: " + std::string(std::strerror(EFBIG)) + "\n\n"))
      return 4;
    // Once there is room again the next entry follows the old ones directly.
    if (!test::LiftFileSizeLimit()) return 5;
    if (!AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0XYZ")) return 6;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  // The file outlives the child, so the parent can check what the child's last entry left on disk.
  EXPECT_EQ(Log(), before + "\r\n DL1ABC     -       (1) CONNECTED to DB0XYZ");
}

TEST_F(LogbookTest, TwelveStatusMessagesBetweenTwoChecksGiveTwelveEntriesInTheirOrder) {
  RecordingTones tones;
  test::ScriptedSessionWindows linkWindows;
  LinkStatusLine links(state, tones, linkWindows);
  test::ScriptedClockWindows clockWindows;
  // Without a function to post with, the hook writes the entry itself, so the log is complete as
  // soon as the ticks are over.
  clockWindows.logConnect = LogConnectHook(state, prompts);
  PollClock clock(state, tones, prompts, links, clockWindows);
  // With the header already there no notice about a missing logbook comes up, and the entries
  // follow directly.
  test::WriteBytes("QVRX.LOG", kHeaderOnDisk);
  RecordingLinkEvents events;
  FrameReader reader(state, tones, events);
  // Connects and disconnects on two channels, all answered between two checks.
  std::string expected = kHeaderOnDisk;
  // Channels alternate, and two connects are followed by two disconnects. Each channel has six
  // messages waiting when the check comes, so keeping just the latest per channel would lose
  // entries, and going channel by channel would mix up their order.
  for (int n = 0; n < 12; ++n) {
    const int channel = 1 + n % 2;
    const std::string text = "(" + std::to_string(channel) + ") " +
                             (n % 4 < 2 ? "CONNECTED to DB" : "DISCONNECTED fm DB") +
                             std::to_string(n) + "BOX";
    BytesSource source(std::string{static_cast<char>(channel), 3} + text + '\0');
    ASSERT_EQ(reader.ReadFrame(source), 1);
    expected += "\r\n DL1ABC     -       " + text;
  }
  for (int i = 0; i < kCheckTicks + 1; ++i) clock.PollClockTick();
  EXPECT_EQ(Log(), expected);
}

TEST_F(LogbookTest, AFullDiskGivesOneBoxForARunOfLostEntriesAndAnotherAfterAWrittenOne) {
  test::WriteBytes("QVRX.LOG", kHeaderOnDisk);
  const std::string writeError =
      "Sorry - diese Datei konnte nicht geschrieben werden.\nGrund: No space left on device\n\n";
  {
    // The disk counts as full until the block ends and `disk` goes out of scope; the write after
    // the block succeeds again.
    test::FullDisk disk({"QVRX.LOG"});
    for (int n = 0; n < 3; ++n)
      EXPECT_FALSE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0BOX"));
  }
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.LOG");
  EXPECT_EQ(prompts.shown[0].text, writeError);
  EXPECT_EQ(Log(), kHeaderOnDisk);

  // A written entry ends the run of losses, so the next failure gets a box of its own.
  EXPECT_TRUE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0XYZ"));
  {
    test::FullDisk disk({"QVRX.LOG"});
    EXPECT_FALSE(AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) DISCONNECTED fm DB0XYZ"));
  }
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].text, writeError);
  EXPECT_EQ(Log(), kHeaderOnDisk + "\r\n DL1ABC     -       (1) CONNECTED to DB0XYZ");
}

TEST_F(LogbookTest, ANewLogbookThatCannotBeWrittenIsStartedAgainWithItsHeader) {
  // 40 bytes are fewer than the header takes, so the first write into the new file already fails.
  const int rc = test::RunWithFileSizeLimit(40, [&] {
    if (AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0BOX")) return 1;
    if (::access("QVRX.LOG", F_OK) == 0) return 2;  // no header without its entry left behind
    if (!test::LiftFileSizeLimit()) return 3;
    // The failed file has to be gone by now. If a piece of it were left, this call would take it
    // for an existing logbook and add the entry without a full header.
    if (!AppendLogEntry(state, prompts, "DL1ABC", " - ", "(1) CONNECTED to DB0XYZ")) return 4;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Log(), kHeaderOnDisk + "\r\n DL1ABC     -       (1) CONNECTED to DB0XYZ");
}

}  // namespace
}  // namespace qvrx
