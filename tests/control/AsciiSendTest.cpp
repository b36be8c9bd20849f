// The ASCII file send without a window: the frame builder on real files, the pause for a
// rate, and the send paced tick by tick by the real poll clock, with a drain of the TxFrame
// queue playing the serial worker.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/AsciiSend.h"
#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/ProgramState.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Each line is one letter repeated, moving from a to z and then round again, so a line lost,
// doubled or out of place shows in a plain comparison. The size is count * (length + end.size()):
// Lines(6, 100) is 606 bytes.
std::string Lines(int count, int length, const std::string& end = "\n") {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(length, static_cast<char>('a' + i % 26)) + end;
  return out;
}

// All frames of a file, as the send would build them one after the other.
std::vector<std::string> FramesOf(const std::string& bytes, int frameMax) {
  // Declared before the file handle, so it is destroyed after it: the file is closed by the time
  // the directory goes.
  test::ScopedTempDir dir;
  test::WriteBytes("f.txt", bytes);
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen("f.txt", "rb"));
  std::vector<std::string> frames;
  // The bound turns a builder that never reports atEnd into a failed test instead of a hang. The
  // largest file here needs 150 rounds.
  for (int guard = 0; guard < 10000; ++guard) {
    const AsciiFrame frame = BuildAsciiFrame(f.get(), frameMax);
    // Kept before atEnd is looked at, because the frame that reports the end can itself carry
    // text. This is also why an empty file yields one empty frame and not none.
    frames.push_back(frame.text);
    if (frame.atEnd) return frames;
  }
  ADD_FAILURE() << "the file never ended";
  return frames;
}

std::vector<std::size_t> Lengths(const std::vector<std::string>& frames) {
  std::vector<std::size_t> out;
  for (const auto& f : frames) out.push_back(f.size());
  return out;
}

struct FrameCase {
  const char* name;
  std::string file;
  int frameMax;
  std::vector<std::size_t> lengths;
};

// A line goes in pieces of at most 249 bytes, and a frame takes pieces while they fit. With 250,
// two lines of 101 bytes make 202 and a third would make 303, so it opens the next frame. The 600
// line splits into 249, 249 and 102 plus its line feed, 103. The limit is held to 1..255, yet the
// first piece goes whatever its size, so 0 still gives frames of 4.
TEST(AsciiFrameBuilder, CutsFilesIntoFramesOfWholeLines) {
  const std::string long600 = std::string(600, 'x') + "\n";
  const std::vector<FrameCase> cases = {
      {"three short lines, one frame", Lines(1, 9) + Lines(1, 19) + Lines(1, 29), 250, {60}},
      {"two lines of 100 a frame, the third starts the next", Lines(6, 100), 250, {202, 202, 202}},
      {"a line of 600 in pieces of 249", long600, 250, {249, 249, 103}},
      {"a line of 249 and its line feed", std::string(249, 'y') + "\n", 250, {250}},
      {"the line feed of a 249 line left for the next frame",
       std::string(249, 'y') + "\n",
       249,
       {249, 1}},
      {"the first piece always goes, even over AsciiFrameMax", Lines(2, 100), 50, {101, 101}},
      {"AsciiFrameMax 0 from the file is taken as 1", Lines(2, 3), 0, {4, 4}},
      {"AsciiFrameMax above 255 is taken as 255", Lines(3, 100), 60000, {202, 101}},
      {"an empty file gives one empty frame", "", 250, {0}},
      {"a last line without line feed", Lines(1, 5) + "tail", 250, {10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lengths(FramesOf(c.file, c.frameMax)), c.lengths) << c.name;
  }
}

TEST(AsciiFrameBuilder, LineFeedsBecomeCarriageReturnsAndBytesPassUnchanged) {
  // Code page 850 bytes (0x84 is a-umlaut), a CR LF line end from disk, a lone CR, and a
  // line of 600 whose last piece alone carries the carriage return.
  const std::string file = "Gr\x81\xe1 \x84!\r\nzwei\rdrei\n" + std::string(600, 'x') + "\n";
  // The first three lines come to 18 bytes once CR LF has become one CR. The next piece of 249
  // would make 267, over 250, so the long line starts a frame of its own.
  const auto frames = FramesOf(file, 250);
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], "Gr\x81\xe1 \x84!\rzwei\rdrei\r");
  EXPECT_EQ(frames[1], std::string(249, 'x'));
  EXPECT_EQ(frames[2], std::string(249, 'x'));
  // 600 less two pieces of 249 leaves 102; the line feed belongs to this last piece and arrives as
  // the carriage return.
  EXPECT_EQ(frames[3], std::string(102, 'x') + "\r");
}

// 300 lines of 101 bytes at two a frame make exactly 150 frames. The count also shows that the
// last full frame reports the end itself, with no empty frame after it.
TEST(AsciiFrameBuilder, TheWholeFileGoesOutInOrder) {
  const std::string file = Lines(300, 100);
  const auto frames = FramesOf(file, 250);
  EXPECT_EQ(frames.size(), 150u);
  std::string joined;
  for (const auto& f : frames) {
    EXPECT_EQ(f.size(), 202u);
    joined += f;
  }
  EXPECT_EQ(joined, Lines(300, 100, "\r"));
}

// The division drops the remainder before the seconds become ticks, at 40 ticks a second: 250 / 20
// is 12 s, or 480 ticks, and 19 / 20 is 0. The rate is first held to 1..255, so 0 and negative
// rates count as 1 and cannot divide by zero.
TEST(AsciiPause, IsTheFrameLengthByTheRateInWholeSecondsOfTicks) {
  struct Case {
    std::size_t length;
    std::int32_t rate;
    std::int32_t ticks;
  };
  const std::vector<Case> cases = {
      {250, 20, 480},    // the defaults: 12 s
      {19, 20, 0},       // shorter than one second's worth: the next tick
      {202, 20, 400},    // two lines of 100
      {60, 20, 120},     //
      {255, 255, 40},    //
      {250, 0, 10000},   // 0 sends as 1 character per second
      {250, -7, 10000},  // a negative rate from QVRX.INI likewise
      {250, 1000, 0},    // above 255 from QVRX.INI: 255
      {0, 20, 0},        // an empty frame
  };
  for (const auto& c : cases)
    EXPECT_EQ(AsciiSendDelay(c.length, c.rate), c.ticks) << c.length << " at " << c.rate;
}

TEST(AsciiPreview, ShowsAHundredLinesAndTheCutNoteOnlyForLongerFiles) {
  test::ScopedTempDir dir;
  // Written with CR LF and expected back with a bare line feed. The file of exactly 100 lines pins
  // the limit: the note comes with the first line that is left out.
  test::WriteBytes("120.txt", Lines(120, 10, "\r\n"));
  test::WriteBytes("100.txt", Lines(100, 10, "\r\n"));
  // 301 bytes are read as 129, 129 and 43, three of the hundred, and still come back joined as one
  // unbroken line.
  test::WriteBytes("long.txt", std::string(300, 'z') + "\n");
  EXPECT_EQ(ReadAsciiPreview("120.txt"), Lines(100, 10) + kPreviewCutNote);
  EXPECT_EQ(ReadAsciiPreview("100.txt"), Lines(100, 10));
  // A long line counts as pieces of 129.
  EXPECT_EQ(ReadAsciiPreview("long.txt"), std::string(300, 'z') + "\n");
  EXPECT_EQ(ReadAsciiPreview("missing.txt"), "");
}

// One data frame as taken from the queue. The tick is the fixture's own count, where the first
// tick after a reset is 1.
struct SentFrame {
  int tick;
  int channel;
  std::string text;
};

// The send on the real poll clock; the queue is drained after every tick.
class AsciiSendTest : public ::testing::Test {
 protected:
  AsciiSendTest()
      : links(state, tones, linkWindows),
        ascii(state, tones, prompts),
        clock(state, tones, prompts, links, clockWindows) {
    // The defaults go in first so that the changes below stay in force. They include the rate of
    // 20 characters per second that tests without a rate of their own rely on.
    SetDefaults(state.settings, 1024, 768);
    state.settings.LinkPollInterval = 0;  // no link-status requests between the frames
    state.HostLinkUp = true;
    state.TncSynced = true;
    state.TxQueue.FullWaitMs = 1;
    // Starts at 1 because channel 0 is not a session and cannot send.
    for (int ch = 1; ch < kChannels; ++ch)
      state.channels[ch].LinkState = TncLinkState::kInfoTransfer;  // connected
  }

  // The callbacks reach ascii through this, although ascii is constructed after clockWindows. That
  // holds because they first run on a clock tick, when the whole fixture exists.
  test::ScriptedClockWindows MakeClockWindows() {
    test::ScriptedClockWindows h;
    h.asciiSendStep = [this](int ch) { ascii.PacingStep(ch); };
    h.abortAsciiSend = [this](int ch) { ascii.AbortAsciiSend(ch); };
    return h;
  }

  // The order matters: the count moves first, frames queued by this tick are drained under its
  // number, and afterTick runs last. A hook therefore sees this tick's frames, and what it changes
  // acts from the next tick on.
  void Tick() {
    ++tick;
    clock.PollClockTick();
    TxFrame f;
    while (state.TxQueue.Take(f)) {
      // Other frame codes are taken off the queue and dropped. The bytes are copied into a string
      // because f is reused by the next Take.
      if (f.Code == kCodeInfo) data.push_back({tick, f.Channel, std::string(f.FrameBytes())});
    }
    if (afterTick) afterTick();
  }
  // Ticks until the channel's send has ended (false after `limit` ticks).
  bool TickUntilEnded(int channel, int limit = 100000) {
    // The flag is read after the tick, so at least one tick runs, and on return the counter holds
    // the tick on which the send ended.
    for (int i = 0; i < limit; ++i) {
      Tick();
      if (!state.channels[channel].SendActive) return true;
    }
    return false;
  }
  // Title and text are joined with a bar so that one comparison covers both; prompts of other
  // kinds are left out.
  std::vector<std::string> Notices() const {
    std::vector<std::string> out;
    for (const auto& s : prompts.shown)
      if (s.kind == "Information") out.push_back(s.title + "|" + s.text);
    return out;
  }

  // Members are built in this order and destroyed in reverse. The directory comes first so that it
  // outlives a file still open in state, and links, ascii and clock come after the objects they
  // are constructed with.
  test::ScopedTempDir dir;
  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  test::ScriptedSessionWindows linkWindows;
  test::ScriptedClockWindows clockWindows = MakeClockWindows();
  LinkStatusLine links;
  AsciiSend ascii;
  PollClock clock;
  int tick = 0;
  std::vector<SentFrame> data;
  std::function<void()> afterTick;
};

TEST_F(AsciiSendTest, ThreeShortLinesGoOutAsOneFrameElevenTicksAfterTheStart) {
  test::WriteBytes("KURZ.TXT", Lines(1, 9) + Lines(1, 19) + Lines(1, 29));
  // The last argument picks the notice at the end: 0 shows it, 1 keeps the send quiet. The return
  // value is 1 when the send has started.
  ASSERT_EQ(ascii.StartAsciiSend("KURZ.TXT", 2, 0), 1);
  const ChannelState& c = state.channels[2];
  EXPECT_TRUE(c.SendActive);
  EXPECT_EQ(c.SendSize, 60);
  EXPECT_EQ(c.SendName, "KURZ.TXT");
  ASSERT_TRUE(TickUntilEnded(2));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].tick, 11);
  EXPECT_EQ(data[0].channel, 2);
  EXPECT_EQ(data[0].text, Lines(1, 9, "\r") + Lines(1, 19, "\r") + Lines(1, 29, "\r"));
  // 10 + 20 + 30 bytes. Each line feed is replaced by one carriage return, so the count sent
  // equals the file size.
  EXPECT_EQ(c.SentBytes, 60);
  EXPECT_FALSE(c.SendFile);
  EXPECT_EQ(Notices(), (std::vector<std::string>{
                           "KURZ.TXT|Der ASCII-Filetransfer wurde beendet.\nEs wurden 60 Bytes "
                           "an Kanal 2 verschickt."}));
  // The frame is echoed into the channel's own window and the channel is polled as busy.
  EXPECT_EQ(c.PollState.load(), PollLevel::kBusy);
}

// The gap is the pause plus the tick that sends. 202 characters at 20/s pause 400 ticks, so frames
// fall on 11, 412, 813 and 1214; a pause of 0 still leaves one tick between frames.
TEST_F(AsciiSendTest, FramesAreThePauseOfTheRatePlusOneTickApart) {
  struct Case {
    const char* name;
    std::string file;
    std::int32_t rate;
    std::uint16_t frameMax;
    std::vector<int> ticks;  // of the first frames
  };
  const std::vector<Case> cases = {
      {"202 characters at 20/s: 400 ticks of pause", Lines(8, 100), 20, 250, {11, 412, 813, 1214}},
      {"19 characters at 20/s: the next tick", Lines(4, 18), 20, 20, {11, 12, 13, 14}},
      {"2 characters at rate 0 go as 1/s: 80 ticks", Lines(3, 1), 0, 2, {11, 92, 173}},
      {"4 characters at 1/s: 160 ticks", Lines(3, 3), 1, 4, {11, 172, 333}},
  };
  for (const auto& k : cases) {
    // The fixture lives through all the cases, so the frames and the tick count of the previous
    // send must be cleared or the expected ticks would not match.
    data.clear();
    tick = 0;
    state.settings.AsciiFrameMax = k.frameMax;
    state.settings.Channel[3].AsciiRate = k.rate;
    test::WriteBytes("S.TXT", k.file);
    ASSERT_EQ(ascii.StartAsciiSend("S.TXT", 3, 1), 1);
    ASSERT_TRUE(TickUntilEnded(3)) << k.name;
    std::vector<int> ticks;
    // Bounded by both sizes: later frames are ignored, while a send with too few frames gives a
    // shorter list and fails the comparison.
    for (std::size_t i = 0; i < data.size() && i < k.ticks.size(); ++i)
      ticks.push_back(data[i].tick);
    EXPECT_EQ(ticks, k.ticks) << k.name;
  }
  EXPECT_TRUE(Notices().empty());  // quiet sends
}

TEST_F(AsciiSendTest, ThreeHundredLinesArriveCompleteAtTheRate) {
  state.settings.Channel[1].AsciiRate = 100;  // 202 / 100 = 2 s: 80 ticks of pause
  test::WriteBytes("LANG.TXT", Lines(300, 100));
  ASSERT_EQ(ascii.StartAsciiSend("LANG.TXT", 1, 0), 1);
  ASSERT_TRUE(TickUntilEnded(1));
  ASSERT_EQ(data.size(), 150u);
  std::string joined;
  for (std::size_t i = 0; i < data.size(); ++i) {
    joined += data[i].text;
    if (i > 0) {
      // 80 ticks of pause and the sending tick. The whole send takes 11 + 149 * 81 = 12080 ticks,
      // well within the limit of TickUntilEnded.
      EXPECT_EQ(data[i].tick - data[i - 1].tick, 81) << i;
    }
  }
  EXPECT_EQ(joined, Lines(300, 100, "\r"));
  EXPECT_EQ(state.channels[1].SentBytes, 30300);
  EXPECT_EQ(state.channels[1].SendSize, 30300);
}

TEST_F(AsciiSendTest, AnAbortSendsTheFrameThatIsDueAndNoMore) {
  state.settings.Channel[2].AsciiRate = 255;  // 101 / 255 = 0: a frame every tick
  // Two lines need 202, so 150 leaves one line of 101 bytes to a frame.
  state.settings.AsciiFrameMax = 150;
  test::WriteBytes("A.TXT", Lines(20, 100));
  ASSERT_EQ(ascii.StartAsciiSend("A.TXT", 2, 0), 1);
  // The abort falls after the third frame has been drained. The fourth still goes out on the next
  // tick, which gives 4 * 101 = 404 bytes. The SendAbort check keeps the hook from asking twice.
  afterTick = [this] {
    if (data.size() == 3 && !state.channels[2].SendAbort) ascii.AbortAsciiSend(2);
  };
  ASSERT_TRUE(TickUntilEnded(2));
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(state.channels[2].SentBytes, 404);
  EXPECT_FALSE(state.channels[2].SendFile);
  EXPECT_EQ(Notices(), (std::vector<std::string>{
                           "A.TXT|Der ASCII-Filetransfer wurde abgebrochen.\nEs wurden 404 Bytes "
                           "an Kanal 2 verschickt."}));
}

TEST_F(AsciiSendTest, ALinkGoingDownAbortsAtTheNextFrame) {
  state.settings.Channel[4].AsciiRate = 255;
  state.settings.AsciiFrameMax = 150;
  test::WriteBytes("B.TXT", Lines(20, 100));
  ASSERT_EQ(ascii.StartAsciiSend("B.TXT", 4, 1), 1);
  // Frames go out on ticks 11 and 12, so the link drops after tick 12, and frames three and four
  // follow on ticks 13 and 14. That is one more than after a direct abort.
  afterTick = [this] {
    if (data.size() == 2)
      state.channels[4].LinkState = TncLinkState::kDisconnected;  // Disconnected
  };
  ASSERT_TRUE(TickUntilEnded(4));
  // The tick after the change still sends its due frame before it sees the link down; the
  // frame after that is the last one.
  EXPECT_EQ(data.size(), 4u);
  EXPECT_TRUE(Notices().empty());  // quiet
}

TEST_F(AsciiSendTest, AClosedGateStopsTheCountAndLosesNoFrame) {
  state.settings.Channel[1].AsciiRate = 20;
  test::WriteBytes("G.TXT", Lines(1, 10));
  ASSERT_EQ(ascii.StartAsciiSend("G.TXT", 1, 1), 1);
  // Uses up 5 of the 11 ticks before the first frame. The 100 ticks with the link down must
  // neither count nor start over, so 6 remain once it is back.
  for (int i = 0; i < 5; ++i) Tick();
  state.HostLinkUp = false;
  for (int i = 0; i < 100; ++i) Tick();
  EXPECT_TRUE(data.empty());
  state.HostLinkUp = true;
  ASSERT_TRUE(TickUntilEnded(1));
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0].tick, 111);  // 5 + 100 + 6
}

TEST_F(AsciiSendTest, ARateChangedDuringTheSendActsOnTheNextPause) {
  state.settings.Channel[2].AsciiRate = 20;
  test::WriteBytes("R.TXT", Lines(6, 100));
  ASSERT_EQ(ascii.StartAsciiSend("R.TXT", 2, 1), 1);
  // Runs after the tick of the first frame, whose pause is by then already fixed. Later runs
  // during that pause write the same value again.
  afterTick = [this] {
    if (data.size() == 1) state.settings.Channel[2].AsciiRate = 101;  // 202 / 101 = 2 s
  };
  ASSERT_TRUE(TickUntilEnded(2));
  ASSERT_EQ(data.size(), 3u);
  // The first pause was set at the first frame with 20/s; the second with the new rate.
  EXPECT_EQ(data[1].tick - data[0].tick, 401);
  EXPECT_EQ(data[2].tick - data[1].tick, 81);
}

// The builder's one empty frame ends the send without a data frame being queued, and the notice
// still comes, with 0 bytes.
TEST_F(AsciiSendTest, AnEmptyFileEndsAtTheFirstFrameTimeWithNothingSent) {
  test::WriteBytes("LEER.TXT", "");
  ASSERT_EQ(ascii.StartAsciiSend("LEER.TXT", 1, 0), 1);
  ASSERT_TRUE(TickUntilEnded(1));
  EXPECT_EQ(tick, 11);
  EXPECT_TRUE(data.empty());
  EXPECT_EQ(Notices(), (std::vector<std::string>{
                           "LEER.TXT|Der ASCII-Filetransfer wurde beendet.\nEs wurden 0 Bytes an "
                           "Kanal 1 verschickt."}));
}

TEST_F(AsciiSendTest, AMissingFileStartsNoSend) {
  state.channels[3].SendActive = true;  // left from before: cleared
  EXPECT_EQ(ascii.StartAsciiSend("FEHLT.TXT", 3, 1), 0);
  EXPECT_FALSE(state.channels[3].SendActive);
  EXPECT_EQ(state.status.Text(), "File not found (0)");
  // Only the sessions send.
  test::WriteBytes("DA.TXT", "x\n");
  // The file exists here, so the refusal comes from the channel number alone.
  EXPECT_EQ(ascii.StartAsciiSend("DA.TXT", 0, 1), 0);
  EXPECT_FALSE(state.channels[0].SendActive);
  EXPECT_EQ(ascii.SendAsciiChunk(1), 0);  // no open file
}

TEST_F(AsciiSendTest, TheNoticeComesThroughPostWhenGiven) {
  std::vector<std::function<void()>> posted;
  // A second sender on the same state, given a function that collects the notice instead of
  // showing it at once.
  AsciiSend posting(state, tones, prompts,
                    [&](std::function<void()> w) { posted.push_back(std::move(w)); });
  test::WriteBytes("P.TXT", "x\n");
  ASSERT_EQ(posting.StartAsciiSend("P.TXT", 2, 0), 1);
  // Steps the sender directly, without the clock. Eleven steps reach the first frame, just as
  // eleven ticks do, and this short file ends with it.
  for (int i = 0; i < 11; ++i) posting.PacingStep(2);
  EXPECT_FALSE(state.channels[2].SendActive);
  EXPECT_TRUE(Notices().empty());
  ASSERT_EQ(posted.size(), 1u);
  // Running the collected work is what shows the notice; until then the send is over but no prompt
  // has appeared.
  posted[0]();
  EXPECT_EQ(Notices().size(), 1u);
}

TEST_F(AsciiSendTest, AbortAllSendsMarksTheFourSessions) {
  // No send is running here: the mark is set on sessions 1 and up whether or not they are sending,
  // and channel 0 is left alone.
  ascii.AbortAllSends();
  for (int ch = 1; ch < kChannels; ++ch) EXPECT_TRUE(state.channels[ch].SendAbort) << ch;
  EXPECT_FALSE(state.channels[0].SendAbort);
}

}  // namespace
}  // namespace qvrx
