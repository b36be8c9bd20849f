// The logbook extract reader on an arbitrary logbook: the input (after one option byte, the
// number of lines asked for as a signed byte) is QVRX.LOG. The extract must be the file's end,
// as lines with LF, and hold no more pieces than were asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/Logbook.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  const int lines = static_cast<std::int8_t>(in.Byte());
  const std::string path = (fuzz::WorkDir() / "QVRX.LOG").string();
  fuzz::WriteFile(path, in.Rest());
  const int descriptors = fuzz::OpenDescriptors();

  const std::optional<std::string> extract = ReadLogExtract(path, lines);
  FUZZ_CHECK(extract.has_value());
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  const std::string whole = fuzz::CrLfAsLf(in.Rest());
  FUZZ_CHECK(whole.ends_with(*extract));
  if (lines <= 0) FUZZ_CHECK(extract->empty());
  if (lines > 0 && !whole.empty()) FUZZ_CHECK(!extract->empty());
  // Pieces: lines, a line longer than the buffer counting as several.
  int pieces = 0;
  std::size_t run = 0;
  for (char c : *extract) {
    ++run;
    if (c == '\n' || run == kLogExtractBuffer - 1) {
      ++pieces;
      run = 0;
    }
  }
  if (run > 0) ++pieces;
  FUZZ_CHECK(pieces <= std::max(lines, 0));
  return 0;
}
