/*
 * Turns one command number into work on the program. RunControlCommand first takes the hide
 * commands, which WindowForHideCommand maps to a window, then the run of clear commands, and
 * leaves the others to one switch. Small actions change ProgramState, the windows or the port
 * directly, while whatever needs a dialog goes through ControlDialogs. A command that was refused,
 * for example because a file is missing, still counts as handled, and false means solely that the
 * number is unknown here.
 */
#include "control/ControlCommands.h"

#include <cstdio>

#include "control/ArrangeCommand.h"
#include "control/MyCallCommand.h"
#include "control/SettingsStore.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/WindowSystem.h"
#include "hostlink/HostLink.h"
#include "hostlink/Port.h"
#include "session/LinkStatusLine.h"
#include "session/SessionBuffers.h"

namespace qvrx {

namespace {

// The font record's length as the diagnostic reports it.
constexpr int kFontRecordLength = 56;

// Guards the commands whose dialog depends on a file. When it is missing, the user gets an error
// box headed with the file name, and the caller skips the dialog. The check runs again at each
// command, so a file added meanwhile is found without a restart.
bool RequireFile(Prompts& prompts, const char* file, const char* text) {
  if (FileExists(file)) return true;
  ShowError(prompts, file, text);
  return false;
}

// Alt+C: the counters of the connect-text pause, the port's device control and the font of
// session 1, one box each.
void PortDiagnostic(const ControlParts& parts) {
  ProgramState& state = parts.state;
  state.TncSynced = true;
  char text[512];
  // The size argument keeps the text within the buffer: at most 511 characters plus the
  // terminator, and anything longer is cut. The same buffer is filled again for the font box,
  // which works because the first box's call comes before the refill.
  std::snprintf(text, sizeof text,
                "CntDisableCTEXT[1]: %d\nCntDisableCTEXT[2]: %d\nCntDisableCTEXT[3]: %d\n"
                "CntDisableCTEXT[4]: %d\nMleAccelFlag : %d\n",
                state.channels[1].CntDisableCTEXT, state.channels[2].CntDisableCTEXT,
                state.channels[3].CntDisableCTEXT, state.channels[4].CntDisableCTEXT,
                state.settings.MleAccelFlag);
  parts.prompts.Message("Diverse Info", text, BoxIcon::Information);
  parts.prompts.Message("Port-Info", parts.port.DeviceControlText(), BoxIcon::Information);
  FontAttrs f = state.channels[1].TextFont;
  // The font stored in the channel is the fallback. While session 1 has a text view, the font that
  // view reports takes its place, so the box shows what is on screen.
  if (TextView* view = state.channels[1].TextCtl) f = view->Font();
  std::snprintf(text, sizeof text,
                "usRecordLength:  %d\nfsSelection:     %d\nlMatch     :     %d\n"
                "szFacename :     %s\nidRegistry :     %d\nusCodePage :     %d\n"
                "lMaxBaselineExt: %d\nlAveCharWidth:   %d\nfsType:          %d\n"
                "fsFontUse:       %d\n",
                kFontRecordLength, f.fsSelection, f.lMatch, f.szFacename.c_str(), f.idRegistry,
                f.usCodePage, f.lMaxBaselineExt, f.lAveCharWidth, f.fsType, f.fsFontUse);
  parts.prompts.Message("MLE-Fontinfo", text, BoxIcon::Information);
}

// Takes integer switches as well as bool ones. Any nonzero value counts as on and becomes 0, so
// the result is strictly 0 or 1.
template <typename Flag>
void Toggle(Flag& flag) {
  flag = flag ? 0 : 1;
}

}  // namespace

// The answer -1 tells the caller that this is no hide command, so every window id returned here
// has to be 0 or greater. A new hide command needs its case here, because RunControlCommand
// recognises hide commands solely by this answer.
int WindowForHideCommand(int command) {
  switch (command) {
    case cmd::kHideSession1:
      return 1;
    case cmd::kHideSession2:
      return 2;
    case cmd::kHideSession3:
      return 3;
    case cmd::kHideSession4:
      return 4;
    case cmd::kHideMonitor:
      return kWinMonitor;
    case cmd::kHideEditor:
      return kWinEditor;
    default:
      return -1;
  }
}

bool RunControlCommand(const ControlParts& parts, ControlDialogs& dialogs, int command) {
  ProgramState& state = parts.state;
  Prompts& prompts = parts.prompts;
  WindowSystem& windows = parts.windows;
  if (const int win = WindowForHideCommand(command); win >= 0) {
    windows.Hide(win);
    dialogs.LowerWindow(win);
    return true;
  }
  // The subtraction turns the command into a channel number: kClearMonitor gives 0, and with
  // consecutive ids kClearSession4 gives 4. The ids must therefore stay consecutive and in channel
  // order, and no other command may be numbered between them.
  if (command >= cmd::kClearMonitor && command <= cmd::kClearSession4) {
    dialogs.PostToChannel(command - cmd::kClearMonitor, cmd::kClearBuffer);
    return true;
  }
  switch (command) {
    case cmd::kCallsignList:
      if (RequireFile(prompts, kCallsignFile, kNoCallsignFileText)) dialogs.OpenCallsignList();
      break;
    case cmd::kLogExtract:
      if (RequireFile(prompts, kLogbookFile, kCannotOpenText)) dialogs.OpenLogExtract();
      break;
    case cmd::kSevenPlusParameters:
      dialogs.OpenCaptureSettings();
      break;
    case cmd::kHostModeHelp:
      if (RequireFile(prompts, kHostModeHelpFile, kCannotOpenText)) dialogs.OpenHostModeHelp();
      break;
    case cmd::kStandardFont:
      // The flag is set for exactly as long as the call runs. A second font command arriving while
      // the dialog is open finds it set, opens nothing and still counts as handled.
      if (!state.session.Dialogs.FontDlgOpen) {
        state.session.Dialogs.FontDlgOpen = true;
        dialogs.OpenStandardFont();
        state.session.Dialogs.FontDlgOpen = false;
      }
      break;
    case cmd::kProductInfo:
      dialogs.OpenProductInfo();
      break;
    case cmd::kLicenceInfo:
      prompts.Message(kLicenceTitle, kLicenceText, BoxIcon::Information);
      break;
    case cmd::kSaveBuffers:
      // Reported as saved only when all five buffers were written.
      if (SaveSessionBuffers(state, prompts) == kChannels)
        state.status.ShowNotice(kBuffersSavedText, 0);
      break;
    case cmd::kSaveSettings:
      if (SaveSettings(state, prompts, windows, parts.ext))
        state.status.ShowNotice(kSettingsSavedText, 0);
      break;
    case cmd::kExit:
      dialogs.CloseControl();
      break;
    case cmd::kArrange:
      // The arrangement dialog is an argument of the call, so it has finished before
      // ApplyArrangeChoice touches a window.
      ApplyArrangeChoice(state, windows, dialogs.Arrange());
      break;
    case cmd::kShowSession1:
    case cmd::kShowSession2:
    case cmd::kShowSession3:
    case cmd::kShowSession4:
    case cmd::kShowMonitor:
    case cmd::kShowEditor:
      windows.Activate(WindowForShowCommand(command));
      break;
    case cmd::kTncAnswer:
      dialogs.ShowTncAnswer();
      break;
    case cmd::kFinishInit:
    case cmd::kResynchronise:
    case cmd::kInitialiseTnc:
      dialogs.RunTncInit(command);
      break;
    case cmd::kMonitorOn:
      HostLink(state, parts.tones)
          .SendHostCmd(0, kMonitorOnCommand, state.settings.EchoTncCommands);
      // MonitorOn records which command was sent last, here and in the case below. It is not
      // derived from an answer of the TNC.
      state.MonitorOn = true;
      break;
    case cmd::kMonitorOff:
      HostLink(state, parts.tones)
          .SendHostCmd(0, kMonitorOffCommand, state.settings.EchoTncCommands);
      state.MonitorOn = false;
      break;
    case cmd::kLinkStatusLine:
      // The refresh has to follow the change, here and in the three switches below, because the
      // menu would otherwise show the previous state.
      parts.links.ToggleLinkStatusLine(prompts);
      dialogs.RefreshMenuStates();
      break;
    case cmd::kNoScrollInMenu:
      Toggle(state.settings.NoScrollInMenu);
      dialogs.RefreshMenuStates();
      break;
    case cmd::kKeepCursor:
      Toggle(state.settings.KeepCursor);
      dialogs.RefreshMenuStates();
      break;
    case cmd::kAdifLog:
      Toggle(state.WriteAdif);
      dialogs.RefreshMenuStates();
      break;
    case cmd::kSessionTiming:
      dialogs.OpenSessionTiming();
      break;
    case cmd::kConnectText:
      // The length is counted in characters, not bytes, so a letter that takes two bytes in UTF-8
      // counts once towards the minimum.
      if (Utf8Length(state.settings.MyCall) < kMyCallMinChars) {
        ShowError(prompts, kNoConnectTitle, kNoConnectText);
      } else {
        dialogs.OpenConnectText();
      }
      break;
    case cmd::kSetMyCall:
      SetMyCall(state, prompts, parts.tncInit);
      break;
    case cmd::kInputSettings:
      dialogs.OpenInputSettings();
      break;
    case cmd::kPortParameters:
      prompts.PortParameters(state.settings);
      break;
    case cmd::kPortReset:
      // Only the answer 1 brings the success box. The redraw below follows in either case.
      if (parts.port.Reset(&prompts) == 1)
        prompts.Information(kPortResetTitle, kPortResetHeading, kPortResetText);
      dialogs.RedrawControl();
      break;
    case cmd::kProgramStatus:
      dialogs.OpenProgramStatus();
      break;
    case cmd::kCurrentChannel:
      // The channel number serves directly as the window id, as it does for sessions 1 to 4 in
      // WindowForHideCommand.
      windows.Activate(state.CurrentChannel);
      break;
    case cmd::kPortDiagnostic:
      PortDiagnostic(parts);
      break;
    case cmd::kLoadEditorFile:
      dialogs.LoadEditorFile();
      break;
    case cmd::kQrvMonitor:
      dialogs.OpenQrvMonitor();
      break;
    // These two are listed so that they end in true. Left to the default they would be reported as
    // unknown commands.
    case cmd::kBlockToClipboard:  // Delete
    case cmd::kBackspace:
      // Nothing in this window.
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace qvrx
