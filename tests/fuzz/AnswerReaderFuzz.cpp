// The serial worker's answer reader fed from bytes: the input is what the TNC sends, read frame
// after frame until it is used up. Option byte: bits 0-4 watch the five QRV entries, bit 5 marks
// a connect-status request, bit 6 a status the user asked for, bit 7 drains the rings after
// every frame (otherwise they fill and overflow).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "fuzz/FuzzSupport.h"
#include "hostlink/FrameReader.h"

namespace {

class BytesSource : public qvrx::ByteSource {
 public:
  explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
  int ReadByte() override {
    return pos_ < bytes_.size() ? static_cast<unsigned char>(bytes_[pos_++]) : -1;
  }
  void FlushInput() override { pos_ = bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - pos_; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

void DrainRings(qvrx::ProgramState& state) {
  std::vector<char> buf(qvrx::kReadBufSize);
  for (int ch = 0; ch < qvrx::kChannels; ++ch) {
    const std::size_t n = qvrx::ReadRBuf(state, ch, buf);
    FUZZ_CHECK(n < buf.size() && buf[n] == '\0');
    FUZZ_CHECK(state.channels[ch].Ring.Empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qvrx;
  fuzz::Input in(data, size);
  const std::uint8_t options = in.Byte();

  auto state = std::make_unique<ProgramState>();
  for (int i = 0; i < 5; ++i) state->settings.QrvEnabled[i] = (options >> i) & 1;
  state->settings.QrvCall[1] = "DL1ABC";
  for (int ch = 0; ch < kChannels; ++ch) {
    ChannelState& c = state->channels[ch];
    c.ConnStatusRequested = (options >> 5) & 1;
    c.UserAskedStatus = (options >> 6) & 1;
    // This thread drains the rings, so a full ring drops the byte at once instead of waiting.
    c.Ring.NoteConsumer();
  }
  const bool drain = (options >> 7) & 1;

  fuzz::QuietTones tones;
  fuzz::QuietLinkEvents events;
  FrameReader reader(*state, tones, events);
  BytesSource source(in.Rest());
  while (source.Left() > 0) {
    const std::size_t before = source.Left();
    const int result = reader.ReadFrame(source);
    FUZZ_CHECK(result == 0 || result == 1);
    FUZZ_CHECK(source.Left() < before);
    FUZZ_CHECK(reader.FrameText().size() < kFrameTextSize);
    FUZZ_CHECK(reader.QrvHeader().size() < kQrvHeaderSize);
    FUZZ_CHECK(state->AnswerText.Get().size() < state->AnswerText.Capacity());
    for (int ch = 0; ch < kChannels; ++ch) {
      const ChannelState& c = state->channels[ch];
      FUZZ_CHECK(c.Ring.Waiting() < kRxRingSize);
      FUZZ_CHECK(c.RxFrameLen >= 0);
    }
    if (drain) DrainRings(*state);
  }
  DrainRings(*state);
  return 0;
}
