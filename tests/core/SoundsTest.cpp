/*
 * Plays each sound into a recorder and compares the recorded number pairs, in their order, with
 * the expected list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/Sounds.h"
#include "support/RecordingTones.h"

namespace qvrx {
namespace {

using Tones_ = std::vector<std::pair<int, int>>;

// The bell's argument becomes the second number of its pair: 120 gives {1000, 120}, while 0 gives
// no tone at all.
TEST(SoundsTest, EachSoundPlaysItsToneSequence) {
  struct Case {
    const char* name;
    std::function<void(Tones&)> play;
    Tones_ tones;
  } cases[] = {
      {"bell", [](Tones& t) { PlayBell(t, 120); }, {{1000, 120}}},
      {"bell off", [](Tones& t) { PlayBell(t, 0); }, {}},
      {"click", PlayClick, {{50, 10}}},
      {"popup", PlayPopupBeep, {{2000, 60}, {2100, 60}}},
      {"connect",
       PlayConnectBell,
       {{500, 30}, {1000, 30}, {500, 30}, {1000, 30}, {500, 30}, {1000, 30}}},
      {"qrv", PlayQrvBeep, {{1200, 40}, {2400, 40}}},
      {"ring", PlayRing, {{2000, 80}, {1600, 80}, {2000, 80}, {1600, 80}, {2000, 80}, {1600, 80}}},
      {"sync lost", PlaySyncLost, {{400, 50}, {200, 50}}},
      {"init done", PlayInitDone, {{400, 50}, {800, 50}, {1200, 50}, {1600, 50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh recorder for each case keeps the tones of the case before out of the comparison.
    RecordingTones tones;
    c.play(tones);
    EXPECT_EQ(tones.Played(), c.tones);
  }
}

}  // namespace
}  // namespace qvrx
