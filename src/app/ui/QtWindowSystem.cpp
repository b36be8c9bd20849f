#include "app/ui/QtWindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "core/ui/QtTextView.h"

namespace qvrx {

namespace {
constexpr int kDecorationDelayMs = 300;
constexpr int kTitleBarReach = 24;  // pixels of a frame's top that must stay on the screen

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}
}  // namespace

QRect ToQtFrame(const FrameRect& r, int screenHeight) {
  return QRect(r.x, screenHeight - (r.y + r.cy), r.cx, r.cy);
}

FrameRect FromQtFrame(const QRect& frame, int screenHeight) {
  return FrameRect{frame.x(), screenHeight - (frame.y() + frame.height()), frame.width(),
                   frame.height()};
}

void RelayoutFrame(QWidget* frame) {
  if (!frame) return;
  const QSize size = frame->size();
  frame->resize(size.width() - 1, size.height() - 1);
  frame->resize(size);
  frame->show();
}

QRect QtWindowSystem::TargetFrame(const FrameRect& rect) const {
  QRect frame = ToQtFrame(rect, ScreenHeight());
  // A layout saved on a larger screen keeps its numbers, but a frame whose title bar would lie
  // off this screen is moved back onto it, so that it can be reached.
  const QRect screen = ScreenRect();
  const QRect titleBar(frame.left(), frame.top(), frame.width(), kTitleBarReach);
  if (!screen.contains(titleBar.topLeft()) || !screen.contains(titleBar.bottomRight())) {
    const int x = std::clamp(frame.left(), screen.left(),
                             std::max(screen.left(), screen.right() + 1 - frame.width()));
    const int y = std::clamp(frame.top(), screen.top(),
                             std::max(screen.top(), screen.bottom() + 1 - kTitleBarReach));
    frame.moveTo(x, y);
  }
  return frame;
}

void QtWindowSystem::Register(int win, FrameWindow* window, TextView* text) {
  slots_.at(win) = Slot{window, text, false, {}, {}};
}

FrameWindow* QtWindowSystem::Window(int win) const {
  return win >= 0 && win < kWindows ? slots_[win].window.data() : nullptr;
}

int QtWindowSystem::ScreenWidth() const { return ScreenRect().width(); }
int QtWindowSystem::ScreenHeight() const { return ScreenRect().height(); }

bool QtWindowSystem::Exists(int win) const { return Window(win) != nullptr; }

FrameRect QtWindowSystem::Geometry(int win) const {
  FrameWindow* w = Window(win);
  if (!w) return {};
  const Slot& slot = slots_[win];
  const QRect frame = w->frameGeometry();
  if (slot.placed && frame == slot.frameAfterPlace) return slot.placedRect;
  return FromQtFrame(frame, ScreenHeight());
}

void QtWindowSystem::Place(int win, const FrameRect& rect) {
  FrameWindow* w = Window(win);
  if (!w) return;
  Slot& slot = slots_[win];
  slot.placed = true;
  slot.placedRect = rect;
  ApplyPlace(win);
  if (w->isVisible()) RecheckPlaceLater(win);
}

void QtWindowSystem::ApplyPlace(int win) {
  FrameWindow* w = Window(win);
  if (!w) return;
  Slot& slot = slots_[win];
  const QRect target = TargetFrame(slot.placedRect);
  // The frame's decoration (title bar, border) is what the frame has beyond its client area.
  const QRect frame = w->frameGeometry();
  const QRect client = w->geometry();
  const int extraW = frame.width() - client.width();
  const int extraH = frame.height() - client.height();
  w->move(target.topLeft());
  w->resize(std::max(1, target.width() - extraW), std::max(1, target.height() - extraH));
  slot.frameAfterPlace = w->frameGeometry();
}

void QtWindowSystem::Show(int win) {
  FrameWindow* w = Window(win);
  if (!w) return;
  Slot& slot = slots_[win];
  const bool keep = slot.placed && w->frameGeometry() == slot.frameAfterPlace;
  const bool wasHidden = !w->isVisible();
  if (w->isMinimized()) {
    w->showNormal();
  } else {
    w->show();
  }
  if (!keep) return;
  slot.frameAfterPlace = w->frameGeometry();
  if (wasHidden) RecheckPlaceLater(win);
}

void QtWindowSystem::RecheckPlaceLater(int win) {
  // A window manager adds its title bar and border only once the window is mapped; the frame
  // is placed once more when they are known (a user does not move it that quickly).
  QPointer<FrameWindow> guard(Window(win));
  if (!guard) return;
  QTimer::singleShot(kDecorationDelayMs, guard, [this, win, guard] {
    if (!guard) return;
    const Slot& s = slots_[win];
    if (s.placed && guard->frameGeometry() != TargetFrame(s.placedRect)) {
      ApplyPlace(win);
    }
  });
}

void QtWindowSystem::Hide(int win) {
  if (FrameWindow* w = Window(win)) w->hide();
}

bool QtWindowSystem::Visible(int win) const {
  FrameWindow* w = Window(win);
  return w && w->isVisible();
}

void QtWindowSystem::Activate(int win) {
  FrameWindow* w = Window(win);
  if (!w) return;
  Show(win);
  w->raise();
  w->activateWindow();
  if (QWidget* c = w->centralWidget()) c->setFocus(Qt::ActiveWindowFocusReason);
}

TextView* QtWindowSystem::Text(int win) { return Window(win) ? slots_[win].text : nullptr; }

}  // namespace qvrx
