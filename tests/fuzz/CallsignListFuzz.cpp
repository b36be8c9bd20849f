// The callsign-list readers on an arbitrary QVRX.USR: the input up to its first zero byte is the
// file, the rest a record to look for and insert (its fields separated by tabs, line ends taken
// out, as the dialog's one-line fields give them). The list box entries and the records read by
// index must agree; an insertion keeps every line of the old list and adds the record's lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileHelpers.h"
#include "files/CallsignList.h"
#include "fuzz/FuzzSupport.h"

namespace {

qvrx::CallsignRecord RecordFrom(std::string_view text) {
  std::vector<std::string> fields(7);
  std::size_t field = 0;
  for (char c : text) {
    if (c == '\t') {
      if (++field == fields.size()) break;
    } else if (c != '\r' && c != '\n') {
      fields[field].push_back(c);
    }
  }
  return {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::WorkDir();  // the current directory from now on
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view list = input.substr(0, split);
  const CallsignRecord wanted = RecordFrom(input.substr(std::min(split + 1, input.size())));
  std::remove(kCallsignCopyFile);
  std::remove(kCallsignNewFile);
  fuzz::WriteFile(kCallsignFile, list);
  const int descriptors = fuzz::OpenDescriptors();
  fuzz::QuietPrompts prompts;

  const std::vector<std::string> entries = CallsignEntries();
  for (std::size_t i = 0; i <= std::min<std::size_t>(entries.size(), 16); ++i) {
    CallsignRecord record;
    FUZZ_CHECK(ReadCallsignRecord(prompts, static_cast<int>(i), record));
    if (i < entries.size()) {
      FUZZ_CHECK(record.callsignAtBox == entries[i]);
    } else {
      FUZZ_CHECK(record == CallsignRecord{});
    }
  }
  const int found = FindCallsign(prompts, wanted.callsignAtBox);
  FUZZ_CHECK(found >= -1 && found <= static_cast<int>(entries.size()));

  FUZZ_CHECK(InsertToFile(prompts, wanted) == 1);
  FUZZ_CHECK(prompts.boxes == 0);
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  // The old list, as lines with LF; a last line without a line end gets one when the record
  // comes after it.
  const std::string old = fuzz::CrLfAsLf(list);
  std::string now = fuzz::CrLfAsLf(test::ReadBytes(kCallsignFile));
  std::string call = wanted.callsignAtBox;
  UpperCase(call);
  const std::string added = "=" + call + "\n!" + wanted.name + "\n%" + wanted.address + "\n&" +
                            wanted.locator + "\n:" + wanted.dok + "\n*" + wanted.ohmField + "\n>" +
                            wanted.note + "\n\n";
  // The record's lines stand at a line start somewhere; taken out, the old list is left (the old
  // list may hold the same text itself, so every place is tried).
  bool kept = false;
  for (std::size_t at = now.find(added); at != std::string::npos && !kept;
       at = now.find(added, at + 1)) {
    if (at != 0 && now[at - 1] != '\n') continue;
    const std::string rest = now.substr(0, at) + now.substr(at + added.size());
    kept = rest == old || (!old.empty() && old.back() != '\n' && rest == old + "\n");
  }
  FUZZ_CHECK(kept);
  return 0;
}
