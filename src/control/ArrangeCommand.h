// What the arrangement dialog's answer does to the windows.
#pragma once

namespace qvrx {

class WindowSystem;
struct ProgramState;

// 704 restores the positions of QVRX.INI, 705 / 707 / 706 arrange side by side, one below
// the other, overlapping; any other result does nothing.
void ApplyArrangeChoice(ProgramState& state, WindowSystem& windows, int choice);

}  // namespace qvrx
