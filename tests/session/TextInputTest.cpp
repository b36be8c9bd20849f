// The input dialogs' rules: histories, echo switch, displayed lines, placement.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "session/InputLayout.h"
#include "session/TextInput.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

using History = std::array<std::string, kCmdHistorySlots>;

// Leaves out slot 0, which the history does not use, so the result starts with the most recent
// command.
std::vector<std::string> Slots(const History& h) { return {h.begin() + 1, h.end()}; }

// A new command is compared with slot 1 alone. The second "l" is dropped, but the second "A" finds
// "B" in slot 1 and is stored again, which leaves A, B, A, l.
TEST(CommandHistory, KeepsDistinctCommandsMostRecentInSlotOne) {
  History h;
  RememberCommand(h, "l");
  RememberCommand(h, "l");  // the same twice in a row: one entry
  EXPECT_EQ(h[1], "l");
  EXPECT_EQ(h[2], "");
  RememberCommand(h, "A");
  RememberCommand(h, "B");
  RememberCommand(h, "A");  // A, B, A: three entries
  EXPECT_EQ(h[1], "A");
  EXPECT_EQ(h[2], "B");
  EXPECT_EQ(h[3], "A");
  EXPECT_EQ(h[4], "l");
  RememberCommand(h, "");  // nothing to remember
  EXPECT_EQ(h[1], "A");
  EXPECT_EQ(h[0], "");  // slot 0 is never used
}

TEST(CommandHistory, TheSixteenthDistinctCommandPushesTheOldestOut) {
  History h;
  // Fifteen slots are usable, so the sixteenth command pushes out c1 and the list runs from c16
  // down to c2.
  for (int i = 1; i <= 16; ++i) RememberCommand(h, "c" + std::to_string(i));
  std::vector<std::string> expected;
  for (int i = 16; i >= 2; --i) expected.push_back("c" + std::to_string(i));
  EXPECT_EQ(Slots(h), expected);
}

TEST(TextHistory, AppendsWithALineFeedAndDropsTheOldest256Above1744) {
  std::string h;
  // The line feed goes in front of an entry, even the first one, while a carriage return inside
  // the text stays as it is.
  RememberText(h, "abc\rdef");
  EXPECT_EQ(h, "\nabc\rdef");
  std::string full(1745, 'x');
  // Marks the first character that has to survive the cut of 256.
  full[256] = 'Y';
  RememberText(full, "neu");
  // The cut comes before the append: 1745 is above 1744, so 256 characters go, then the line feed
  // and "neu" add 4, which makes 1493.
  EXPECT_EQ(full.size(), 1745u - 256 + 4);
  EXPECT_EQ(full.substr(0, 1), "Y");
  EXPECT_EQ(full.substr(full.size() - 4), "\nneu");
  std::string exactly(1744, 'x');
  RememberText(exactly, "z");
  // The limit itself is still allowed: 1744 plus a line feed and one character is 1746.
  EXPECT_EQ(exactly.size(), 1746u);  // not above 1744: nothing dropped
}

TEST(TextHistory, NeverGrowsPastItsBuffer) {
  // Long texts (many wrapped lines) used to outgrow the 2000 characters.
  std::string h;
  // One call adds 491 characters, the text and its line feed. A single cut of 256 would let the
  // history gain 235 per call, so long texts need more taken off.
  for (int i = 0; i < 50; ++i) RememberText(h, std::string(490, static_cast<char>('a' + i % 26)));
  EXPECT_LE(h.size(), kTextHistoryMax);
  // Whatever is dropped comes from the front; the newest entry is still complete at the end, with
  // its line feed.
  EXPECT_EQ(h.substr(h.size() - 491), "\n" + std::string(490, 'a' + 49 % 26));
}

TEST(DisplayedLines, ACarriageReturnAfterEveryLineButTheLast) {
  struct Case {
    std::vector<std::string> lines;
    std::string sent;
  } cases[] = {
      {{"abc", "def"}, "abc\rdef"},
      {{"abc"}, "abc"},
      {{""}, ""},
      {{"abc", ""}, "abc\r"},
      {{"", "", "x"}, "\r\rx"},
      {{"wrapped at the ", "edge"}, "wrapped at the \redge"},
      {{"a\nb", "c\r"}, "ab\rc"},  // line breaks inside are not copied
  };
  // A line wrapped by the field counts like one the user ended. An empty last line leaves a
  // closing carriage return ("abc\r"), and since breaks inside a line are removed, the carriage
  // returns in the result are exactly the separators.
  for (const Case& k : cases) EXPECT_EQ(JoinDisplayedLines(k.lines), k.sent);
}

TEST(InputDialogTexts, StatusColumnsEchoAndControlCharacters) {
  EXPECT_EQ(InputStatusText(2, true, 7), "(2) Cmd: 7");
  EXPECT_EQ(InputStatusText(0, false, 250), "(0) Txt: 250");
  EXPECT_EQ(ColumnCountText(79), "[79]");

  // The remembered values are the opposite of the fixed defaults, echo on for text and off for
  // commands. Each result therefore tells which source was used: the defaults with RememberEcho 0,
  // the session's memory with 1.
  Settings s;
  SessionState session;
  session.EchoMemoryText = 0;
  session.EchoMemoryCmd = 1;
  s.RememberEcho = 0;
  EXPECT_TRUE(EchoAtOpen(s, session, false));
  EXPECT_FALSE(EchoAtOpen(s, session, true));
  s.RememberEcho = 1;
  EXPECT_FALSE(EchoAtOpen(s, session, false));
  EXPECT_TRUE(EchoAtOpen(s, session, true));

  // The last two numbers, 404 and 501, stand for no control character and give 0, although 404
  // lies between two commands that do.
  const std::pair<int, char> inserts[] = {{401, 3},  {402, 4},  {403, 7}, {405, 17}, {406, 25},
                                          {407, 26}, {408, 24}, {404, 0}, {501, 0}};
  for (const auto& [command, ch] : inserts)
    EXPECT_EQ(ControlCharForCommand(command), ch) << command;
}

class AcceptInputTest : public ::testing::Test {
 protected:
  AcceptInputTest() {
    // Without synchronisation both accept functions refuse the input, so the tests start from a
    // synchronised TNC.
    state.TncSynced = true;
    // The text functions take their history and character set from the current channel, hence
    // index 3 in the expectations.
    state.CurrentChannel = 3;
  }
  ProgramState state;
  ScriptedPrompts prompts;
};

// A refusal returns no value, shows one box per attempt and leaves both histories untouched, so
// the input can be accepted later as if for the first time.
TEST_F(AcceptInputTest, NotSynchronisedKeepsTheDialogOpenWithItsBox) {
  state.TncSynced = false;
  EXPECT_FALSE(AcceptCommandInput(state, prompts, "l", true).has_value());
  EXPECT_FALSE(AcceptTextInput(state, prompts, {"Hallo"}, true).has_value());
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].title, "TNC ist nicht synchronisiert");
  EXPECT_EQ(prompts.shown[1].title, "TNC ist nicht synchronisiert");
  EXPECT_EQ(state.CmdHistory[1], "");
  EXPECT_EQ(state.TextHistory[3], "");
}

TEST_F(AcceptInputTest, AcceptedInputSetsLineEchoMemoryAndHistory) {
  const std::optional<AcceptedInput> command = AcceptCommandInput(state, prompts, "c DB0ABC", true);
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->line, "c DB0ABC");
  EXPECT_TRUE(command->echo);
  // The two echo memories are separate: the command sets its own to 1, and the text below sets the
  // other to 0.
  EXPECT_EQ(state.session.EchoMemoryCmd, 1);
  EXPECT_EQ(state.CmdHistory[1], "c DB0ABC");

  const std::optional<AcceptedInput> text = AcceptTextInput(state, prompts, {"abc", "def"}, false);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->line, "abc\rdef");
  EXPECT_FALSE(text->echo);
  EXPECT_EQ(state.session.EchoMemoryText, 0);
  // Text history is kept per channel, while the commands of all channels share one list.
  EXPECT_EQ(state.TextHistory[3], "\nabc\rdef");
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(AcceptInputTest, TypedUmlautsGoOutInTheChannelsCharset) {
  // The field's lines are UTF-8; what is sent depends on the channel's charset.
  const std::vector<std::string> typed = {"Grüße", "3€"};
  // Auto means code page 850 until the station has sent UTF-8; a fixed character set ignores that
  // flag, as the Cp850 row with `true` shows. The euro sign is in none of the three one-byte sets
  // here, so it becomes "?" and counts as one. The literals are split after \xE1 because the
  // following "e" would be read as another hex digit.
  const struct {
    Charset charset;
    bool stationSentUtf8;
    std::string wire;
    int unencodable;
  } cases[] = {
      {Charset::Auto, false,
       "Gr\x81\xE1"
       "e\r3?",
       1},  // Auto: code page 850 at first
      {Charset::Auto, true,
       "Gr\xC3\xBC\xC3\x9F"
       "e\r3\xE2\x82\xAC",
       0},
      {Charset::Cp850, true,
       "Gr\x81\xE1"
       "e\r3?",
       1},
      {Charset::Cp437, false,
       "Gr\x81\xE1"
       "e\r3?",
       1},
      {Charset::Latin1, false,
       "Gr\xFC\xDF"
       "e\r3?",
       1},
      {Charset::Utf8, false,
       "Gr\xC3\xBC\xC3\x9F"
       "e\r3\xE2\x82\xAC",
       0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(CharsetName(k.charset)) + (k.stationSentUtf8 ? " after UTF-8" : ""));
    ChannelState& c = state.channels[3];
    c.StationCharset = k.charset;
    c.StationSentUtf8 = k.stationSentUtf8;
    // The rows share one program state, so counter, history and status line are emptied first.
    // Otherwise an earlier row's message or text would show up in the checks of a later one.
    c.UnencodedChars = 0;
    state.TextHistory[3].clear();
    state.status.SetText("");
    const std::optional<AcceptedInput> text = AcceptTextInput(state, prompts, typed, true);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->line, k.wire);
    EXPECT_EQ(c.UnencodedChars, k.unencodable);
    // The history is shown as code page 850 whatever went out.
    EXPECT_EQ(state.TextHistory[3],
              "\nGr\x81\xE1"
              "e\r3?");
    // The message names the character set in effect, not the setting: Auto is resolved by
    // SendCharset first. With nothing replaced the status line stays empty.
    EXPECT_EQ(state.status.Text(),
              k.unencodable
                  ? "Session 3: 1 Zeichen als \"?\" gesendet (" +
                        std::string(CharsetName(SendCharset(k.charset, k.stationSentUtf8))) + ")"
                  : "");
  }
}

TEST_F(AcceptInputTest, TheLengthLimitCutsNoUtf8CharacterInTwo) {
  // With UTF-8 the bytes sent are the bytes typed, so the result can be compared with the start of
  // the input.
  state.channels[3].StationCharset = Charset::Utf8;
  std::string typed;
  while (typed.size() < kInputLineMax + 10) typed += "ä";  // two bytes each, 1999 is odd
  const std::optional<AcceptedInput> text = AcceptTextInput(state, prompts, {typed}, false);
  ASSERT_TRUE(text.has_value());
  // The limit of 1999 would fall inside the thousandth "ä". That character is left out as a whole,
  // which gives 999 characters in 1998 bytes.
  EXPECT_EQ(text->line.size(), kInputLineMax - 1);
  EXPECT_EQ(text->line, typed.substr(0, kInputLineMax - 1));
}

// --- Placement -------------------------------------------------------------------------------

InputMetrics Metrics() {
  // Fixed sizes, so that the boxes below can be worked out by hand. The margin is border 3 + 5 =
  // 8, and a field with room for two lines is 2 * 15 + 10 = 40 high.
  InputMetrics m;
  m.lineHeight = 15;
  m.avgCharWidth = 8;
  m.scrollBarWidth = 16;
  m.border = 3;
  m.fieldFrame = 10;
  m.buttonHeight = 26;
  m.entryHeight = 24;
  return m;
}

TEST(InputPlacement, TheDialogCoversTheTopOfTheFrameBelowItsTitle) {
  const Box client{100, 220, 800, 500};
  const InputPlacement p = PlaceTextDialog(client, 540, false, false, 1, Metrics());
  // Margin 3 + 5; input 2 lines of 15 plus its frame; the buttons under it.
  EXPECT_EQ(p.dialog, (Box{100, 220, 800, 8 + 40 + kInputGap + 26 + 8}));
  // The width is the frame's 800 less a margin of 8 on both sides.
  EXPECT_EQ(p.input, (Box{8, 8, 784, 40}));
  EXPECT_EQ(p.buttonY, 8 + 40 + kInputGap);
  EXPECT_EQ(p.history.h, 0);  // history off: input line and buttons only
  // Field frame and scroll bar come off first: (784 - 10 - 16) / 8 = 94 whole characters. The
  // number shown is one less, 93.
  EXPECT_EQ(p.columns, (784 - 10 - 16) / 8 - 1);

  const InputPlacement c = PlaceCommandDialog(client, 540, false, Metrics());
  // Same stack as the text dialog, but with the single-line entry of 24 in place of the 40 pixel
  // field.
  EXPECT_EQ(c.dialog, (Box{100, 220, 800, 8 + 24 + kInputGap + 26 + 8}));
  EXPECT_EQ(c.input, (Box{8, 8, 784, 24}));
  EXPECT_EQ(c.history.h, 0);
}

TEST(InputPlacement, WithHistoryAThirdOfTheFrameButAtLeast120) {
  const Box client{0, 30, 600, 400};
  const InputPlacement big = PlaceCommandDialog(client, 600, true, Metrics());
  // The second argument is the height that is divided: 600 / 3 = 200, while 240 / 3 = 80 is raised
  // to 120 further down.
  EXPECT_EQ(big.dialog.h, 200);
  // The history takes what is left between the top margin and the gap above the input.
  EXPECT_EQ(big.history, (Box{8, 8, 584, big.input.y - kInputGap - 8}));
  EXPECT_EQ(big.input.y + big.input.h + kInputGap, big.buttonY);
  const InputPlacement small = PlaceCommandDialog(client, 240, true, Metrics());
  EXPECT_EQ(small.dialog.h, 120);
  // A text with many lines needs more: the dialog grows and the history goes below 10 pixels.
  const InputPlacement tall = PlaceTextDialog(client, 240, true, false, 6, Metrics());
  // Six lines get room for one more: 7 * 15 + 10 = 115.
  EXPECT_EQ(tall.input.h, 7 * 15 + 10);
  EXPECT_EQ(tall.dialog.h, 8 + tall.input.h + kInputGap + 26 + 8);
  // A history that no longer fits is given height 0 and not a strip of a few pixels.
  EXPECT_EQ(tall.history.h, 0);
}

TEST(InputPlacement, Max80ColumnsNarrowsAWideField) {
  const Box wide{0, 30, 1200, 400};
  const InputPlacement p = PlaceTextDialog(wide, 430, true, true, 1, Metrics());
  // 80 characters of 8 pixels plus scroll bar and frame make 666, where the full width would be
  // 1184. The columns follow from that: (666 - 10 - 16) / 8 - 1 = 79.
  EXPECT_EQ(p.input.w, 80 * 8 + 16 + 10);
  EXPECT_EQ(p.columns, 79);
  EXPECT_EQ(p.history.w, 1200 - 16);  // the history keeps the full width
  const Box narrow{0, 30, 500, 400};
  // 500 - 16 = 484 is already below 666, so the limit changes nothing.
  EXPECT_EQ(PlaceTextDialog(narrow, 430, true, true, 1, Metrics()).input.w, 484);
}

}  // namespace
}  // namespace qvrx
