// Faults a scenario can inject, and pacing at a bit rate.
#include "EngineHarness.h"

namespace tncsim::test {
namespace {

class Faults : public ::testing::Test {
 protected:
  void SetUp() override { h.EnterHostMode(); }
  Harness h;
};

TEST_F(Faults, SilenceReadsButAnswersNothingThenRecovers) {
  h.Do("silence 3");
  EXPECT_EQ(h.Cmd(0, "G"), "");
  EXPECT_EQ(h.Wait(2.9), "");
  EXPECT_EQ(h.Feed(Bytes({0x00, 0x01})), "");
  h.Wait(0.2);
  // The bytes read during the silence are gone; the TNC is at a frame boundary again.
  EXPECT_TRUE(h.engine.PartialFrame().empty());
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
  std::vector<TranscriptEntry> ignored = h.Entries(EntryKind::kIgnored);
  ASSERT_EQ(ignored.size(), 1u);
  EXPECT_EQ(ignored[0].raw, Frame(0, 1, "G") + Bytes({0x00, 0x01}));
}

TEST_F(Faults, StationsKeepTalkingDuringSilence) {
  h.Do("connect 1 DL2BBB");
  h.Do("silence 1");
  h.Do("send 1 while you were away");
  h.Wait(1.0);
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) CONNECTED to DL2BBB"));
  EXPECT_EQ(h.Cmd(1, "G"), DataAnswer(1, 7, "while you were away\r"));
}

struct CorruptRow {
  const char* line;
  std::string expected;  // the next answer as it goes out
};

class CorruptHeader : public Faults, public ::testing::WithParamInterface<CorruptRow> {};

TEST_P(CorruptHeader, ChangesOnlyTheNextAnswer) {
  h.Do(GetParam().line);
  EXPECT_EQ(h.Cmd(0, "I"), GetParam().expected);
  EXPECT_EQ(h.Cmd(0, "I"), TextAnswer(0, 1, ""));
  std::vector<TranscriptEntry> answers = h.Entries(EntryKind::kAnswer);
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].raw, GetParam().expected);
  EXPECT_FALSE(answers[0].note.empty());
  EXPECT_TRUE(answers[1].note.empty());
}

const CorruptRow kCorruptRows[] = {
    {"corrupt channel 9", Bytes({9, 1, 0})},
    {"corrupt code 8", Bytes({0, 8, 0})},
    {"lose-byte", Bytes({0, 1})},
    {"lose-byte 0", Bytes({1, 0})},
};

INSTANTIATE_TEST_SUITE_P(Table, CorruptHeader, ::testing::ValuesIn(kCorruptRows));

TEST_F(Faults, GarbleStatusFlipsTheTopBitOfOneTextByteOfTheNextStatusMessageOnly) {
  h.Do("garble-status 20");
  EXPECT_EQ(h.Cmd(0, "I"), TextAnswer(0, 1, ""));  // other answers pass unchanged
  h.Do("connect 1 DL2BBB");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3,
                                      "(1) CONNECTED to DL2\xC2"
                                      "BB"));
  std::vector<TranscriptEntry> answers = h.Entries(EntryKind::kAnswer);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.back().note, "status byte 20 garbled");
  h.Do("disconnect 1");
  EXPECT_EQ(h.Cmd(1, "G"), TextAnswer(1, 3, "(1) DISCONNECTED fm DL2BBB"));
  // An index past the text hits the zero byte, which then ends nothing.
  h.Do("garble-status 200");
  h.Do("connect 2 DL3CCC");
  EXPECT_EQ(h.Cmd(2, "G"), Bytes({2, 3}) + "(2) CONNECTED to DL3CCC\x80");
}

TEST_F(Faults, DropToTerminalModeEchoesFramesAsText) {
  h.Do("terminal");
  EXPECT_FALSE(h.engine.HostMode());
  EXPECT_EQ(h.Cmd(0, "G"), "^@^A^@G");
  EXPECT_EQ(h.Feed(Bytes({0x01})), "^A");
}

TEST(Pacing, BytesTakeTenBitTimesEachWay) {
  EngineOptions options = FixedClockOptions();
  options.baud = 10000;  // 1 ms per byte
  Harness h(options);
  std::string enter = Esc("JHOST 1\r");
  EXPECT_EQ(h.Feed(enter), "");
  // 9 bytes in: the CR is processed at 9 ms. The echo, one byte per ms behind its input
  // byte, has reached "* JHOST " by then and ends at 12 ms.
  EXPECT_EQ(h.Wait(0.009), "* JHOST ");
  EXPECT_TRUE(h.engine.HostMode());
  EXPECT_EQ(h.Wait(0.002), "1\r");
  EXPECT_EQ(h.Wait(0.001), "\n");
  std::string frame = Frame(0, 1, "G");
  EXPECT_EQ(h.Feed(frame), "");  // 4 bytes in take 4 ms, the 2-byte answer 2 ms more
  EXPECT_EQ(h.Wait(0.005), std::string(1, '\0'));
  EXPECT_EQ(h.Wait(0.001), std::string(1, '\0'));
}

TEST(Pacing, CanBeSwitchedFromAScenario) {
  Harness h;
  h.EnterHostMode();
  h.Do("set baud 1000");  // 10 ms per byte
  EXPECT_EQ(h.Cmd(0, "G"), "");
  EXPECT_EQ(h.Wait(0.05), Bytes({0}));
  EXPECT_EQ(h.Wait(0.01), Bytes({0}));
  h.Do("set baud 0");
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
}

}  // namespace
}  // namespace tncsim::test
