/*
 * Runs the initialisation request behind a modal dialog and maps commands onto it. The dialog's
 * nested event loop keeps delivering commands, so Initialize_TNC can be entered again while an
 * outer call waits in it.
 */
#include "hostlink/ui/TncInitUi.h"

#include <QApplication>

#include "core/Commands.h"
#include "core/LinkShared.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/InitDialog.h"
#include "hostlink/ui/QtLinkEvents.h"

namespace qvrx {

TncInitUi::TncInitUi(LinkShared& state, TncInit& init, QtLinkEvents& events)
    : state_(state), init_(init), events_(events) {}

void TncInitUi::Initialize_TNC(int mode) {
  init_.QueueSyncRequest(mode);
  // The request is already queued here, so a nested call still adds its mode to the work without
  // opening a second dialog.
  if (state_.InitDlgShowing) return;
  state_.InitDlgShowing = true;
  {
    InitDialog dialog(state_, init_, owner_.data());
    // Registered before the event loop runs again, so no progress line of this request can
    // reach the program before the dialog is there to take it.
    events_.SetInitDialog(&dialog);
    dialog.exec();
    events_.SetInitDialog(nullptr);
  }
  state_.InitDlgShowing = false;
}

bool TncInitUi::HandleCommand(int command) {
  switch (command) {
    case cmd::kResynchronise: {
      // The focused widget may be destroyed while the dialog runs; QPointer then reads null and
      // the restore is skipped.
      QPointer<QWidget> focus = QApplication::focusWidget();
      state_.ResyncOnly = true;
      Initialize_TNC(kInitModeResync);
      if (focus) {
        focus->activateWindow();
        focus->setFocus();
      }
      return true;
    }
    case cmd::kInitialiseTnc:
      state_.ResyncOnly = false;
      Initialize_TNC(kInitModeHostModeOn);
      return true;
    case cmd::kFinishInit:
      Initialize_TNC(kInitModeHostModeTest);
      return true;
    default:
      return false;
  }
}

void TncInitUi::RunExitWait() {
  {
    ExitWaitDialog dialog(state_, owner_.data());
    dialog.exec();
  }
  init_.ShowHostModeNotice();
}

}  // namespace qvrx
