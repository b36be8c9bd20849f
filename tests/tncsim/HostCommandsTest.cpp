// Every command of the host-mode answer table, byte for byte.
#include <functional>

#include "EngineHarness.h"

namespace tncsim::test {
namespace {

// Feeds host-mode frames to a simulated TNC and compares its whole answer, byte for byte. A table
// row holds a setup step, a channel, a command and the expected answer; HostCommandTable brings a
// fresh Harness into host mode, runs the setup and then sends the one command under test. Answers
// to setup commands are taken out of the engine as they come, so they can't mix with the checked
// one. The HostFrames tests at the end cover what a single command can't show: info frames, bursts
// and the longest frames.
struct CommandRow {
  const char* name;
  std::function<void(Harness&)> setup;
  int channel;
  std::string command;
  std::string expected;
};

// The G takes the link message off the queue, so rows built on this see a quiet link: L reads 0 0
// 0 0 0 4, where a message left waiting would make the first number 1.
void Connected(Harness& h) {
  h.Do("connect 1 DL2BBB");
  h.Cmd(1, "G");
}
void ConnectedVia(Harness& h) {
  h.Do("connect 1 DL2BBB via DL3CCC");
  h.Cmd(1, "G");
}
// Rows without a setup still need something callable, as calling an empty std::function throws
// std::bad_function_call.
void Nothing(Harness&) {}

class HostCommandTable : public ::testing::TestWithParam<CommandRow> {};

TEST_P(HostCommandTable, AnswersAsTheFirmware) {
  const CommandRow& row = GetParam();
  Harness h;
  h.EnterHostMode();
  // Must follow EnterHostMode: setups send frames, which the TNC would echo as text in terminal
  // mode.
  row.setup(h);
  EXPECT_EQ(h.Cmd(row.channel, row.command), row.expected) << row.name;
}

const CommandRow kRows[] = {
    {"jhost_upper", Nothing, 0, "JHOST", TextAnswer(0, 1, "1")},
    {"jhost_lower", Nothing, 0, "jhost", Bytes({0x00, 0x01, 0x31, 0x00})},
    {"jhost_2", Nothing, 0, "JHOST 2", TextAnswer(0, 2, "INVALID VALUE: 2")},
    {"l_monitor_idle", Nothing, 0, "L", TextAnswer(0, 1, "0 0")},
    {"l_monitor_frame_waiting",
     [](Harness& h) {
       h.Cmd(0, "M U");
       h.Do("monitor DL1AAA CQ UI F0 Hello");
     },
     0, "L", TextAnswer(0, 1, "0 1")},
    {"l_session_idle", Nothing, 1, "L", TextAnswer(1, 1, "0 0 0 0 0 0")},
    {"l_session_connected", Connected, 1, "L", TextAnswer(1, 1, "0 0 0 0 0 4")},
    {"l_session_unacked",
     [](Harness& h) {
       Connected(h);
       // No simulated time passes between this info frame and the L, so the frame is still counted
       // in the answer.
       h.Info(1, "Hi\r");
     },
     1, "L", TextAnswer(1, 1, "0 0 0 1 1 4")},
    {"l_session_status_and_data_waiting",
     [](Harness& h) {
       // Without the G that Connected sends, the link message stays queued and gives the 1 in the
       // answer; the two lines give the 2.
       h.Do("connect 1 DL2BBB");
       h.Do("send 1 one");
       h.Do("send 1 two");
     },
     1, "L", TextAnswer(1, 1, "1 2 0 0 0 4")},
    {"i_set", Nothing, 0, "I DL1AAA", Ok(0)},
    {"i_query", [](Harness& h) { h.Cmd(0, "I DL1AAA"); }, 0, "I", TextAnswer(0, 1, "DL1AAA")},
    {"i_query_none_set", Nothing, 0, "I", TextAnswer(0, 1, "")},
    {"k_set_time", Nothing, 0, "K 12:00:01", Ok(0)},
    {"k_set_time_blank_padded", Nothing, 0, "K  9: 7: 3", Ok(0)},
    {"k_set_date", Nothing, 0, "K  5. 3. 4", Ok(0)},
    {"k_query", Nothing, 0, "K", TextAnswer(0, 1, "0 05.03.04 12:34:56")},
    {"k_query_after_setting",
     [](Harness& h) {
       // Setting the time keeps the date and setting the date keeps the time, so the query shows
       // both new values. No Wait is called, so the seconds stay at 03.
       h.Cmd(0, "K  9: 7: 3");
       h.Cmd(0, "K 24.12.26");
     },
     0, "K", TextAnswer(0, 1, "0 24.12.26 09:07:03")},
    {"k_us_date", [](Harness& h) { h.Cmd(0, "K 12/24/26"); }, 0, "K",
     TextAnswer(0, 1, "0 24.12.26 12:34:56")},
    {"k_stamp_mode", [](Harness& h) { h.Cmd(0, "K 1"); }, 0, "K",
     TextAnswer(0, 1, "1 05.03.04 12:34:56")},
    {"k_bad_time", Nothing, 0, "K 25:00:00", TextAnswer(0, 2, "INVALID VALUE: 25:00:00")},
    {"m_query_off", Nothing, 0, "M", TextAnswer(0, 1, "N")},
    {"m_set", Nothing, 0, "M USIC", Ok(0)},
    {"m_query_after_set", [](Harness& h) { h.Cmd(0, "M USIC"); }, 0, "M", TextAnswer(0, 1, "IUSC")},
    {"m_off_lower_case",
     [](Harness& h) {
       // Monitoring is switched on first because N is also the starting value; without this step
       // the row would pass even if the second command did nothing.
       h.Cmd(0, "m usic");
       h.Cmd(0, "m n");
     },
     0, "M", TextAnswer(0, 1, "N")},
    {"c_unproto_query", Nothing, 0, "C", TextAnswer(0, 1, "CQ")},
    {"c_unproto_set", Nothing, 0, "C DL5XXX", Ok(0)},
    {"c_unproto_after_set", [](Harness& h) { h.Cmd(0, "C BEACON via WIDE1"); }, 0, "C",
     TextAnswer(0, 1, "BEACON via WIDE1")},
    {"c_unconnected", Nothing, 1, "C", TextAnswer(1, 1, "CHANNEL NOT CONNECTED")},
    {"c_connect_starts", Nothing, 2, "C DL2BBB via DL3CCC", Ok(2)},
    {"c_connected", Connected, 1, "C", TextAnswer(1, 1, "DL2BBB")},
    {"c_connected_via", ConnectedVia, 1, "C", TextAnswer(1, 1, "DL2BBB via DL3CCC")},
    {"c_other_on_connected", Connected, 1, "C DL4DDD",
     TextAnswer(1, 2, "CHANNEL ALREADY CONNECTED")},
    {"c_station_linked_elsewhere", Connected, 2, "C DL2BBB",
     TextAnswer(2, 2, "STATION ALREADY CONNECTED")},
    {"d_connected", Connected, 1, "D", Ok(1)},
    {"d_unconnected", Nothing, 3, "D", TextAnswer(3, 1, "CHANNEL NOT CONNECTED")},
    {"d_channel_0", Nothing, 0, "D", TextAnswer(0, 2, "INVALID COMMAND: D")},
    {"unknown_command", Nothing, 0, "JUNK", TextAnswer(0, 2, "INVALID COMMAND: J")},
    {"unknown_lower_case", Nothing, 0, "qres", TextAnswer(0, 2, "INVALID COMMAND: Q")},
    {"two_0x01_bytes", Nothing, 0, "\x01\x01", TextAnswer(0, 2, "INVALID COMMAND: ^A")},
    {"g_nothing", Nothing, 0, "G", Ok(0)},
    {"g0_nothing", Nothing, 1, "G0", Ok(1)},
    {"g1_nothing", Nothing, 4, "G1", Ok(4)},
    {"y_query", Nothing, 0, "Y", TextAnswer(0, 1, "10 (0)")},
    {"y_query_with_link", Connected, 0, "Y", TextAnswer(0, 1, "10 (1)")},
    {"y_set_0", Nothing, 0, "Y 0", Ok(0)},
    {"v", Nothing, 0, "V", TextAnswer(0, 1, "TheFirmware Version 2.7b")},
    {"channel_51", Nothing, 51, "G", TextAnswer(51, 2, "INVALID CHANNEL NUMBER")},
    {"channel_255", Nothing, 255, "L", TextAnswer(255, 2, "INVALID CHANNEL NUMBER")},
    {"g_255_idle", Nothing, 255, "G", Bytes({0xFF, 0x01, 0x00})},
    // A link message and a line wait on channel 1; the G on 1 takes the message, the line
    // still waits.
    {"g_255_link_message_and_data",
     [](Harness& h) {
       // The answer lists channel numbers plus one and ends with a zero byte, so channel 1 appears
       // as 0x02. The offset keeps an entry from looking like that final zero.
       h.Do("connect 1 DL2BBB");
       h.Do("send 1 hello");
     },
     255, "G", Bytes({0xFF, 0x01, 0x02, 0x00})},
    {"g_255_after_the_link_message_was_taken",
     [](Harness& h) {
       h.Do("connect 1 DL2BBB");
       h.Do("send 1 hello");
       h.Cmd(1, "G");
     },
     255, "G", Bytes({0xFF, 0x01, 0x02, 0x00})},
    {"g_255_two_channels",
     [](Harness& h) {
       // The G empties channel 1, so only channel 3 is left to report, as 3 + 1 = 0x04.
       h.Do("connect 1 DL2BBB");
       h.Do("connect 3 DL3CCC");
       h.Cmd(1, "G");
     },
     255, "G", Bytes({0xFF, 0x01, 0x04, 0x00})},
    {"channel_50_exists", Nothing, 50, "L", TextAnswer(50, 1, "0 0 0 0 0 0")},
    {"parameter_query", Nothing, 0, "T", TextAnswer(0, 1, "25")},
    {"parameter_set", Nothing, 0, "T 30", Ok(0)},
};

// ValuesIn copies the rows during static initialisation, so kRows has to be defined above this in
// the same file. Row names become test names: keep them unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Firmware, HostCommandTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CommandRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(HostFrames, InfoFramesAreAnsweredZeroOnEveryKindOfChannel) {
  Harness h;
  h.EnterHostMode();
  EXPECT_EQ(h.Info(2, "dropped\r"), Ok(2));  // unconnected: dropped
  EXPECT_EQ(h.Info(0, "unproto\r"), Ok(0));  // unproto to the C destination
  EXPECT_EQ(h.Info(51, "x"), TextAnswer(51, 2, "INVALID CHANNEL NUMBER"));
  // Ok(2) alone can't tell a dropped frame from a delivered one; the empty station buffer can.
  EXPECT_EQ(h.engine.tnc().StationReceived(2), "");
}

TEST(HostFrames, UnprotoInfoAppearsInOwnMonitorWithTheDestination) {
  Harness h;
  h.EnterHostMode();
  h.Cmd(0, "I DL1AAA");
  h.Cmd(0, "M U");
  h.Cmd(0, "C BEACON via WIDE1");
  h.Info(0, "Hello\r");
  // One monitored frame with info takes two G commands, the header as code 5 and then the data as
  // code 6. The third G proves that nothing else was queued.
  EXPECT_EQ(h.Cmd(0, "G"), TextAnswer(0, 5, "fm DL1AAA to BEACON via WIDE1 ctl UI^ pid F0"));
  EXPECT_EQ(h.Cmd(0, "G"), DataAnswer(0, 6, "Hello\r"));
  EXPECT_EQ(h.Cmd(0, "G"), Ok(0));
}

TEST(HostFrames, ExactlyOneAnswerPerFrameEvenWhenSentBackToBack) {
  Harness h;
  h.EnterHostMode();
  std::string burst = Frame(0, 1, "G") + Frame(1, 1, "L") + Frame(0, 1, "I");
  EXPECT_EQ(h.Feed(burst), Ok(0) + TextAnswer(1, 1, "0 0 0 0 0 0") + TextAnswer(0, 1, ""));
}

TEST(HostFrames, LongestCommandAndInfoFramesAreTaken) {
  Harness h;
  h.EnterHostMode();
  h.Do("connect 1 DL2BBB");
  std::string data(256, '\xAA');
  EXPECT_EQ(h.Info(1, data), Ok(1));
  EXPECT_EQ(h.engine.tnc().StationReceived(1), data);
  EXPECT_EQ(h.Cmd(0, "I " + std::string(254, 'X')), Ok(0));
}

}  // namespace
}  // namespace tncsim::test
