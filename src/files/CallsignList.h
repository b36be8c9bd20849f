// The callsign list QVRX.USR: the operator's directory of stations, one record per station,
// sorted by its record line. A record starts with "=" and the callsign (with its mailbox); its
// field lines follow in any order, each marked by its first character. Texts are code page 850.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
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

// The list for browsing a large QVRX.USR: one pass over the file notes where every kBlock-th
// record line starts; entries and records are read from there when they are asked for, the
// entries of a few blocks kept. The file stays open while the index lives, so what is read
// is the list as it was when the index was made, even once the file has been replaced.
// Entries, records and searches are those of CallsignEntries, ReadCallsignRecord and
// FindCallsign on that list.
class CallsignIndex {
 public:
  static constexpr std::size_t kBlock = 64;
  static constexpr std::size_t kCachedBlocks = 16;

  CallsignIndex() = default;
  ~CallsignIndex();
  CallsignIndex(const CallsignIndex&) = delete;
  CallsignIndex& operator=(const CallsignIndex&) = delete;

  // Indexes `name` afresh. False when it cannot be opened or read: the index is then empty.
  bool Open(const char* name = kCallsignFile);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  std::size_t Size() const { return count_; }
  // The text after "=" of record `index`; empty past the last one or when the file cannot be
  // read.
  std::string Entry(std::size_t index);
  // As ReadCallsignRecord; false when the file cannot be read.
  bool ReadRecord(std::size_t index, CallsignRecord& record);
  // As FindCallsign: the index or -1; nothing when the file cannot be read.
  std::optional<int> Find(std::string_view text);

 private:
  struct Block {
    std::size_t number;
    std::vector<std::string> entries;
    std::vector<std::int64_t> starts;  // where each record line starts
  };
  // The block holding record `index`, read when it is not kept; nullptr past the end or when
  // the file cannot be read.
  const Block* BlockOf(std::size_t index);

  int fd_ = -1;
  std::size_t count_ = 0;
  std::vector<std::int64_t> checkpoints_;  // the start of records 0, kBlock, 2 * kBlock, ...
  std::list<Block> cache_;                 // the most recently used first
};

}  // namespace qvrx
