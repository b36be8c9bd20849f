// The record of everything that crossed the line: each frame the program sent, byte-exact, the
// TNC's answers, terminal-mode byte groups, and notes on faults and station actions.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tnc/Text.h"

namespace tncsim {

enum class EntryKind {
  kCommand,   // CMD: host-mode command frame from the program
  kInfo,      // INFO: host-mode information frame from the program
  kTerminal,  // TERM: bytes the program sent while the TNC was in terminal mode
  kIgnored,   // IGNORED: bytes the program sent while the TNC was silent
  kAnswer,    // ANS: host-mode answer frame of the TNC, as it went out
  kEcho,      // ECHO: terminal-mode output of the TNC
  kEvent,     // EVENT: mode changes, faults, station actions
};

struct TranscriptEntry {
  Time time = 0;
  EntryKind kind = EntryKind::kEvent;
  int channel = -1;     // frames and answers
  int code = -1;        // frames (0 info, else command) and answers
  std::string payload;  // frame payload, answer text or data
  std::string raw;      // every byte on the line, header included
  std::string note;     // events; for answers a fault that changed the bytes
  bool FromProgram() const {
    return kind == EntryKind::kCommand || kind == EntryKind::kInfo ||
           kind == EntryKind::kTerminal || kind == EntryKind::kIgnored;
  }
  bool IsFrame() const { return kind == EntryKind::kCommand || kind == EntryKind::kInfo; }
};

const char* EntryKindName(EntryKind kind);

// One line per entry:
//   T+1.250000 CMD ch=1 'L' | 01 01 00 4c
//   T+1.250000 ANS ch=1 code=1 '0 0 0 0 0 4' | 01 01 30 ...
//   T+0.000000 TERM '\x1bJHOST 1\r' | 1b 4a 48 4f 53 54 20 31 0d
//   T+3.000000 EVENT silence 2.000000
// The hex dump after the last " | " is authoritative; the quoted text is for reading.
std::string FormatEntry(const TranscriptEntry& entry);
// Reads a line written by FormatEntry back (payload and raw from the hex dump).
bool ParseEntry(std::string_view line, TranscriptEntry* entry);

class Transcript {
 public:
  Transcript() = default;
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Every completed entry is also written to this file, one line each, flushed at once.
  bool OpenFile(const std::string& path, std::string* error);

  void Add(TranscriptEntry entry);
  // Adds a byte to the open group of its kind (TERM, ECHO, IGNORED), opening one if needed.
  // `ends` closes the group after this byte (CR for input, LF for echo).
  void AddGroupByte(EntryKind kind, char byte, Time time, bool ends);
  void CloseGroups();

  const std::vector<TranscriptEntry>& Entries() const { return entries_; }
  // Keeps at most about `limit` entries in memory (0: all); older ones stay only in the file.
  void SetMemoryLimit(std::size_t limit) { limit_ = limit; }
  std::size_t Dropped() const { return dropped_; }  // entries no longer held in memory
  // Called after every change, e.g. to wake threads waiting for a frame.
  void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

 private:
  void CloseGroup(EntryKind kind);
  void WriteCompleted();
  void Trim();
  int* OpenIndex(EntryKind kind);

  std::vector<TranscriptEntry> entries_;
  std::vector<bool> open_;
  int openTerminal_ = -1, openEcho_ = -1, openIgnored_ = -1;
  std::size_t written_ = 0;
  std::size_t limit_ = 0;
  std::size_t dropped_ = 0;
  std::FILE* file_ = nullptr;
  std::function<void()> listener_;
};

}  // namespace tncsim
