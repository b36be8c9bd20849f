#include "control/ui/ControlCommands.h"

#include <QMenuBar>
#include <QMetaObject>
#include <cstdio>

#include "app/ui/ControlWindow.h"
#include "app/ui/EditorWindow.h"
#include "app/ui/QtFrameHost.h"
#include "control/ArrangeCommand.h"
#include "control/MyCallCommand.h"
#include "control/SettingsStore.h"
#include "control/ui/AcceleratorTable.h"
#include "control/ui/ArrangeDialog.h"
#include "control/ui/ExitDialog.h"
#include "control/ui/MainMenu.h"
#include "control/ui/PollTimingDialog.h"
#include "control/ui/ProgramStatusDialog.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/ui/UiText.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/TncInitUi.h"
#include "session/MenuStates.h"
#include "session/SessionBuffers.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/InputDialogs.h"

namespace qvrx {

namespace {
constexpr const char* kCannotOpen = "Tut mir leid, diese Datei kann nicht geöffnet werden.";
constexpr std::size_t kMyCallMin = 4;

// The window that a "~Verdecken" command hides.
int HiddenWindow(int command) {
  switch (command) {
    case 127:
      return 1;
    case 130:
      return 2;
    case 132:
      return 3;
    case 134:
      return 4;
    case 125:
      return kWinMonitor;
    default:
      return kWinEditor;
  }
}
}  // namespace

ControlCommands::ControlCommands(ProgramState& state, Prompts& prompts, QtFrameHost& host,
                                 Port& port, TncInit& tncInit, TncInitUi& tncInitUi, Tones& tones)
    : state_(state),
      prompts_(prompts),
      host_(host),
      port_(port),
      tncInit_(tncInit),
      tncInitUi_(tncInitUi),
      tones_(tones) {}

ControlCommands::~ControlCommands() = default;

void ControlCommands::Install(ChannelWindowHooks channels) {
  channels_ = std::move(channels);
  ControlWindow* control = host_.Control();

  links_ = std::make_unique<LinkStatusLine>(
      state_, tones_,
      LinkStatusHooks{.showStatus = channels_.showStatusLine,
                      .labelButtons =
                          [this] {
                            if (auto* c = host_.Control()) c->Area()->LabelSessionButtons();
                          },
                      .startConnectText = {},
                      .detachStatusLines = channels_.detachStatusLines});
  clock_ = std::make_unique<PollClock>(
      state_, tones_, prompts_, *links_,
      PollClockHooks{.fetchText = channels_.fetchText,
                     .redrawStatus =
                         [this] {
                           if (auto* c = host_.Control()) c->Area()->update();
                         },
                     .setTitle =
                         [this](int ch, const std::string& title) {
                           if (auto* w = host_.QtWindows().Window(ch))
                             w->setWindowTitle(FromCp850(title));
                         },
                     .logConnect = {},
                     .labelButtons =
                         [this] {
                           if (auto* c = host_.Control()) c->Area()->LabelSessionButtons();
                         },
                     .editorStatus = {},
                     .asciiSendStep = {},
                     .abortAsciiSend = {},
                     // Boxes opened from the tick come after it, so that polling goes on meanwhile.
                     .post =
                         [this](std::function<void()> work) {
                           QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
                         }});
  exit_ = std::make_unique<ExitSequence>(
      state_, prompts_, host_.Windows(), tncInit_,
      ExitHooks{.askSaveEditor = {},
                .abortSends = {},
                .exitDialog =
                    [this](bool synced, ExitChoices& choices) {
                      if (unattended_) {
                        choices = ExitChoices{1, 1, synced ? 1 : 0};
                        return true;
                      }
                      return RunExitDialog(host_.Control(), synced, choices);
                    },
                .waitForTncReset =
                    [this] {
                      ExitWaitDialog wait(state_, host_.Control());
                      wait.exec();
                    },
                .postQuit = {}});
  answers_ = std::make_unique<AnswerWindow>(state_, control);

  if (!control) return;
  BuildMainMenu(
      control->menuBar(), [this](int cmd) { Dispatch(cmd); }, [this] { RefreshMenuStates(); });
  accelerators_ =
      new AcceleratorTable(control, ControlAccelerators(), [this](int cmd) { Dispatch(cmd); });
  control->onCommand = [this](int cmd) { Dispatch(cmd); };
  control->onTick = [this] { clock_->PollClockTick(); };
  RefreshMenuStates();
}

void ControlCommands::RequestExit(bool quit, bool unattended) {
  if (!exit_) {
    host_.ConfirmExit();
    return;
  }
  unattended_ = unattended;
  const ExitResult result = exit_->Run(quit ? ExitMessage::Quit : ExitMessage::Close);
  unattended_ = false;
  if (result == ExitResult::Confirmed) host_.ConfirmExit();
}

void ControlCommands::RefreshMenuStates() {
  ControlWindow* control = host_.Control();
  if (!control) return;
  ApplyMenuStates(control->menuBar(),
                  SetMenuBarStates(state_, state_.session.Dialogs, EditorFacts{}).control);
}

bool ControlCommands::RequireFile(const char* file, const char* text) {
  if (FileExists(file)) return true;
  ShowError(prompts_, file, text);
  return false;
}

void ControlCommands::ShowAnswers() {
  if (answers_) answers_->Show();
}

void ControlCommands::PortDiagnostic() {
  state_.TncSynced = 1;
  char text[512];
  std::snprintf(text, sizeof text,
                "CntDisableCTEXT[1]: %d\nCntDisableCTEXT[2]: %d\nCntDisableCTEXT[3]: %d\n"
                "CntDisableCTEXT[4]: %d\nMleAccelFlag : %d\n",
                state_.channels[1].CntDisableCTEXT, state_.channels[2].CntDisableCTEXT,
                state_.channels[3].CntDisableCTEXT, state_.channels[4].CntDisableCTEXT,
                state_.settings.MleAccelFlag);
  prompts_.Message("Diverse Info", text, BoxIcon::Information);
  prompts_.Message("Port-Info", port_.DeviceControlText(), BoxIcon::Information);
  FontAttrs f = state_.channels[1].TextFont;
  if (TextView* view = state_.channels[1].TextCtl) f = view->Font();
  std::snprintf(text, sizeof text,
                "usRecordLength:  %d\nfsSelection:     %d\nlMatch     :     %d\n"
                "szFacename :     %s\nidRegistry :     %d\nusCodePage :     %d\n"
                "lMaxBaselineExt: %d\nlAveCharWidth:   %d\nfsType:          %d\n"
                "fsFontUse:       %d\n",
                56, f.fsSelection, f.lMatch, f.szFacename.c_str(), f.idRegistry, f.usCodePage,
                f.lMaxBaselineExt, f.lAveCharWidth, f.fsType, f.fsFontUse);
  prompts_.Message("MLE-Fontinfo", text, BoxIcon::Information);
}

void ControlCommands::Dispatch(int command) {
  ControlWindow* control = host_.Control();
  WindowSystem& windows = host_.Windows();
  HostLink link(state_, tones_);
  const int echo = state_.settings.EchoTncCommands;
  switch (command) {
    case 111:  // callsign list: its dialog comes with the list
      RequireFile("QVRX.USR", "Sorry - die Rufzeichen-Datei kann nicht geöffnet werden");
      break;
    case 114:  // log extract: its dialog comes with the logbook
      RequireFile("QVRX.LOG", kCannotOpen);
      break;
    case 102:
      // Reported as saved only when all five buffers were written.
      if (SaveSessionBuffers(state_, prompts_) == kChannels) {
        state_.status.ReportInternalError("Buffer gespeichert", 0);
      }
      break;
    case 113:
      if (SaveSettings(state_, prompts_, windows)) {
        state_.status.ReportInternalError("Settings gespeichert", 0);
      }
      break;
    case 103:
      if (control) control->close();
      break;
    case 119: {
      ArrangeDialog dialog(kSettingsFile, control);
      ApplyArrangeChoice(state_, windows, dialog.exec());
      break;
    }
    case 126:
    case 129:
    case 131:
    case 133:
    case 124:
    case 121:
      host_.ShowWindowCommand(command);
      break;
    case 127:
    case 130:
    case 132:
    case 134:
    case 125:
    case 122: {
      const int win = HiddenWindow(command);
      windows.Hide(win);
      if (auto* w = host_.QtWindows().Window(win)) w->lower();
      break;
    }
    case 160:
    case 161:
    case 162:
    case 163:
    case 164:
      if (channels_.postCommand) channels_.postCommand(command - 160, 168);
      break;
    case 187:
      ShowAnswers();
      break;
    case 193:
    case 195:
    case 197:
      tncInitUi_.HandleCommand(command);
      break;
    case 191:
      link.SendHostCmd(0, "m usic", echo);
      state_.MonitorOn = 1;
      break;
    case 192:
      link.SendHostCmd(0, "m n", echo);
      state_.MonitorOn = 0;
      break;
    case 200:
      links_->ToggleLinkStatusLine(prompts_);
      RefreshMenuStates();
      break;
    case 173:
      state_.settings.NoScrollInMenu = state_.settings.NoScrollInMenu ? 0 : 1;
      RefreshMenuStates();
      break;
    case 174:
      state_.settings.KeepCursor = state_.settings.KeepCursor ? 0 : 1;
      RefreshMenuStates();
      break;
    case 199: {
      PollTimingDialog dialog(state_.settings, control);
      dialog.exec();
      break;
    }
    case 189:  // connect text: its dialog comes with the connect list
      if (Utf8Length(state_.settings.MyCall) < kMyCallMin) {
        ShowError(prompts_, "Connect nicht möglich",
                  "Sorry - ohne gültiges Rufzeichen kann keine Verbindung aufgebaut werden. "
                  "Bitte zuerst die Einstellung für MYCALL vornehmen !");
      }
      break;
    case 186:
      SetMyCall(state_, prompts_, tncInit_);
      break;
    case 176: {
      InputSettingsDialog dialog(state_.settings, control);
      dialog.exec();
      break;
    }
    case 181:
      prompts_.PortParameters(state_.settings);
      break;
    case 182:
      if (port_.Reset(&prompts_) == 1) {
        prompts_.Information("Schnittstellen-Reset",
                             "Information:", "Die serielle Schnittstelle wurde zurückgesetzt.");
      }
      if (control) control->update();
      break;
    case 212: {
      ProgramStatusDialog dialog(
          state_, [] { return EditorStatus{}; }, control);
      dialog.exec();
      break;
    }
    case 213:  // host-mode help: its dialog comes with the help texts
      RequireFile("HOSTMODE.HLP", kCannotOpen);
      break;
    case 140:
      windows.Activate(state_.CurrentChannel);
      break;
    case 150:
      PortDiagnostic();
      break;
    default:
      // 110, 188, 175, 202, 214, 211 open dialogs that come with their own parts of the
      // program; 145 and 400 do nothing in this window.
      break;
  }
}

}  // namespace qvrx
