#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "hostlink/FrameReader.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/LinkStatus.h"
#include "platform/Tones.h"
#include "support/BytesSource.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"

namespace qvrx {
namespace {

using namespace std::string_literals;
using Tone = std::pair<int, int>;

using test::BytesSource;

// "ch code text\0" and "ch code L data" frames.
std::string TextFrame(int channel, int code, const std::string& text) {
  return std::string{static_cast<char>(channel), static_cast<char>(code)} + text + '\0';
}
std::string DataFrame(int channel, int code, const std::string& data) {
  return std::string{static_cast<char>(channel), static_cast<char>(code),
                     static_cast<char>(data.size() - 1)} +
         data;
}

class FrameReaderTest : public ::testing::Test {
 protected:
  int Read(const std::string& bytes) {
    BytesSource source(bytes);
    return reader.ReadFrame(source);
  }
  // What the ring of a channel holds (zero bytes kept) and the marks as digits; drains it.
  std::pair<std::string, std::string> Ring(int channel) {
    RxRing& ring = state.channels[channel].Ring;
    std::string text, marks;
    for (std::uint32_t i = ring.ReadIndex(); i != ring.WriteIndex(); i = (i + 1) % kRxRingSize) {
      text += static_cast<char>(ring.DataAt(i));
      marks += static_cast<char>('0' + ring.MarkAt(i));
    }
    std::vector<char> buf(kReadBufSize);
    ReadRBuf(state, channel, buf);
    return {text, marks};
  }
  std::string AllRings() {
    std::string all;
    for (int ch = 0; ch < kChannels; ++ch) all += Ring(ch).first;
    return all;
  }

  ProgramState state;
  RecordingTones tones;
  RecordingLinkEvents events;
  FrameReader reader{state, tones, events};
};

// What each code puts into the ring of its channel: the text with its zero byte for status
// messages and monitor headers, the added line feeds (mark 2 before a status message), and
// nothing at all for command answers.
struct RingCase {
  const char* name;
  std::string frame;
  int channel;
  std::string text;
  std::string marks;
};

class FrameReaderRingTest : public FrameReaderTest,
                            public ::testing::WithParamInterface<RingCase> {};

TEST_P(FrameReaderRingTest, StoresTheFrameWithItsLineFeedsAndMarks) {
  const RingCase& c = GetParam();
  EXPECT_EQ(Read(c.frame), 1);
  const auto [text, marks] = Ring(c.channel);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(marks, c.marks);
  EXPECT_EQ(AllRings(), "");  // no other channel got anything
}

INSTANTIATE_TEST_SUITE_P(
    EveryCode, FrameReaderRingTest,
    ::testing::Values(
        RingCase{"Code0", "\x01\x00"s, 1, "", ""},
        RingCase{"Code1Answer", TextFrame(0, 1, "N"), 0, "", ""},
        RingCase{"Code2Error", TextFrame(1, 2, "INVALID COMMAND: J"), 1, "", ""},
        RingCase{"Code3Status", TextFrame(1, 3, "(1) CONNECTED to DL2BBB"), 1,
                 "\n(1) CONNECTED to DL2BBB\0\n"s, "2" + std::string(25, '0')},
        RingCase{"Code4MonitorHeader", TextFrame(0, 4, "fm DL1AAA to DL2BBB ctl UA-"), 0,
                 "\n\nfm DL1AAA to DL2BBB ctl UA-\0\n"s, std::string(31, '0')},
        RingCase{"Code5MonitorHeader", TextFrame(0, 5, "fm A to CQ ctl UI^ pid F0"), 0,
                 "\n\nfm A to CQ ctl UI^ pid F0\0\n"s, std::string(29, '0')},
        RingCase{"Code4OnASession", TextFrame(2, 4, "fm X"), 2, "fm X\0\n"s, "000000"},
        RingCase{"Code6Monitored", DataFrame(0, 6, "abc\r"), 0, "abc\r\n", "00000"},
        RingCase{"Code6OnASession", DataFrame(3, 6, "abc"), 3, "abc", "000"},
        RingCase{"Code7Connected", DataFrame(2, 7, "Hello from A\r"), 2, "Hello from A\r",
                 std::string(13, '0')},
        RingCase{"Code7OnTheMonitor", DataFrame(0, 7, "x"), 0, "x\n", "00"},
        RingCase{"Code7BinaryBytes", DataFrame(4, 7, "\0\xff\x01"s), 4, "\0\xff\x01"s, "000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameReaderTest, CorruptHeaderBytesAreReportedAndTheInputFlushed) {
  struct Case {
    std::string frame;
    std::string status;
  } cases[] = {
      {"\x05\x07\x02"
       "abc"s,
       "Frame Header CHANNEL corrupt. (5)"},
      {"\xff\x00"s, "Frame Header CHANNEL corrupt. (255)"},  // no request on 255 was made
      {"\x01\x08"
       "junk"s,
       "Frame Header CODE corrupt. (8)"},
      {"\x09\x09"s, "Frame Header CHANNEL corrupt. (9)"},  // the channel is looked at first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    BytesSource source(c.frame + "more bytes");
    EXPECT_EQ(reader.ReadFrame(source), 0);
    EXPECT_EQ(state.status.Text(), c.status);
    EXPECT_EQ(source.flushes, 1);
    EXPECT_EQ(source.Left(), 0u);
    EXPECT_EQ(AllRings(), "");
  }
  EXPECT_TRUE(events.Calls().empty());
}

TEST_F(FrameReaderTest, FramesThatStopPartWayFailAndKeepWhatWasStored) {
  EXPECT_EQ(Read(""), 0);
  EXPECT_EQ(Read("\x01"), 0);
  EXPECT_EQ(state.status.Text(), "");  // a missing answer is no header fault

  state.channels[1].ConnectStatusChanged = ConnectStatusChange::kNone;
  EXPECT_EQ(Read("\x01\x03(1) CONN"), 0);
  EXPECT_EQ(Ring(1), std::make_pair("\n(1) CONN"s, "2"s + std::string(8, '0')));
  EXPECT_EQ(state.channels[1].ConnectStatusChanged.load(), ConnectStatusChange::kNone);

  state.channels[2].RxFrameLen = 77;
  state.channels[2].PollState = PollLevel::kStandby;
  EXPECT_EQ(Read("\x02\x07\x09"
                 "abcd"s),
            0);  // 10 bytes announced, 4 came
  EXPECT_EQ(Ring(2).first, "abcd");
  EXPECT_EQ(state.channels[2].RxFrameLen, 77);
  EXPECT_EQ(state.channels[2].PollState.load(), PollLevel::kStandby);

  EXPECT_EQ(Read("\x02\x07"s), 0);                          // no length byte
  EXPECT_EQ(Read(TextFrame(0, 1, "0 0").substr(0, 4)), 0);  // answer text without its zero
  EXPECT_EQ(state.AnswerText.Get(), "");
  EXPECT_TRUE(events.Calls().empty());
}

TEST_F(FrameReaderTest, LongFramesRaiseThePollState) {
  struct Case {
    int channel, code;
    std::size_t bytes;
    PollLevel start, pollState;
  };
  using enum PollLevel;
  const Case cases[] = {
      {2, 7, 256, kStandby, kBusy},                             // more than 253: busy
      {2, 7, 254, kStandby, kActive},                           // 253 is not more than 253: active
      {0, 6, 182, kStandby, kBusy},                             // the monitor is busy above 180
      {0, 6, 181, kStandby, kActive}, {3, 7, 5, kBusy, kBusy},  // never lowered
      {1, 7, 3, kStandby, kActive},   // the count is the length byte: 2 here
      {1, 7, 2, kStandby, kStandby},  // length byte 1 is not more than 1
      {1, 7, 1, kStandby, kStandby},  // length byte 0: RxFrameLen is not stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channel) + "/" + std::to_string(c.bytes));
    ChannelState& ch = state.channels[c.channel];
    ch.PollState = c.start;
    ch.RxFrameLen = 0;
    const std::string data(c.bytes, 'q');
    EXPECT_EQ(Read(DataFrame(c.channel, c.code, data)), 1);
    EXPECT_EQ(ch.PollState.load(), c.pollState);
    EXPECT_EQ(ch.RxFrameLen, static_cast<int>(c.bytes) - 1);  // the length byte as sent
    const auto [text, marks] = Ring(c.channel);
    EXPECT_EQ(text, c.channel == 0 ? data + "\n" : data);
    EXPECT_EQ(marks, std::string(text.size(), '0'));
  }
}

TEST_F(FrameReaderTest, StatusMessageBecomesTheConnectStatus) {
  ChannelState& ch = state.channels[1];
  ch.PollState = PollLevel::kStandby;
  EXPECT_EQ(Read(TextFrame(1, 3, "(1) DISCONNECTED fm DL2BBB")), 1);
  EXPECT_EQ(ch.ConnectStatusText.Get(), "(1) DISCONNECTED fm DL2BBB");
  EXPECT_EQ(ch.ConnectStatusChanged.load(), ConnectStatusChange::kLinkMessage);
  EXPECT_EQ(ch.RxFrameLen, 27);  // the text and its zero byte
  EXPECT_EQ(ch.PollState.load(), PollLevel::kActive);

  // A text longer than the fields: the ring gets all of it, the status its first 131 bytes.
  const std::string longText(400, 'L');
  EXPECT_EQ(Read(TextFrame(1, 3, longText)), 1);
  EXPECT_EQ(Ring(1).first, "\n(1) DISCONNECTED fm DL2BBB\0\n\n"s + longText + "\0\n"s);
  EXPECT_EQ(ch.ConnectStatusText.Get(), std::string(131, 'L'));
  EXPECT_EQ(reader.FrameText(), std::string(299, 'L'));
  EXPECT_EQ(ch.RxFrameLen, 401);
  EXPECT_EQ(ch.PollState.load(), PollLevel::kBusy);
}

TEST_F(FrameReaderTest, LinkStatusAnswerUpdatesTheStatusLineSilently) {
  ChannelState& ch = state.channels[2];
  ch.RxFrameLen = 5;
  ch.PollState = PollLevel::kStandby;
  EXPECT_EQ(Read(TextFrame(2, 1, "0 0 0 0 0 4")), 1);
  EXPECT_EQ(ch.LinkStatusText.Get(), "0 0 0 0 0 4");
  EXPECT_EQ(ch.LinkState.load(), TncLinkState::kInfoTransfer);
  EXPECT_EQ(Read(TextFrame(2, 1, "12 345 6789 1011 1213 14 and more")), 1);
  EXPECT_EQ(ch.LinkStatusText.Get(), "12 345 6789 1011 121");  // its first 20 characters
  EXPECT_EQ(ch.LinkState.load(), TncLinkState::kRejRemBusy);
  EXPECT_EQ(state.AnswerText.Get(), "");
  EXPECT_TRUE(events.Calls().empty());
  EXPECT_EQ(ch.RxFrameLen, 5);  // command answers leave the frame length alone
  EXPECT_EQ(ch.PollState.load(), PollLevel::kStandby);
  EXPECT_EQ(AllRings(), "");
}

TEST_F(FrameReaderTest, StatusTheUserAskedForGoesToTheAnswerWindow) {
  ChannelState& ch = state.channels[2];
  ch.UserAskedStatus = true;
  ch.LinkStatusText.Set("1 1 1 1 1 4");
  EXPECT_EQ(Read(TextFrame(2, 1, "0 0 0 0 0 16")), 1);
  EXPECT_EQ(state.AnswerText.Get(), "\n0 0 0 0 0 16");
  EXPECT_FALSE(ch.UserAskedStatus);
  EXPECT_EQ(ch.LinkState.load(), TncLinkState::kStatusUnknown);
  EXPECT_EQ(ch.LinkStatusText.Get(), "1 1 1 1 1 4");
  EXPECT_EQ(events.Calls(), std::vector<std::string>{"PostCommand 187"});
}

TEST_F(FrameReaderTest, OtherAnswersGoToTheAnswerWindow) {
  ChannelState& ch = state.channels[1];
  ch.UserAskedStatus = true;
  ch.LinkState = TncLinkState::kInfoTransfer;
  EXPECT_EQ(Read(TextFrame(1, 1, "CHANNEL NOT CONNECTED")), 1);
  EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 0 4")), 1);  // five numbers are not a link status
  EXPECT_EQ(Read(TextFrame(0, 2, "INVALID COMMAND: J")), 1);
  EXPECT_EQ(state.AnswerText.Get(), "\nCHANNEL NOT CONNECTED\n0 0 0 0 4\nINVALID COMMAND: J");
  EXPECT_TRUE(ch.UserAskedStatus);  // still waiting for its link status
  EXPECT_EQ(ch.LinkState.load(), TncLinkState::kInfoTransfer);
  EXPECT_EQ(ch.LinkStatusText.Get(), "0 0 0 0 0 16");
  EXPECT_EQ(events.Calls(), std::vector<std::string>(3, "PostCommand 187"));

  const std::string longAnswer(400, 'A');
  EXPECT_EQ(Read(TextFrame(0, 1, longAnswer)), 1);
  EXPECT_TRUE(state.AnswerText.Get().ends_with("J\n" + std::string(299, 'A')));
}

TEST_F(FrameReaderTest, ConnectStatusRequestGivesTheSessionTitle) {
  ChannelState& ch = state.channels[3];
  ch.ConnStatusRequested = true;
  EXPECT_EQ(Read(TextFrame(3, 1, "DL2BBB via DL3CCC")), 1);
  EXPECT_EQ(ch.ConnectStatusText.Get(), "(3) DL2BBB via DL3CCC");
  EXPECT_EQ(ch.ConnectStatusChanged.load(), ConnectStatusChange::kStatusAnswer);
  EXPECT_FALSE(ch.ConnStatusRequested);
  // The next answer is routed as usual again.
  EXPECT_EQ(Read(TextFrame(3, 1, "0 0 0 0 0 4")), 1);
  EXPECT_EQ(ch.ConnectStatusText.Get(), "(3) DL2BBB via DL3CCC");
  EXPECT_EQ(ch.LinkStatusText.Get(), "0 0 0 0 0 4");
  EXPECT_EQ(state.AnswerText.Get(), "");
  EXPECT_TRUE(events.Calls().empty());
}

TEST(StatusTextDamagedTest, OnlyBytesATncNeverSendsInAStatusText) {
  for (const char* clean : {"", "(1) CONNECTED to DL2BBB via DL3CCC-15 - 24.12.26 12:00:01",
                            "(2) FRAME REJECT (0 1 2) fm DL2BBB", "DL2BBB", "~!{}|"})
    EXPECT_FALSE(StatusTextDamaged(clean)) << clean;
  for (const char* damaged : {"(1) DL2\xC2"
                              "BB",
                              "(1) CONNECTED to DL2BBB\x01\x01"
                              "0 0 0",
                              "DL2\x7F"
                              "BB",
                              "\x80", "\xFF", "(1) A\tB", "\r"})
    EXPECT_TRUE(StatusTextDamaged(damaged)) << damaged;
}

TEST_F(FrameReaderTest, ADamagedTitleIsRestoredOnceTheLinkStatusIsSteady) {
  ChannelState& ch = state.channels[1];
  ch.LinkState = TncLinkState::kDisconnected;
  // A status message with a bit flipped on the line (0x42 'B' became 0xC2).
  EXPECT_EQ(Read(TextFrame(1, 3,
                           "(1) CONNECTED to DL2\xC2"
                           "BB")),
            1);
  EXPECT_EQ(ch.ConnectStatusText.Get(),
            "(1) CONNECTED to DL2\xC2"
            "BB");  // kept as received
  EXPECT_TRUE(ch.TitleDamaged);
  // Link-status answers while the state still changes restore nothing yet.
  for (const char* answer : {"0 0 0 0 0 1", "0 0 0 0 0 4"}) {
    EXPECT_EQ(Read(TextFrame(1, 1, answer)), 1);
    EXPECT_FALSE(ch.TitleRestoreDue) << answer;
  }
  // The next answer that shows the same state does.
  EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 1 0 4")), 1);
  EXPECT_TRUE(ch.TitleRestoreDue);
  // The request rhythm asks for the connect status; its answer is the new, clean title.
  ch.TitleRestoreDue = false;
  ch.ConnStatusRequested = true;
  EXPECT_EQ(Read(TextFrame(1, 1, "DL2BBB")), 1);
  EXPECT_EQ(ch.ConnectStatusText.Get(), "(1) DL2BBB");
  EXPECT_EQ(ch.ConnectStatusChanged.load(), ConnectStatusChange::kStatusAnswer);
  EXPECT_FALSE(ch.TitleDamaged);
  EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 0 0 4")), 1);
  EXPECT_FALSE(ch.TitleRestoreDue);

  // A damaged connect-status answer is a damaged title too; a newer status message replaces
  // it before any restore.
  ch.ConnStatusRequested = true;
  EXPECT_EQ(Read(TextFrame(1, 1,
                           "DL2\xC2"
                           "BB")),
            1);
  EXPECT_TRUE(ch.TitleDamaged);
  EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 0 0 4")), 1);
  EXPECT_TRUE(ch.TitleRestoreDue);
  EXPECT_EQ(Read(TextFrame(1, 3, "(1) DISCONNECTED fm DL2BBB")), 1);
  EXPECT_FALSE(ch.TitleDamaged);
  EXPECT_FALSE(ch.TitleRestoreDue);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 0 0 0")), 1);
  EXPECT_FALSE(ch.TitleRestoreDue);
  // The user's own link-status command is no steady answer of the rhythm.
  EXPECT_EQ(Read(TextFrame(1, 3,
                           "(1) CONNECTED to DL2\xC2"
                           "BB")),
            1);
  ch.UserAskedStatus = true;
  EXPECT_EQ(Read(TextFrame(1, 1, "0 0 0 0 0 0")), 1);
  EXPECT_FALSE(ch.TitleRestoreDue);
}

TEST_F(FrameReaderTest, MonitorHeadersGoThroughTheWatchedCallTest) {
  state.settings.QrvEnabled = {0, 1, 0, 0, 0};
  state.settings.QrvCall[1] = "dl1aaa";
  EXPECT_EQ(Read(TextFrame(0, 4, "fm DL1AAA to DL2BBB ctl SABM+")), 1);
  EXPECT_EQ(reader.QrvHeader(), "fm DL1AAA to DL2BBB ctl SABM+");
  EXPECT_EQ(Read(TextFrame(0, 5, "fm DL2BBB to DL1AAA ctl I00^ pid F0")), 1);
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"QrvMatch 2", "QrvMatch 2"}));
  EXPECT_EQ(tones.Played(), (std::vector<Tone>{{1200, 40}, {2400, 40}, {1200, 40}, {2400, 40}}));

  // Only the first 131 characters of a header are looked at.
  const std::string header = std::string(131, '-') + "DL1AAA";
  EXPECT_EQ(Read(TextFrame(0, 4, header)), 1);
  EXPECT_EQ(reader.QrvHeader(), std::string(131, '-'));
  EXPECT_EQ(events.Calls().size(), 2u);
  // Status messages and data are no monitor headers.
  EXPECT_EQ(Read(TextFrame(1, 3, "(1) CONNECTED to DL1AAA")), 1);
  EXPECT_EQ(Read(DataFrame(0, 6, "DL1AAA")), 1);
  EXPECT_EQ(events.Calls().size(), 2u);
}

TEST(AppendAnswerTextTest, DropsTheOldestFiveHundredAboveFifteenHundred) {
  SharedText answer(2001);
  answer.Set(std::string(1500, 'a'));
  AppendAnswerText(answer, "xyz");
  EXPECT_EQ(answer.Get(), std::string(1500, 'a') + "xyz");  // 1500 is not above 1500
  AppendAnswerText(answer, "\n");
  EXPECT_EQ(answer.Get(), std::string(1000, 'a') + "xyz\n");

  // Answers of the longest kind never reach the 2000 characters the text holds.
  SharedText many(2001);
  for (int i = 0; i < 50; ++i) {
    AppendAnswerText(many, "\n");
    AppendAnswerText(many, std::string(299, static_cast<char>('A' + i % 26)));
    ASSERT_LE(many.Get().size(), 1500u + 299u);
  }
  EXPECT_TRUE(many.Get().ends_with("\n" + std::string(299, 'A' + 49 % 26)));
}

}  // namespace
}  // namespace qvrx

namespace qvrx {
namespace {

// The answer to the extended poll: it names the channels, sets the use of it, and stays out of
// the rings, the answer text and the status line.
TEST_F(FrameReaderTest, ExtendedPollAnswerNamesTheWaitingChannelsOnlyInItsForm) {
  struct Case {
    const char* name;
    std::string bytes;
    int read, ok;           // ExtPollOk was 1 before
    std::uint32_t waiting;  // bit per channel
  };
  const Case cases[] = {
      {"idle", "\xFF\x01\x00"s, 1, 1, 0},
      {"session 1", "\xFF\x01\x02\x00"s, 1, 1, 0b10},
      {"monitor and sessions 2 and 4", "\xFF\x01\x01\x03\x05\x00"s, 1, 1, 0b10101},
      {"a channel beyond the sessions", "\xFF\x01\x20\x00"s, 1, 1, 0},
      {"a byte no channel has", "\xFF\x01\x02\x60\x00"s, 1, 0, 0},
      {"refused", TextFrame(255, 2, "INVALID CHANNEL NUMBER"), 1, 0, 0},
      {"plain success", "\xFF\x00"s, 1, 0, 0},
      {"cut short: nothing taken", "\xFF\x01\x02"s, 0, 1, 0},
  };
  reader.SetRequestChannel(kExtendedPollChannel);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.ExtPollOk = true;
    state.ExtPollWaiting = 0;
    EXPECT_EQ(Read(c.bytes), c.read);
    EXPECT_EQ(state.ExtPollOk.load(), c.ok);
    EXPECT_EQ(state.ExtPollWaiting.load(), c.waiting);
    EXPECT_EQ(AllRings(), "");
    EXPECT_EQ(state.AnswerText.Get(), "");
    EXPECT_EQ(state.status.Text(), "");
  }
}

}  // namespace
}  // namespace qvrx
