/*
 * Each event captures its argument in a lambda queued with this object as context, so Qt discards
 * calls still pending when the object is destroyed.
 */
#include "hostlink/ui/QtLinkEvents.h"

#include "hostlink/ui/InitDialog.h"

namespace qvrx {

QtLinkEvents::QtLinkEvents(QObject* parent) : QObject(parent) {}

void QtLinkEvents::InitProgress(int line) {
  QMetaObject::invokeMethod(
      this,
      [this, line] {
        // The dialog is looked up at delivery, not when the line was posted.
        if (InitDialog* dialog = initDialog_.data()) dialog->ShowProgress(line);
      },
      Qt::QueuedConnection);
}

void QtLinkEvents::PostCommand(int command) {
  QMetaObject::invokeMethod(
      this,
      [this, command] {
        if (onCommand) onCommand(command);
      },
      Qt::QueuedConnection);
}

void QtLinkEvents::QrvMatch(int entry) {
  QMetaObject::invokeMethod(
      this,
      [this, entry] {
        if (onQrvMatch) onQrvMatch(entry);
      },
      Qt::QueuedConnection);
}

void QtLinkEvents::WakeClock() {
  if (wakePending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the handler runs, so a wake-up arriving during it queues another call
        // instead of being lost.
        wakePending_ = false;
        if (onWakeClock) onWakeClock();
      },
      Qt::QueuedConnection);
}

void QtLinkEvents::SetInitDialog(InitDialog* dialog) { initDialog_ = dialog; }

InitDialog* QtLinkEvents::CurrentInitDialog() const { return initDialog_.data(); }

}  // namespace qvrx
