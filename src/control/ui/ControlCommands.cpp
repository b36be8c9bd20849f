/*
 * Connects the control window's menu, keys, poll clock and exit sequence to the program state.
 * Menu items and accelerator keys both end in Dispatch, which bundles the shared parts and passes
 * the command id to RunControlCommand. Install has to run once the control window exists, and
 * until then an exit request is confirmed without running the exit sequence. Menu states are
 * recomputed from the program state whenever a menu opens.
 */
#include "control/ui/ControlCommands.h"

#include <QMenuBar>
#include <QMetaObject>

#include "control/ui/AcceleratorTable.h"
#include "control/ui/AsciiSendDialogs.h"
#include "control/ui/MainMenu.h"
#include "core/ProgramState.h"
#include "core/WindowSystem.h"
#include "core/ui/FrameWindow.h"
#include "session/MenuStates.h"

namespace qvrx {

// Members are built in the order the header declares them, so links_ and ext_ already exist when
// clock_ and exit_ receive them.
ControlCommands::ControlCommands(ProgramState& state, Prompts& prompts, ControlFrame& frame,
                                 Port& port, TncInit& tncInit, Tones& tones, ControlWindows windows,
                                 ExtSettingsRef ext)
    : state_(state),
      prompts_(prompts),
      frame_(frame),
      port_(port),
      tncInit_(tncInit),
      tones_(tones),
      ext_(ext),
      dialogs_(windows.dialogs),
      links_(state, tones, windows.sessions),
      // Its completion notice comes after the tick, so that polling goes on meanwhile.
      ascii_(state, tones, prompts,
             [this](std::function<void()> work) {
               // With this object as context, the queued work runs from its thread's event loop
               // and is dropped if the object is destroyed first.
               QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
             }),
      clock_(state, tones, prompts, links_, windows.clock),
      exit_(state, prompts, frame.Windows(), tncInit, windows.exit, ext_) {}

ControlCommands::~ControlCommands() = default;

void ControlCommands::Install() {
  // Set before the window check, so later exit requests run the exit sequence even if there was no
  // window to equip.
  installed_ = true;
  FrameWindow* control = frame_.Control();
  if (!control) return;
  BuildMainMenu(
      control->menuBar(), [this](int cmd) { Dispatch(cmd); }, [this] { RefreshMenuStates(); });
  accelerators_ =
      new AcceleratorTable(control, ControlAccelerators(), [this](int cmd) { Dispatch(cmd); });
  RefreshMenuStates();
}

bool ControlCommands::RunAsciiSendDialog(int channel) {
  AsciiSendDialog dialog(state_, prompts_, channel, frame_.Windows().Text(kWinEditor),
                         frame_.Frame(channel));
  // Any result other than 1 counts as cancelled. SendName is read only after the dialog has
  // closed.
  if (dialog.exec() != 1) return false;
  return ascii_.StartAsciiSend(state_.channels[channel].SendName, channel, 0) == 1;
}

void ControlCommands::RunAsciiParameterDialog(int channel) {
  AsciiParameterDialog dialog(state_, channel, frame_.Frame(channel));
  dialog.exec();
}

void ControlCommands::RequestExit(bool quit, bool unattended) {
  if (!installed_) {
    frame_.ConfirmExit();
    return;
  }
  // The flag holds only while Run is working, so that code reached from the sequence can ask
  // Unattended(); it is cleared whether or not the exit is confirmed.
  unattended_ = unattended;
  const ExitResult result = exit_.Run(quit ? ExitMessage::Quit : ExitMessage::Close);
  unattended_ = false;
  if (result == ExitResult::Confirmed) frame_.ConfirmExit();
}

void ControlCommands::RefreshMenuStates() {
  FrameWindow* control = frame_.Control();
  if (!control) return;
  ApplyMenuStates(control->menuBar(),
                  SetMenuBarStates(state_, state_.session.Dialogs, EditorFacts{}).control);
}

void ControlCommands::Dispatch(int command) {
  RunControlCommand(
      ControlParts{state_, prompts_, tones_, frame_.Windows(), port_, tncInit_, links_, ext_},
      dialogs_, command);
}

}  // namespace qvrx
