// The answer reader of the serial worker: reads one answer frame of the TNC, checks its header
// and hands its contents to the receive rings, the channel's status fields and the TNC answer
// text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvrx {

class LinkEvents;
class SharedText;
class Tones;
struct LinkShared;

// Where the reader takes its bytes from: the port in the program, a byte string in tests.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte, or -1 when none arrived within the read time-out.
  virtual int ReadByte() = 0;
  // Drops whatever the line still delivers.
  virtual void FlushInput() = 0;
};

inline constexpr std::size_t kFrameTextSize = 300;  // at most 299 characters kept
inline constexpr std::size_t kQrvHeaderSize = 132;  // at most 131 characters kept
inline constexpr std::size_t kAnswerTrimAbove = 1500;
inline constexpr std::size_t kAnswerTrimCount = 500;
inline constexpr int kMaxChannel = 4;
inline constexpr int kExtendedPollChannel = 255;
inline constexpr int kMaxCode = 7;

// Appends `text` to the TNC answer text. When the text already held is longer than 1500
// characters, its first 500 characters are dropped first.
void AppendAnswerText(SharedText& answer, std::string_view text);

class FrameReader {
 public:
  FrameReader(LinkShared& state, Tones& tones, LinkEvents& events);

  // Reads one answer frame and dispatches it. 1 when a complete, valid frame was read; 0 when
  // nothing arrived in time, the frame stopped part-way (what was stored stays in the ring) or
  // the header was invalid (reported, the input flushed).
  int ReadFrame(ByteSource& source);

  // The channel of the request whose answer is read next. An answer on channel 255 is taken
  // only for a request on 255; on a garbled line it is a corrupt header like any other.
  void SetRequestChannel(int channel) { requestChannel_ = channel; }

  // The text of the last answer frame (its first 299 bytes).
  const std::string& FrameText() const { return frameText_; }
  // The last monitor header (its first 131 characters), as the watched-call test saw it.
  const std::string& QrvHeader() const { return qrvHeader_; }

 private:
  void Keep(int byte);
  // The answer on channel 255: code 1 with the channels that have something waiting.
  int ReadExtendedPoll(ByteSource& source, int code);
  void RouteCommandAnswer(int channel);

  LinkShared& state_;
  Tones& tones_;
  LinkEvents& events_;
  std::string frameText_;
  std::string qrvHeader_;
  int requestChannel_ = -1;
};

}  // namespace qvrx
