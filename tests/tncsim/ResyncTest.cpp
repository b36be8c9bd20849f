// Resynchronisation: 0x01 bytes sent one at a time until an answer arrives bring every
// state back to a frame boundary.
#include "EngineHarness.h"

namespace tncsim::test {
namespace {

struct ResyncRow {
  const char* name;
  std::string before;  // bytes that left the TNC in the middle of something
  int expectedCount;   // 0x01 bytes until the answer
  std::string expected;
};

class ResyncTable : public ::testing::TestWithParam<ResyncRow> {};

TEST_P(ResyncTable, AnswersAfterTheNotedNumberOfBytes) {
  const ResyncRow& row = GetParam();
  Harness h;
  h.EnterHostMode();
  EXPECT_EQ(h.Feed(row.before), "");
  int sent = 0;
  std::string answer;
  while (answer.empty() && sent < 300) {
    answer = h.Feed(Bytes({0x01}));
    ++sent;
  }
  EXPECT_EQ(sent, row.expectedCount);
  EXPECT_EQ(answer, row.expected);
  EXPECT_TRUE(h.engine.PartialFrame().empty());
  // Back at a frame boundary: the next frame is understood.
  EXPECT_EQ(h.Cmd(0, "jhost"), TextAnswer(0, 1, "1"));
}

const ResyncRow kResyncRows[] = {
    {"at_frame_boundary", "", 5, TextAnswer(1, 2, "INVALID COMMAND: ^A")},
    {"after_channel_byte", Bytes({0x00}), 4, TextAnswer(0, 2, "INVALID COMMAND: ^A")},
    {"after_channel_and_code", Bytes({0x00, 0x01}), 3, TextAnswer(0, 2, "INVALID COMMAND: ^A")},
    {"inside_command_payload", Bytes({0x01, 0x01, 0x04}) + "L", 4,
     TextAnswer(1, 1, "0 0 0 0 0 0")},  // "L" padded with 0x01: still the L command
    {"inside_256_byte_info_frame", Bytes({0x02, 0x00, 0xff}) + std::string(10, 'x'), 246, Ok(2)},
    // ESC J H are channel 27, a command, 73 bytes; "OST 1\r" and 67 bytes 0x01 complete it.
    {"after_escape_in_host_mode", Esc("JHOST 1\r"), 67,
     TextAnswer(27, 2, "INVALID VALUE: ST 1\r" + std::string(67, '\x01'))},
};

INSTANTIATE_TEST_SUITE_P(Firmware, ResyncTable, ::testing::ValuesIn(kResyncRows),
                         [](const ::testing::TestParamInfo<ResyncRow>& info) {
                           return std::string(info.param.name);
                         });

TEST(Resync, EmptyInfoFrameAtBoundaryWhenCodeByteIsInfo) {
  // After a channel byte and an information code, three 0x01 bytes complete an info frame.
  Harness h;
  h.EnterHostMode();
  h.Feed(Bytes({0x03, 0x00}));
  EXPECT_EQ(h.Feed(Bytes({0x01})), "");
  EXPECT_EQ(h.Feed(Bytes({0x01})), "");
  EXPECT_EQ(h.Feed(Bytes({0x01})), Ok(3));
}

}  // namespace
}  // namespace tncsim::test
