// The commands of the monitor and session windows (popup menu, accelerators, system menu) that
// need no window of their own, and the entry points through which the dialogs of other parts
// of the program are reached. The control side fills the entry points; an empty one does
// nothing.
#pragma once

#include <functional>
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

struct ChannelCommands {
  // 107, once a file is chosen: the send dialog 576, and the send when it is accepted.
  std::function<void(int channel, const std::string& file)> sendAsciiFile;
  // 108: the send parameter dialog 601 (AsciiDlgChannel is set meanwhile).
  std::function<void(int channel)> changeSendParameters;
  // 198: the connect-list dialog 577 (ConnectListOpen is set meanwhile); true when an entry
  // was picked, with the connect command it built (code page 850) and its echo flag.
  std::function<bool(int channel, std::string& command, int& echo)> connectList;
  // 184 / 183 / 112: the font dialog, the bells dialog 514, the channel information 608.
  // Called only while the dialog is not open (DialogFlags); the dialogs keep their flags.
  std::function<void(int channel)> textFont;
  std::function<void(int channel)> sounds;
  std::function<void(int channel)> channelInfo;
  // 171 to a printer device (LPT1..LPT3, PRN): the selected text with CR LF line ends.
  std::function<void(const std::string& device, const std::string& text)> printText;
  // The control window's commands: posted, handled after the current message.
  std::function<void(int command)> postToControl;
  // The first paint of a session with LinkStatusLine on: attach the status line and fill it.
  std::function<void(int channel)> attachStatusLine;
};

// Runs `command` for the window of `channel`, whose text view is `view`. Returns false for the
// commands that are not handled here (the popup, the input commands, the clipboard commands),
// which the window runs itself.
bool RunChannelCommand(ProgramState& state, Prompts& prompts, Tones& tones, WindowSystem* windows,
                       const ChannelCommands& commands, int channel, int command, TextView& view);

// cmd::kConnect without its menu: the checks, QVRX.CON, the connect-list dialog, the command
// it gives and the link-status request soon after.
void ConnectFromList(ProgramState& state, Prompts& prompts, Tones& tones,
                     const ChannelCommands& commands, int channel);
// cmd::kSendAscii: the checks, the file dialog and the missing-file box before the send dialog.
void SendAsciiFileCommand(ProgramState& state, Prompts& prompts, const ChannelCommands& commands,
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
