// The commands of the monitor and session windows (popup menu, accelerators, system menu) that
// need no window of their own; the dialogs of other parts of the program are reached through
// ChannelDialogs.
#pragma once

#include <optional>
#include <string>

#include "core/Commands.h"
#include "platform/Charsets.h"

namespace qvrx {

struct ProgramState;
class Prompts;
class TextView;
class Tones;
class WindowSystem;

// The charset a command cmd::kCharsetAuto..kCharsetUtf8 chooses, and the command of a charset.
std::optional<Charset> CharsetForCommand(int command);
int CommandForCharset(Charset charset);

// The window a show command brings forward (WindowSystem ids), or -1.
int WindowForShowCommand(int command);
// True for the commands that go on to the control window (kLoadEditorFile, kCallsignList,
// kQrvMonitor, kConnectText, kSessionTiming, kProgramStatus, kHostModeHelp, kExit).
bool IsControlCommand(int command);

// What the channel windows' commands need of the dialogs and windows of other parts of the
// program. The program implements it once (StationDialogs); a test hands in a scripted fake.
class ChannelDialogs {
 public:
  virtual ~ChannelDialogs() = default;
  // kSendAscii, once a file is chosen: the send dialog 576, and the send when it is accepted.
  virtual void SendAsciiFile(int channel, const std::string& file) = 0;
  // kSendParameters: the send parameter dialog 601 (AsciiDlgChannel is set meanwhile).
  virtual void ChangeSendParameters(int channel) = 0;
  // kConnect: the connect-list dialog 577 (ConnectListOpen is set meanwhile); true when an entry
  // was picked, with the connect command it built (code page 850) and its echo flag.
  virtual bool ConnectList(int channel, std::string& command, int& echo) = 0;
  // kTextFont / kSounds / kChannelInfo: the font dialog, the bells dialog 514, the channel
  // information 608. Called only while the dialog is not open (DialogFlags); the dialogs keep their
  // flags.
  virtual void OpenTextFont(int channel) = 0;
  virtual void OpenSounds(int channel) = 0;
  virtual void OpenChannelInfo(int channel) = 0;
  // kBlockPrint to a printer device (LPT1..LPT3, PRN): the selected text with CR LF line ends.
  virtual void Print(const std::string& device, const std::string& text) = 0;
  // The control window's commands: posted, handled after the current message.
  virtual void PostToControl(int command) = 0;
  // The first paint of a session with LinkStatusLine on: attach the status line and fill it.
  virtual void AttachStatusLine(int channel) = 0;
};

// Runs `command` for the window of `channel`, whose text view is `view`. Returns false for the
// commands that are not handled here (the popup, the input commands, the clipboard commands),
// which the window runs itself.
bool RunChannelCommand(ProgramState& state, Prompts& prompts, Tones& tones, WindowSystem* windows,
                       ChannelDialogs& dialogs, int channel, int command, TextView& view);

// cmd::kConnect without its menu: the checks, QVRX.CON, the connect-list dialog, the command
// it gives and the link-status request soon after.
void ConnectFromList(ProgramState& state, Prompts& prompts, Tones& tones, ChannelDialogs& dialogs,
                     int channel);
// cmd::kSendAscii: the checks, the file dialog and the missing-file box before the send dialog.
void SendAsciiFileCommand(ProgramState& state, Prompts& prompts, ChannelDialogs& dialogs,
                          int channel);

// Texts of the commands' boxes and dialogs (UTF-8).
inline constexpr const char* kConnectFile = "QVRX.CON";
inline constexpr const char* kNoConnectFileText =
    "Sorry - die Connect-Datei kann nicht geöffnet werden,\ndie Connectliste ist deshalb nicht "
    "verfügbar.\n\n";
inline constexpr const char* kAsciiFileTitle = "ASCII-Datei versenden";
inline constexpr const char* kFileNotFoundText = "Tut mir leid, diese Datei kann ich nicht finden.";
inline constexpr const char* kClearBufferText =
    "Soll der Session-Buffer wirklich gelöscht werden ?\n";
inline constexpr const char* kClearBufferTitle = "Session-Buffer %d löschen";
inline constexpr const char* kSaveBlockTitle = "Textblock speichern";
inline constexpr const char* kPrintBlockTitle = "Block drucken";
inline constexpr const char* kMonitorOnCommand = "m usic";
inline constexpr const char* kMonitorOffCommand = "m n";

// True for the names that stand for the system's printer (LPT1..LPT3, PRN, either case).
bool IsPrinterDevice(const std::string& name);

}  // namespace qvrx
