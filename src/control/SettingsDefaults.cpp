/*
 * Builds a fresh settings record in memory: a full reset, then per-channel values, then window
 * geometry derived from the screen size.
 */
#include "control/SettingsDefaults.h"

#include "control/Layout.h"
#include "core/Bounds.h"
#include "core/Settings.h"

namespace qvrx {

void SetDefaults(Settings& s, int screenW, int screenH) {
  // Drops whatever the caller's record held, so fields not assigned below keep their initial
  // values.
  s = Settings{};

  // Monitor first, then sessions 1 to 4.
  constexpr std::int32_t kBellMs[5] = {0, 80, 80, 80, 80};
  constexpr std::uint16_t kSessionOnly[5] = {0, 1, 1, 1, 1};
  for (int ch = 0; ch < 5; ++ch) {
    ChannelSettings& c = s.Channel[ch];
    c.BellMs = kBellMs[ch];
    c.ClickOnRx = kSessionOnly[ch];
    c.ConnectBell = kSessionOnly[ch];
    c.PopupBeep = 1;
    c.PollBusy = kDefaultPollBusy[ch];
    c.PollActive = kDefaultPollActive[ch];
    c.PollStandby = kDefaultPollStandby[ch];
    c.RemoteAllowed = kSessionOnly[ch];
  }

  s.ControlPos = {100, 100, 376, 128};
  // Needs ControlPos set first, since the arrangement is computed from it.
  StoreArrangement(s, ComputeArrangement(kArrangeOverlapping, screenW, screenH, s.ControlPos));
}

}  // namespace qvrx
