// Terminal mode, the switch into host mode and back, and the slow-TNC timing.
#include "EngineHarness.h"

namespace tncsim::test {
namespace {

TEST(TerminalMode, EscJhost1EchoesTheLineThenSwitches) {
  Harness h;
  EXPECT_FALSE(h.engine.HostMode());
  EXPECT_EQ(h.Feed(Esc("JHOST 1\r")), "* JHOST 1\r\n");
  EXPECT_TRUE(h.engine.HostMode());
  // The next bytes are host-mode frames; the answer follows the echo.
  EXPECT_EQ(h.Feed(Bytes({0x00, 0x01, 0x04}) + "jhost"), Bytes({0x00, 0x01, 0x31, 0x00}));
}

TEST(TerminalMode, EchoAndHostAnswerComeInOrderWhenSentInOneWrite) {
  Harness h;
  std::string out = h.Feed(Esc("JHOST 1\r") + Frame(0, 1, "jhost"));
  EXPECT_EQ(out, "* JHOST 1\r\n" + TextAnswer(0, 1, "1"));
}

TEST(TerminalMode, Jhost0AnswersZeroAndReturnsWithoutPrompt) {
  Harness h;
  h.EnterHostMode();
  EXPECT_EQ(h.Cmd(0, "JHOST 0"), Bytes({0x00, 0x00}));
  EXPECT_FALSE(h.engine.HostMode());
  EXPECT_EQ(h.Wait(1.0), "");  // no prompt follows
  // Terminal mode again: a frame's bytes are echoed as characters, not answered.
  EXPECT_EQ(h.Feed("G\r"), "G\r\n");
}

TEST(TerminalMode, CleanUpBytesThenEscapedSwitchWorkAfterJunk) {
  Harness h;
  // A host-mode test frame sent while in terminal mode is just junk on the line...
  std::string junk = Frame(0, 1, "jhost");
  std::string echo = h.Feed(junk);
  EXPECT_EQ(echo, "^@^A^Djhost");
  EXPECT_NE(echo.substr(0, 4), TextAnswer(0, 1, "1"));
  // ...and an ESC in the middle of a line does not start a command.
  h.Feed(Esc("JHOST 1\r"));
  EXPECT_FALSE(h.engine.HostMode());
  // Backspace, ESC, CR, then ESC JHOST 1 CR: the sequence the program sends to get through.
  h.Feed("junk");
  h.Feed(Bytes({0x08, 0x1b, 0x0d}));
  EXPECT_EQ(h.Feed(Esc("JHOST 1\r")), "* JHOST 1\r\n");
  EXPECT_TRUE(h.engine.HostMode());
}

TEST(TerminalMode, LineEditing) {
  Harness h;
  EXPECT_EQ(h.Feed(Esc("JHOX")), "* JHOX");
  EXPECT_EQ(h.Feed("\b"), "\b \b");
  EXPECT_EQ(h.Feed("ST 1\r"), "ST 1\r\n");
  EXPECT_TRUE(h.engine.HostMode());

  Harness erase;
  EXPECT_EQ(erase.Feed(Esc("JHOST 1")), "* JHOST 1");
  EXPECT_EQ(erase.Feed("\x18"), "\r\n");  // ^X erases the line
  EXPECT_EQ(erase.Feed("\r"), "\r\n");
  EXPECT_FALSE(erase.engine.HostMode());

  Harness xon;
  EXPECT_EQ(xon.Feed("\x11"), "^Q");  // ^Q is an ordinary character here
}

TEST(TerminalMode, CommandsAnswerAsText) {
  Harness h;
  EXPECT_EQ(h.Feed(Esc("I DL1AAA\r")), "* I DL1AAA\r\n");
  EXPECT_EQ(h.Feed(Esc("I\r")), "* I\r\nDL1AAA\r\n");
  EXPECT_EQ(h.Feed(Esc("JUNK\r")), "* JUNK\r\nINVALID COMMAND: J\r\n");
  EXPECT_EQ(h.Feed(Esc("JHOST\r")), "* JHOST\r\n0\r\n");
}

TEST(TerminalMode, LoneCrSendsAnEmptyUnprotoFrame) {
  Harness h;
  h.Feed(Esc("M U\r"));
  h.Feed(Esc("I DL1AAA\r"));
  EXPECT_EQ(h.Feed("\r"),
            "\r\n"
            "fm DL1AAA to CQ ctl UI^ pid F0\r\n");
  EXPECT_EQ(h.Feed("Hi\r"),
            "Hi\r\n"
            "fm DL1AAA to CQ ctl UI^ pid F0\r\n"
            "Hi\r\r\n");
}

TEST(TerminalMode, EventsArePrintedNotQueued) {
  Harness h;
  EXPECT_EQ(h.Feed(""), "");
  h.Do("connect 1 DL2BBB");
  EXPECT_EQ(h.Wait(0.0), "(1) CONNECTED to DL2BBB\r\n");
  h.EnterHostMode();
  EXPECT_EQ(h.Cmd(1, "G"), Ok(1));
}

TEST(TerminalMode, SlowTncTakesAboutATenthOfASecondPerCharacter) {
  EngineOptions options = FixedClockOptions();
  options.slowTerminal = true;
  Harness h(options);
  std::string out = h.Feed(Esc("JHOST 1\r") + Frame(0, 1, "jhost"));
  EXPECT_EQ(out, "* ");  // only the ESC has been handled yet
  EXPECT_EQ(h.Wait(0.35), "JHO");
  EXPECT_FALSE(h.engine.HostMode());
  // CR is the 9th byte: handled 0.8 s after the ESC; the test frame then goes at full speed.
  EXPECT_EQ(h.Wait(0.44), "ST 1");
  EXPECT_EQ(h.Wait(0.01), "\r\n" + TextAnswer(0, 1, "1"));
  EXPECT_TRUE(h.engine.HostMode());
}

TEST(TerminalMode, HalfFrameIsDroppedWhenFallingBackToTerminalMode) {
  Harness h;
  h.EnterHostMode();
  h.Feed(Bytes({0x00, 0x01}));
  EXPECT_EQ(h.engine.PartialFrame(), Bytes({0x00, 0x01}));
  h.Do("terminal");
  EXPECT_FALSE(h.engine.HostMode());
  EXPECT_TRUE(h.engine.PartialFrame().empty());
  EXPECT_EQ(h.Feed(Esc("JHOST 1\r")), "* JHOST 1\r\n");
}

}  // namespace
}  // namespace tncsim::test
