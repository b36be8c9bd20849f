// The link status of the sessions: the status-line text, the request rhythm and the change
// detection, with the worker's part (storing an answer) played by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/ProgramState.h"
#include "platform/Tones.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

TEST(LinkStatusTextTest, FormatsCountersAndStateName) {
  struct Case {
    const char* answer;
    const char* line;
  };
  const Case cases[] = {
      {"0 0 0 0 0 4", "UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    InfoTransfer  "},
      // The first number is never shown.
      {"0 3 1 2 0 6", "UnDisp: 3  UnSent: 1  UnAckd: 2  Retry: 0    WaitAck  "},
      {"0 0 0 0 0 16", "UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    StatusUnknown  "},
      {"9 8 7 6 5 0", "UnDisp: 8  UnSent: 7  UnAckd: 6  Retry: 5    Disconnected  "},
      // A state above the table shows its number.
      {"0 0 0 0 0 17", "UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    17  "},
      {"0 0 0 0 0 65535", "UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    65535  "},
      // Unsigned 16-bit values: -1 is 65535, 65536 is 0, a long run of digits stays defined.
      {"0 -1 65536 0 0 65540", "UnDisp: 65535  UnSent: 0  UnAckd: 0  Retry: 0    InfoTransfer  "},
      {"0 99999999999999999999 0 0 0 1",
       "UnDisp: 65535  UnSent: 0  UnAckd: 0  Retry: 0    LinkSetup  "},
      // Several blanks separate like one; missing and non-numeric tokens count as 0.
      {"  1   2  3", "UnDisp: 2  UnSent: 3  UnAckd: 0  Retry: 0    Disconnected  "},
      {"", "UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    Disconnected  "},
      {"0 x 12ab +5 0 3", "UnDisp: 0  UnSent: 12  UnAckd: 5  Retry: 0    DiscRequest  "},
      // Only the blank separates: a tab stays inside its token, a number after it is not read.
      {"0 1\t2 3 4 5 6", "UnDisp: 1  UnSent: 3  UnAckd: 4  Retry: 5    WaitAck  "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLinkStatusLine(c.answer), c.line) << c.answer;
}

TEST(LinkStatusTextTest, StateNameTable) {
  const char* names[] = {
      "Disconnected", "LinkSetup",  "FrameReject", "DiscRequest", "InfoTransfer", "RejectSent",
      "WaitAck",      "DeviceBusy", "RemoteBusy",  "BothBusy",    "WaitDevBusy",  "WaitRemBusy",
      "WaitBothBusy", "RejDevBusy", "RejRemBusy",  "RejBothBusy", "StatusUnknown"};
  for (int i = 0; i < kLinkStateNames; ++i) {
    EXPECT_STREQ(LinkStateName(i), names[i]);
    EXPECT_EQ(LinkStateText(i), names[i]);
  }
  EXPECT_EQ(LinkStateName(17), nullptr);
  EXPECT_EQ(LinkStateName(-1), nullptr);
  EXPECT_EQ(LinkStateText(17), "17");
}

class LinkStatusLineTest : public ::testing::Test {
 protected:
  LinkStatusLineTest() : links(state, tones, windows) {
    state.TxQueue.FullWaitMs = 1;
    // Past the start spread: the next call of the rhythm makes a request.
    for (int ch = 1; ch < kChannels; ++ch) state.channels[ch].CntLinkPoll = 1000;
  }
  test::ScriptedSessionWindows MakeWindows() {
    test::ScriptedSessionWindows h;
    h.showStatus = [this](int ch, const std::string& text) {
      shown.push_back(std::to_string(ch) + ":" + text);
    };
    h.labelButtons = [this] { ++labels; };
    h.startConnectText = [this](int ch) { connectTexts.push_back(ch); };
    h.detachStatusLines = [this] { ++detached; };
    return h;
  }
  // The worker stores an answer of six numbers, then the next request of the rhythm runs.
  void Answer(int ch, const std::string& text, TncLinkState linkState) {
    state.channels[ch].LinkStatusText.Set(text);
    state.channels[ch].LinkState = linkState;
    Request(ch);
  }
  void Request(int ch) {
    state.channels[ch].CntLinkPoll = state.settings.LinkPollInterval + 1;
    links.RequestRhythm(ch, true);
  }
  int QueuedL(int ch) {
    int n = 0;
    TxFrame f;
    while (state.TxQueue.Take(f)) n += f.Channel == ch && f.FrameBytes() == "l";
    return n;
  }

  ProgramState state;
  RecordingTones tones;
  test::ScriptedSessionWindows windows = MakeWindows();
  LinkStatusLine links;
  std::vector<std::string> shown;
  std::vector<int> connectTexts;
  int labels = 0;
  int detached = 0;
};

TEST_F(LinkStatusLineTest, RequestsOnlyWhenEnabledAndCountsDownCntDisableCtext) {
  ChannelState& c = state.channels[2];
  c.CntDisableCTEXT = 2;
  links.RequestRhythm(2, false);
  EXPECT_EQ(QueuedL(2), 0) << "closed gate or full ring";
  EXPECT_EQ(c.CntLinkPoll, 1000) << "the rhythm does not count while disabled";
  links.RequestRhythm(2, true);
  EXPECT_EQ(QueuedL(2), 1);
  EXPECT_EQ(c.CntLinkPoll, 0);
  EXPECT_EQ(c.CntDisableCTEXT, 1);
  Request(2);
  Request(2);
  EXPECT_EQ(c.CntDisableCTEXT, 0) << "never below 0";
  EXPECT_EQ(QueuedL(2), 2);

  // LinkPollInterval 51 ticks: 52 calls give one request.
  state.settings.LinkPollInterval = 50;
  int requests = 0;
  for (int i = 0; i < 52 * 3; ++i) {
    links.RequestRhythm(2, true);
    requests += QueuedL(2);
  }
  EXPECT_EQ(requests, 3);
  state.settings.LinkPollInterval = 0;
  for (int i = 0; i < 200; ++i) links.RequestRhythm(2, true);
  EXPECT_EQ(QueuedL(2), 0);
  links.RequestRhythm(0, true);
  EXPECT_EQ(QueuedL(0), 0) << "the monitor has no link status";
}

TEST_F(LinkStatusLineTest, ADueTitleRestoreAsksForTheConnectStatusInsteadOfTheLinkStatus) {
  ChannelState& c = state.channels[3];
  c.TitleRestoreDue = true;
  links.RequestRhythm(3, false);
  EXPECT_TRUE(c.TitleRestoreDue) << "nothing is sent while the gate is closed";
  Request(3);
  TxFrame f;
  ASSERT_TRUE(state.TxQueue.Take(f));
  EXPECT_EQ(f.Channel, 3);
  EXPECT_EQ(f.FrameBytes(), "c");
  EXPECT_FALSE(state.TxQueue.Take(f)) << "no link-status request in the same turn";
  EXPECT_TRUE(c.ConnStatusRequested);
  EXPECT_FALSE(c.TitleRestoreDue);
  // The turns after it ask for the link status again.
  Request(3);
  EXPECT_EQ(QueuedL(3), 1);
}

TEST_F(LinkStatusLineTest, StatusLineChangesOnlyWhenTheAnswerChanges) {
  // Before the first answer: the start text, formatted.
  Request(1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "1:UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    StatusUnknown  ");
  EXPECT_EQ(labels, 1) << "the first state always counts as a change (none -> StatusUnknown)";

  Request(1);
  EXPECT_EQ(shown.size(), 1u) << "same answer, no rewrite";
  Answer(1, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  Answer(1, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "1:UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    Disconnected  ");
  EXPECT_EQ(labels, 2);

  // Counters change, the state does not: a new line, no relabel.
  Answer(1, "0 1 0 0 0 0", TncLinkState::kDisconnected);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(labels, 2);

  // With the line switched off the change detection still runs.
  state.settings.LinkStatusLine = 0;
  Answer(1, "0 0 0 0 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(labels, 3);
  EXPECT_EQ(state.channels[1].PrevLinkState, TncLinkState::kInfoTransfer);
}

TEST_F(LinkStatusLineTest, AFirstAnswerWithAnUnnamedStateIsAChangeToo) {
  // 17 is past the named states; the TNC's number is kept, and nothing seen before equals it.
  Answer(2, "0 0 0 0 0 17", LinkStateFromNumber(17));
  EXPECT_EQ(labels, 1);
  EXPECT_EQ(state.channels[2].PrevLinkState, LinkStateFromNumber(17));
  EXPECT_EQ(shown.back(), "2:UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    17  ");
}

TEST_F(LinkStatusLineTest, StationConnectingToUsIsAPassiveConnect) {
  ChannelState& c = state.channels[3];
  Answer(3, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  EXPECT_EQ(c.PassiveNoticeCount, 0);
  Answer(3, "0 0 0 0 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(c.PassiveNoticeCount, kPassiveNoticeTicks);
  EXPECT_EQ(connectTexts, std::vector<int>{3});

  // Without ConnectTextActive the notice still comes, the connect text does not go out.
  state.settings.ConnectTextActive = 0;
  c.PassiveNoticeCount = 0;
  Answer(3, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  Answer(3, "0 0 0 1 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(c.PassiveNoticeCount, kPassiveNoticeTicks);
  EXPECT_EQ(connectTexts, std::vector<int>{3});
}

TEST_F(LinkStatusLineTest, OwnConnectIsNoPassiveConnect) {
  ChannelState& c = state.channels[4];
  Answer(4, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  c.CntDisableCTEXT = 5;  // the user's connect command
  Answer(4, "0 0 0 0 0 1", TncLinkState::kLinkSetup);
  EXPECT_EQ(c.CntDisableCTEXT, 4);
  Answer(4, "0 0 0 0 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(c.PassiveNoticeCount, 0);
  EXPECT_TRUE(connectTexts.empty());
  EXPECT_EQ(c.CntDisableCTEXT, 0) << "InfoTransfer ends the protection";

  // A connect of our own that reaches InfoTransfer between two requests: no notice either.
  Answer(4, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  c.CntDisableCTEXT = 5;
  Answer(4, "0 0 0 0 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(c.PassiveNoticeCount, 0);
  EXPECT_EQ(c.CntDisableCTEXT, 0);

  // A connect attempt that fails: Disconnected ends the protection as well.
  c.CntDisableCTEXT = 5;
  Answer(4, "0 0 0 0 0 1", TncLinkState::kLinkSetup);
  Answer(4, "0 0 0 0 0 0", TncLinkState::kDisconnected);
  EXPECT_EQ(c.CntDisableCTEXT, 0);
  // And a station connecting afterwards is a passive connect again.
  Answer(4, "0 0 0 0 0 4", TncLinkState::kInfoTransfer);
  EXPECT_EQ(c.PassiveNoticeCount, kPassiveNoticeTicks);
}

TEST_F(LinkStatusLineTest, ShowLinkStatusGivesUpWhileAnotherUpdateRuns) {
  EXPECT_FALSE(links.ShowLinkStatus(0)) << "the monitor has no status line";
  EXPECT_TRUE(links.ShowLinkStatus(2));
  EXPECT_EQ(shown.size(), 1u);

  // An update that does not end within 200 ms makes the other one give up.
  std::atomic<bool> inside{false}, release{false};
  windows.showStatus = [&](int, const std::string&) {
    inside = true;
    while (!release) std::this_thread::yield();
  };
  std::thread slow([&] { links.ShowLinkStatus(1); });
  EXPECT_TRUE(test::WaitFor([&] { return inside.load(); }));
  EXPECT_FALSE(links.ShowLinkStatus(2));
  release = true;
  slow.join();
  windows.showStatus = [&](int, const std::string&) { shown.push_back("again"); };
  EXPECT_TRUE(links.ShowLinkStatus(2)) << "the flag is free again";
}

TEST_F(LinkStatusLineTest, ToggleDetachesAtOnceAndAsksForARestartToAttach) {
  ScriptedPrompts prompts;
  ASSERT_EQ(state.settings.LinkStatusLine, 1);
  links.ToggleLinkStatusLine(prompts);
  EXPECT_EQ(state.settings.LinkStatusLine, 0);
  EXPECT_EQ(detached, 1);
  EXPECT_TRUE(prompts.shown.empty());
  links.ToggleLinkStatusLine(prompts);
  EXPECT_EQ(state.settings.LinkStatusLine, 1);
  EXPECT_EQ(detached, 1);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Information");
  EXPECT_EQ(prompts.shown[0].text,
            "Damit die Aktivierung der Link-Statuszeile wirksam wird, müssen Sie Quorvex/2 "
            "beenden und erneut starten.\n\n");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Information);
}

}  // namespace
}  // namespace qvrx
