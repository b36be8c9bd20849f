// Window layout: the three automatic arrangements, the positions stored in QVRX.INI, and the
// control window's buttons. Geometry counts from the lower left corner of the screen, a position is
// the lower left corner of a frame. Nothing here moves a window; the windows apply the results.
#pragma once

#include <array>
#include <string>

#include "core/LinkState.h"
#include "core/Settings.h"

namespace qvrx {

inline constexpr int kLayoutMargin = 16;

// Arrangement types of "An~ordnen".
inline constexpr int kArrangeSideBySide = 1;
inline constexpr int kArrangeOneBelowOther = 2;
inline constexpr int kArrangeOverlapping = 3;

struct Arrangement {
  FrameRect control;                 // control window, moved to the top left corner, size kept
  std::array<FrameRect, 5> channel;  // 0 monitor, 1..4 sessions
  FrameRect editor;
  bool operator==(const Arrangement&) const = default;
};

// Computes the arrangement of the given type for a screen of screenW x screenH with the control
// window's current frame `control` (only its size is used). Types other than 1 and 2 give the
// overlapping arrangement.
Arrangement ComputeArrangement(int type, int screenW, int screenH, const FrameRect& control);

// Stores an arrangement in the settings: ControlPos, FramePos of the five channel windows,
// EditorPos, and FrameShown 8 for the five channel windows.
void StoreArrangement(Settings& s, const Arrangement& a);

// The geometry lines of QVRX.INI as RestoreWindowPositions uses them; shown values are 8 or 0 as
// stored (not validated).
struct StoredPositions {
  FrameRect control;
  std::array<FrameRect, 5> channel;
  std::array<int, 5> shown{};
  FrameRect editor;
  int editorShown = 0;
};

// Reads lines 1-4 (control window), the first five lines of each channel block (FramePos and
// FrameShown; the other 18 lines are skipped) and lines 120-124 (EditorPos, EditorShown).
// Returns false, leaving `out` unchanged, when the file cannot be opened or one of these lines is
// missing or holds no number: a damaged file then moves no window.
bool ReadStoredPositions(const std::string& path, StoredPositions& out);

// The height of a frame's title bar, and how much of its width must lie on the screen for the
// window to be dragged back with the mouse.
inline constexpr int kTitleBarHeight = 24;
inline constexpr int kTitleBarReach = 48;

// A window whose title bar lies off a screen of screenW x screenH (positions from another
// screen, or from a file edited by hand) is moved onto it, shrunk to the screen where it is
// larger. Returns whether `frame` was changed.
bool BringOnScreen(FrameRect& frame, int screenW, int screenH);

// The control window's buttons: 51..54 "S1".."S4", 55 "Monitor", 56 "Editor".
inline constexpr int kButtonSession1 = 51;
inline constexpr int kButtonMonitor = 55;
inline constexpr int kButtonEditor = 56;

struct ButtonPlace {
  int id, x, y, w, h;
  bool operator==(const ButtonPlace&) const = default;
};

// Places of the six buttons for a client area of the given height, in id order 51..56.
std::array<ButtonPlace, 6> ControlButtonLayout(int clientHeight);

// The status display of the control window starts here and runs to the right edge.
inline constexpr int kStatusAreaLeft = 160;

// Label of session button 1..4: "S1".."S4" while the link state is below 2 (Disconnected,
// LinkSetup) or 16 (StatusUnknown), otherwise with a leading "~" (shown as an underlined S).
std::string SessionButtonLabel(int session, TncLinkState linkState);

}  // namespace qvrx
