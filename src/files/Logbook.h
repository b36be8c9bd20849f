// The logbook QVRX.LOG: one entry for every connect-status message of the TNC, appended with
// the operator's callsign and the frequency text of the last connect; and the extract of its
// last 100 lines for the log extract dialog.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Texts.h"

namespace qvrx {

class Prompts;
struct ProgramState;

inline constexpr int kLogExtractLines = 100;
inline constexpr std::size_t kLogExtractBuffer = 253;  // lines of up to 252 characters
inline constexpr std::size_t kLogMyCallWidth = 9;
inline constexpr std::size_t kLogQrgWidth = 8;

// What a new logbook starts with (LF line ends; the rule has none after it).
std::string LogbookHeader();
// One entry: a line end, a blank, MYCALL filled to 9, a blank, QRG filled to 8, a blank and
// the status text. A longer MYCALL or QRG is written whole and pushes the columns after it.
std::string LogEntryText(std::string_view mycall, std::string_view qrg,
                         std::string_view statusText);

// Appends one entry to QVRX.LOG in the current directory (all texts code page 850). A missing
// logbook is announced with a box and created with its header. A logbook that cannot be opened
// or written is reported in the status line and left as it was; the first such failure after
// an entry was written also gets a box with the system's reason. True when the entry was
// written.
bool AppendLogEntry(ProgramState& state, Prompts& prompts, std::string_view mycall,
                    std::string_view qrg, std::string_view statusText);

// The last `lines` lines of a logbook in file order, each with its line end (LF), counting a
// line longer than 252 characters as several; nullopt when the file cannot be opened.
std::optional<std::string> ReadLogExtract(const std::string& name = kLogbookFile,
                                          int lines = kLogExtractLines);

// The logbook writer behind ClockWindows::LogConnect: for a connect-status message on `channel` it
// takes MyCall, QrgText and the message at once and appends the entry through `post` (after the
// tick), so that the box about a missing logbook does not hold up the clock. Entries that arrive
// while that box is open are written after it, in their order. All on the GUI thread.
std::function<void(int channel, const std::string& statusText)> LogConnectHook(
    ProgramState& state, Prompts& prompts,
    std::function<void(std::function<void()> work)> post = {});

}  // namespace qvrx
