// The connect list reader on an arbitrary QVRX.CON: every entry is a whole line or a 79-character
// piece of one, never empty, never a comment, and never holds a line end; every entry gives a
// connect command that starts with "c " and carries no line end to the TNC, and a QRG of at most
// 8 characters without blanks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/ConnectList.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  const std::string path = (fuzz::WorkDir() / "QVRX.CON").string();
  fuzz::WriteFile(path, in.Rest());
  const int descriptors = fuzz::OpenDescriptors();

  const std::vector<std::string> entries = ReadConnectList(path);
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  std::size_t total = 0;
  for (const std::string& entry : entries) {
    FUZZ_CHECK(!entry.empty() && entry.size() <= kConnectEntryMax);
    FUZZ_CHECK(entry.find('\n') == std::string::npos);
    total += entry.size();
    const ConnectChoice choice = BuildConnectCommand(entry);
    FUZZ_CHECK(choice.command.starts_with("c "));
    FUZZ_CHECK(choice.command.find('\n') == std::string::npos);
    FUZZ_CHECK(choice.command.find('\r') == std::string::npos);
    FUZZ_CHECK(choice.qrg.size() <= kQrgChars);
    FUZZ_CHECK(choice.qrg.find(' ') == std::string::npos);
  }
  FUZZ_CHECK(total <= in.Rest().size());
  return 0;
}
