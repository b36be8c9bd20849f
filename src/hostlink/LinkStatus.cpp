#include "hostlink/LinkStatus.h"

#include <array>
#include <cstdint>
#include <limits>

#include "core/ChannelLink.h"

namespace qvrx {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One integer at `pos`, after any white space; `pos` then stands after its last digit.
// A number too large for 32 bits keeps the nearest 32-bit value, as a C conversion would.
bool ReadInteger(std::string_view text, std::size_t& pos, std::int64_t& value) {
  while (pos < text.size() && IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
  if (pos >= text.size() || !IsDigit(text[pos])) return false;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max() + std::int64_t{1};
  std::int64_t v = 0;
  while (pos < text.size() && IsDigit(text[pos])) {
    if (v < kLimit) v = v * 10 + (text[pos] - '0');
    ++pos;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) v = std::numeric_limits<std::int32_t>::min();
  value = v;
  return true;
}

}  // namespace

bool ParseLinkStatus(std::string_view text, ChannelLink& channel) {
  std::array<std::int64_t, 6> numbers{};
  std::size_t pos = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // Numbers are separated by white space: "1 2" is two numbers, "1-2" is not.
    if (i > 0 && (pos >= text.size() || !IsSpace(text[pos]))) return false;
    if (!ReadInteger(text, pos, numbers[i])) return false;
  }
  channel.LinkState =
      LinkStateFromNumber(static_cast<std::uint16_t>(static_cast<std::uint32_t>(numbers[5])));
  return true;
}

bool StatusTextDamaged(std::string_view text) {
  for (char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (u < 0x20 || u > 0x7E) return true;
  }
  return false;
}

}  // namespace qvrx
