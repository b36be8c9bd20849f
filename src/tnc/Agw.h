// AGW frames as soundcard modems speak them on TCP: a 36-byte little-endian header (radio port,
// kind letter, PID, two callsigns, data length) and the data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tncsim {

constexpr std::size_t kAgwHeaderSize = 36;
constexpr std::uint32_t kAgwMaxData = 1 << 16;  // more than any modem sends; larger is garbage

struct AgwFrame {
  std::uint8_t port = 0;
  char kind = 0;
  std::uint8_t pid = 0;
  std::string from;  // up to 9 characters
  std::string to;
  std::string data;
};

std::string EncodeAgw(const AgwFrame& frame);

// Collects bytes from the socket into frames.
class AgwParser {
 public:
  void Push(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete frame; nullopt when more bytes are needed. A header announcing more than
  // kAgwMaxData bytes sets Broken() (the stream cannot be trusted any more).
  std::optional<AgwFrame> Next();
  bool Broken() const { return broken_; }
  void Reset() {
    buffer_.clear();
    broken_ = false;
  }

 private:
  std::string buffer_;
  bool broken_ = false;
};

// A little-endian u32 as AGW data (the 'Y' and 'y' answers).
std::string AgwU32(std::uint32_t value);
std::optional<std::uint32_t> ReadAgwU32(std::string_view data);

// The 10-byte callsign fields of 'v' and 'V': a count byte, then one field per digipeater.
std::string AgwViaField(const std::vector<std::string>& via);
// The inverse; the calls and the rest of the data after them, nullopt when the field is short.
std::optional<std::pair<std::vector<std::string>, std::string>> ReadAgwViaField(
    std::string_view data);

// The port numbers of a 'G' answer ("2;Port1 ...;Port2 ...;"), read from the "PortN" names
// (N-1 is the AGW port); entries that say INVALID are left out.
std::vector<int> AgwPortNumbers(std::string_view portList);

}  // namespace tncsim
