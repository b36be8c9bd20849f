// The poll clock driven tick by tick: no timer, no window; the hooks record what the windows
// would be asked to do and a drain of the TxFrame queue plays the serial worker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "control/PollClock.h"
#include "control/SettingsDefaults.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "platform/Tones.h"
#include "session/LinkStatusLine.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"

namespace qvrx {
namespace {

struct Frame {
  int tick, channel;
  std::string text;
};

class PollClockTest : public ::testing::Test {
 protected:
  PollClockTest()
      : links(state, tones, linkWindows), clock(state, tones, prompts, links, clockWindows) {
    SetDefaults(state.settings, 1024, 768);
    for (int ch = 0; ch < kChannels; ++ch)
      state.channels[ch].TakeSettings(state.settings.Channel[ch]);
    state.HostLinkUp = true;
    state.TncSynced = true;
    state.TxQueue.FullWaitMs = 1;
  }

  test::ScriptedSessionWindows MakeLinkWindows() {
    test::ScriptedSessionWindows h;
    h.showStatus = [this](int ch, const std::string& text) {
      statusLines.push_back(std::to_string(ch) + ":" + text);
    };
    h.labelButtons = [this] { log.push_back("labelButtons"); };
    h.startConnectText = [this](int ch) { log.push_back("connectText " + std::to_string(ch)); };
    return h;
  }

  test::ScriptedClockWindows MakeClockWindows() {
    test::ScriptedClockWindows h;
    h.fetchText = [this](int ch) {
      fetches.push_back({tick, ch, ""});
      if (onFetch) onFetch(ch);
    };
    h.redrawStatus = [this] { redraws.push_back(tick); };
    h.setTitle = [this](int ch, const std::string& t) {
      log.push_back("title " + std::to_string(ch) + " " + t);
    };
    h.logConnect = [this](int ch, const std::string& text) {
      log.push_back("logbook " + std::to_string(ch) + " " + text);
    };
    h.labelButtons = [this] { log.push_back("labelButtons"); };
    h.editorTitle = [this] { ++editorRefreshes; };
    h.asciiSendStep = [this](int ch) { log.push_back("send " + std::to_string(ch)); };
    h.abortAsciiSend = [this](int ch) { aborts.push_back(ch); };
    h.post = [this](std::function<void()> work) { posted.push_back(std::move(work)); };
    return h;
  }

  // One tick, then the serial worker takes every queued frame (unless told not to).
  void Tick(bool drain = true) {
    ++tick;
    clock.PollClockTick();
    if (!drain) return;
    TxFrame f;
    while (state.TxQueue.Take(f)) sent.push_back({tick, f.Channel, std::string(f.FrameBytes())});
  }
  void Ticks(int n, bool drain = true) {
    for (int i = 0; i < n; ++i) Tick(drain);
  }
  void RunPosted() {
    auto work = std::move(posted);
    posted.clear();
    for (auto& w : work) w();
  }

  std::vector<int> FetchTicks(int ch) const {
    std::vector<int> out;
    for (const Frame& f : fetches)
      if (f.channel == ch) out.push_back(f.tick);
    return out;
  }
  std::vector<int> SentTicks(int ch, const std::string& text) const {
    std::vector<int> out;
    for (const Frame& f : sent)
      if (f.channel == ch && f.text == text) out.push_back(f.tick);
    return out;
  }
  static std::vector<int> Gaps(const std::vector<int>& ticks) {
    std::vector<int> out;
    for (std::size_t i = 1; i < ticks.size(); ++i) out.push_back(ticks[i] - ticks[i - 1]);
    return out;
  }
  // Simulates what the channel window does when its fetch brings received text.
  void ReceiveTextAtFetch(int ch) {
    ChannelState& c = state.channels[ch];
    if (c.PollState == PollLevel::kStandby) c.PollState = PollLevel::kActive;
    c.StandbyCountdown = state.settings.StandbyWaitSec * 1000 / kTickMs;
  }
  void FillQueueTo(int freeEntries) {
    TxFrame f;
    f.Kind = kKindFrame;
    f.Code = kCodeCommand;
    f.Payload[0] = 'x';
    while (state.TxQueue.FreeEntries() > freeEntries) ASSERT_TRUE(state.TxQueue.TryStore(f));
  }

  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  test::ScriptedSessionWindows linkWindows = MakeLinkWindows();
  test::ScriptedClockWindows clockWindows = MakeClockWindows();
  LinkStatusLine links;
  PollClock clock;

  int tick = 0;
  std::function<void(int)> onFetch;
  std::vector<Frame> fetches;
  std::vector<Frame> sent;
  std::vector<int> redraws;
  std::vector<int> aborts;
  std::vector<std::string> log;
  std::vector<std::string> statusLines;
  std::vector<std::function<void()>> posted;
  int editorRefreshes = 0;
};

TEST_F(PollClockTest, MonitorInStandbyEvery17TicksAndEvery8For1000TicksAfterReceivedText) {
  Ticks(17 * 10);
  std::vector<int> fetch = FetchTicks(0);
  ASSERT_EQ(fetch.size(), 10u);
  EXPECT_EQ(fetch.front(), 17);
  for (int gap : Gaps(fetch)) EXPECT_EQ(gap, 17);

  // The fetch at the next poll brings text: Aktiv for StandbyWaitSec (25 s = 1000 ticks).
  int textTick = 0;
  onFetch = [&](int ch) {
    if (ch == 0 && textTick == 0) {
      textTick = tick;
      ReceiveTextAtFetch(0);
    }
  };
  Ticks(17 + 1000 + 17 * 5);
  ASSERT_EQ(textTick, 17 * 11);

  fetch = FetchTicks(0);
  const std::vector<int> g = SentTicks(0, "g");
  EXPECT_EQ(g, fetch) << "every fetch of the monitor is followed by one poll";
  std::vector<int> after;
  for (int t : fetch)
    if (t >= textTick) after.push_back(t);
  const std::vector<int> gaps = Gaps(after);
  ASSERT_EQ(gaps.size(), 125u + 5u);
  for (int i = 0; i < 125; ++i) EXPECT_EQ(gaps[i], 8) << "poll " << i << " after the text";
  EXPECT_EQ(after[125], textTick + 1000);
  for (int i = 125; i < 130; ++i) EXPECT_EQ(gaps[i], 17) << "back in standby";
  EXPECT_EQ(state.channels[0].PollState.load(), PollLevel::kStandby);
}

TEST_F(PollClockTest, IntervalsFollowThePollStateAndTheSettingsOfEachChannel) {
  // Busy stays busy while the countdown runs; the intervals are read at every tick.
  state.channels[2].PollState = PollLevel::kBusy;
  state.channels[2].StandbyCountdown = 10000;
  Ticks(100);
  for (int gap : Gaps(FetchTicks(2))) EXPECT_EQ(gap, state.settings.Channel[2].PollBusy + 2);
  state.settings.Channel[2].PollBusy = 1;
  fetches.clear();
  Ticks(30);
  const std::vector<int> fetch = FetchTicks(2);
  ASSERT_GE(fetch.size(), 9u);
  for (std::size_t i = 1; i < fetch.size(); ++i) EXPECT_EQ(fetch[i] - fetch[i - 1], 3);
  // Session 3 starts in standby with its own interval: 80 + 2.
  EXPECT_EQ(Gaps(FetchTicks(3)), std::vector<int>{});
  Ticks(200);
  for (int gap : Gaps(FetchTicks(3))) EXPECT_EQ(gap, 82);
}

TEST_F(PollClockTest, ClosedGateStillFetchesButQueuesNothing) {
  struct Case {
    const char* name;
    int hostLinkUp, tncSynced, freeEntries;
    bool ringFull;  // of session 1
    bool expectG, expectL;
  };
  const Case cases[] = {
      {"open", 1, 1, kTxQueueSize, false, true, true},
      {"five free entries", 1, 1, 5, false, true, true},
      {"four free entries", 1, 1, 4, false, false, false},
      {"host link down", 0, 1, kTxQueueSize, false, false, false},
      {"not synchronised", 1, 0, kTxQueueSize, false, false, true},
      {"ring full", 1, 1, kTxQueueSize, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    fresh.settings = state.settings;
    fresh.HostLinkUp = c.hostLinkUp;
    fresh.TncSynced = c.tncSynced;
    fresh.TxQueue.FullWaitMs = 1;
    if (c.ringFull) {
      fresh.channels[1].Ring.FullWaitTries = 0;
      for (int i = 0; i < kRxRingSize - 1; ++i) WriteRBuf(fresh, 1, 'x', kMarkReceived);
      ASSERT_TRUE(RBufFull(fresh, 1));
    }
    TxFrame filler;
    filler.Kind = kKindFrame;
    filler.Payload[0] = 'x';
    while (fresh.TxQueue.FreeEntries() > c.freeEntries) ASSERT_TRUE(fresh.TxQueue.TryStore(filler));
    const int waitingBefore = fresh.TxQueue.Waiting();

    std::vector<int> fetched;
    test::ScriptedSessionWindows noWindows;
    LinkStatusLine l(fresh, tones, noWindows);
    test::ScriptedClockWindows h;
    h.fetchText = [&](int ch) { fetched.push_back(ch); };
    PollClock clk(fresh, tones, prompts, l, h);
    // Session 1: its first link-status request falls on tick 4, its first poll on tick 31.
    std::vector<std::string> frames;
    for (int i = 0; i < 31; ++i) {
      clk.PollClockTick();
      // Take only what the tick queued: the fillers go back, so the gate stays as it was.
      std::vector<TxFrame> all;
      TxFrame f;
      while (fresh.TxQueue.Take(f)) all.push_back(f);
      for (std::size_t k = 0; k < all.size(); ++k) {
        if (k < static_cast<std::size_t>(waitingBefore))
          ASSERT_TRUE(fresh.TxQueue.TryStore(all[k]));
        else if (all[k].Channel == 1)
          frames.push_back(std::string(all[k].FrameBytes()));
      }
    }
    EXPECT_EQ(std::count(fetched.begin(), fetched.end(), 1), 1) << "fetched on schedule";
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "g"), c.expectG ? 1 : 0);
    EXPECT_EQ(std::count(frames.begin(), frames.end(), "l"), c.expectL ? 1 : 0);
  }
}

TEST_F(PollClockTest, NearlyFullQueueFetchesEveryWindowButSendsNoG) {
  FillQueueTo(4);
  Ticks(200, /*drain=*/false);
  EXPECT_EQ(state.TxQueue.FreeEntries(), 4) << "nothing was queued";
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_FALSE(FetchTicks(ch).empty()) << "channel " << ch;
  EXPECT_TRUE(tones.Played().empty()) << "no producer waited on a full queue";
}

TEST_F(PollClockTest, ATickWithMoreFramesDueThanRoomNeverWaitsOnTheFullQueue) {
  // Every channel's poll and every session's link request fall on the same tick: nine frames
  // with room for four. The rest is skipped instead of blocking the GUI thread with tones.
  for (int ch = 0; ch < kChannels; ++ch) {
    state.channels[ch].PollTick = 1000;
    state.channels[ch].CntLinkPoll = 1000;
  }
  FillQueueTo(5);
  Tick(/*drain=*/false);
  EXPECT_TRUE(state.TxQueue.IsFull());
  EXPECT_TRUE(tones.Played().empty());
  EXPECT_EQ(FetchTicks(0).size() + FetchTicks(1).size() + FetchTicks(2).size() +
                FetchTicks(3).size() + FetchTicks(4).size(),
            5u);
}

TEST_F(PollClockTest, OpenMenuBlocksThePollOnlyWithNoScrollInMenu) {
  state.channels[2].PollState = PollLevel::kActive;
  state.channels[2].StandbyCountdown = 100000;

  state.settings.NoScrollInMenu = 1;
  state.channels[2].MenuOpen = true;
  Ticks(100);
  EXPECT_GE(FetchTicks(2).size(), 8u);
  EXPECT_TRUE(SentTicks(2, "g").empty()) << "no poll while the menu is open";
  EXPECT_FALSE(SentTicks(2, "l").empty()) << "the link status is still requested";
  EXPECT_TRUE(state.channels[2].MenuOpen);

  state.settings.NoScrollInMenu = 0;
  fetches.clear();
  sent.clear();
  Ticks(100);
  EXPECT_FALSE(state.channels[2].MenuOpen) << "cleared before the fetch";
  EXPECT_EQ(SentTicks(2, "g"), FetchTicks(2));
  EXPECT_GE(SentTicks(2, "g").size(), 8u);
}

TEST_F(PollClockTest, LinkStatusRhythmStartsSpreadAndRepeatsEveryIntervalPlusTwo) {
  Ticks(4 + 52 * 3 + 6);
  for (int ch = 1; ch <= 4; ++ch) {
    SCOPED_TRACE(ch);
    const std::vector<int> l = SentTicks(ch, "l");
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l.front(), 2 + 2 * ch) << "first request on the 4th, 6th, 8th, 10th tick";
    for (int gap : Gaps(l)) EXPECT_EQ(gap, 52);
  }
  EXPECT_TRUE(SentTicks(0, "l").empty()) << "the monitor has no link status";

  // After a user command CntLinkPoll := LinkPollInterval - 5: the next request on the 7th tick.
  sent.clear();
  state.channels[3].CntLinkPoll = state.settings.LinkPollInterval - 5;
  const int from = tick;
  Ticks(10);
  ASSERT_EQ(SentTicks(3, "l").size(), 1u);
  EXPECT_EQ(SentTicks(3, "l").front() - from, 7);

  // With LinkPollInterval 0 nothing is requested and the status line keeps its first text.
  sent.clear();
  statusLines.clear();
  state.settings.LinkPollInterval = 0;
  Ticks(500);
  for (int ch = 1; ch <= 4; ++ch) EXPECT_TRUE(SentTicks(ch, "l").empty());
  EXPECT_TRUE(statusLines.empty());
}

TEST_F(PollClockTest, PassiveConnectNoticeFiftyTicksAfterTheChangeIsSeen) {
  ChannelState& c = state.channels[2];
  c.ConnectStatusText.Set(
      "(2) CONNECTED to DL1\x8E"
      "BC");  // code page 850 Ä
  // The first requests see the start text and then Disconnected.
  c.LinkStatusText.Set("0 0 0 0 0 0");
  c.LinkState = TncLinkState::kDisconnected;
  Ticks(60);
  ASSERT_EQ(c.PrevLinkState, TncLinkState::kDisconnected);

  // The station connects: the next answer says InfoTransfer.
  c.LinkStatusText.Set("0 0 0 0 0 4");
  c.LinkState = TncLinkState::kInfoTransfer;
  int seen = 0;
  while (seen == 0 && tick < 500) {
    Tick();
    if (c.PrevLinkState == TncLinkState::kInfoTransfer) seen = tick;
  }
  ASSERT_NE(seen, 0);
  EXPECT_EQ(SentTicks(2, "l").back(), seen);
  EXPECT_NE(std::find(log.begin(), log.end(), "connectText 2"), log.end());

  // Counting the tick that saw the change, the notice comes with the 50th.
  while (tick < seen + 48) {
    Tick();
    EXPECT_TRUE(posted.empty()) << "tick " << tick;
  }
  Tick();
  ASSERT_EQ(posted.size(), 1u) << "tick " << tick;
  EXPECT_TRUE(prompts.shown.empty()) << "the modal notice is opened after the tick";
  RunPosted();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Information");
  EXPECT_EQ(prompts.shown[0].title, "Passiver Verbindungsaufbau");
  EXPECT_EQ(prompts.shown[0].text, "(2) CONNECTED to DL1ÄBC\n");  // first line, empty second
  Ticks(200);
  EXPECT_TRUE(posted.empty()) << "one notice per connect";
}

TEST_F(PollClockTest, RatesAreSampledEvery401TicksAndShownFromTheFirstSample) {
  EXPECT_EQ(state.status.RatesText(), "Byte/s: -/-/- ");
  Ticks(399);
  state.channels[0].RxBytes = 1234;
  state.channels[1].RxBytes = 59;
  state.channels[2].RxBytes = 9;
  state.channels[4].RxBytes = 400;
  Tick();  // the 400th: not yet exceeded
  EXPECT_FALSE(clock.RatesValid);
  Tick();
  EXPECT_TRUE(clock.RatesValid);
  EXPECT_EQ(clock.RxRate, (std::array<std::int32_t, 5>{123, 5, 0, 0, 40}));
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_EQ(state.channels[ch].RxBytes.load(), 0u);
  EXPECT_EQ(state.status.RatesText(), "Byte/s: 123/5/0 ");

  // Nothing received in the next period: the rates drop to 0 but stay valid.
  Ticks(400);
  EXPECT_EQ(clock.RxRate[0], 123);
  Tick();
  EXPECT_EQ(clock.RxRate[0], 0);
  EXPECT_EQ(state.status.RatesText(), "Byte/s: 0/0/0 ");
}

TEST_F(PollClockTest, ConnectEventOnceASecondRingsRetitlesLogsAndRelabels) {
  ChannelState& c = state.channels[3];
  c.ConnectStatusText.Set("(3) CONNECTED to DB0XYZ");
  state.ConnectLog.Add(3, "(3) CONNECTED to DB0XYZ");
  c.ConnectStatusChanged = ConnectStatusChange::kLinkMessage;
  Ticks(40);
  EXPECT_TRUE(tones.Played().empty()) << "the check runs on the 41st tick";
  log.clear();  // the first link-status requests relabelled the buttons
  Tick();
  const std::vector<std::pair<int, int>> bell{{500, 30},  {1000, 30}, {500, 30},
                                              {1000, 30}, {500, 30},  {1000, 30}};
  EXPECT_EQ(tones.Played(), bell);
  EXPECT_EQ(log, (std::vector<std::string>{"title 3 (3) CONNECTED to DB0XYZ", "labelButtons",
                                           "logbook 3 (3) CONNECTED to DB0XYZ"}));
  EXPECT_EQ(c.ConnectStatusChanged.load(), ConnectStatusChange::kNone);
  EXPECT_EQ(editorRefreshes, 1);

  // The answer to a connect-status request only retitles; no bell without ConnectBell.
  log.clear();
  c.ConnectStatusText.Set("(3) DISCONNECTED fm DB0XYZ");
  c.ConnectStatusChanged = ConnectStatusChange::kStatusAnswer;
  state.channels[1].ConnectBell = 0;
  state.channels[1].ConnectStatusText.Set("(1) CONNECTED to DL2AAA");
  state.ConnectLog.Add(1, "(1) CONNECTED to DL2AAA");
  state.channels[1].ConnectStatusChanged = ConnectStatusChange::kLinkMessage;
  Ticks(41);
  EXPECT_EQ(tones.Played(), bell) << "no new tones";
  EXPECT_EQ(log, (std::vector<std::string>{"title 1 (1) CONNECTED to DL2AAA", "labelButtons",
                                           "title 3 (3) DISCONNECTED fm DB0XYZ", "labelButtons",
                                           "logbook 1 (1) CONNECTED to DL2AAA"}));
  EXPECT_EQ(editorRefreshes, 2);
}

TEST_F(PollClockTest, AFailedChannelWriteGetsItsBoxAfterTheTick) {
  state.WriteFailures.Add("cap/REPORT.TXT", ENOSPC);
  Tick();
  EXPECT_TRUE(prompts.shown.empty()) << "no box inside the tick";
  ASSERT_EQ(posted.size(), 1u);
  RunPosted();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "cap/REPORT.TXT");
  EXPECT_EQ(prompts.shown[0].text,
            "Sorry - diese Datei konnte nicht geschrieben werden.\nGrund: No space left on "
            "device\n\n");
  Tick();
  EXPECT_TRUE(posted.empty()) << "shown once";
}

TEST_F(PollClockTest, StatusAreaRedrawnOnActivityOrANewStatusText) {
  Ticks(41);
  EXPECT_TRUE(redraws.empty()) << "nothing changed";
  state.RxByteTotal += 10;
  Ticks(40);
  EXPECT_TRUE(redraws.empty());
  Tick();
  EXPECT_EQ(redraws, std::vector<int>{82});
  Ticks(41);
  EXPECT_EQ(redraws.size(), 1u) << "the same sum is not redrawn again";

  // A report while nothing is received or sent is shown at the next tick.
  Ticks(5);
  state.status.ReportInternalError("TNC noSync", 0);
  Tick();
  EXPECT_EQ(redraws.back(), tick);
  // The early check restarts the second.
  Ticks(40);
  const std::size_t n = redraws.size();
  state.ReadAttempts = 3;
  Tick();
  EXPECT_EQ(redraws.size(), n + 1);
}

TEST_F(PollClockTest, AsciiSendPacedOnlyWithOpenGateAndAbortedWhenDisconnected) {
  state.channels[1].SendActive = true;
  state.channels[2].SendActive = true;
  state.channels[2].LinkState = TncLinkState::kDisconnected;
  Tick();
  EXPECT_EQ(log, (std::vector<std::string>{"send 1", "send 2"}));
  EXPECT_EQ(aborts, std::vector<int>{2});

  log.clear();
  aborts.clear();
  state.HostLinkUp = false;
  Ticks(3);
  EXPECT_TRUE(log.empty()) << "the pacing waits while the gate is closed";
  EXPECT_EQ(aborts, (std::vector<int>{2, 2, 2}));
}

TEST_F(PollClockTest, IsNeverReEntered) {
  int inner = 0;
  onFetch = [&](int) {
    ++inner;
    clock.PollClockTick();  // e.g. a nested event loop inside a window
  };
  Ticks(17);
  EXPECT_EQ(FetchTicks(0), std::vector<int>{17});
  EXPECT_EQ(inner, static_cast<int>(fetches.size()));
  EXPECT_EQ(state.channels[0].PollTick, 0);
}

TEST_F(PollClockTest, RatesAndTheLinkPollIntervalOutOfTheirRangesTakeTheirDefaults) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> set;
    PollLevel pollState;  // of session 1, kept by a long countdown
    int fetchGap;         // ticks between two fetches of session 1
    int linkGap;          // between two "l" requests; 0: none
    const char* notice;   // the status line after the first ticks
  } cases[] = {
      {"active in range", [](Settings& s) { s.Channel[1].PollActive = 100; }, PollLevel::kActive,
       102, 52, ""},
      {"active above 100: session 1's 10",
       [](Settings& s) { s.Channel[1].PollActive = 2147483647; }, PollLevel::kActive, 12, 52,
       "QVRX.INI: PollActive außerhalb des Bereichs (2147483647)"},
      {"busy below 1: session 1's 6", [](Settings& s) { s.Channel[1].PollBusy = 0; },
       PollLevel::kBusy, 8, 52, "QVRX.INI: PollBusy außerhalb des Bereichs (0)"},
      {"standby below 1: session 1's 30", [](Settings& s) { s.Channel[1].PollStandby = -3; },
       PollLevel::kStandby, 32, 52, "QVRX.INI: PollStandby außerhalb des Bereichs (-3)"},
      {"link status 0: off", [](Settings& s) { s.LinkPollInterval = 0; }, PollLevel::kActive, 12, 0,
       ""},
      {"link status below 0: 50", [](Settings& s) { s.LinkPollInterval = -1; }, PollLevel::kActive,
       12, 52, "QVRX.INI: LinkPollInterval außerhalb des Bereichs (-1)"},
      {"link status above 2400: 50", [](Settings& s) { s.LinkPollInterval = 2147483647; },
       PollLevel::kActive, 12, 52,
       "QVRX.INI: LinkPollInterval außerhalb des Bereichs (2147483647)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState fresh;
    SetDefaults(fresh.settings, 1024, 768);
    c.set(fresh.settings);
    fresh.HostLinkUp = true;
    fresh.TncSynced = true;
    test::ScriptedSessionWindows freshWindows = MakeLinkWindows();
    LinkStatusLine freshLinks(fresh, tones, freshWindows);
    test::ScriptedClockWindows hooks = MakeClockWindows();
    std::vector<int> fetched;
    hooks.fetchText = [&](int ch) {
      if (ch == 1) fetched.push_back(tick);
    };
    PollClock freshClock(fresh, tones, prompts, freshLinks, hooks);
    fresh.channels[1].PollState = c.pollState;
    fresh.channels[1].StandbyCountdown = c.pollState == PollLevel::kStandby ? 0 : 100000;
    std::vector<int> linkRequests;
    tick = 0;
    for (int i = 0; i < 5000; ++i) {
      ++tick;
      freshClock.PollClockTick();
      if (i == 3) {
        EXPECT_EQ(fresh.status.Text(), c.notice);
      }
      TxFrame f;
      while (fresh.TxQueue.Take(f))
        if (f.Channel == 1 && f.FrameBytes() == "l") linkRequests.push_back(tick);
    }
    ASSERT_GE(fetched.size(), 3u);
    for (int gap : Gaps(fetched)) EXPECT_EQ(gap, c.fetchGap);
    if (c.linkGap == 0) {
      EXPECT_TRUE(linkRequests.empty());
    } else {
      ASSERT_GE(linkRequests.size(), 2u);
      for (int gap : Gaps(linkRequests)) EXPECT_EQ(gap, c.linkGap);
    }
    // Named once: a later report is not overwritten by the same notice again.
    fresh.status.SetText("later");
    freshClock.PollClockTick();
    EXPECT_EQ(fresh.status.Text(), "later");
  }
}

// "Daten sofort nachholen": the station on session 1 has `waiting` frames for us. The test's
// line takes the next request out of the queue when it is free and serves it in its time: a g
// on channel 1 while any frame is left is answered with one of them (a byte into the ring) and
// takes `answerAfter` ticks (1: at once, as on a fast line), anything else one tick.
struct DataRun {
  std::vector<int> pollTicks;  // ticks at which a g of channel 1 went on the line
  int lastData = 0;            // tick at which the last frame was answered
  std::vector<int> dataTicks;  // ticks at which each frame was answered
  int mostWaiting = 0;         // g frames of channel 1 on the line and in the queue, at most
};

bool IsPollOfChannel1(const TxFrame& f) {
  return f.Channel == 1 && std::string(f.FrameBytes()) == "g";
}

class FetchNowTest : public PollClockTest {
 protected:
  // `othersWaiting`: at every tick a text of session 3 waits in the queue when the clock looks.
  DataRun Run(bool fetchNow, int waiting, int ticks, int answerAfter = 1,
              bool othersWaiting = false) {
    clock.FetchNow = fetchNow;
    DataRun run;
    std::optional<TxFrame> onLine;
    int since = 0;  // the tick the frame on the line went on it
    for (int i = 0; i < ticks; ++i) {
      ++tick;
      if (othersWaiting) {
        TxFrame text;
        text.Kind = kKindFrame;
        text.Channel = 3;
        text.Payload[0] = 't';
        EXPECT_TRUE(state.TxQueue.TryStore(text));
      }
      clock.PollClockTick();
      for (;;) {
        if (!onLine) {
          TxFrame f;
          if (!state.TxQueue.Take(f)) break;
          onLine = f;
          since = tick;
          if (IsPollOfChannel1(f)) run.pollTicks.push_back(tick);
        }
        const bool data = IsPollOfChannel1(*onLine) && waiting > 0;
        if (tick - since + 1 < (data ? answerAfter : 1)) break;
        if (data) {
          --waiting;
          WriteRBuf(state, 1, 'x', kMarkReceived);
          run.lastData = tick;
          run.dataTicks.push_back(tick);
        }
        sent.push_back({since, onLine->Channel, std::string(onLine->FrameBytes())});
        onLine.reset();
        state.TxQueue.MarkServed();
      }
      const std::vector<TxFrame> queued = state.TxQueue.WaitingFrames();
      const auto ours = std::count_if(queued.begin(), queued.end(), IsPollOfChannel1) +
                        (onLine && IsPollOfChannel1(*onLine) ? 1 : 0);
      run.mostWaiting = std::max(run.mostWaiting, static_cast<int>(ours));
    }
    return run;
  }
};

struct DataCase {
  bool fetchNow;
  int waiting;
};

class FetchNowCases : public FetchNowTest, public testing::WithParamInterface<DataCase> {};

TEST_P(FetchNowCases, DataAnswersArePolledAgainAtTheNextTickUntilOneIsEmpty) {
  const DataCase c = GetParam();
  const DataRun run = Run(c.fetchNow, c.waiting, 2000);
  ASSERT_GE(run.pollTicks.size(), 3u);
  const std::vector<int> gaps = Gaps(run.pollTicks);
  const int fixed = state.settings.Channel[1].PollStandby + 2;
  // The first poll comes on the fixed schedule and finds data.
  EXPECT_LE(run.pollTicks.front(), fixed);
  if (!c.fetchNow) {
    for (int gap : gaps) EXPECT_EQ(gap, fixed);
    EXPECT_EQ(clock.FetchNowPolls, 0u);
    return;
  }
  // A poll at each tick (the cap holds back at most three of ten) up to the empty answer,
  // then the fixed rate again.
  const std::size_t lastWithData = static_cast<std::size_t>(
      std::find(run.pollTicks.begin(), run.pollTicks.end(), run.lastData) - run.pollTicks.begin());
  const std::size_t firstEmpty = lastWithData + 1;
  ASSERT_LT(firstEmpty + 1, run.pollTicks.size());
  for (std::size_t i = 1; i <= firstEmpty; ++i) EXPECT_LE(gaps[i - 1], 4) << "poll " << i;
  EXPECT_EQ(clock.FetchNowPolls, static_cast<std::uint32_t>(c.waiting));
  EXPECT_EQ(run.pollTicks[firstEmpty + 1] - run.pollTicks[firstEmpty], fixed)
      << "back on the fixed schedule";
  EXPECT_EQ(FetchTicks(1), run.pollTicks) << "each poll fetches the text first";
}

INSTANTIATE_TEST_SUITE_P(OffAndOn, FetchNowCases,
                         testing::Values(DataCase{false, 20}, DataCase{true, 20},
                                         DataCase{true, 1}));

TEST_F(FetchNowTest, WhileOtherRequestsWaitAtMostSevenOfTenTicksPollOutOfTurn) {
  const DataRun run = Run(true, 1000000, 400, 1, true);
  const int first = run.pollTicks.front();
  for (int from = first + 1; from + 9 <= tick; ++from) {
    const auto n = std::count_if(run.pollTicks.begin(), run.pollTicks.end(),
                                 [&](int t) { return t >= from && t < from + 10; });
    EXPECT_LE(n, kFetchNowSlots) << "ticks " << from << "..";
  }
  EXPECT_GE(run.pollTicks.size(), static_cast<std::size_t>((400 - first) * 6 / 10));
  // The fixed polls of the other channels and the link-status requests go on.
  EXPECT_GE(SentTicks(2, "L").size() + SentTicks(0, "g").size(), 1u);
  EXPECT_EQ(SentTicks(3, "t").size(), 400u);
}

TEST_F(FetchNowTest, ALinkThatHasServedEverythingIsPolledAtEveryTick) {
  const DataRun run = Run(true, 1000000, 400);
  const std::vector<int> gaps = Gaps(run.pollTicks);
  // From the first data answer (to a fixed poll) on, a poll at every tick up to the last one.
  ASSERT_GE(gaps.size(), 300u);
  for (int gap : gaps) EXPECT_EQ(gap, 1);
  EXPECT_EQ(run.pollTicks.back(), tick);
  EXPECT_GE(SentTicks(2, "L").size() + SentTicks(0, "g").size(), 1u);
}

TEST_F(FetchNowTest, OnASlowLineTheNextPollWaitsBehindTheAnswerAndTheLineNeverIdles) {
  // A 256-byte frame at 9600 bit/s takes about 270 ms: 11 ticks on the line, 10 after the one
  // before it when it waits behind that one.
  const DataRun run = Run(true, 30, 800, 11);
  EXPECT_LE(run.mostWaiting, 2) << "one poll of the channel on the line, one behind it";
  EXPECT_EQ(run.mostWaiting, 2);
  ASSERT_EQ(run.dataTicks.size(), 30u);
  // The first data answer came to a fixed poll, the next poll follows it at the next tick;
  // from then on each answer follows the one before as soon as the line has carried it.
  EXPECT_EQ(run.dataTicks[1] - run.dataTicks[0], 11);
  for (std::size_t i = 2; i < run.dataTicks.size(); ++i)
    EXPECT_EQ(run.dataTicks[i] - run.dataTicks[i - 1], 10) << "answer " << i + 1;
  // The empty answer ends the chain: no poll piles up behind it.
  const auto after = std::count_if(run.pollTicks.begin(), run.pollTicks.end(),
                                   [&](int t) { return t > run.lastData; });
  EXPECT_LE(after, 1 + 800 / (state.settings.Channel[1].PollStandby + 2));
}

TEST(PollStateWordTest, Names) {
  EXPECT_STREQ(PollStateWord(PollLevel::kStandby), "Standby");
  EXPECT_STREQ(PollStateWord(PollLevel::kActive), "Aktiv");
  EXPECT_STREQ(PollStateWord(PollLevel::kBusy), "Busy");
  EXPECT_EQ(PollStateWord(static_cast<PollLevel>(3)), nullptr);
  EXPECT_EQ(PollStateWord(static_cast<PollLevel>(-1)), nullptr);
}

}  // namespace
}  // namespace qvrx
