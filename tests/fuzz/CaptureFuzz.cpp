// The received-text scanner: the input (after one option byte) is the text stations send, fed
// character by character as the fetch does; a zero byte followed by a byte below 0x80 switches
// the channel, followed by one from 0x80 up it marks where a link status message of the TNC
// begins on the channel (its text and zero byte follow as ordinary input). Option byte: bits 0-2
// the first channel (modulo 5), bit 3 7plus auto-save, bit 4 GoText auto-save, bit 5 7plus backups,
// bit 6 GoText backups, bit 7 remote commands allowed. The capture files go into a directory of
// their own, emptied for every input; nothing may be written anywhere else, and every file closes
// again.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/ProgramState.h"
#include "fuzz/FuzzSupport.h"
#include "session/Capture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  namespace fs = std::filesystem;
  const fs::path capDir = fuzz::WorkDir() / "cap";
  fs::remove_all(capDir);
  fs::create_directory(capDir);
  const int descriptors = fuzz::OpenDescriptors();

  fuzz::Input in(data, size);
  const std::uint8_t options = in.Byte();
  auto state = std::make_unique<ProgramState>();
  Settings& s = state->settings;
  s.SevenPlusDir = capDir.string();
  s.GoTextDir = capDir.string();
  s.SevenPlusAutoSave = (options >> 3) & 1;
  s.GoTextAutoSave = (options >> 4) & 1;
  s.SevenPlusBackup = (options >> 5) & 1;
  s.GoTextBackup = (options >> 6) & 1;
  for (int ch = 0; ch < kChannels; ++ch) state->channels[ch].RemoteAllowed = (options >> 7) & 1;

  int channel = (options & 7) % kChannels;
  const RemoteCommandHook remote = [&](int ch, std::string_view line) {
    FUZZ_CHECK(ch == channel);
    FUZZ_CHECK(line.starts_with("//") && line.size() <= kCaptureLineMax);
    FUZZ_CHECK(line.find('\r') == std::string_view::npos);
  };
  const std::string_view text = in.Rest();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0' && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[++i]);
      if (next >= 0x80) {
        ScanStatusMessage(*state, channel);
        FUZZ_CHECK(state->channels[channel].CaptureLine.empty());
      } else {
        channel = next % kChannels;
      }
      continue;
    }
    const int result = ScanReceivedChar(*state, channel, text[i], remote);
    FUZZ_CHECK(result == kScanNothing || result == kScanBlockStarted || result == kScanBlockEnded);
    const ChannelState& c = state->channels[channel];
    FUZZ_CHECK(c.CaptureLine.size() <= kCaptureLineMax);
    FUZZ_CHECK(!(c.SevenPlusActive && c.GoTextActive));
    if (c.SevenPlusActive || c.GoTextActive) FUZZ_CHECK(c.LogActive && c.LogFile);
    if (channel == 0) FUZZ_CHECK(!c.SevenPlusActive && !c.GoTextActive);
  }

  for (int ch = 0; ch < kChannels; ++ch) EndCapture(*state, ch);
  FUZZ_CHECK(fuzz::OpenDescriptors() == descriptors);
  // Only plain files, directly inside the capture directory.
  for (const fs::directory_entry& e : fs::directory_iterator(fuzz::WorkDir()))
    FUZZ_CHECK(e.path() == capDir);
  for (const fs::directory_entry& e : fs::directory_iterator(capDir))
    FUZZ_CHECK(e.is_regular_file() && !e.is_symlink());
  return 0;
}
