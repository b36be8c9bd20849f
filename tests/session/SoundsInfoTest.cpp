// The logic behind the bells dialog, the QRV monitor dialog and the channel information.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/PollState.h"
#include "core/ProgramState.h"
#include "session/BellSettings.h"
#include "session/ChannelInfo.h"
#include "session/QrvMonitor.h"

namespace qvrx {
namespace {

// The slider works in steps of 20 ms and rounds down: 80 ms is position 4, and 90 ms is 4 as well
// because part of a step does not count. 1000 ms would be step 50 and is held at position 19. The
// text shows the stored value even where the slider has no position for it.
TEST(BellSettingsTest, DurationTextAndSliderPosition) {
  struct Case {
    int ms;
    const char* text;
    int position;
  } cases[] = {{0, "Klingel aus", 0},
               {20, "Klingeldauer: 20 ms", 1},
               {80, "Klingeldauer: 80 ms", 4},
               {380, "Klingeldauer: 380 ms", 19},
               {90, "Klingeldauer: 90 ms", 4},        // from the settings file: between steps
               {1000, "Klingeldauer: 1000 ms", 19}};  // beyond the scale: its last position
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(BellDurationText(c.ms), c.text);
    EXPECT_EQ(BellSliderPosition(c.ms), c.position);
  }
  // The way back has to agree with the 380 ms row above: the last position is 19, and 19 * 20 =
  // 380.
  EXPECT_EQ(BellMsForPosition(kBellPositions - 1), 380);
}

TEST(BellSettingsTest, StoringGoesToTheChannelAndToItsSettings) {
  auto state = std::make_unique<ProgramState>();
  // PopupBeep is the one switch set here, so a store that confuses it with ClickOnRx or
  // ConnectBell fails below.
  StoreBellChoice(*state, 2, BellChoice{140, false, true, false});
  const ChannelState& c = state->channels[2];
  EXPECT_EQ(c.BellMs, 140);
  EXPECT_EQ(c.ClickOnRx, 0);
  EXPECT_EQ(c.PopupBeep, 1);
  EXPECT_EQ(c.ConnectBell, 0);
  // The choice is written twice, to the running channel and to the settings entry with the same
  // index. Updating one without the other would let the two disagree.
  const ChannelSettings& s = state->settings.Channel[2];
  EXPECT_EQ(s.BellMs, 140);
  EXPECT_EQ(s.ClickOnRx, 0);
  EXPECT_EQ(s.PopupBeep, 1);
  EXPECT_EQ(s.ConnectBell, 0);
  const BellChoice back = ReadBellChoice(*state, 2);
  EXPECT_EQ(back.BellMs, 140);
  EXPECT_TRUE(back.PopupBeep);
  EXPECT_FALSE(back.ClickOnRx);
  // The other channels keep theirs.
  EXPECT_EQ(state->settings.Channel[1].BellMs, Settings().Channel[1].BellMs);
}

// The length is counted in characters, not bytes. "ÖVSV" has to be refused although UTF-8 spends
// two bytes on the Ö, which puts its byte count above the limit.
TEST(QrvMonitorTest, OnlyTextsLongerThanFourCharactersCanBeActivated) {
  struct Case {
    const char* call;
    bool activatable;
  } cases[] = {{"", false},         {"DL1A", false}, {"DL1AB", true},
               {"fm dl1aaa", true}, {"ÖVSV", false},  // four characters in six bytes
               {"ÖVSV1", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(QrvCallActivatable(c.call), c.activatable);
  }
}

TEST(QrvMonitorTest, StoringKeepsShortTextsInactiveAndCutsLongOnes) {
  Settings settings;
  QrvChoice choice;
  choice.Call = {"fm dl1aaa", "DL1A", std::string(40, 'X'), "", "DB0ABC"};
  // Entry 1 has four characters and entry 3 has none, so both lose their tick. Entry 4 is long
  // enough but was off, and storing does not switch it on: 1 1 1 1 0 becomes 1 0 1 0 0.
  choice.Enabled = {true, true, true, true, false};
  choice.ShowInTitle = false;
  choice.Beep = true;
  StoreQrvChoice(settings, choice);
  EXPECT_EQ(settings.QrvCall[0], "fm dl1aaa");
  EXPECT_EQ(settings.QrvCall[2], std::string(28, 'X'));
  EXPECT_EQ(settings.QrvEnabled, (std::array<std::uint16_t, 5>{1, 0, 1, 0, 0}));
  EXPECT_EQ(settings.QrvShowInTitle, 0);
  EXPECT_EQ(settings.QrvBeep, 1);
  // Reading gives what was stored, not what was asked for: entry 1 comes back switched off, while
  // the text of the inactive entry 4 is kept.
  const QrvChoice back = ReadQrvChoice(settings);
  EXPECT_EQ(back.Call[4], "DB0ABC");
  EXPECT_TRUE(back.Enabled[0]);
  EXPECT_FALSE(back.Enabled[1]);
  EXPECT_EQ(QrvMonitorTitle(back.Call[0]), "QRV-Monitor: fm dl1aaa");
}

class ChannelInfoTest : public ::testing::Test {
 protected:
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
};

TEST_F(ChannelInfoTest, AnIdleSession) {
  ChannelState& c = state->channels[3];
  c.PollState = PollLevel::kStandby;
  c.RxFrameLen = 0;
  const ChannelInfo info = ReadChannelInfo(*state, 3);
  EXPECT_EQ(ChannelInfoTitle(3), "Session-Info für Kanal 3");
  EXPECT_TRUE(info.LinkGroupEnabled);
  // The test sets no link status, so this is the text a new channel starts with.
  EXPECT_EQ(info.LinkStatus, "0 0 0 0 0 16");
  EXPECT_EQ(info.PollState, "Standby");
  EXPECT_EQ(info.RxFrame, "0 Bytes");
  EXPECT_EQ(info.LogLine, "[Logging inaktiv]");
  // The title stays unset while no log runs, as SendTitle does without a transfer; the busy
  // session below gets a text for both.
  EXPECT_FALSE(info.LogTitle);
  EXPECT_EQ(info.CaptureLine, "[derzeit kein GoText / 7plus]");
  EXPECT_EQ(info.SendLine, "[Versenden inaktiv]");
  EXPECT_FALSE(info.SendTitle);
}

TEST_F(ChannelInfoTest, ABusySessionWithLogfileCaptureAndSend) {
  ChannelState& c = state->channels[1];
  c.LinkStatusText.Set("1 0 2 0 0 4");
  c.PollState = PollLevel::kBusy;
  c.RxFrameLen = 256;
  c.LogActive = true;
  c.LogName = "DL1AAA.LOG";
  c.LogBytes = 4711;
  c.SevenPlusActive = true;
  c.SevenPlusPart = 2;
  c.SevenPlusParts = 5;
  c.SendActive = true;
  c.SendName = "bericht.txt";
  c.SentBytes = 1200;
  c.SendSize = 30000;
  const ChannelInfo info = ReadChannelInfo(*state, 1);
  EXPECT_EQ(info.LinkStatus, "1 0 2 0 0 4");
  EXPECT_EQ(info.PollState, "Busy");
  EXPECT_EQ(info.RxFrame, "256 Bytes");
  EXPECT_EQ(info.LogLine, "DL1AAA.LOG");
  EXPECT_EQ(info.LogTitle, "Logfile (derzeit: 4711 Bytes)");
  EXPECT_EQ(info.CaptureLine, "7plus-Speicherung: Datei Nr. 2 von 5");
  EXPECT_EQ(info.SendLine, "bericht.txt");
  EXPECT_EQ(info.SendTitle, "ASCII-Sendfile (1200 von 30000 Bytes)");

  // ReadChannelInfo takes a snapshot, so the changed fields show up in new calls and not in
  // `info`.
  c.SevenPlusActive = false;
  c.GoTextActive = true;
  c.PollState = PollLevel::kActive;
  EXPECT_EQ(ReadChannelInfo(*state, 1).CaptureLine, "GoText-Speicherung läuft.");
  EXPECT_EQ(ReadChannelInfo(*state, 1).PollState, "Aktiv");
  EXPECT_EQ(SendGroupTitle(1200, 34567), "ASCII-Sendfile (1200 von 34567 Bytes)");
}

TEST_F(ChannelInfoTest, TheLinkGroupIsOffForTheMonitorAndWithoutLinkPolling) {
  EXPECT_FALSE(ReadChannelInfo(*state, 0).LinkGroupEnabled);
  EXPECT_TRUE(ReadChannelInfo(*state, 4).LinkGroupEnabled);
  // The group needs two things, a channel other than 0 and a poll interval other than 0. Channel 4
  // passed just above, so the interval alone turns it off here.
  state->settings.LinkPollInterval = 0;
  EXPECT_FALSE(ReadChannelInfo(*state, 4).LinkGroupEnabled);
}

}  // namespace
}  // namespace qvrx
