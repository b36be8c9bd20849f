// The settings a first run starts from.
#pragma once

#include "control/SettingsDefaults.h"
#include "core/Settings.h"

namespace qvrx {

// Puts every field to its default: the per-channel values of the monitor and the four sessions,
// the control window at 100, 100 with 376 x 128, then the overlapping arrangement computed for a
// screen of screenW x screenH (control window moved to the top left corner, FramePos of all five
// channel windows, EditorPos, FrameShown 8). Moves no window; the caller applies the geometry.
void SetDefaults(Settings& s, int screenW, int screenH);

}  // namespace qvrx
