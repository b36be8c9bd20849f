// The commands of the control window (its menu, accelerators and buttons, and the commands the
// channel windows and the worker post to it). The windows and dialogs are reached only through
// ControlDialogs, which the Qt side implements once. A test drives it directly:
//   RunControlCommand(parts, dialogs, cmd::kMonitorOn);
#pragma once

#include "control/SettingsStore.h"
#include "core/Commands.h"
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

// What the commands need of the windows and dialogs, which live above this layer. The program
// implements it once (StationDialogs); a test hands in a recording fake.
class ControlDialogs {
 public:
  virtual ~ControlDialogs() = default;
  // kExit: the close message to the control window (it runs the exit sequence).
  virtual void CloseControl() = 0;
  // kArrange: the arrangement dialog 554; its result.
  virtual int Arrange() = 0;
  // The hide commands: the hidden window goes to the bottom of the z-order.
  virtual void LowerWindow(int win) = 0;
  // kClearMonitor..kClearSession4: a command for a channel window, handled after the current
  // one (kClearBuffer clears).
  virtual void PostToChannel(int channel, int command) = 0;
  // kTncAnswer: the TNC answer dialog 620, or a refresh of it while it is open.
  virtual void ShowTncAnswer() = 0;
  // kFinishInit, kResynchronise, kInitialiseTnc: the TNC initialisation.
  virtual void RunTncInit(int command) = 0;
  // The menu states are refreshed after a switch changed.
  virtual void RefreshMenuStates() = 0;
  // kSessionTiming: the poll timing dialog 603 with the switches kept in QVRX.EXT.
  virtual void OpenSessionTiming() = 0;
  // kInputSettings, kProgramStatus: the input settings and the program status.
  virtual void OpenInputSettings() = 0;
  virtual void OpenProgramStatus() = 0;
  // kPortReset: the whole control window is redrawn.
  virtual void RedrawControl() = 0;
  // kSevenPlusParameters: the GoText and 7plus settings dialog 780.
  virtual void OpenCaptureSettings() = 0;
  // kCallsignList, kLogExtract: the callsign list and the log extract, once their files were found.
  virtual void OpenCallsignList() = 0;
  virtual void OpenLogExtract() = 0;
  // kStandardFont, kHostModeHelp, kProductInfo: the font dialog for DialogFont (run with
  // FontDlgOpen set), the host-mode help 589 (once HOSTMODE.HLP is found), the product information
  // 500.
  virtual void OpenStandardFont() = 0;
  virtual void OpenHostModeHelp() = 0;
  virtual void OpenProductInfo() = 0;
  // kLoadEditorFile: the file dialog "Datei in Editor laden" and loading the file into the editor.
  virtual void LoadEditorFile() = 0;
  // kQrvMonitor: the QRV monitor dialog 646.
  virtual void OpenQrvMonitor() = 0;
  // kConnectText: the connect-text dialog 710 (only with a MYCALL of more than 3 characters).
  virtual void OpenConnectText() = 0;
};

// Runs `command`. False for a command the control window does not know (nothing happens).
bool RunControlCommand(const ControlParts& parts, ControlDialogs& dialogs, int command);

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
