/*
 * Checks which of the five stored calls QrvCheck finds in a frame header and how it signals them.
 * Check passes the fixture's settings and two recorders to it. A hit shows up as "QrvMatch n",
 * with n counted from 1 in slot order, and as the tone pair of kQrvBeep.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "hostlink/LinkEvents.h"
#include "hostlink/QrvCheck.h"
#include "platform/Tones.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"

namespace qvrx {
namespace {

using Tone = std::pair<int, int>;
const std::vector<Tone> kQrvBeep{{1200, 40}, {2400, 40}};

class QrvCheckTest : public ::testing::Test {
 protected:
  QrvCheckTest() {
    // QrvShowInTitle and QrvBeep keep their defaults here. The first test expects both events and
    // tones, so it depends on both defaults being on.
    settings.QrvEnabled = {0, 0, 0, 0, 0};
    settings.QrvCall = {"", "", "", "", ""};
  }
  void Check(const std::string& header) { QrvCheck(settings, header, events, tones); }

  Settings settings;
  RecordingLinkEvents events;
  RecordingTones tones;
};

TEST_F(QrvCheckTest, EnabledCallsFoundAnywhereInTheHeaderAreSignalledInSlotOrder) {
  settings.QrvCall = {"DB0ABC", "fm dl1aaa", "DL3", "NOCALL", "DL2BBB"};
  settings.QrvEnabled = {0, 1, 1, 1, 1};
  Check("fm DL1AAA to DL2BBB via DL3CCC ctl SABM+");
  // Slot 1 is off, slot 4 does not occur; "DL3" matches inside a longer call.
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"QrvMatch 2", "QrvMatch 3", "QrvMatch 5"}));
  std::vector<Tone> three;
  // Each of the three matches gives its own pair, six tones in all.
  for (int i = 0; i < 3; ++i) three.insert(three.end(), kQrvBeep.begin(), kQrvBeep.end());
  EXPECT_EQ(tones.Played(), three);
}

TEST_F(QrvCheckTest, AnEnabledEmptyCallMatchesEveryHeader) {
  settings.QrvEnabled = {0, 0, 1, 0, 0};
  Check("fm X to Y ctl UI^");
  Check("");
  EXPECT_EQ(events.Calls(), (std::vector<std::string>{"QrvMatch 3", "QrvMatch 3"}));
}

TEST_F(QrvCheckTest, TheTwoOptionsChooseTitleAndBeep) {
  settings.QrvCall[0] = "DL1AAA";
  settings.QrvEnabled[0] = 1;
  struct Case {
    int title, beep;
    // `tones` counts single tones, so one beep is 2; {0, 1, 0, 2} beeps without an event.
    std::size_t calls, tones;
  } cases[] = {{1, 1, 1, 2}, {1, 0, 1, 0}, {0, 1, 0, 2}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + std::to_string(c.beep));
    settings.QrvShowInTitle = static_cast<std::uint16_t>(c.title);
    settings.QrvBeep = static_cast<std::uint16_t>(c.beep);
    // New recorders for each case keep the counts from adding up over the loop.
    RecordingLinkEvents e;
    RecordingTones t;
    QrvCheck(settings, "fm dl1aaa to CQ ctl UI^", e, t);
    EXPECT_EQ(e.Calls().size(), c.calls);
    EXPECT_EQ(t.Played().size(), c.tones);
  }
}

TEST_F(QrvCheckTest, CallsWithUmlautsCompareInCodePage850WithoutCase) {
  settings.QrvCall[3] = "öVSV";  // UTF-8, as the settings keep it
  settings.QrvEnabled[3] = 1;
  Check("fm \x99VSV-1 to CQ ctl UI^");  // code page 850: 0x99 is the capital Ö
  // A plain O is not taken for Ö, so only the first header gives an event.
  Check("fm OVSV to CQ ctl UI^");
  EXPECT_EQ(events.Calls(), std::vector<std::string>{"QrvMatch 4"});
}

}  // namespace
}  // namespace qvrx
