// The TNC initialisation with its windows: Initialize_TNC (queue the request, show dialog 587
// modally over the control window), the control window's commands that start it, and the exit
// wait for the TNC reset.
//
//   TncInitUi ui(state, tncInit, linkEvents);
//   ui.SetOwner(controlWindow);
//   ui.Initialize_TNC(kInitModeHostModeOn);   // returns when the dialog has closed
#pragma once

#include <QPointer>
#include <QWidget>

#include "hostlink/LinkEvents.h"

namespace qvrx {

class QtLinkEvents;
class TncInit;
struct LinkShared;

// The commands handled here: cmd::kInitialiseTnc ("~Initialisieren"), cmd::kResynchronise
// ("~Resynchronisieren", also posted by the worker) and cmd::kFinishInit (posted by it).
class TncInitUi {
 public:
  TncInitUi(LinkShared& state, TncInit& init, QtLinkEvents& events);

  // The control window: owner of the dialogs and the window whose title the steps set.
  void SetOwner(QWidget* owner) { owner_ = owner; }

  // Queues the synchronisation request of `mode` and shows the initialisation dialog, unless
  // it is open already (then it returns at once).
  void Initialize_TNC(int mode);
  // Those three commands; false for any other command.
  bool HandleCommand(int command);
  // Exit step after the settings and buffers are saved: the wait dialog 621, then the notice
  // when the TNC is still in host mode.
  void RunExitWait();

 private:
  LinkShared& state_;
  TncInit& init_;
  QtLinkEvents& events_;
  QPointer<QWidget> owner_;
};

}  // namespace qvrx
