// The program's seven top-level windows as the logic sees them. Geometry is in the settings
// file's coordinates (origin at the lower left, position = lower left corner of the frame);
// the Qt side converts at the edge.
#pragma once

#include "core/FrameRect.h"

namespace qvrx {

class TextView;

// Window ids: the channel windows by channel number, then the control window and the editor.
inline constexpr int kWinMonitor = 0;
inline constexpr int kWinControl = 5;
inline constexpr int kWinEditor = 6;
inline constexpr int kWindows = 7;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;

  // Calls on a window that does not exist (yet) do nothing and report an empty rectangle.
  virtual bool Exists(int win) const = 0;
  virtual FrameRect Geometry(int win) const = 0;
  virtual void Place(int win, const FrameRect& rect) = 0;  // move and size
  virtual void Show(int win) = 0;
  virtual void Hide(int win) = 0;
  virtual bool Visible(int win) const = 0;
  // Bring to the top, activate, and give the focus to its text view.
  virtual void Activate(int win) = 0;
  // The text area of a channel window or the editor; nullptr for the control window.
  virtual TextView* Text(int win) = 0;
};

}  // namespace qvrx
