// The serial worker's events on Qt: every call becomes a queued invocation on the GUI thread,
// so the worker never waits for a window. Progress lines go to the open initialisation dialog
// (none open: dropped), commands and watched-call matches to handlers set by the control side.
#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>

#include "hostlink/LinkEvents.h"

namespace qvrx {

class InitDialog;

class QtLinkEvents : public QObject, public LinkEvents {
  Q_OBJECT
 public:
  // Create it on the GUI thread: that is where the calls are delivered.
  explicit QtLinkEvents(QObject* parent = nullptr);

  void InitProgress(int line) override;
  void PostCommand(int command) override;
  void QrvMatch(int entry) override;
  // One queued call for any number of wake-ups made before it ran.
  void WakeClock() override;

  // The initialisation dialog that takes the progress lines, or nullptr while none is open.
  void SetInitDialog(InitDialog* dialog);
  InitDialog* CurrentInitDialog() const;

  // Set on the GUI thread before the worker runs; called there with the posted values.
  std::function<void(int command)> onCommand;
  std::function<void(int entry)> onQrvMatch;
  std::function<void()> onWakeClock;

 private:
  QPointer<InitDialog> initDialog_;
  std::atomic<bool> wakePending_{false};
};

}  // namespace qvrx
