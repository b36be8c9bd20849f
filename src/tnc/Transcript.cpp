/*
 * Records line traffic as a list of entries, gathers single bytes into open groups, and turns
 * entries into text lines and back. With a file open, completed entries are written in list order,
 * and only written ones may then be cut from memory. The entry list, its parallel open flags, the
 * three group indexes and the count of written entries refer to the same positions and must change
 * together.
 */
#include "tnc/Transcript.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tncsim {

namespace {

constexpr std::size_t kGroupLimit = 256;

struct KindName {
  EntryKind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {
    {EntryKind::kCommand, "CMD"},     {EntryKind::kInfo, "INFO"},  {EntryKind::kTerminal, "TERM"},
    {EntryKind::kIgnored, "IGNORED"}, {EntryKind::kAnswer, "ANS"}, {EntryKind::kEcho, "ECHO"},
    {EntryKind::kEvent, "EVENT"},
};

bool ParseHex(std::string_view text, std::string* out) {
  out->clear();
  for (std::string_view word : SplitWords(text)) {
    if (word.size() != 2) return false;
    char* end = nullptr;
    std::string digits(word);
    long v = std::strtol(digits.c_str(), &end, 16);
    if (*end != '\0') return false;
    *out += static_cast<char>(v);
  }
  return true;
}

}  // namespace

const char* EntryKindName(EntryKind kind) {
  for (const KindName& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

std::string FormatEntry(const TranscriptEntry& e) {
  std::string line = "T+" + FormatSeconds(e.time) + " " + EntryKindName(e.kind);
  switch (e.kind) {
    case EntryKind::kCommand:
    case EntryKind::kInfo:
      line += " ch=" + std::to_string(e.channel) + " " + QuoteBytes(e.payload);
      break;
    case EntryKind::kAnswer:
      line += " ch=" + std::to_string(e.channel) + " code=" + std::to_string(e.code);
      if (e.code != 0) line += " " + QuoteBytes(e.payload);
      if (!e.note.empty()) line += " [" + e.note + "]";
      break;
    case EntryKind::kTerminal:
    case EntryKind::kEcho:
    case EntryKind::kIgnored:
      line += " " + QuoteBytes(e.raw);
      break;
    case EntryKind::kEvent:
      // Events have no bytes on the line, so they end here without a hex dump.
      return line + " " + e.note;
  }
  return line + " | " + HexDump(e.raw);
}

// The entry is reset first and filled as parsing goes on, so after a false return it may hold only
// some fields.
bool ParseEntry(std::string_view line, TranscriptEntry* e) {
  *e = TranscriptEntry();
  if (line.substr(0, 2) != "T+") return false;
  std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  if (!ParseSeconds(line.substr(2, space - 2), &e->time)) return false;
  std::size_t kindEnd = line.find(' ', space + 1);
  std::string_view kind = line.substr(
      space + 1, kindEnd == std::string_view::npos ? std::string_view::npos : kindEnd - space - 1);
  bool known = false;
  for (const KindName& k : kKindNames) {
    if (kind == k.name) {
      e->kind = k.kind;
      known = true;
    }
  }
  if (!known) return false;
  if (e->kind == EntryKind::kEvent) {
    if (kindEnd != std::string_view::npos) e->note = std::string(line.substr(kindEnd + 1));
    return true;
  }
  // Searched from the right, since the quoted text may itself contain the separator, while the
  // dump holds only two-digit words.
  std::size_t bar = line.rfind(" | ");
  if (bar == std::string_view::npos || !ParseHex(line.substr(bar + 3), &e->raw)) return false;
  std::string_view fields = line.substr(kindEnd + 1, bar - kindEnd - 1);
  // Takes the first match, so a key must stand before the quoted payload, as FormatEntry places
  // it; a missing key gives -1.
  auto number = [&](std::string_view key) {
    std::size_t at = fields.find(key);
    return at == std::string_view::npos
               ? -1
               : std::atoi(std::string(fields.substr(at + key.size())).c_str());
  };
  switch (e->kind) {
    case EntryKind::kCommand:
    case EntryKind::kInfo:
      e->channel = number("ch=");
      e->code = e->raw.size() > 1 ? static_cast<unsigned char>(e->raw[1]) : -1;
      // Three header bytes precede the payload: 01 01 00 4c gives code 1 and payload 'L'.
      e->payload = e->raw.size() > 3 ? e->raw.substr(3) : "";
      break;
    case EntryKind::kAnswer: {
      e->channel = number("ch=");
      e->code = number("code=");
      // Codes 6 and 7 also have a three-byte header and keep their data whole; other non-zero
      // codes have two header bytes and lose one closing NUL.
      if (e->code == 6 || e->code == 7) {
        e->payload = e->raw.size() > 3 ? e->raw.substr(3) : "";
      } else if (e->code != 0 && e->raw.size() > 2) {
        e->payload = e->raw.substr(2);
        if (!e->payload.empty() && e->payload.back() == '\0') e->payload.pop_back();
      }
      std::size_t open = fields.rfind(" [");
      if (open != std::string_view::npos && fields.back() == ']')
        e->note = std::string(fields.substr(open + 2, fields.size() - open - 3));
      break;
    }
    default:
      break;
  }
  return true;
}

Transcript::~Transcript() {
  // Closing the groups first lets the lines they hold back reach the file before it is closed.
  CloseGroups();
  if (file_ != nullptr) std::fclose(file_);
}

bool Transcript::OpenFile(const std::string& path, std::string* error) {
  // The new file is opened before the old one is let go, so a failure leaves the current
  // transcript running.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (f == nullptr) {
    *error = "cannot write the transcript " + path + ": " + std::strerror(errno);
    return false;
  }
  if (file_ != nullptr) std::fclose(file_);
  file_ = f;
  // Starting again from 0 gives the new file the entries still in memory too.
  written_ = 0;
  WriteCompleted();
  return true;
}

void Transcript::Add(TranscriptEntry entry) {
  entries_.push_back(std::move(entry));
  open_.push_back(false);
  // Must come before Trim, which keeps whatever is not yet in the file.
  WriteCompleted();
  Trim();
  if (listener_) listener_();
}

void Transcript::Trim() {
  // The slack of half the limit spares an erase on each Add: with a limit of 1000, nothing is cut
  // until there are 1501 entries, then 501 go at once.
  if (limit_ == 0 || entries_.size() <= limit_ + limit_ / 2) return;
  std::size_t cut = entries_.size() - limit_;
  if (file_ != nullptr) cut = std::min(cut, written_);
  for (int index : {openTerminal_, openEcho_, openIgnored_}) {
    // An open group must stay, because its index is still used to append bytes.
    if (index >= 0) cut = std::min(cut, static_cast<std::size_t>(index));
  }
  if (cut == 0) return;
  entries_.erase(entries_.begin(), entries_.begin() + cut);
  open_.erase(open_.begin(), open_.begin() + cut);
  for (int* index : {&openTerminal_, &openEcho_, &openIgnored_}) {
    if (*index >= 0) *index -= static_cast<int>(cut);
  }
  written_ = file_ != nullptr ? written_ - cut : 0;
  dropped_ += cut;
}

// Returns a pointer so that callers can open, close or shift the group through it; kinds that do
// not form groups give null.
int* Transcript::OpenIndex(EntryKind kind) {
  switch (kind) {
    case EntryKind::kTerminal:
      return &openTerminal_;
    case EntryKind::kEcho:
      return &openEcho_;
    case EntryKind::kIgnored:
      return &openIgnored_;
    default:
      return nullptr;
  }
}

void Transcript::AddGroupByte(EntryKind kind, char byte, Time time, bool ends) {
  int* index = OpenIndex(kind);
  if (index == nullptr) return;
  if (*index < 0) {
    TranscriptEntry entry;
    entry.time = time;
    entry.kind = kind;
    entries_.push_back(std::move(entry));
    open_.push_back(true);
    *index = static_cast<int>(entries_.size()) - 1;
  }
  std::string& raw = entries_[*index].raw;
  raw += byte;
  // The 256th byte closes the group even without a line end, so a long run of bytes cannot hold
  // back later lines without bound.
  if (ends || raw.size() >= kGroupLimit) CloseGroup(kind);
  if (listener_) listener_();
}

void Transcript::CloseGroup(EntryKind kind) {
  int* index = OpenIndex(kind);
  if (index == nullptr || *index < 0) return;
  // The flag must be cleared before WriteCompleted, which stops at the first open entry.
  open_[*index] = false;
  *index = -1;
  WriteCompleted();
}

void Transcript::CloseGroups() {
  CloseGroup(EntryKind::kTerminal);
  CloseGroup(EntryKind::kEcho);
  CloseGroup(EntryKind::kIgnored);
}

// Lines go to the file in the order the entries began; a group still open holds back the
// lines after it until it closes.
void Transcript::WriteCompleted() {
  if (file_ == nullptr) return;
  bool any = false;
  // With entry 1 open between completed entries 0 and 2, only 0 is written; once 1 closes, 1 and 2
  // follow together.
  while (written_ < entries_.size() && !open_[written_]) {
    std::string line = FormatEntry(entries_[written_]) + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    ++written_;
    any = true;
  }
  if (any) std::fflush(file_);
}

}  // namespace tncsim
