#include "control/ui/ControlCommands.h"

#include <QMenuBar>
#include <QMetaObject>

#include "control/SettingsStore.h"
#include "control/ui/AcceleratorTable.h"
#include "control/ui/ArrangeDialog.h"
#include "control/ui/AsciiSendDialogs.h"
#include "control/ui/ExitDialog.h"
#include "control/ui/HelpDialog.h"
#include "control/ui/MainMenu.h"
#include "control/ui/PollTimingDialog.h"
#include "control/ui/ProductInfoDialog.h"
#include "control/ui/ProgramStatusDialog.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/WindowSystem.h"
#include "core/ui/Fonts.h"
#include "core/ui/FrameWindow.h"
#include "core/ui/UiText.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/TncInitUi.h"
#include "session/MenuStates.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/CaptureSettingsDialog.h"
#include "session/ui/InputDialogs.h"
#include "session/ui/QrvMonitorDialog.h"

namespace qvrx {

namespace {

// 175, 213, 211: the dialog font, the host-mode help and the product information.
void AddFontAndHelpHooks(ControlCommandHooks& hooks, ProgramState& state, Prompts& prompts,
                         ControlFrame& frame) {
  hooks.standardFont = [&state, &frame] {
    StandardFontDlg(state.settings, state.session.FontPointSize, frame.Control());
  };
  hooks.hostModeHelp = [&state, &prompts, &frame] {
    HelpDialog dialog(state.settings, prompts, frame.Control());
    dialog.exec();
  };
  hooks.productInfo = [&frame] {
    ProductInfoDialog dialog(frame.Control());
    dialog.exec();
  };
}

}  // namespace

ControlCommands::ControlCommands(ProgramState& state, Prompts& prompts, ControlFrame& frame,
                                 Port& port, TncInit& tncInit, TncInitUi& tncInitUi, Tones& tones,
                                 ExtSettingsRef ext)
    : state_(state),
      prompts_(prompts),
      frame_(frame),
      port_(port),
      tncInit_(tncInit),
      tncInitUi_(tncInitUi),
      tones_(tones),
      ext_(ext),
      hooks_(DialogHooks()),
      links_(std::make_unique<LinkStatusLine>(state, tones)),
      // Its completion notice comes after the tick, so that polling goes on meanwhile.
      ascii_(std::make_unique<AsciiSend>(state, tones, prompts, [this](std::function<void()> work) {
        QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
      })) {
  AddFontAndHelpHooks(hooks_, state_, prompts_, frame_);
}

ControlCommands::~ControlCommands() = default;

ControlCommandHooks ControlCommands::DialogHooks() {
  return ControlCommandHooks{.closeControl =
                                 [this] {
                                   if (FrameWindow* c = frame_.Control()) c->close();
                                 },
                             .arrange =
                                 [this] {
                                   ArrangeDialog dialog(kSettingsFile, frame_.Control());
                                   return dialog.exec();
                                 },
                             .lowerWindow =
                                 [this](int win) {
                                   if (QWidget* w = frame_.Frame(win)) w->lower();
                                 },
                             .postToChannel =
                                 [this](int channel, int command) {
                                   if (channels_.postCommand)
                                     channels_.postCommand(channel, command);
                                 },
                             .tncAnswer =
                                 [this] {
                                   if (answers_) answers_->Show();
                                 },
                             .tncInit = [this](int command) { tncInitUi_.HandleCommand(command); },
                             .refreshMenuStates = [this] { RefreshMenuStates(); },
                             .sessionTiming =
                                 [this] {
                                   PollTimingDialog dialog(state_.settings, frame_.Control());
                                   dialog.exec();
                                 },
                             .inputSettings =
                                 [this] {
                                   InputSettingsDialog dialog(state_.settings, frame_.Control());
                                   dialog.exec();
                                 },
                             .programStatus =
                                 [this] {
                                   ProgramStatusDialog dialog(
                                       state_, [this] { return editorStatus(); }, frame_.Control());
                                   dialog.exec();
                                 },
                             .redrawControl =
                                 [this] {
                                   if (FrameWindow* c = frame_.Control()) c->update();
                                 },
                             .captureSettings =
                                 [this] {
                                   CaptureSettingsDialog dialog(state_.settings, prompts_,
                                                                frame_.Control());
                                   dialog.exec();
                                 },
                             .qrvMonitor =
                                 [this] {
                                   QrvMonitorDialog dialog(state_.settings, frame_.Control());
                                   dialog.exec();
                                 }};
}

void ControlCommands::Install(ChannelWindowHooks channels) {
  channels_ = std::move(channels);
  FrameWindow* control = frame_.Control();

  links_->Hooks() = LinkStatusHooks{.showStatus = channels_.showStatusLine,
                                    .labelButtons = [this] { frame_.LabelSessionButtons(); },
                                    .startConnectText = {},
                                    .detachStatusLines = channels_.detachStatusLines};
  clock_ = std::make_unique<PollClock>(
      state_, tones_, prompts_, *links_,
      PollClockHooks{.fetchText = channels_.fetchText,
                     .redrawStatus = [this] { frame_.RedrawStatus(); },
                     .setTitle =
                         [this](int ch, const std::string& title) {
                           if (QWidget* w = frame_.Frame(ch)) w->setWindowTitle(FromCp850(title));
                         },
                     .logConnect = {},
                     .labelButtons = [this] { frame_.LabelSessionButtons(); },
                     .editorStatus = {},
                     .asciiSendStep = [this](int ch) { ascii_->PacingStep(ch); },
                     .abortAsciiSend = [this](int ch) { ascii_->AbortAsciiSend(ch); },
                     // Boxes opened from the tick come after it, so that polling goes on meanwhile.
                     .post =
                         [this](std::function<void()> work) {
                           QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
                         }});
  exit_ = std::make_unique<ExitSequence>(
      state_, prompts_, frame_.Windows(), tncInit_,
      ExitHooks{.askSaveEditor = {},
                .abortSends = [this] { ascii_->AbortAllSends(); },
                .exitDialog =
                    [this](bool synced, ExitChoices& choices) {
                      if (unattended_) {
                        choices = ExitChoices{1, 1, synced ? 1 : 0};
                        return true;
                      }
                      return RunExitDialog(frame_.Control(), synced, choices);
                    },
                .waitForTncReset =
                    [this] {
                      ExitWaitDialog wait(state_, frame_.Control());
                      wait.exec();
                    },
                .postQuit = {}},
      ext_);
  answers_ = std::make_unique<AnswerWindow>(state_, control);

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
  if (dialog.exec() != 1) return false;
  return ascii_->StartAsciiSend(state_.channels[channel].SendName, channel, 0) == 1;
}

void ControlCommands::RunAsciiParameterDialog(int channel) {
  AsciiParameterDialog dialog(state_, channel, frame_.Frame(channel));
  dialog.exec();
}

void ControlCommands::RequestExit(bool quit, bool unattended) {
  if (!exit_) {
    frame_.ConfirmExit();
    return;
  }
  unattended_ = unattended;
  const ExitResult result = exit_->Run(quit ? ExitMessage::Quit : ExitMessage::Close);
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
      ControlParts{state_, prompts_, tones_, frame_.Windows(), port_, tncInit_, *links_, ext_},
      hooks_, command);
}

}  // namespace qvrx
