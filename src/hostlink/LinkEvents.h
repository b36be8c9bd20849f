// What the serial worker has to tell the windows. The Qt side implements it with queued calls
// onto the GUI thread, so the worker never waits for a window; tests record the calls.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/Commands.h"

namespace qvrx {

class LinkEvents {
 public:
  virtual ~LinkEvents() = default;
  // UM_INITPROGRESS: progress line 1..7 for the initialisation dialog.
  virtual void InitProgress(int line) = 0;
  // A menu command for the control window (cmd::kTncAnswer, cmd::kResynchronise, cmd::kFinishInit).
  virtual void PostCommand(int command) = 0;
  // UM_QRVMATCH: watch entry 1..5 was heard in a monitor header.
  virtual void QrvMatch(int entry) = 0;
  // The worker stored what the poll clock's schedule reads (received bytes, a status message,
  // a link flag, a report): the sleeping clock plans again. Many calls may become one.
  virtual void WakeClock() {}
};

}  // namespace qvrx
