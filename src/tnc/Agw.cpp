/*
 * Turns AgwFrame values into wire bytes and back. Both directions share the little-endian and
 * fixed-width callsign helpers, so the field order written by EncodeAgw must match the offsets
 * AgwParser::Next reads. Received bytes collect in the parser's buffer and each Next call takes at
 * most one frame off its front, so a caller loops until nullopt and then checks Broken(). The
 * other functions pack and unpack the data of particular frame kinds and keep no state.
 */
#include "tnc/Agw.h"

#include <cctype>

namespace tncsim {

namespace {

void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t GetU32(std::string_view in, std::size_t at) {
  std::uint32_t v = 0;
  // The unsigned char step prevents sign extension: a byte 0x80 would otherwise set all higher
  // bits. Bytes 2C 01 00 00 give 300.
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return v;
}

void PutCall(std::string& out, const std::string& call, std::size_t width) {
  // Cutting to width - 1 leaves room for a terminating NUL, so a 10-byte field carries 9
  // characters.
  std::string field = call.substr(0, width - 1);
  field.resize(width, '\0');
  out += field;
}

std::string GetCall(std::string_view in, std::size_t at, std::size_t width) {
  std::string_view field = in.substr(at, width);
  std::size_t zero = field.find('\0');
  // Without a NUL, `zero` is npos and the whole field is taken.
  std::string call(field.substr(0, zero));
  while (!call.empty() && call.back() == ' ') call.pop_back();
  return call;
}

}  // namespace

std::string EncodeAgw(const AgwFrame& frame) {
  std::string out;
  out += static_cast<char>(frame.port);
  out.append(3, '\0');
  out += frame.kind;
  out += '\0';
  out += static_cast<char>(frame.pid);
  out += '\0';
  PutCall(out, frame.from, 10);
  PutCall(out, frame.to, 10);
  PutU32(out, static_cast<std::uint32_t>(frame.data.size()));
  PutU32(out, 0);
  out += frame.data;
  return out;
}

std::optional<AgwFrame> AgwParser::Next() {
  if (broken_ || buffer_.size() < kAgwHeaderSize) return std::nullopt;
  std::uint32_t length = GetU32(buffer_, 28);
  // Checked before waiting for the data, so a garbage length cannot make the buffer grow while the
  // parser waits. Only Reset() ends the broken state.
  if (length > kAgwMaxData) {
    broken_ = true;
    return std::nullopt;
  }
  // Nothing is consumed yet, so the next call reads the same header again.
  if (buffer_.size() < kAgwHeaderSize + length) return std::nullopt;
  AgwFrame frame;
  frame.port = static_cast<std::uint8_t>(buffer_[0]);
  frame.kind = buffer_[4];
  frame.pid = static_cast<std::uint8_t>(buffer_[6]);
  frame.from = GetCall(buffer_, 8, 10);
  frame.to = GetCall(buffer_, 18, 10);
  frame.data = buffer_.substr(kAgwHeaderSize, length);
  buffer_.erase(0, kAgwHeaderSize + length);
  return frame;
}

std::string AgwU32(std::uint32_t value) {
  std::string out;
  PutU32(out, value);
  return out;
}

std::optional<std::uint32_t> ReadAgwU32(std::string_view data) {
  if (data.size() < 4) return std::nullopt;
  return GetU32(data, 0);
}

std::string AgwViaField(const std::vector<std::string>& via) {
  std::string out(1, static_cast<char>(via.size()));
  for (const std::string& digi : via) PutCall(out, digi, 10);
  return out;
}

std::optional<std::pair<std::vector<std::string>, std::string>> ReadAgwViaField(
    std::string_view data) {
  if (data.empty()) return std::nullopt;
  std::size_t count = static_cast<unsigned char>(data[0]);
  // Two digipeaters need 1 + 20 bytes; the rest then starts at offset 21.
  if (data.size() < 1 + 10 * count) return std::nullopt;
  std::vector<std::string> via;
  for (std::size_t i = 0; i < count; ++i) via.push_back(GetCall(data, 1 + 10 * i, 10));
  return std::make_pair(via, std::string(data.substr(1 + 10 * count)));
}

std::vector<int> AgwPortNumbers(std::string_view portList) {
  std::vector<int> ports;
  std::size_t pos = portList.find(';');  // past the count, which is not to be trusted
  while (pos != std::string_view::npos && pos + 1 < portList.size()) {
    std::size_t end = portList.find(';', pos + 1);
    std::string_view entry = portList.substr(
        pos + 1, end == std::string_view::npos ? std::string_view::npos : end - pos - 1);
    // Advanced before the checks below, so a skipped entry cannot stall the loop.
    pos = end;
    if (entry.substr(0, 4) != "Port") continue;
    std::size_t i = 4;
    int number = 0;
    // The bound stops at four digits, which keeps `number` from overflowing.
    while (i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])) && number < 1000)
      number = number * 10 + (entry[i++] - '0');
    if (i == 4 || number < 1) continue;
    if (entry.find("INVALID") != std::string_view::npos) continue;
    ports.push_back(number - 1);
  }
  return ports;
}

}  // namespace tncsim
