// The rules of the two input dialogs that need no window: the command history, the text
// history of each channel, the echo switch at opening, the status and column texts, the
// control characters the text dialog inserts, and turning the text field's displayed lines
// into the carriage-return separated line that is sent.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace qvrx {

struct ProgramState;
struct Settings;
struct SessionState;
class Prompts;

inline constexpr int kCmdHistorySlots = 16;            // slots 1..15 are used
inline constexpr int kCommandMaxChars = 130;           // entry field 553
inline constexpr int kTextMaxChars = 250;              // input field 588
inline constexpr std::size_t kTextHistoryMax = 1999;   // TextHistory holds 2000 with its zero
inline constexpr std::size_t kTextHistoryKeep = 1744;  // above this the oldest 256 go
inline constexpr std::size_t kTextHistoryDrop = 256;
inline constexpr std::size_t kInputLineMax = 1999;

// Dialog controls and commands of the input dialogs.
namespace input {
inline constexpr int kCommandDialog = 659;
inline constexpr int kTextDialog = 552;
inline constexpr int kSettingsDialog = 750;
inline constexpr int kCommandEntry = 553;
inline constexpr int kCommandList = 578;
inline constexpr int kTextField = 588;
inline constexpr int kHistoryField = 725;
inline constexpr int kEnter = 501;
inline constexpr int kCancel = 513;
inline constexpr int kEcho = 593;
inline constexpr int kStatus = 507;
inline constexpr int kColumns = 556;
// Dialog 750.
inline constexpr int kRememberEcho = 593;
inline constexpr int kAutoResize = 532;
inline constexpr int kCrSendsAtOnce = 765;
inline constexpr int kTextHistoryOn = 755;
inline constexpr int kCmdHistoryOn = 756;
inline constexpr int kMax80Columns = 770;
inline constexpr int kEndWithCtrlEnter = 751;
inline constexpr int kEndWithReturn = 148;
}  // namespace input

// The status text "(%d) %s: %d" of either dialog, and the one it shows until the first change.
std::string InputStatusText(int channel, bool command, int count);
inline constexpr const char* kInitialInputStatus = "(1) Txt: 000";
// The column count "[%d]" of the text dialog.
std::string ColumnCountText(int columns);

// The echo box at opening: the remembered state with RememberEcho, else on for text and off
// for commands.
bool EchoAtOpen(const Settings& settings, const SessionState& session, bool command);

// The character a control-key command (cmd::kCtrlC ...) inserts, 0 for any other command.
char ControlCharForCommand(int command);

// A new command into slots 1..15 unless it equals slot 1: the others move down one place and
// slot 15 is lost. An empty command is not remembered.
void RememberCommand(std::array<std::string, kCmdHistorySlots>& history, const std::string& line);

// A sent text into a channel's history: above 1744 characters the oldest 256 go, then a line
// feed and the text are appended; the history never passes 1999 characters (older text goes).
void RememberText(std::string& history, const std::string& line);

// The line that is sent for the text field's displayed lines (each without its line break): a
// carriage return after every displayed line but the last, whether it ended with a line break
// or was wrapped by the field. Carriage returns and line feeds inside are dropped.
std::string JoinDisplayedLines(const std::vector<std::string>& lines);

// What an accepted input dialog sends: the line (a command in code page 850, a text in the
// station's sending charset) and whether it is echoed.
struct AcceptedInput {
  std::string line;
  bool echo = false;
};

// "E~ingabe" of the command dialog: nothing, with the box, when the TNC is not synchronised
// (the dialog stays open); otherwise the line (at most 130 characters) and its echo, with the
// echo memory and the history set.
std::optional<AcceptedInput> AcceptCommandInput(ProgramState& state, Prompts& prompts,
                                                const std::string& entry, bool echo);
// The same for the text dialog with its displayed lines (UTF-8): the line is them in the
// current channel's sending charset (SendCharset), characters it lacks as "?", counted in the
// channel's UnencodedChars and the status text; the TextHistory keeps code page 850.
std::optional<AcceptedInput> AcceptTextInput(ProgramState& state, Prompts& prompts,
                                             const std::vector<std::string>& lines, bool echo);

// The status text after characters went out as "?": channel, count so far, charset name.
std::string UnencodedStatusText(int channel, int count, const char* charsetName);

// The box of a refused "E~ingabe" (UTF-8).
inline constexpr const char* kNotSyncedTitle = "TNC ist nicht synchronisiert";
inline constexpr const char* kNotSyncedText =
    "ACHTUNG: Im Moment ist die Verbindung zum TNC unterbrochen. Bitte warten Sie, bis der TNC "
    "wieder synchronisiert ist und probieren es dann noch einmal.\n\n";

}  // namespace qvrx
