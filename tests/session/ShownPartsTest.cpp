// The charset of each piece of received text: "Auto" line by line across drains.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ProgramState.h"
#include "session/Fetch.h"

namespace qvrx {
namespace {

using Parts = std::vector<std::pair<std::string, Charset>>;

Parts Split(ChannelState& c, std::string_view drained) {
  Parts out;
  for (const ShownPart& p : ShownParts(c, drained))
    out.emplace_back(std::string(p.bytes), p.charset);
  return out;
}

constexpr Charset k850 = Charset::Cp850;
constexpr Charset kUtf8 = Charset::Utf8;

TEST(ShownParts, AutoDecidesEachLineOnAMixedStream) {
  ProgramState state;
  ChannelState& c = state.channels[2];
  c.LinkState = TncLinkState::kInfoTransfer;
  // One drain after the other on the same channel.
  const struct {
    const char* drained;
    Parts parts;
    bool sentUtf8;  // StationSentUtf8 afterwards
  } steps[] = {
      {"Gr\x81\xE1"
       "e aus DOS\r",
       {{"Gr\x81\xE1"
         "e aus DOS\r",
         k850}},
       false},
      {"nur ASCII\r", {{"nur ASCII\r", k850}}, false},
      // Code page 850 "ß" at the end of a drain could begin a UTF-8 character; its rest says no.
      {"Gru\xE1", {{"Gru\xE1", k850}}, false},
      {"e\r", {{"e\r", k850}}, false},
      // Lines of both kinds in one drain; the line end goes with its line.
      {"a\x84\nb\xC3\xA4\nc\r", {{"a\x84\n", k850}, {"b\xC3\xA4\n", kUtf8}, {"c\r", k850}}, true},
      // A UTF-8 character cut by the drain: shown as 850 until the rest makes the line UTF-8.
      {"x\xC3", {{"x\xC3", k850}}, true},
      {"\xA4y\r", {{"\xA4y\r", kUtf8}}, true},
      // A line that read as UTF-8 and then breaks the rules is 850 from there on.
      {"\xE2\x82\xAC", {{"\xE2\x82\xAC", kUtf8}}, true},
      {" \x81\r", {{" \x81\r", k850}}, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.drained);
    EXPECT_EQ(Split(c, step.drained), step.parts);
    EXPECT_EQ(c.StationSentUtf8, step.sentUtf8);
  }
}

TEST(ShownParts, AChosenCharsetTakesTheWholeDrain) {
  ProgramState state;
  ChannelState& c = state.channels[1];
  for (Charset charset : {Charset::Cp850, Charset::Cp437, Charset::Latin1, Charset::Utf8}) {
    c.StationCharset = charset;
    EXPECT_EQ(Split(c, "a\x81\rb\xC3\xA4\r"), (Parts{{"a\x81\rb\xC3\xA4\r", charset}}));
    EXPECT_FALSE(c.StationSentUtf8);
  }
}

TEST(ShownParts, TheUtf8OfAStationIsForgottenWhenTheLinkGoesDown) {
  ProgramState state;
  ChannelState& c = state.channels[3];
  c.LinkState = TncLinkState::kInfoTransfer;
  Split(c, "\xC3\xA4\r");
  EXPECT_TRUE(c.StationSentUtf8);
  c.LinkState = TncLinkState::kDisconnected;
  Split(c, "*** DISCONNECTED\r");
  EXPECT_FALSE(c.StationSentUtf8);
  Split(c, "\xC3\xA4\r");  // text while still disconnected (unproto) counts again
  EXPECT_TRUE(c.StationSentUtf8);
}

}  // namespace
}  // namespace qvrx
