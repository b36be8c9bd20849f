// The commands of the control window (its menu, accelerators and buttons, and the commands the
// channel windows and the worker post to it). The windows and dialogs are reached only through
// the hooks, which the Qt side fills; an empty hook does nothing. A test drives it directly:
//   RunControlCommand(parts, hooks, cmd::kMonitorOn);
#pragma once

#include <functional>

#include "control/SettingsStore.h"
#include "core/Texts.h"
#include "hostlink/LinkEvents.h"
#include "session/ChannelCommands.h"
#include "session/MenuStates.h"

namespace qvrx {

class LinkStatusLine;
class Port;
class Prompts;
class TncInit;
class Tones;
class WindowSystem;
struct ProgramState;

// Command ids of the control window besides those the channel windows share (ChannelCommands.h),
// the menu states (MenuStates.h) and the worker (LinkEvents.h).
namespace cmd {
inline constexpr int kSaveBuffers = 102;
inline constexpr int kSaveSettings = 113;
inline constexpr int kLogExtract = 114;
inline constexpr int kArrange = 119;
inline constexpr int kHideEditor = 122;
inline constexpr int kHideMonitor = 125;
inline constexpr int kHideSession1 = 127;
inline constexpr int kHideSession2 = 130;
inline constexpr int kHideSession3 = 132;
inline constexpr int kHideSession4 = 134;
inline constexpr int kCurrentChannel = 140;  // Tab
inline constexpr int kPortDiagnostic = 150;  // Alt+C
inline constexpr int kClearMonitor = 160;    // 161..164 clear sessions 1..4
inline constexpr int kClearSession1 = 161;
inline constexpr int kClearSession2 = 162;
inline constexpr int kClearSession3 = 163;
inline constexpr int kClearSession4 = 164;
inline constexpr int kStandardFont = menu::kStandardFont;
inline constexpr int kInputSettings = 176;
inline constexpr int kPortParameters = 181;
inline constexpr int kPortReset = 182;
inline constexpr int kSetMyCall = 186;
inline constexpr int kTncAnswer = kCmdTncAnswer;
inline constexpr int kLinkStatusLine = menu::kLinkStatusLine;
inline constexpr int kNoScrollInMenu = menu::kNoScrollInMenu;
inline constexpr int kKeepCursor = menu::kKeepCursor;
inline constexpr int kAdifLog = menu::kAdifLog;
inline constexpr int kSevenPlusParameters = 202;
inline constexpr int kProductInfo = 211;
inline constexpr int kLicenceInfo = 214;
inline constexpr int kBackspace = 400;
}  // namespace cmd

// The parts of the program the commands work on.
struct ControlParts {
  ProgramState& state;
  Prompts& prompts;
  Tones& tones;
  WindowSystem& windows;
  Port& port;
  TncInit& tncInit;
  LinkStatusLine& links;
  ExtSettingsRef ext{};  // QVRX.EXT, saved with the settings
};

// What the commands need from the windows and dialogs.
struct ControlCommandHooks {
  // 103: the close message to the control window (it runs the exit sequence).
  std::function<void()> closeControl;
  // 119: the arrangement dialog 554; its result.
  std::function<int()> arrange;
  // The hide commands: the hidden window goes to the bottom of the z-order.
  std::function<void(int win)> lowerWindow;
  // 160..164: a command for a channel window, handled after the current one (168 clears).
  std::function<void(int channel, int command)> postToChannel;
  // 187: the TNC answer dialog 620, or a refresh of it while it is open.
  std::function<void()> tncAnswer;
  // 193, 195, 197: the TNC initialisation.
  std::function<void(int command)> tncInit;
  // The menu states are refreshed after a switch changed.
  std::function<void()> refreshMenuStates;
  // 199, 176, 212: the poll timing, input settings and program status dialogs.
  std::function<void()> sessionTiming;
  std::function<void()> inputSettings;
  std::function<void()> programStatus;
  // 182: the whole control window is redrawn.
  std::function<void()> redrawControl;
  // 202: the GoText and 7plus settings dialog 780.
  std::function<void()> captureSettings;
  // 111, 114: the callsign list and the log extract, whose dialogs live above this layer.
  // Without them only the file is checked.
  std::function<void()> callsignList{};
  std::function<void()> logExtract{};
  // 175, 213, 211: the font dialog for DialogFont (run with FontDlgOpen set), the host-mode
  // help 589 (once HOSTMODE.HLP is found), the product information 500.
  std::function<void()> standardFont{};
  std::function<void()> hostModeHelp{};
  std::function<void()> productInfo{};
  // 110: the file dialog "Datei in Editor laden" and loading the file into the editor.
  std::function<void()> loadEditorFile{};
  // 188: the QRV monitor dialog 646.
  std::function<void()> qrvMonitor{};
  // 189: the connect-text dialog 710 (only with a MYCALL of more than 3 characters).
  std::function<void()> connectText{};
};

// Runs `command`. False for a command the control window does not know (nothing happens).
bool RunControlCommand(const ControlParts& parts, const ControlCommandHooks& hooks, int command);

// The window a hide command hides (WindowSystem ids), or -1.
int WindowForHideCommand(int command);

// Texts of the commands' boxes (UTF-8).
inline constexpr const char* kNoCallsignFileText =
    "Sorry - die Rufzeichen-Datei kann nicht geöffnet werden";
inline constexpr const char* kCannotOpenText =
    "Tut mir leid, diese Datei kann nicht geöffnet werden.";
inline constexpr const char* kBuffersSavedText = "Buffer gespeichert";
inline constexpr const char* kSettingsSavedText = "Settings gespeichert";
inline constexpr const char* kNoConnectTitle = "Connect nicht möglich";
inline constexpr const char* kNoConnectText =
    "Sorry - ohne gültiges Rufzeichen kann keine Verbindung aufgebaut werden. Bitte zuerst die "
    "Einstellung für MYCALL vornehmen !";
inline constexpr const char* kPortResetTitle = "Schnittstellen-Reset";
inline constexpr const char* kPortResetHeading = "Information:";
inline constexpr const char* kPortResetText = "Die serielle Schnittstelle wurde zurückgesetzt.";
inline constexpr const char* kLicenceTitle = "Quorvex/2";
inline constexpr const char* kLicenceText =
    "Quorvex/2 darf von Funkamateuren frei benutzt und unverändert weitergegeben werden, "
    "solange dafür kein Geld verlangt wird.\n\nDas Programm wird ohne jede Gewähr geliefert: "
    "Für Schäden, die durch seinen Gebrauch entstehen, wird keine Haftung übernommen.\n\n";

}  // namespace qvrx
