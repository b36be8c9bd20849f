/*
 * Carries out the menu and accelerator commands of a channel window. RunChannelCommand first tries
 * the commands that bring a window forward, then those posted on to the control window, and last a
 * switch over the channel's own commands; false hands the command back to the window. Connecting
 * from the list and sending a file are functions of their own that the switch calls. The steps
 * share the channel's ChannelState and the session's DialogFlags, where a flag set around a dialog
 * turns away a second command that arrives while the dialog runs.
 */
#include "session/ChannelCommands.h"

#include <cstdio>

#include "core/Bounds.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/WindowSystem.h"
#include "hostlink/HostLink.h"
#include "session/Logfile.h"

namespace qvrx {

namespace {

// Loaded into CntDisableCTEXT after a connect command. ChannelInput.cpp holds the same value for
// typed commands, so the two need to change together.
constexpr int kConnectTextPause = 5;
constexpr int kLinkPollSoon = 5;

// MenuOpen is set while a file dialog of a channel command is up.
class MenuOpenScope {
 public:
  // Holds a reference, so the channel must outlive the scope. The destructor clears the flag on
  // every way out, including the early returns in PrintBlock. Two scopes on one channel must not
  // nest, as the inner one would clear the flag for both.
  explicit MenuOpenScope(ChannelState& c) : c_(c) { c_.MenuOpen = true; }
  ~MenuOpenScope() { c_.MenuOpen = false; }
  MenuOpenScope(const MenuOpenScope&) = delete;
  MenuOpenScope& operator=(const MenuOpenScope&) = delete;

 private:
  ChannelState& c_;
};

// The user is asked before the mutex is requested, so the text is not held locked while the
// question is on the screen.
void ClearBuffer(ProgramState& state, Prompts& prompts, int channel, TextView& view) {
  char title[64];
  std::snprintf(title, sizeof title, kClearBufferTitle, channel);
  if (!prompts.YesNo(title, kClearBufferText)) return;
  ChannelState& c = state.channels[channel];
  // The result is kept because only a mutex that was obtained may be released at the end.
  const bool locked = c.TextMutex.Request(10000);
  if (!locked) state.status.ReportInternalError("WindowMessage.DosRequestMutexSem failed.", 0);
  c.TextBuf.clear();
  // TextBuf is emptied first and then given to the view, so that buffer and window agree again
  // before the mutex is released.
  view.SetText(c.TextBuf);
  if (locked) c.TextMutex.Release();
}

void SaveBlock(ProgramState& state, Prompts& prompts, int channel, TextView& view) {
  MenuOpenScope open(state.channels[channel]);
  std::string name;
  if (SaveAsFileDlg(prompts, name, kSaveBlockTitle, state.settings.BlockFileMask))
    WriteSelection(state, prompts, view, name, false);
}

// The name decides the way out: a printer device gets the selection through dialogs.Print, any
// other name is taken as a file and goes to WriteSelection.
void PrintBlock(ProgramState& state, Prompts& prompts, ChannelDialogs& dialogs, int channel,
                TextView& view) {
  MenuOpenScope open(state.channels[channel]);
  std::string name = state.settings.PrinterDevice;
  if (!prompts.FileName(kPrintBlockTitle, name, false, state.saveWordWrap)) return;
  // Kept before the name is examined, so a file name entered here is also what the next print
  // dialog starts with. A cancelled dialog leaves the setting alone.
  state.settings.PrinterDevice = name;
  if (!IsPrinterDevice(name)) {
    WriteSelection(state, prompts, view, name, true);
    return;
  }
  dialogs.Print(name, view.ExportSelection());
}

}  // namespace

// Every id returned for a show command must be 0 or more, since RunChannelCommand takes a negative
// result to mean that the command is something else.
int WindowForShowCommand(int command) {
  switch (command) {
    case cmd::kShowMonitor:
      return kWinMonitor;
    case cmd::kShowSession1:
      return 1;
    case cmd::kShowSession2:
      return 2;
    case cmd::kShowSession3:
      return 3;
    case cmd::kShowSession4:
      return 4;
    case cmd::kShowEditor:
      return kWinEditor;
    case cmd::kControlWindow:
      return kWinControl;
    default:
      return -1;
  }
}

// RunChannelCommand asks this before its switch, so a case there for one of these commands would
// never be reached.
bool IsControlCommand(int command) {
  switch (command) {
    case cmd::kLoadEditorFile:
    case cmd::kCallsignList:
    case cmd::kQrvMonitor:
    case cmd::kConnectText:
    case cmd::kSessionTiming:
    case cmd::kProgramStatus:
    case cmd::kHostModeHelp:
    case cmd::kExit:
      return true;
    default:
      return false;
  }
}

// Compares the whole name in a copy, leaving the caller's spelling as it is: "lpt1" matches, while
// "LPT1.TXT" counts as a file.
bool IsPrinterDevice(const std::string& name) {
  std::string upper = name;
  UpperCase(upper);
  return upper == "LPT1" || upper == "LPT2" || upper == "LPT3" || upper == "PRN";
}

void ConnectFromList(ProgramState& state, Prompts& prompts, Tones& tones, ChannelDialogs& dialogs,
                     int channel) {
  ChannelState& c = state.channels[channel];
  // Leaving here changes nothing, not even the link poll counter.
  if (state.session.Dialogs.ConnectListOpen || !state.TncSynced.load() ||
      !LinkIdle(c.LinkState.load()))
    return;
  if (!FileExists(kConnectFile)) {
    ShowError(prompts, kConnectFile, kNoConnectFileText);
    return;
  }
  std::string command;
  int echo = 0;
  // The dialog is open (its menu item disabled) while it runs.
  state.session.Dialogs.ConnectListOpen = true;
  const bool picked = dialogs.ConnectList(channel, command, echo);
  state.session.Dialogs.ConnectListOpen = false;
  // An entry that yields an empty command sends nothing and leaves the connect text counter as it
  // was.
  if (picked && !command.empty()) {
    HostLink(state, tones).SendHostCmd(channel, command, echo);
    c.CntDisableCTEXT = kConnectTextPause;
  }
  // Reached after a cancelled dialog too. The counter is put 5 short of the interval, so an
  // interval of 60 gives 55 and the next request is near.
  c.CntLinkPoll =
      InRange(state, kLinkPollIntervalRange, state.settings.LinkPollInterval) - kLinkPollSoon;
}

void SendAsciiFileCommand(ProgramState& state, Prompts& prompts, ChannelDialogs& dialogs,
                          int channel) {
  DialogFlags& d = state.session.Dialogs;
  // AsciiDlgChannel names the channel whose dialog is up, with 0 for none, so one field guards all
  // channels: while it holds 2, a request from channel 3 returns here.
  if (state.channels[channel].SendActive || d.AsciiDlgChannel != 0) return;
  d.AsciiDlgChannel = channel;
  std::string file;
  if (OpenFileDlg(prompts, file, kAsciiFileTitle, state.settings.AsciiFileMask)) {
    if (!FileExists(file)) {
      ShowError(prompts, file, kFileNotFoundText);
    } else {
      dialogs.SendAsciiFile(channel, file);
    }
  }
  // Cancelling, a missing file and a finished send dialog all come through here; a return added
  // above would leave the command blocked on every channel.
  d.AsciiDlgChannel = 0;
}

bool RunChannelCommand(ProgramState& state, Prompts& prompts, Tones& tones, WindowSystem* windows,
                       ChannelDialogs& dialogs, int channel, int command, TextView& view) {
  ChannelState& c = state.channels[channel];
  DialogFlags& d = state.session.Dialogs;
  if (const int win = WindowForShowCommand(command); win >= 0) {
    // Without a window system the command still counts as handled.
    if (windows) windows->Activate(win);
    return true;
  }
  if (IsControlCommand(command)) {
    dialogs.PostToControl(command);
    return true;
  }
  switch (command) {
    case cmd::kLogCreate:
    case cmd::kLogCreateFromCursor:
      CreateLogfile(state, prompts, channel, view, command == cmd::kLogCreateFromCursor);
      break;
    case cmd::kLogClose:
      CloseLogfile(state, prompts, channel);
      break;
    case cmd::kSendAscii:
      SendAsciiFileCommand(state, prompts, dialogs, channel);
      break;
    case cmd::kSendParameters:
      // The reverse of kSendAscii: parameters can be changed only while a send runs. Both use
      // AsciiDlgChannel, so neither dialog opens over the other.
      if (c.SendActive && d.AsciiDlgChannel == 0) {
        d.AsciiDlgChannel = channel;
        dialogs.ChangeSendParameters(channel);
        d.AsciiDlgChannel = 0;
      }
      break;
    case cmd::kConnect:
      ConnectFromList(state, prompts, tones, dialogs, channel);
      break;
    case cmd::kMonitorOn:
      // Goes out on channel 0 whichever window gave the command, because monitoring belongs to the
      // program as a whole.
      HostLink(state, tones).SendHostCmd(0, kMonitorOnCommand, state.settings.EchoTncCommands);
      state.MonitorOn = true;
      break;
    case cmd::kMonitorOff:
      HostLink(state, tones).SendHostCmd(0, kMonitorOffCommand, state.settings.EchoTncCommands);
      state.MonitorOn = false;
      break;
    case cmd::kClearBuffer:
      ClearBuffer(state, prompts, channel, view);
      break;
    case cmd::kBlockSave:
      SaveBlock(state, prompts, channel, view);
      break;
    case cmd::kBlockPrint:
      PrintBlock(state, prompts, dialogs, channel, view);
      break;
    case cmd::kTextFont:
      // The flag is only tested here, unlike AsciiDlgChannel, which is set and cleared around its
      // dialog.
      if (!d.FontDlgOpen) dialogs.OpenTextFont(channel);
      break;
    case cmd::kSounds:
      if (!d.BellsDlgOpen) dialogs.OpenSounds(channel);
      break;
    case cmd::kChannelInfo:
    case cmd::kChannelInfoKey:
      if (!d.ChannelInfoOpen) dialogs.OpenChannelInfo(channel);
      break;
    case cmd::kRemoteAllowed:
      // The channel's switch is its setting too, so that it is kept in QVRX.INI.
      c.RemoteAllowed = !c.RemoteAllowed.load();
      state.settings.Channel[channel].RemoteAllowed = static_cast<std::uint16_t>(c.RemoteAllowed);
      break;
    case cmd::kCharsetAuto:
    case cmd::kCharsetCp850:
    case cmd::kCharsetCp437:
    case cmd::kCharsetLatin1:
    case cmd::kCharsetUtf8:
      // The line being received is judged afresh under the new choice.
      c.StationCharset = *CharsetForCommand(command);
      c.AutoLineCharset = Charset::Auto;
      c.AutoTail.clear();
      break;
    default:
      return false;
  }
  return true;
}

std::optional<Charset> CharsetForCommand(int command) {
  if (command < cmd::kCharsetAuto || command > cmd::kCharsetUtf8) return std::nullopt;
  // Works by offset, so the command ids must be consecutive and in the order of the Charset
  // values: kCharsetAuto + 2 gives the value 2. CommandForCharset is the inverse and depends on
  // the same order.
  return static_cast<Charset>(command - cmd::kCharsetAuto);
}

int CommandForCharset(Charset charset) { return cmd::kCharsetAuto + static_cast<int>(charset); }

}  // namespace qvrx
