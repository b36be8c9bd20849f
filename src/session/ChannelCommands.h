// The commands of the monitor and session windows (popup menu, accelerators, system menu) that
// need no window of their own; the dialogs of other parts of the program are reached through
// ChannelDialogs.
#pragma once

#include <optional>
#include <string>

#include "platform/Charsets.h"

namespace qvrx {

struct ProgramState;
class Prompts;
class TextView;
class Tones;
class WindowSystem;

// Command ids of the channel windows.
namespace cmd {
inline constexpr int kPopup = 100;
inline constexpr int kChannelInfoKey = 101;
inline constexpr int kExit = 103;
inline constexpr int kLogCreate = 105;
inline constexpr int kLogCreateFromCursor = 106;
inline constexpr int kSendAscii = 107;
inline constexpr int kSendParameters = 108;
inline constexpr int kLogClose = 109;
inline constexpr int kLoadEditorFile = 110;
inline constexpr int kCallsignList = 111;
inline constexpr int kChannelInfo = 112;
inline constexpr int kShowEditor = 121;
inline constexpr int kShowMonitor = 124;
inline constexpr int kShowSession1 = 126;
inline constexpr int kShowSession2 = 129;
inline constexpr int kShowSession3 = 131;
inline constexpr int kShowSession4 = 133;
inline constexpr int kControlWindow = 139;
inline constexpr int kBlockToClipboard = 145;
inline constexpr int kClearBuffer = 168;
inline constexpr int kBlockSave = 170;
inline constexpr int kBlockPrint = 171;
inline constexpr int kBufferToClipboard = 172;
inline constexpr int kSounds = 183;
inline constexpr int kTextFont = 184;
inline constexpr int kQrvMonitor = 188;
inline constexpr int kConnectText = 189;
inline constexpr int kMonitorOn = 191;
inline constexpr int kMonitorOff = 192;
inline constexpr int kCommandInput = 194;
inline constexpr int kTextInput = 196;
inline constexpr int kConnect = 198;
inline constexpr int kSessionTiming = 199;
inline constexpr int kBlockMenu = 201;
inline constexpr int kRemoteAllowed = 203;
inline constexpr int kProgramStatus = 212;
inline constexpr int kHostModeHelp = 213;
inline constexpr int kFileTransferMenu = 215;
// The station's charset (submenu "Zeichensatz"): ids of the program's own, one per Charset in
// its order.
inline constexpr int kCharsetAuto = 950;
inline constexpr int kCharsetCp850 = 951;
inline constexpr int kCharsetCp437 = 952;
inline constexpr int kCharsetLatin1 = 953;
inline constexpr int kCharsetUtf8 = 954;
}  // namespace cmd

// The charset a command 950..954 chooses, and the command of a charset.
std::optional<Charset> CharsetForCommand(int command);
int CommandForCharset(Charset charset);

// The window a show command brings forward (WindowSystem ids), or -1.
int WindowForShowCommand(int command);
// True for the commands that go on to the control window (110, 111, 188, 189, 199, 212, 213, 103).
bool IsControlCommand(int command);

// What the channel windows' commands need of the dialogs and windows of other parts of the
// program. The program implements it once (StationDialogs); a test hands in a scripted fake.
class ChannelDialogs {
 public:
  virtual ~ChannelDialogs() = default;
  // 107, once a file is chosen: the send dialog 576, and the send when it is accepted.
  virtual void SendAsciiFile(int channel, const std::string& file) = 0;
  // 108: the send parameter dialog 601 (AsciiDlgChannel is set meanwhile).
  virtual void ChangeSendParameters(int channel) = 0;
  // 198: the connect-list dialog 577 (ConnectListOpen is set meanwhile); true when an entry
  // was picked, with the connect command it built (code page 850) and its echo flag.
  virtual bool ConnectList(int channel, std::string& command, int& echo) = 0;
  // 184 / 183 / 112: the font dialog, the bells dialog 514, the channel information 608.
  // Called only while the dialog is not open (DialogFlags); the dialogs keep their flags.
  virtual void OpenTextFont(int channel) = 0;
  virtual void OpenSounds(int channel) = 0;
  virtual void OpenChannelInfo(int channel) = 0;
  // 171 to a printer device (LPT1..LPT3, PRN): the selected text with CR LF line ends.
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

// Command 198 without its menu: the checks, QVRX.CON, the connect-list dialog, the command
// it gives and the link-status request soon after.
void ConnectFromList(ProgramState& state, Prompts& prompts, Tones& tones, ChannelDialogs& dialogs,
                     int channel);
// Command 107: the checks, the file dialog and the missing-file box before the send dialog.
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
