/*
 * Opens the dialogs and reaches the windows that commands and the exit sequence ask for, all by
 * way of the Station. Modal dialogs live on the stack and run with exec(), so such a method
 * returns once its dialog is closed. Most take the control window as parent, those of a session
 * the channel's window. What must not run inside the caller's own handler is queued for the event
 * loop instead.
 */
#include "app/ui/StationDialogs.h"

#include <QMetaObject>

#include "app/ui/Station.h"
#include "control/SettingsStore.h"
#include "control/ui/ArrangeDialog.h"
#include "control/ui/ExitDialog.h"
#include "control/ui/HelpDialog.h"
#include "control/ui/PollTimingDialog.h"
#include "control/ui/ProductInfoDialog.h"
#include "control/ui/ProgramStatusDialog.h"
#include "core/Print.h"
#include "core/ui/Fonts.h"
#include "core/ui/FrameWindow.h"
#include "files/EditorCommands.h"
#include "files/ui/CallsignListDialog.h"
#include "files/ui/ConnectListDialog.h"
#include "files/ui/ConnectTextDialog.h"
#include "files/ui/EditorWindow.h"
#include "files/ui/LogExtractDialog.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/BellDialog.h"
#include "session/ui/CaptureSettingsDialog.h"
#include "session/ui/ChannelInfoDialog.h"
#include "session/ui/InputDialogs.h"
#include "session/ui/QrvMonitorDialog.h"

namespace qvrx {

// The station builds this object before its commands, so only the reference may be kept here;
// nothing of the station is to be used yet.
StationDialogs::StationDialogs(Station& station) : s_(station) {}

// Defined here because the header only forward-declares AnswerWindow, and the unique_ptr needs the
// complete type to delete it.
StationDialogs::~StationDialogs() = default;

void StationDialogs::CloseControl() {
  // close() raises the window's close event, which the station has tied to the exit sequence
  // through host.onExitRequest.
  if (FrameWindow* c = s_.host.Control()) c->close();
}

int StationDialogs::Arrange() {
  ArrangeDialog dialog(kSettingsFile, s_.host.Control());
  // The result code goes back unchanged; this method moves no window itself.
  return dialog.exec();
}

void StationDialogs::LowerWindow(int win) {
  if (QWidget* w = s_.host.Frame(win)) w->lower();
}

void StationDialogs::PostToChannel(int channel, int command) {
  if (ChannelWindow* w = s_.host.ChannelWin(channel)) {
    // Queued, so the command runs after the present handler has returned to the event loop. The
    // window is also the context object: if it is destroyed first, Qt drops the call and the
    // captured pointer is not used.
    QMetaObject::invokeMethod(
        w, [w, command] { w->RunCommand(command); }, Qt::QueuedConnection);
  }
}

void StationDialogs::ShowTncAnswer() {
  // Built on the first call and kept, so later calls show the same window again.
  if (!answers_) answers_ = std::make_unique<AnswerWindow>(s_.state, s_.host.Control());
  answers_->Show();
}

// HandleCommand's result is dropped: unlike in Station::Wire, a command it does not take is not
// passed on to Dispatch.
void StationDialogs::RunTncInit(int command) { s_.tncInitUi.HandleCommand(command); }

void StationDialogs::RefreshMenuStates() { s_.commands.RefreshMenuStates(); }

// Dialog 603 with "Daten sofort nachholen" and the extended poll, which live in QVRX.EXT.
void StationDialogs::OpenSessionTiming() {
  PollClock& clock = s_.commands.Clock();
  // The dialog works on these two local copies through pointers. With any result but 1 the clock,
  // ExtPollWanted and the ext settings keep their values.
  bool fetchNow = clock.FetchNow;
  bool extPoll = s_.state.ExtPollWanted;
  PollTimingDialog dialog(s_.state.settings, s_.host.Control(), &fetchNow, &extPoll);
  if (dialog.exec() != 1) return;
  clock.FetchNow = fetchNow;
  // The clock acts on the new value now, while the copy in ext is the one Station::Startup reads;
  // both have to be set.
  StoreFetchNow(s_.ext, fetchNow);
  // Switched on, it is used from the next synchronisation on, which asks the TNC.
  s_.state.ExtPollWanted = extPoll;
  // The start of the TNC initialisation sets ExtPollWanted from ext again, so a value kept in the
  // state alone would be overwritten there.
  StoreExtPoll(s_.ext, extPoll);
}

void StationDialogs::OpenInputSettings() {
  InputSettingsDialog dialog(s_.state.settings, s_.host.Control());
  dialog.exec();
}

// The program status shows the editor's file once one was loaded or started.
void StationDialogs::OpenProgramStatus() {
  // The dialog gets a function rather than a finished status, so each call reads the editor as it
  // is at that moment.
  ProgramStatusDialog dialog(
      s_.state,
      [this] {
        EditorStatus status;
        if (EditorWindow* e = s_.host.Editor(); e && e->Logic()) {
          if (e->Logic()->editFileLoaded) status.fileName = s_.state.EditorFileName;
          // Read even when no file is loaded: the file name then stays at its default, but changes
          // to the text are still reported.
          status.changed = e->View().Changed();
        }
        return status;
      },
      s_.host.Control());
  dialog.exec();
}

void StationDialogs::RedrawControl() {
  // update() only schedules a repaint, and Qt merges several requests into one paint event.
  if (FrameWindow* c = s_.host.Control()) c->update();
}

void StationDialogs::OpenCaptureSettings() {
  CaptureSettingsDialog dialog(s_.state.settings, s_.prompts, s_.host.Control());
  dialog.exec();
}

void StationDialogs::OpenCallsignList() { RunCallsignList(s_.prompts, s_.host.Control()); }

void StationDialogs::OpenLogExtract() { RunLogExtract(s_.state, s_.prompts, s_.host.Control()); }

void StationDialogs::OpenStandardFont() {
  StandardFontDlg(s_.state.settings, s_.state.session.FontPointSize, s_.host.Control());
}

void StationDialogs::OpenHostModeHelp() {
  HelpDialog dialog(s_.state.settings, s_.prompts, s_.host.Control());
  dialog.exec();
}

void StationDialogs::OpenProductInfo() {
  ProductInfoDialog dialog(s_.host.Control());
  dialog.exec();
}

// "Editorfile ~laden": no save question.
void StationDialogs::LoadEditorFile() {
  // An editor window whose Logic() is still null counts as no editor.
  if (EditorWindow* e = s_.host.Editor(); e && e->Logic())
    LoadEditorFileCommand(*e->Logic(), false);
}

void StationDialogs::OpenQrvMonitor() {
  QrvMonitorDialog dialog(s_.state.settings, s_.host.Control());
  dialog.exec();
}

void StationDialogs::OpenConnectText() {
  ConnectTextDialog dialog(s_.state, s_.prompts, s_.host.Control());
  dialog.exec();
}

void StationDialogs::SendAsciiFile(int channel, const std::string& file) {
  // RunAsciiSendDialog is given only the channel, so the file name must be in SendName before it
  // is called. The channel has to be a valid index into channels.
  s_.state.channels[channel].SendName = file;
  s_.commands.RunAsciiSendDialog(channel);
}

void StationDialogs::ChangeSendParameters(int channel) {
  s_.commands.RunAsciiParameterDialog(channel);
}

// kConnect: the connect list, modal over the session window.
bool StationDialogs::ConnectList(int channel, std::string& command, int& echo) {
  // The result tells the caller whether to go on; command and echo come back through the
  // references.
  return RunConnectList(s_.state, channel, command, echo, s_.host.ChannelWin(channel));
}

void StationDialogs::OpenTextFont(int channel) {
  if (ChannelWindow* w = s_.host.ChannelWin(channel))
    TextFontCommand(s_.state.session, w->View(), w);
}

void StationDialogs::OpenSounds(int channel) {
  OpenBellDialog(s_.state, s_.tones_, channel, s_.host.ChannelWin(channel));
}

void StationDialogs::OpenChannelInfo(int channel) {
  OpenChannelInfoDialog(s_.state, channel, s_.host.ChannelWin(channel));
}

// "Block drucken" to LPT1..LPT3 or PRN goes to the system's default print queue.
void StationDialogs::Print(const std::string& device, const std::string& text) {
  PrintText(s_.prompts, PrintQueue(), device, text);
}

void StationDialogs::PostToControl(int command) {
  // Queued like PostToChannel, so a channel window's handler finishes before the command runs.
  // With the commands object as context, calls still waiting when it is destroyed are dropped.
  QMetaObject::invokeMethod(
      &s_.commands, [this, command] { s_.commands.Dispatch(command); }, Qt::QueuedConnection);
}

void StationDialogs::AttachStatusLine(int channel) {
  // The line is made visible before its status is asked for. ShowLinkStatus runs even if the
  // channel has no window.
  if (ChannelWindow* w = s_.host.ChannelWin(channel)) w->ShowStatusLine(true);
  s_.commands.Links().ShowLinkStatus(channel);
}

int StationDialogs::AskSaveEditor() {
  EditorWindow* e = s_.host.Editor();
  // Without an editor window there is no text to save, so no question is asked and the result is
  // 1.
  return e ? e->AskSaveEditor() : 1;
}

// This only marks the sends: each one ends at its next pacing step, not before this method
// returns.
void StationDialogs::AbortSends() { s_.commands.Ascii().AbortAllSends(); }

bool StationDialogs::AskExit(bool tncSynced, ExitChoices& choices) {
  // An unattended exit must not wait for an answer, so the choices are filled in here and the exit
  // counts as confirmed. Without a synchronised TNC they are 1, 1, 0, with one 1, 1, 1.
  if (s_.commands.Unattended()) {
    choices = ExitChoices{1, 1, tncSynced ? 1 : 0};
    return true;
  }
  return RunExitDialog(s_.host.Control(), tncSynced, choices);
}

void StationDialogs::WaitForTncReset() {
  ExitWaitDialog wait(s_.state, s_.host.Control());
  // exec() runs its own event loop, so timers and queued calls go on being served during the wait.
  wait.exec();
}

// A confirmed exit ends the main loop for a close and a quit alike (ConfirmExit), so there is no
// quit left to post again.
void StationDialogs::PostQuit() {}

}  // namespace qvrx
