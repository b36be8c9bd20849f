/*
 * Reads the callsign list line by line and adds records to it. Nothing is cached: each call opens
 * the file anew and finds a record by counting record lines, so a position from CallsignEntries or
 * FindCallsign fits ReadCallsignRecord only until the next insertion. InsertToFile copies the
 * list, merges the copy and the new record into a second file, and renames that over the list.
 */
#include "files/CallsignList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/FileHelpers.h"
#include "core/Texts.h"
#include "files/TextFile.h"

namespace qvrx {

namespace {

bool IsRecordLine(const std::string& line) { return !line.empty() && line[0] == '='; }

// Byte by byte, as unsigned characters: upper-case letters sort before lower-case ones.
int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // An empty view may hold a null pointer, which memcmp must not get even for length 0.
  const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  // With equal common bytes the shorter text comes first: "=DL1" before "=DL1ABC".
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Points into `record`, so the caller assigns through it; null for an unknown marker, whose line
// is then skipped.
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

std::string RecordText(const CallsignRecord& r, const std::string& upperCall) {
  return "=" + upperCall + "\n!" + r.name + "\n%" + r.address + "\n&" + r.locator + "\n:" + r.dok +
         "\n*" + r.ohmField + "\n>" + r.note + "\n\n";
}

// The new list is made durable in its directory before it replaces the old one.
void SyncCurrentDirectory() {
  const int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// `madeNew`: the unfinished new list is taken away again.
int InsertFailed(Prompts& prompts, const char* text, bool madeNew = false) {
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
    if (IsRecordLine(line)) entries.push_back(line.substr(1));
  }
  return entries;
}

bool ReadCallsignRecord(Prompts& prompts, int index, CallsignRecord& record) {
  record = CallsignRecord{};
  TextFileReader file(kCallsignFile);
  if (!file.IsOpen()) {
    ShowReadError(prompts, kCallsignFile);
    return false;
  }
  // Tested after the open, so an unreadable file is reported for a negative index too.
  if (index < 0) return true;
  std::string line;
  int seen = -1;
  // The count is tested before the next read, so `line` still holds the wanted record line
  // afterwards. For index 2, `seen` goes from -1 over 0 and 1 to 2 and the third record line
  // stays.
  while (seen < index && file.ReadLine(line, kCallsignLineBuffer)) {
    if (IsRecordLine(line)) ++seen;
  }
  if (seen < index) return true;  // fewer records than the index asks for
  StripLineEnd(line);
  record.callsignAtBox = line.substr(1);
  while (file.ReadLine(line, kCallsignLineBuffer) && !IsRecordLine(line)) {
    StripLineEnd(line);
    if (line.empty()) continue;
    // When a marker occurs twice in a record, the later line wins.
    if (std::string* field = FieldFor(record, line[0])) *field = line.substr(1);
  }
  return true;
}

int FindCallsign(Prompts& prompts, std::string_view text) {
  const std::string key = "=" + std::string(text);
  TextFileReader file(kCallsignFile);
  if (!file.IsOpen()) {
    ShowReadError(prompts, kCallsignFile);
    return -1;
  }
  int count = 0;
  std::string line;
  while (file.ReadLine(line, kCallsignLineBuffer)) {
    // Tested before counting, so a hit on the third record line returns 2.
    if (FindNoCase(line, key)) return count;
    if (IsRecordLine(line)) ++count;
  }
  return -1;
}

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
  UpperCase(call);
  const std::string key = "=" + call;

  TextFileWriter out(kCallsignNewFile, false);
  if (!out.IsOpen()) return InsertFailed(prompts, "InsertToFile.fopen w failed.");
  // The new list keeps the old one's access rights.
  struct stat info {};
  // The mask drops the file type bits of st_mode and leaves the permission bits.
  if (::stat(kCallsignFile, &info) == 0) ::chmod(kCallsignNewFile, info.st_mode & 07777);

  std::string line;
  bool heldBack = false;
  bool lineOpen = false;  // the last piece copied has no line end (a long line goes on, or the
                          // old file's last line)
  while (old.ReadLine(line, kCallsignLineBuffer)) {
    // A later piece of a long line is no record line, whatever it starts with.
    if (!lineOpen && IsRecordLine(line) && CompareBytes(line, key) > 0) {
      // The line read still has its line feed, which the key lacks. An old "=DL1ABC" is therefore
      // longer than an equal key and sorts after it, so the new record goes in front of one with
      // the same callsign.
      heldBack = true;
      break;
    }
    out.Write(line);
    lineOpen = line.back() != '\n';
  }
  // Without this the new "=" would continue the old file's unfinished last line and start no
  // record.
  if (lineOpen) out.Write("\n");
  out.Write(RecordText(record, call));
  if (heldBack) {
    // The held line has already been read, so it is written before the next read replaces it.
    do {
      out.Write(line);
    } while (old.ReadLine(line, kCallsignLineBuffer));
  }
  if (!out.Close(true)) return InsertFailed(prompts, "InsertToFile.fwrite failed.", true);
  // The rename swaps the list in one step; until then only the copy and the new file have been
  // written.
  if (std::rename(kCallsignNewFile, kCallsignFile) != 0)
    return InsertFailed(prompts, "InsertToFile.rename failed.", true);
  // The rename changes the directory, so that is synced after it. The result is not checked: the
  // new list is already in place.
  SyncCurrentDirectory();
  return 1;
}

}  // namespace qvrx
