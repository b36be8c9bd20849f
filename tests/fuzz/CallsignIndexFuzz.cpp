// The callsign index and the seekable reader under it on an arbitrary QVRX.USR: the first byte
// chooses how many bytes the reader reads at a time (1 to 16, so that a CR LF, a piece and a
// record line are cut by a read), the input up to the next zero byte is the file, the rest a
// text to search. The reader's pieces must be those of the line reader, each read again from
// where it starts; the index's entries, records and search those of CallsignEntries,
// ReadCallsignRecord and FindCallsign.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/CallsignList.h"
#include "files/SeekableTextReader.h"
#include "files/TextFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  if (size == 0) return 0;
  fuzz::WorkDir();  // the current directory from now on
  const std::size_t readSize = 1 + data[0] % 16;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min(input.find('\0'), input.size());
  const std::string_view list = input.substr(0, split);
  const std::string key(input.substr(std::min(split + 1, input.size())));
  fuzz::WriteFile(kCallsignFile, list);
  const int descriptors = fuzz::OpenDescriptors();
  fuzz::QuietPrompts prompts;

  {
    std::vector<std::string> pieces;
    TextFileReader plain(kCallsignFile);
    std::string line;
    while (plain.ReadLine(line, kCallsignLineBuffer)) pieces.push_back(line);
    const int fd = ::open(kCallsignFile, O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    SeekableTextReader reader(fd, 0, readSize);
    std::size_t n = 0;
    std::int64_t last = -1;
    while (reader.ReadLine(line, kCallsignLineBuffer)) {
      FUZZ_CHECK(n < pieces.size() && line == pieces[n]);
      FUZZ_CHECK(reader.Start() > last);
      last = reader.Start();
      SeekableTextReader again(fd, reader.Start(), readSize);
      std::string same;
      FUZZ_CHECK(again.ReadLine(same, kCallsignLineBuffer) && same == line);
      ++n;
    }
    FUZZ_CHECK(!reader.Failed() && n == pieces.size());
    ::close(fd);
  }

  const std::vector<std::string> entries = CallsignEntries();
  {
    CallsignIndex index;
    FUZZ_CHECK(index.Open());
    FUZZ_CHECK(index.Size() == entries.size());
    // From the end backwards, so that blocks are read out of order and dropped again.
    for (std::size_t i = entries.size(); i-- > 0;) FUZZ_CHECK(index.Entry(i) == entries[i]);
    FUZZ_CHECK(index.Entry(entries.size()).empty());
    const std::size_t step = std::max<std::size_t>(1, entries.size() / 40);
    for (std::size_t i = 0; i <= entries.size(); i += step) {
      CallsignRecord fromIndex, fromFile;
      FUZZ_CHECK(index.ReadRecord(i, fromIndex));
      FUZZ_CHECK(ReadCallsignRecord(prompts, static_cast<int>(i), fromFile));
      FUZZ_CHECK(fromIndex == fromFile);
    }
    FUZZ_CHECK(index.Find(key) == FindCallsign(prompts, key));
  }
  FUZZ_CHECK(prompts.boxes == 0);
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  return 0;
}
