#include <gtest/gtest.h>

#include <memory>

#include "core/ProgramState.h"
#include "hostlink/FakeLine.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "support/FastSleeper.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

class PortTest : public ::testing::Test {
 protected:
  PortTest() {
    state.settings.PortButton = 510;
    test::UseFakeLines(port, tnc);
  }
  test::FastSleeper sleeper{1000};
  ProgramState state;
  ComNames names;
  Port port{state, names, sleeper};
  std::shared_ptr<test::FakeTnc> tnc = std::make_shared<test::FakeTnc>();
  ScriptedPrompts prompts;
};

TEST_F(PortTest, FailedReopensWithoutPromptsAreReportedOncePerRun) {
  tnc->failOpens = 10;
  state.status.TakeRefresh();
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_EQ(state.status.Text(), "COM2: no such device");
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_FALSE(state.status.TakeRefresh());
  EXPECT_EQ(state.PortOpen, 0);

  port.ReportNextFailure();  // a new synchronisation
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_TRUE(state.status.TakeRefresh());

  // The user's own reset always tells, with the box.
  EXPECT_EQ(port.Reset(&prompts), 0);
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(prompts.Summary(),
            std::vector<std::string>{"Message:Quorvex/2: Problem beim Initialisieren von COM2"});

  // Once the port is back, the next failure is reported again.
  tnc->failOpens = 0;
  EXPECT_EQ(port.Reset(nullptr), 1);
  EXPECT_EQ(state.PortOpen, 1);
  tnc->failOpens = 1;
  state.status.TakeRefresh();
  EXPECT_EQ(port.Reset(nullptr), 0);
  EXPECT_TRUE(state.status.TakeRefresh());
  EXPECT_EQ(prompts.shown.size(), 1u);
}

TEST_F(PortTest, UncountedAndFrameWritesLeaveTxByteTotalToTheCaller) {
  ASSERT_EQ(port.Open(nullptr), 1);
  EXPECT_TRUE(port.WriteUncounted("\x1bJHOST 1\r"));
  port.WriteFrame(
      std::string("\x01\x00\x02"
                  "abc",
                  6));
  EXPECT_EQ(state.TxByteTotal, 0u);
  EXPECT_TRUE(port.WriteByte(0x01));
  EXPECT_TRUE(port.WriteText("JHOST 0"));
  EXPECT_EQ(state.TxByteTotal, 8u);
  // On a tty the frame goes out as the header bytes one by one and then the payload bytes.
  EXPECT_EQ(tnc->Writes(),
            (std::vector<std::string>{"\x1bJHOST 1\r", std::string(1, '\x01'), std::string(1, '\0'),
                                      "\x02", "a", "b", "c", "\x01", "JHOST 0"}));
}

TEST_F(PortTest, ABufferByteThatIsRefusedIsWrittenOnceMoreAfterAPause) {
  ASSERT_EQ(port.Open(nullptr), 1);
  tnc->ClearRecords();
  // The line refuses the first write of "b" and both writes of "c".
  int refusals = 0;
  tnc->onRefuse = [&](std::string_view bytes) {
    return bytes == "c" || (bytes == "b" && !refusals++);
  };
  const std::uint8_t data[] = {'a', 'b', 'c', 'd'};
  port.WriteBuffer(data, sizeof data);
  EXPECT_EQ(tnc->Written(), "abd");
  EXPECT_EQ(sleeper.Pauses(), (std::vector<int>{20, 20}));  // before the second try of b and c
}

}  // namespace
}  // namespace qvrx
