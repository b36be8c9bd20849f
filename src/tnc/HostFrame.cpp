/*
 * Converts between Answer or HostFrame objects and wire bytes, where data lengths travel as length
 * minus one; the encoder keeps no state, while the parser gathers a frame in raw_ across calls.
 */
#include "tnc/HostFrame.h"

namespace tncsim {

std::string EncodeAnswer(const Answer& answer) {
  std::string out;
  out += static_cast<char>(answer.channel);
  out += static_cast<char>(answer.code);
  if (answer.code == kOk) return out;
  if (answer.code == kMonitorInfo || answer.code == kData) {
    std::string_view data(answer.text);
    if (data.empty()) data = std::string_view("\0", 1);  // never happens: callers skip empty data
    if (data.size() > 256) data = data.substr(0, 256);
    // Storing size minus one fits 1 to 256 into a byte: "ABC" gives 2, and 256 bytes give 255.
    out += static_cast<char>(data.size() - 1);
    out.append(data);
    return out;
  }
  std::string_view text(answer.text);
  size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  out.append(text);
  out += '\0';
  return out;
}

std::optional<HostFrame> FrameParser::Push(std::uint8_t byte) {
  raw_ += static_cast<char>(byte);
  if (raw_.size() < 3) return std::nullopt;
  // The cast keeps a length byte of 0xFF from being read as negative where char is signed; it must
  // give 256. The shortest frame is thus 4 bytes.
  size_t length = static_cast<std::uint8_t>(raw_[2]) + 1u;
  if (raw_.size() < 3 + length) return std::nullopt;
  HostFrame frame;
  frame.channel = static_cast<std::uint8_t>(raw_[0]);
  frame.code = static_cast<std::uint8_t>(raw_[1]);
  frame.payload = raw_.substr(3);
  // The payload has to be copied before this move. The clear() after it is needed because a
  // moved-from string has no specified content, and the next frame must start empty.
  frame.raw = std::move(raw_);
  raw_.clear();
  return frame;
}

}  // namespace tncsim
