/*
 * Reads, searches and extends a text list of callsign records, each a line starting with "=" and
 * the prefixed field lines behind it. The free functions go through the file from its start on
 * every call, and InsertToFile builds a whole new list and renames it over the old one.
 * CallsignIndex instead scans once in Open, notes the offset of every kBlock-th record, and loads
 * blocks of entries into a small cache when asked. Both ways share ReadFields and FindIn and
 * number the records from 0 in file order.
 */
#include "files/CallsignList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/FileHelpers.h"
#include "core/Texts.h"
#include "files/SeekableTextReader.h"
#include "files/TextFile.h"

namespace qvrx {

namespace {

bool IsRecordLine(const std::string& line) { return !line.empty() && line[0] == '='; }

// Byte by byte, as unsigned characters: upper-case letters sort before lower-case ones.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // memcmp is not called for a length of 0, where data() may be null. When one text begins the
  // other, the shorter sorts first: "=DL1A" before "=DL1AB".
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Points into `record`, so it must not outlive it; a null result makes ReadFields pass over the
// line.
std::string* FieldFor(CallsignRecord& record, char prefix) {
  switch (prefix) {
    case '!':
      return &record.name;
    case '%':
      return &record.address;
    case '&':
      return &record.locator;
    case ':':
      return &record.dok;
    case '*':
      return &record.ohmField;
    case '>':
      return &record.note;
    default:
      return nullptr;
  }
}

// Record `record` from its record line `line` on: the field lines that follow it, up to the
// next record line or the end of the file.
template <class Reader>
void ReadFields(Reader& file, std::string line, CallsignRecord& record) {
  StripLineEnd(line);
  record.callsignAtBox = line.substr(1);
  // The next record line is consumed by this loop, so the reader can't go on to that record
  // afterwards.
  while (file.ReadLine(line, kCallsignLineBuffer) && !IsRecordLine(line)) {
    StripLineEnd(line);
    if (line.empty()) continue;
    // A prefix that comes twice in one record keeps its last line.
    if (std::string* field = FieldFor(record, line[0])) *field = line.substr(1);
  }
}

// The number of record lines before the first line that holds `key`, or -1.
template <class Reader>
int FindIn(Reader& file, const std::string& key) {
  int count = 0;
  std::string line;
  while (file.ReadLine(line, kCallsignLineBuffer)) {
    // Tested before counting, so a hit on the third record line gives 2, the index
    // ReadCallsignRecord takes.
    if (FindNoCase(line, key)) return count;
    if (IsRecordLine(line)) ++count;
  }
  return -1;
}

// Every field line is written, even for an empty field; ReadFields reads a lone prefix back as
// empty and skips the blank line at the end.
std::string RecordText(const CallsignRecord& r, const std::string& upperCall) {
  return "=" + upperCall + "\n!" + r.name + "\n%" + r.address + "\n&" + r.locator + "\n:" + r.dok +
         "\n*" + r.ohmField + "\n>" + r.note + "\n\n";
}

// The new list is made durable in its directory before it replaces the old one.
void SyncCurrentDirectory() {
  // Runs after the rename, as the fsync of the directory is what puts the changed name on disk. A
  // failure goes unreported, since the new list is already in place.
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// `madeNew`: the unfinished new list is taken away again.
int InsertFailed(Prompts& prompts, const char* text, bool madeNew = false) {
  // Callers set `madeNew` just for failures after the new list was opened. The 0 returned is
  // InsertToFile's own failure result.
  if (madeNew) std::remove(kCallsignNewFile);
  ShowError(prompts, kInternalErrorTitle, text);
  return 0;
}

}  // namespace

std::vector<std::string> CallsignEntries() {
  std::vector<std::string> entries;
  TextFileReader file(kCallsignFile);
  std::string line;
  while (file.ReadLine(line, kCallsignLineBuffer)) {
    StripLineEnd(line);
    // A bare "=" gives an empty entry instead of being left out, so positions here match the
    // record numbers.
    if (IsRecordLine(line)) entries.push_back(line.substr(1));
  }
  return entries;
}

// False means the file could not be opened; a negative index or one past the end gives true with
// an empty record.
bool ReadCallsignRecord(Prompts& prompts, int index, CallsignRecord& record) {
  record = CallsignRecord{};
  TextFileReader file(kCallsignFile);
  if (!file.IsOpen()) {
    ShowReadError(prompts, kCallsignFile);
    return false;
  }
  if (index < 0) return true;
  std::string line;
  // Starts at -1 so that index 0 stops at the first record line, which is then still in `line` for
  // ReadFields.
  int seen = -1;
  while (seen < index && file.ReadLine(line, kCallsignLineBuffer)) {
    if (IsRecordLine(line)) ++seen;
  }
  if (seen < index) return true;  // fewer records than the index asks for
  ReadFields(file, line, record);
  return true;
}

int FindCallsign(Prompts& prompts, std::string_view text) {
  // A partial call works too: "DL1" gives the key "=DL1", which the line "=DL1ABC" holds. The
  // result -1 stands for no match and for an unreadable file, though the latter shows an error
  // first.
  const std::string key = "=" + std::string(text);
  TextFileReader file(kCallsignFile);
  if (!file.IsOpen()) {
    ShowReadError(prompts, kCallsignFile);
    return -1;
  }
  return FindIn(file, key);
}

// Gives 0 for success and 1 for failure, the reverse of InsertToFile.
int CopyCallsignFile() {
  TextFileReader in(kCallsignFile);
  if (!in.IsOpen()) return 1;
  TextFileWriter out(kCallsignCopyFile, false);
  if (!out.IsOpen()) return 1;
  std::string line;
  while (in.ReadLine(line, kCallsignLineBuffer)) out.Write(line);
  return out.Close() ? 0 : 1;
}

int InsertToFile(Prompts& prompts, const CallsignRecord& record) {
  if (CopyCallsignFile() != 0) return InsertFailed(prompts, "InsertToFile.CopyFile failed.");
  TextFileReader old(kCallsignCopyFile);
  if (!old.IsOpen()) return InsertFailed(prompts, "InsertToFile.fopen r failed.");

  std::string call = record.callsignAtBox;
  // Upper case for both the key and the line written, so that the place found by byte order suits
  // the text put there.
  UpperCase(call);
  const std::string key = "=" + call;

  TextFileWriter out(kCallsignNewFile, false);
  if (!out.IsOpen()) return InsertFailed(prompts, "InsertToFile.fopen w failed.");
  // The new list keeps the old one's access rights.
  struct stat info {};
  // Needed because the rename puts a different file under the old name; the mask leaves out the
  // file type bits of st_mode.
  if (::stat(kCallsignFile, &info) == 0) ::chmod(kCallsignNewFile, info.st_mode & 07777);

  std::string line;
  bool heldBack = false;
  bool lineOpen = false;  // the last piece copied has no line end (a long line goes on, or the
                          // old file's last line)
  while (old.ReadLine(line, kCallsignLineBuffer)) {
    // A later piece of a long line is no record line, whatever it starts with.
    if (!lineOpen && IsRecordLine(line) && CompareBytes(line, key) > 0) {
      // This line is already read, so it is kept for writing after the new record. A record line
      // with the same call still has its line end and compares greater than the key: the new
      // record goes before it and replaces nothing.
      heldBack = true;
      break;
    }
    out.Write(line);
    lineOpen = line.back() != '\n';
  }
  // Otherwise the new "=" would be joined to the old file's last line and not be seen as a record
  // line.
  if (lineOpen) out.Write("\n");
  out.Write(RecordText(record, call));
  if (heldBack) {
    do {
      out.Write(line);
    } while (old.ReadLine(line, kCallsignLineBuffer));
  }
  if (!out.Close(true)) return InsertFailed(prompts, "InsertToFile.fwrite failed.", true);
  // Replaces the list in one step: whoever opens it finds the old list or the new one, never a
  // part. A CallsignIndex opened before keeps reading the old file through its descriptor until
  // Open is called again.
  if (std::rename(kCallsignNewFile, kCallsignFile) != 0)
    return InsertFailed(prompts, "InsertToFile.rename failed.", true);
  SyncCurrentDirectory();
  return 1;
}

CallsignIndex::~CallsignIndex() { Close(); }

// May be called repeatedly, and Open uses it both to start afresh and to drop a half-built index.
// Pointers from BlockOf end here.
void CallsignIndex::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  count_ = 0;
  checkpoints_.clear();
  cache_.clear();
}

bool CallsignIndex::Open(const char* name) {
  Close();
  fd_ = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  SeekableTextReader file(fd_, 0);
  std::string line;
  while (file.ReadLine(line, kCallsignLineBuffer)) {
    if (!IsRecordLine(line)) continue;
    // Tested before the count goes up, so checkpoints_[n] is the start of record n * kBlock;
    // BlockOf relies on this.
    if (count_ % kBlock == 0) checkpoints_.push_back(file.Start());
    ++count_;
  }
  if (file.Failed()) {
    // A part of the list would pass for the whole, so a read error leaves the index closed.
    Close();
    return false;
  }
  return true;
}

const CallsignIndex::Block* CallsignIndex::BlockOf(std::size_t index) {
  if (fd_ < 0 || index >= count_) return nullptr;
  const std::size_t number = index / kBlock;
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->number != number) continue;
    // Moves the block to the front without copying it, which keeps the least recently used one at
    // the back for pop_back.
    cache_.splice(cache_.begin(), cache_, it);
    return &cache_.front();
  }
  Block block{number, {}, {}};
  SeekableTextReader file(fd_, checkpoints_[number]);
  std::string line;
  // Begins at the block's first record line and stops after kBlock of them; the last block may end
  // sooner with the file.
  while (block.entries.size() < kBlock && file.ReadLine(line, kCallsignLineBuffer)) {
    if (!IsRecordLine(line)) continue;
    StripLineEnd(line);
    block.entries.push_back(line.substr(1));
    block.starts.push_back(file.Start());
  }
  // Not cached, so the next request reads the block again.
  if (file.Failed()) return nullptr;
  cache_.push_front(std::move(block));
  if (cache_.size() > kCachedBlocks) cache_.pop_back();
  return &cache_.front();
}

// An empty text may mean a bare "=", an index past the end or a failed read.
std::string CallsignIndex::Entry(std::size_t index) {
  const Block* block = BlockOf(index);
  const std::size_t at = index % kBlock;
  return block && at < block->entries.size() ? block->entries[at] : std::string();
}

bool CallsignIndex::ReadRecord(std::size_t index, CallsignRecord& record) {
  record = CallsignRecord{};
  if (fd_ < 0) return false;
  if (index >= count_) return true;  // as past the last record
  const Block* block = BlockOf(index);
  // The index is in range here, so a null block means a read error.
  if (!block) return false;
  const std::size_t at = index % kBlock;
  // Fewer records than indexed: the file was changed in place since.
  if (at >= block->starts.size()) return true;
  SeekableTextReader file(fd_, block->starts[at]);
  std::string line;
  if (!file.ReadLine(line, kCallsignLineBuffer)) return !file.Failed();
  // The offset was noted earlier; if the file has been changed in place it may no longer point at
  // a record, and the record stays empty.
  if (!IsRecordLine(line)) return true;
  ReadFields(file, line, record);
  return !file.Failed();
}

// Keeps apart what FindCallsign merges: nullopt for a closed index or a read error, -1 for no
// match. It reads the file from the start and uses neither checkpoints nor cache.
std::optional<int> CallsignIndex::Find(std::string_view text) {
  if (fd_ < 0) return std::nullopt;
  SeekableTextReader file(fd_, 0);
  const int found = FindIn(file, "=" + std::string(text));
  if (file.Failed()) return std::nullopt;
  return found;
}

}  // namespace qvrx
