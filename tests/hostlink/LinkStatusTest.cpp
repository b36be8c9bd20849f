#include <gtest/gtest.h>

#include <string>

#include "core/ChannelState.h"
#include "hostlink/LinkStatus.h"

namespace qvrx {
namespace {

struct ParseCase {
  std::string text;
  bool six;
  int linkState;  // the number of LinkState afterwards; it starts at StatusUnknown (16)
};

class ParseLinkStatusTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLinkStatusTest, TakesTheSixthNumberOnlyWhenSixAreThere) {
  const ParseCase& c = GetParam();
  ChannelState ch(2);
  ASSERT_EQ(ch.LinkState.load(), TncLinkState::kStatusUnknown);
  EXPECT_EQ(ParseLinkStatus(c.text, ch), c.six);
  EXPECT_EQ(LinkStateNumber(ch.LinkState.load()), c.linkState);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ParseLinkStatusTest,
    ::testing::Values(
        ParseCase{"0 0 0 0 0 4", true, 4}, ParseCase{"0 3 1 2 0 6", true, 6},
        ParseCase{"0 0 0 0 0 0", true, 0},
        ParseCase{"  1\t2  3 4 5   9", true, 9},       // any white space, leading too
        ParseCase{"0 0 0 0 0 4 - 24.12.26", true, 4},  // text after the sixth is ignored
        ParseCase{"0 0 0 0 0 4x", true, 4}, ParseCase{"+1 -2 3 4 5 +12", true, 12},
        ParseCase{"0 0 0 0 0 -1", true, 65535},  // kept as an unsigned 16-bit value
        ParseCase{"0 0 0 0 0 70000", true, 4464},
        ParseCase{"0 0 0 0 0 99999999999", true, 65535},  // the largest 32-bit value, cut
        ParseCase{"0 0 0 0 4", false, 16},
        ParseCase{"0 0", false, 16},  // the monitor channel's answer
        ParseCase{"", false, 16}, ParseCase{"CHANNEL NOT CONNECTED", false, 16},
        ParseCase{"0 0 0 0 0x 4", false, 16}, ParseCase{"1 2 3 4 5-6", false, 16},  // not separated
        ParseCase{"0 0 0 0 0 -", false, 16}, ParseCase{"0 0 0 0 0 +", false, 16}));

}  // namespace
}  // namespace qvrx
