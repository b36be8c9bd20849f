/*
 * Turns a bell duration into label text and a slider position, and copies a channel's sound
 * switches between the program state and a BellChoice.
 */
#include "session/BellSettings.h"

#include <algorithm>

#include "core/ProgramState.h"

namespace qvrx {

std::string BellDurationText(std::int32_t bellMs) {
  if (bellMs == 0) return "Klingel aus";
  return "Klingeldauer: " + std::to_string(bellMs) + " ms";
}

int BellSliderPosition(std::int32_t bellMs) {
  // Division drops the remainder, so 50 ms shows at position 2; 500 ms gives 25, clamped to 19.
  return std::clamp<std::int32_t>(bellMs / kBellStepMs, 0, kBellPositions - 1);
}

BellChoice ReadBellChoice(const ProgramState& state, int channel) {
  const ChannelState& c = state.channels[channel];
  // Any nonzero flag counts as on.
  return BellChoice{c.BellMs, c.ClickOnRx != 0, c.PopupBeep != 0, c.ConnectBell != 0};
}

void StoreBellChoice(ProgramState& state, int channel, const BellChoice& choice) {
  ChannelState& c = state.channels[channel];
  c.BellMs = choice.BellMs;
  c.ClickOnRx = choice.ClickOnRx ? 1 : 0;
  c.PopupBeep = choice.PopupBeep ? 1 : 0;
  c.ConnectBell = choice.ConnectBell ? 1 : 0;
  // Same values as above, so reading `state.channels` later agrees with the settings.
  ChannelSettings& s = state.settings.Channel[channel];
  s.BellMs = choice.BellMs;
  s.ClickOnRx = choice.ClickOnRx ? 1 : 0;
  s.PopupBeep = choice.PopupBeep ? 1 : 0;
  s.ConnectBell = choice.ConnectBell ? 1 : 0;
}

}  // namespace qvrx
