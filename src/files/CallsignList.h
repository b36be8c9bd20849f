// The callsign list QVRX.USR: the operator's directory of stations, one record per station,
// sorted by its record line. A record starts with "=" and the callsign (with its mailbox); its
// field lines follow in any order, each marked by its first character. Texts are code page 850.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/Texts.h"

namespace qvrx {

class Prompts;

// The list as it was before the last insertion.
inline constexpr const char* kCallsignCopyFile = "QVRXUSR.$$$";
// The new list while it is written; renamed to QVRX.USR once it is complete on the disk.
inline constexpr const char* kCallsignNewFile = "QVRXUSR.NEW";
// Control window command "~Rufzeichenliste" (Alt+R).
inline constexpr int kCallsignListCommand = 111;
inline constexpr std::size_t kCallsignLineBuffer = 132;  // lines of up to 131 characters

struct CallsignRecord {
  std::string callsignAtBox;  // "="
  std::string name;           // "!"
  std::string address;        // "%"
  std::string locator;        // "&"
  std::string dok;            // ":"
  std::string ohmField;       // "*"
  std::string note;           // ">"
  bool operator==(const CallsignRecord&) const = default;
};

// The entries of the list box: the text after "=" of every record line, in file order. Empty
// when the file cannot be read.
std::vector<std::string> CallsignEntries();

// Loads record `index` (0-based). An index past the last record leaves every field empty.
// False (after the read-error box) when QVRX.USR cannot be read.
bool ReadCallsignRecord(Prompts& prompts, int index, CallsignRecord& record);

// The index of the first record whose record line holds "=" + text, without regard to case
// (DL1 finds dl1abc); -1 when there is none or the file cannot be read (after the read-error
// box).
int FindCallsign(Prompts& prompts, std::string_view text);

// Copies QVRX.USR line by line to QVRXUSR.$$$. 0 on success, 1 on failure.
int CopyCallsignFile();

// Adds `record` to QVRX.USR before the first record whose record line sorts after it, with its
// callsign upper-cased; every line of the old list is kept once. The new list is written beside
// QVRX.USR and takes its place only when complete: on any failure QVRX.USR is as it was and a
// box names the failing step. 1 on success, 0 on failure.
int InsertToFile(Prompts& prompts, const CallsignRecord& record);

}  // namespace qvrx
