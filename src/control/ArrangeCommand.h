// What the arrangement dialog's answer does to the windows.
#pragma once

namespace qvrx {

class WindowSystem;
struct ProgramState;

// The answers of the arrangement dialog besides 0 (cancelled).
namespace arrange {
inline constexpr int kFromIni = 704;  // the positions of QVRX.INI
inline constexpr int kSideBySide = 705;
inline constexpr int kOverlapping = 706;
inline constexpr int kOneBelowOther = 707;
}  // namespace arrange

// arrange::kFromIni restores the positions of QVRX.INI, kSideBySide / kOneBelowOther /
// kOverlapping arrange the windows so; any other result does nothing.
void ApplyArrangeChoice(ProgramState& state, WindowSystem& windows, int choice);

}  // namespace qvrx
