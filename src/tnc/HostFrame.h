// Host-mode frames in both directions: the parser for frames from the program and the
// encoder for the TNC's answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tncsim {

// Answer codes of the TNC.
enum AnswerCode : std::uint8_t {
  kOk = 0,
  kOkText = 1,
  kError = 2,
  kLinkStatus = 3,
  kMonitorHeader = 4,
  kMonitorHeaderInfo = 5,
  kMonitorInfo = 6,
  kData = 7,
};

// One answer frame: codes 1-5 carry zero-terminated text, codes 6 and 7 1..256 bytes of data.
struct Answer {
  std::uint8_t channel = 0;
  std::uint8_t code = kOk;
  std::string text;
};

// The bytes on the wire. Text of codes 1-5 is cut at an embedded zero byte; data of codes 6
// and 7 is cut to 256 bytes (callers split longer data before).
std::string EncodeAnswer(const Answer& answer);

// A complete frame from the program.
struct HostFrame {
  std::uint8_t channel = 0;
  std::uint8_t code = 0;  // 0 information, anything else a command
  std::string payload;    // 1..256 bytes
  std::string raw;        // every byte of the frame, header included
  bool IsCommand() const { return code != 0; }
};

// Collects bytes into frames: channel, code, length-1, then the payload.
class FrameParser {
 public:
  // Takes one byte; returns the frame it completes.
  std::optional<HostFrame> Push(std::uint8_t byte);
  bool AtBoundary() const { return raw_.empty(); }
  const std::string& Partial() const { return raw_; }  // bytes of the frame begun so far
  void Reset() { raw_.clear(); }

 private:
  std::string raw_;
};

}  // namespace tncsim
