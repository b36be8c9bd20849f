// The per-channel sound switches as the bells dialog 514 shows and stores them: the bell
// duration in 20 ms slider steps and the three check boxes.
#pragma once

#include <cstdint>
#include <string>

namespace qvrx {

struct ProgramState;

inline constexpr int kBellStepMs = 20;
inline constexpr int kBellPositions = 20;  // slider positions 0..19, so at most 380 ms

struct BellChoice {
  std::int32_t BellMs = 0;  // 0 = bell off
  bool ClickOnRx = false;
  bool PopupBeep = false;
  bool ConnectBell = false;
};

// "Klingeldauer: %d ms", or "Klingel aus" for 0 (UTF-8).
std::string BellDurationText(std::int32_t bellMs);
// The slider position that shows `bellMs`: the 20 ms steps, a longer stored duration on the
// last position.
int BellSliderPosition(std::int32_t bellMs);
inline std::int32_t BellMsForPosition(int position) { return position * kBellStepMs; }

BellChoice ReadBellChoice(const ProgramState& state, int channel);
// Into the channel's state, which the fetch and the poll clock use, and into its settings,
// which the settings file keeps.
void StoreBellChoice(ProgramState& state, int channel, const BellChoice& choice);

}  // namespace qvrx
