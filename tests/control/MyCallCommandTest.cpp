/*
 * Runs SetMyCall with a scripted entry and compares its effects: the stored call, the frame queued
 * for the TNC, the boxes shown and the echo. An accepted entry is cut to twelve characters and
 * then both stored and sent; a short or cancelled one returns 0 and leaves the call and the queue
 * alone. The last test covers the UTF-8 helpers, which count and cut by character, not by byte.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/MyCallCommand.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/TncInit.h"
#include "platform/Tones.h"
#include "support/QueueProbe.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

class MyCallCommandTest : public ::testing::Test {
 protected:
  MyCallCommandTest() {
    state->settings.MyCall = "DL1ABC";
    // Off by default here; the echo test switches it on for itself.
    state->settings.EchoTncCommands = 0;
  }
  // "channel code text" of every queued frame.
  std::vector<std::string> Queued() { return test::TakeFrames(*state); }
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ScriptedPrompts prompts;
  RecordingTones tones;
  TncInit tnc{*state, tones, prompts};
};

TEST_F(MyCallCommandTest, AsksWithTheCurrentCallAndSendsTheNewOne) {
  prompts.lineInputs = {"DB0XYZ-7"};
  EXPECT_EQ(SetMyCall(*state, prompts, tnc), 1);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "LineInput");
  EXPECT_EQ(prompts.shown[0].title, "MYCALL eingeben");
  EXPECT_EQ(prompts.shown[0].text, "DL1ABC");  // pre-filled
  EXPECT_EQ(state->settings.MyCall, "DB0XYZ-7");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"0 1 I DB0XYZ-7"}));
}

TEST_F(MyCallCommandTest, ThirteenCharactersAreStoredAndSentAsTwelve) {
  // Thirteen characters: the final J is dropped from the stored call and from the frame alike, so
  // the program and the TNC hold the same call.
  prompts.lineInputs = {"DL1ABCDEFGHIJ"};
  EXPECT_EQ(SetMyCall(*state, prompts, tnc), 1);
  EXPECT_EQ(state->settings.MyCall, "DL1ABCDEFGHI");
  EXPECT_EQ(Queued(), (std::vector<std::string>{"0 1 I DL1ABCDEFGHI"}));
}

TEST_F(MyCallCommandTest, ShortEntryGetsAchNeeAndChangesNothing) {
  for (const char* entry : {"DL1", "X"}) {
    SCOPED_TRACE(entry);
    // The record of prompts grows from call to call, so it is emptied for each entry; the count of
    // two below means the input box and the error box.
    prompts.shown.clear();
    prompts.lineInputs = {entry};
    EXPECT_EQ(SetMyCall(*state, prompts, tnc), 0);
    ASSERT_EQ(prompts.shown.size(), 2u);
    EXPECT_EQ(prompts.shown[1].kind, "Message");
    EXPECT_EQ(prompts.shown[1].title, "Ach nee");
    EXPECT_EQ(prompts.shown[1].text,
              "Das eingegebene Rufzeichen ist ungültig und wurde daher nicht gesetzt.");
    EXPECT_EQ(prompts.shown[1].icon, BoxIcon::Error);
    EXPECT_EQ(state->settings.MyCall, "DL1ABC");
    EXPECT_TRUE(Queued().empty());
  }
}

TEST_F(MyCallCommandTest, FourCharactersAreEnough) {
  // The lower limit: the three characters of DL1 are refused in the test above, four are taken.
  prompts.lineInputs = {"DL1A"};
  EXPECT_EQ(SetMyCall(*state, prompts, tnc), 1);
  EXPECT_EQ(state->settings.MyCall, "DL1A");
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(MyCallCommandTest, CancelChangesNothing) {
  prompts.lineInputs = {""};  // cancelled
  EXPECT_EQ(SetMyCall(*state, prompts, tnc), 0);
  EXPECT_EQ(state->settings.MyCall, "DL1ABC");
  EXPECT_TRUE(Queued().empty());
  // Just the input box. An empty entry counts as cancelled and does not get the error box that a
  // single letter gets.
  EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(MyCallCommandTest, EchoFollowsTheSetting) {
  state->settings.EchoTncCommands = 1;
  prompts.lineInputs = {"DK0ABC"};
  ASSERT_EQ(SetMyCall(*state, prompts, tnc), 1);
  RxRing& ring = state->channels[0].Ring;
  std::string echo;
  // The echo goes to the monitor's ring. The index wraps at the ring's size, so the loop ends at
  // the write index even when that lies before the read index.
  for (std::uint32_t i = ring.ReadIndex(); i != ring.WriteIndex(); i = (i + 1) % kRxRingSize)
    echo += static_cast<char>(ring.DataAt(i));
  EXPECT_EQ(echo, "* I DK0ABC\n");
}

TEST(Utf8Text, CountsAndCutsWholeCharacters) {
  EXPECT_EQ(Utf8Length("DL1ABC"), 6u);
  // The literal is split because a hex escape takes in every hex digit that follows, and B and E
  // are hex digits. The five bytes make four characters.
  EXPECT_EQ(Utf8Length("\xc3\x9c"
                       "BER"),
            4u);  // "ÜBER"
  EXPECT_EQ(Utf8Prefix("\xc3\x9c"
                       "BER",
                       1),
            "\xc3\x9c");
  // A text shorter than the limit comes back whole.
  EXPECT_EQ(Utf8Prefix("ABC", 12), "ABC");
  EXPECT_EQ(Utf8Prefix("ABCDEFGHIJKLMN", 12), "ABCDEFGHIJKL");
}

}  // namespace
}  // namespace qvrx
