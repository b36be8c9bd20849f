// The connect list QVRX.CON: prepared connect paths, one a line, each optionally followed by a
// colon, the QRG it is worked on and a comment. Reading the list for dialog 577 and turning a
// chosen line into the TNC's connect command and the QRG for the logbook. Code page 850
// throughout.
//
//   for (const std::string& entry : ReadConnectList(kConnectFile)) list.Add(entry);
//   const ConnectChoice choice = BuildConnectCommand("DB0ABC v DB0XYZ : 438.300 Mailbox");
//   // choice.command == "c DB0ABC v DB0XYZ ", choice.qrg == "438.300"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qvrx {

inline constexpr std::size_t kConnectLineBuffer = 80;  // so at most 79 characters an entry
inline constexpr std::size_t kConnectEntryMax = kConnectLineBuffer - 1;
inline constexpr std::size_t kQrgChars = 8;

// The entries of the list in file order: each line without its line end, a line longer than
// 79 characters as several entries; empty lines and lines that begin with "#" are left out.
// Empty when the file cannot be opened.
std::vector<std::string> ReadConnectList(const std::string& name);

struct ConnectChoice {
  std::string command;  // "c " + the path: everything before the first ":", blanks included
  std::string qrg;      // the first word after the colon, at most 8 characters; empty if none
};

// The command and the QRG of a list entry (taken as at most 79 characters). An entry without
// ":" gives "c " + the whole entry and no QRG.
ConnectChoice BuildConnectCommand(std::string_view entry);

}  // namespace qvrx
