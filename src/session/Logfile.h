// Session logfiles: the channel's one file slot (LogActive, LogFile, LogName, LogBytes) holding a
// file the user chose, filled with the received text as it is fetched, optionally starting with
// the buffer text from the cursor on. The 7plus and GoText capture (session/Capture) opens the
// same slot with OpenLogSlot and closes it with EndCapture.
//
// Files are written as text files: every line feed goes to disk as CR LF, carriage returns stay
// as they are. Every write is flushed, so what was received is on disk even if the program dies.
//
// Everything here runs on the GUI thread (channel window commands and the text fetch).
#pragma once

#include <cstddef>
#include <string_view>

namespace qvrx {

class Prompts;
class TextView;
struct ProgramState;

// The title of the logfile file dialog (UTF-8); the close notice is LogfileClosedInfo.
inline constexpr const char* kLogfileDialogTitle = "Logfile anlegen für Kanal %d";

// The work buffer of WriteCursorLog: a session buffer and its terminator.
inline constexpr std::size_t kCursorLogBufSize = 20001;
inline constexpr int kCursorLogMutexWaitMs = 10000;

// Opens LogName for writing (truncated) or appending, as a regular file only: a name that
// stands for a device, a pipe, a directory or a symbolic link is refused, and opening never
// blocks or takes a terminal. Sets LogActive and LogBytes := 0 and returns 1; on failure
// reports "Log Open Error" (0), leaves the slot free and returns 0.
int OpenLogSlot(ProgramState& state, int channel, bool append);

// Writes `bytes` as they are into the channel's open slot file. A failed write is queued for
// its box (WriteFailures: the file's name and the system's reason), the first time only for the
// file the slot holds; returns false then.
bool WriteLogSlot(ProgramState& state, int channel, std::string_view bytes);

// Writes the view's text from the cursor to the end into the open logfile (line ends as CR LF),
// under the channel's TextMutex; the cursor stays where it was, nothing is selected afterwards.
// Returns the number of characters written (line ends counted once).
int WriteCursorLog(ProgramState& state, int channel, TextView& view);

// Appends received `text` as it is to the channel's LogFile and adds its length to LogBytes.
// A failed write is reported as WriteLogSlot does and the logfile stays open; LogBytes then
// counts only what was written before.
void WriteReceivedToLog(ProgramState& state, int channel, std::string_view text);

// cmd::kLogCreate ("~Anlegen") and kLogCreateFromCursor ("Ab ~Cursor anlegen", fromCursor): the
// file dialog, the question when the file exists (append, overwrite, cancel) and the open. Nothing
// happens while the slot is in use or a logfile dialog is open.
void CreateLogfile(ProgramState& state, Prompts& prompts, int channel, TextView& view,
                   bool fromCursor);

// cmd::kLogClose ("~Schließen"): closes the slot (a running capture too) and shows the file's name
// and the bytes written in the information dialog 720 (LogfileClosedInfo).
void CloseLogfile(ProgramState& state, Prompts& prompts, int channel);

}  // namespace qvrx
