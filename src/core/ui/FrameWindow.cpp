/*
 * Diverts close requests to onCloseRequest, if set, until CloseForGood lets them through to
 * QMainWindow.
 */
#include "core/ui/FrameWindow.h"

namespace qvrx {

void FrameWindow::closeEvent(QCloseEvent* event) {
  if (onCloseRequest && !closingForGood_) {
    event->ignore();
    onCloseRequest();
    return;
  }
  QMainWindow::closeEvent(event);
}

void FrameWindow::CloseForGood() {
  // Must precede close(), which runs closeEvent before it returns.
  closingForGood_ = true;
  close();
}

}  // namespace qvrx
