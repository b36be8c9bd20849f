// The seven windows on the Qt side, with the conversion between the settings file's
// coordinates (origin lower left, frame position) and Qt's (origin top left).
#pragma once

#include <QPointer>
#include <QRect>
#include <array>

#include "core/WindowSystem.h"
#include "core/ui/FrameWindow.h"

namespace qvrx {

class TextView;

// top = screen height - (y + cy), for the frame including its title bar and border.
QRect ToQtFrame(const FrameRect& r, int screenHeight);
FrameRect FromQtFrame(const QRect& frame, int screenHeight);

// Makes a frame lay out its parts again (after a part such as the link-status line went away):
// it is shrunk by one pixel in both directions, given its size back and shown.
void RelayoutFrame(QWidget* frame);

class QtWindowSystem : public WindowSystem {
 public:
  void Register(int win, FrameWindow* window, TextView* text);
  FrameWindow* Window(int win) const;

  int ScreenWidth() const override;
  int ScreenHeight() const override;
  bool Exists(int win) const override;
  FrameRect Geometry(int win) const override;
  void Place(int win, const FrameRect& rect) override;
  void Show(int win) override;
  void Hide(int win) override;
  bool Visible(int win) const override;
  void Activate(int win) override;
  TextView* Text(int win) override;

 private:
  void ApplyPlace(int win);
  QRect TargetFrame(const FrameRect& rect) const;
  void RecheckPlaceLater(int win);

  struct Slot {
    QPointer<FrameWindow> window;
    TextView* text = nullptr;
    // The rectangle last placed and the frame Qt had right after it: while the frame is
    // unchanged the placed numbers are reported, so a layout that was loaded and not changed is
    // saved with the same numbers whatever the window manager added.
    bool placed = false;
    FrameRect placedRect;
    QRect frameAfterPlace;
  };
  std::array<Slot, kWindows> slots_;
};

}  // namespace qvrx
