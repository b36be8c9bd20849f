/*
 * Shows, stacks and hides frame windows with plain QWidget calls; a null frame is ignored.
 * Minimized frames are restored with showNormal, since show alone would leave them minimized.
 */
#include "session/ui/FrameHelpers.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace qvrx {

void ShowWindowTop(QWidget* frame, QWidget* focus) {
  if (!frame) return;
  if (frame->isMinimized()) {
    frame->showNormal();
  } else {
    frame->show();
  }
  frame->raise();
  frame->activateWindow();
  if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
}

void PopUpWindow(QWidget* frame) {
  if (!frame) return;
  // Noted before the frame is shown, as showing it may move the focus. The QPointers turn null if
  // a widget is deleted meanwhile.
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  const bool quiet = frame->testAttribute(Qt::WA_ShowWithoutActivating);
  frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
  if (frame->isMinimized()) {
    frame->showNormal();
  } else {
    frame->show();
  }
  frame->lower();
  // The frame gets its earlier setting back, so later calls of show activate it as before.
  frame->setAttribute(Qt::WA_ShowWithoutActivating, quiet);
  // Where the platform activates a window that is shown anyway, the focus goes back.
  if (active && active != frame) {
    active->activateWindow();
    if (focus) focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void HideWindow(QWidget* frame) {
  if (!frame) return;
  frame->hide();
  frame->lower();
}

}  // namespace qvrx
