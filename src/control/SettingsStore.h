// Loading and saving the settings together with the live windows, and the window arrangements.
#pragma once

namespace qvrx {

class ComNames;
class ExtSettings;
class Prompts;
class WindowSystem;
struct ProgramState;

inline constexpr const char* kSettingsFile = "QVRX.INI";
// Where a QVRX.INI that could not be read as settings is kept before anything replaces it.
inline constexpr const char* kDamagedSettingsFile = "QVRX.INI.BAD";
inline constexpr int kSettingsLines = 204;

// The extension settings (QVRX.EXT) that LoadSettings reads after QVRX.INI and SaveSettings
// writes with it, and the COM names that take the devices kept there; both belong to the
// station. Without them (nullptr, as in a test of QVRX.INI alone) QVRX.EXT is neither read nor
// written. A station that never picked a device gets no QVRX.EXT.
struct ExtSettingsRef {
  ExtSettings* settings = nullptr;
  ComNames* names = nullptr;
};

// Reads QVRX.INI (or puts the defaults in force, with the welcome or format-error box) and
// applies the control window's and the editor's geometry, colours and font. Leftovers of an
// interrupted save of QVRX.INI and QVRX.EXT go first. A file with a format error is copied to
// QVRX.INI.BAD at once, and the box says so; when that copy fails, no save replaces the file
// until it succeeds.
// 1 when the values came from the file, 0 when the defaults are in force.
int LoadSettings(ProgramState& state, Prompts& prompts, WindowSystem& windows,
                 ExtSettingsRef ext = {});

// Takes the live windows' geometry, visibility, colours and fonts into the settings and writes
// QVRX.INI. On failure the old file stays and the error box appears; returns false then.
bool SaveSettings(ProgramState& state, Prompts& prompts, WindowSystem& windows,
                  ExtSettingsRef ext = {});

// type 1 side by side, 2 one below the other, 3 overlapping; apply 0 only stores the geometry
// (the editor and the control window are placed in every case).
void ArrangeWindows(ProgramState& state, WindowSystem& windows, int type, bool apply);

// Places the windows as QVRX.INI has them, without changing the settings; 0 when the file
// cannot be read.
int RestoreWindowPositions(WindowSystem& windows);

}  // namespace qvrx
