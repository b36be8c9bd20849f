// The transcript: byte-exact, parseable, written to a file in order.
#include <fstream>

#include "EngineHarness.h"
#include "support/TempDir.h"

namespace tncsim::test {
namespace {

using qvrx::test::TempDir;

// A session touching every kind of entry; returns (bytes sent, bytes received).
std::pair<std::string, std::string> MixedSession(Harness& h) {
  std::string sent, received;
  // Each chunk is added to sent, and whatever the harness hands back for it to received, so both
  // strings can later be held against the transcript.
  auto feed = [&](const std::string& bytes) {
    sent += bytes;
    received += h.Feed(bytes);
  };
  feed(Bytes({0x08, 0x1b, 0x0d}));
  feed(Esc("JHOST 1\r"));
  feed(Frame(0, 1, "I DL1AAA"));
  h.Do("connect 1 DL2BBB");
  feed(Frame(1, 1, "G"));
  // The explicit length of 7 keeps the NUL inside the payload; without it the string would end
  // after "bin".
  feed(Frame(1, 0, std::string("bin\0\xff|\r", 7)));
  feed(Bytes({0x00, 0x01}));  // half a frame, then resynchronisation
  // The third byte of a frame is the payload length minus one. After 00 01, the first 01 therefore
  // announces two payload bytes and the next two supply them, which ends the frame and brings the
  // parser back to a frame boundary.
  for (int i = 0; i < 3; ++i) feed(Bytes({0x01}));
  h.Do("silence 1");
  feed(Frame(0, 1, "G"));
  received += h.Wait(1.5);
  // The fault waits for the next answer, so it hits the reply to "L" below, whose channel byte
  // then goes out as 9.
  h.Do("corrupt channel 9");
  feed(Frame(0, 1, "L"));
  feed(Frame(0, 1, "JHOST 0"));
  feed("text in terminal mode\r");
  return {sent, received};
}

// Holds even for the corrupted answer, because an answer's raw bytes are stored after the fault
// has been applied to them.
TEST(Transcript, RecordsEveryByteInBothDirectionsExactly) {
  Harness h;
  auto [sent, received] = MixedSession(h);
  std::string fromProgram, fromTnc;
  for (const TranscriptEntry& e : h.engine.transcript().Entries()) {
    if (e.FromProgram()) fromProgram += e.raw;
    if (e.kind == EntryKind::kAnswer || e.kind == EntryKind::kEcho) fromTnc += e.raw;
  }
  EXPECT_EQ(fromProgram, sent);
  EXPECT_EQ(fromTnc, received);
}

TEST(Transcript, FramesCarryChannelCodeAndPayload) {
  Harness h;
  MixedSession(h);
  std::vector<TranscriptEntry> frames;
  for (const TranscriptEntry& e : h.engine.transcript().Entries()) {
    if (e.IsFrame()) frames.push_back(e);
  }
  // Must be an ASSERT, since the lines below index up to frames[3] and would read past the end of
  // a shorter vector.
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0].kind, EntryKind::kCommand);
  EXPECT_EQ(frames[0].payload, "I DL1AAA");
  EXPECT_EQ(frames[2].kind, EntryKind::kInfo);
  EXPECT_EQ(frames[2].channel, 1);
  EXPECT_EQ(frames[2].payload, std::string("bin\0\xff|\r", 7));
  EXPECT_EQ(frames[3].raw, Bytes({0x00, 0x01, 0x01, 0x01, 0x01}));  // the resync completion
}

TEST(Transcript, LinesLookAsDocumented) {
  // Times are in microseconds, so 1250000 prints as 1.250000. In the hex part 00 is the length
  // minus one of the single byte 'L' (4c).
  TranscriptEntry cmd{1250000, EntryKind::kCommand, 1, 1, "L", Frame(1, 1, "L"), ""};
  EXPECT_EQ(FormatEntry(cmd), "T+1.250000 CMD ch=1 'L' | 01 01 00 4c");
  TranscriptEntry ans{1250000, EntryKind::kAnswer, 1, 0, "", Ok(1), ""};
  EXPECT_EQ(FormatEntry(ans), "T+1.250000 ANS ch=1 code=0 | 01 00");
  // Entries that are not frames or answers carry -1 for channel and code, and the line then shows
  // no ch= or code= field.
  TranscriptEntry term{0, EntryKind::kTerminal, -1, -1, "", Esc("JHOST 1\r"), ""};
  EXPECT_EQ(FormatEntry(term), "T+0.000000 TERM '\\x1bJHOST 1\\r' | 1b 4a 48 4f 53 54 20 31 0d");
  TranscriptEntry event{3000000, EntryKind::kEvent, -1, -1, "", "", "silence ends"};
  EXPECT_EQ(FormatEntry(event), "T+3.000000 EVENT silence ends");
}

TEST(Transcript, EveryLineParsesBackToItsEntry) {
  Harness h;
  MixedSession(h);
  h.engine.transcript().CloseGroups();
  for (const TranscriptEntry& e : h.engine.transcript().Entries()) {
    std::string line = FormatEntry(e);
    TranscriptEntry back;
    ASSERT_TRUE(ParseEntry(line, &back)) << line;
    EXPECT_EQ(back.time, e.time) << line;
    EXPECT_EQ(back.kind, e.kind) << line;
    EXPECT_EQ(back.raw, e.raw) << line;
    EXPECT_EQ(back.note, e.note) << line;
    // Channel and code are compared just for the kinds that have them, and the payload just for
    // frames; the raw bytes are compared for every entry.
    if (e.IsFrame() || e.kind == EntryKind::kAnswer) {
      EXPECT_EQ(back.channel, e.channel) << line;
      EXPECT_EQ(back.code, e.code) << line;
    }
    if (e.IsFrame()) {
      EXPECT_EQ(back.payload, e.payload) << line;
    }
  }
  TranscriptEntry bad;
  // Two malformed lines: a time that is not a number, and a hex part with a digit outside 0-f.
  EXPECT_FALSE(ParseEntry("T+x CMD", &bad));
  EXPECT_FALSE(ParseEntry("T+1.0 CMD ch=1 'L' | 0g", &bad));
}

TEST(Transcript, FileHoldsTheSameLinesInOrder) {
  TempDir dir;
  std::string path = dir.File("transcript.txt");
  std::vector<std::string> expected;
  {
    Harness h;
    std::string error;
    ASSERT_TRUE(h.engine.transcript().OpenFile(path, &error)) << error;
    MixedSession(h);
    // Ends any group still open, since an open group would hold back its own line and those after
    // it from the file.
    h.engine.transcript().CloseGroups();
    for (const TranscriptEntry& e : h.engine.transcript().Entries())
      expected.push_back(FormatEntry(e));
  }
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, expected);
}

TEST(Transcript, AnOpenGroupHoldsBackLaterLinesInTheFile) {
  TempDir dir;
  std::string path = dir.File("t.txt");
  Transcript t;
  std::string error;
  ASSERT_TRUE(t.OpenFile(path, &error));
  t.AddGroupByte(EntryKind::kTerminal, 'a', 0, false);
  t.Add(TranscriptEntry{1, EntryKind::kEvent, -1, -1, "", "", "later"});
  // Opens the file afresh on each call, so it counts the lines that have reached it while the
  // transcript is still in use.
  auto fileLines = [&] {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  };
  EXPECT_EQ(fileLines(), 0);
  EXPECT_EQ(t.Entries().size(), 2u);  // in memory the open group is visible at once
  // The carriage return is passed as the last byte of its group, which releases the group's line
  // and the event waiting behind it: the count goes from 0 to 2.
  t.AddGroupByte(EntryKind::kTerminal, '\r', 2, true);
  EXPECT_EQ(fileLines(), 2);
}

TEST(Transcript, MemoryLimitKeepsTheNewestEntries) {
  Transcript t;
  t.SetMemoryLimit(10);
  for (int i = 0; i < 100; ++i)
    t.Add(TranscriptEntry{i, EntryKind::kEvent, -1, -1, "", "", std::to_string(i)});
  // The bound leaves some slack above the limit of 10. Dropped entries and kept ones must still
  // add up to 100, so none may vanish uncounted.
  EXPECT_LE(t.Entries().size(), 15u);
  EXPECT_EQ(t.Entries().back().note, "99");
  EXPECT_EQ(t.Dropped() + t.Entries().size(), 100u);
}

}  // namespace
}  // namespace tncsim::test
