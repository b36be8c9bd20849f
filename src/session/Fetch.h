// Moving a channel's received text from its receive ring into its window's text view
// (UM_FETCHTEXT): trimming the oldest text near the limit, keeping the user's place, popping a
// hidden window up, the click and the bells, the logfile and the received-text scanner.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "platform/Charsets.h"

namespace qvrx {

struct ChannelState;
struct ProgramState;
class TextView;
class Tones;

inline constexpr int kTrimMargin = 1000;         // trimming starts above TextLimit - 1000
inline constexpr int kTrimChars = 3000;          // the oldest characters a trim removes
inline constexpr int kKeepCursorDistance = 200;  // keep the place when further from the end
inline constexpr int kTextMutexWaitMs = 10000;

// What the fetch needs from the channel's frame window.
class FetchFrame {
 public:
  virtual ~FetchFrame() = default;
  // Shown and not minimised.
  virtual bool FrameVisible() const = 0;
  // PopUpWindow: shows the frame at the bottom of the window stack; the focus stays where
  // it was.
  virtual void PopUpWindow() = 0;
};

// What the fetch hands on while it drains a channel's ring: the received-text scanner's input,
// the logfile's text and the end of the drain. DefaultFetchTaps does what the program does.
class FetchTaps {
 public:
  virtual ~FetchTaps() = default;
  // The received-text scanner: every byte that came from the station, in order, while the ring
  // is drained (7plus and GoText capture, remote commands).
  virtual void ScanReceivedChar(int channel, char byte) = 0;
  // For the scanner: a link status message of the TNC begins here in the drained text.
  virtual void ScanStatusMessage(int channel) = 0;
  // The drained text for the channel's open logfile (LogActive set, no capture running).
  virtual void WriteLog(int channel, std::string_view text) = 0;
  // The end of a fetch that drained text, with the ring lock and TextMutex released: the
  // answers of the remote commands recognised during the drain go out here.
  virtual void AfterDrain(int channel) = 0;
};

// The program's scanner (ScanReceivedChar and ScanStatusMessage of session/Capture) and
// logfile writer (WriteReceivedToLog of session/Logfile); RemoteCommand and AfterDrain do
// nothing here. The station derives from it for the remote commands; tests derive from it to
// record or replace a part.
class DefaultFetchTaps : public FetchTaps {
 public:
  explicit DefaultFetchTaps(ProgramState& state);
  DefaultFetchTaps(const DefaultFetchTaps&) = delete;
  DefaultFetchTaps& operator=(const DefaultFetchTaps&) = delete;

  void ScanReceivedChar(int channel, char byte) override;
  void ScanStatusMessage(int channel) override;
  void WriteLog(int channel, std::string_view text) override;
  void AfterDrain(int) override {}
  // Called by the program's scanner for a received line that begins with "//" on a channel
  // with RemoteAllowed set.
  virtual void RemoteCommand(int, std::string_view) {}

 private:
  ProgramState& state_;
  // RemoteCommand in the form the scanner takes, made once.
  std::function<void(int, std::string_view)> remoteCommand_;
};

// A piece of drained text and the charset it is shown in.
struct ShownPart {
  std::string_view bytes;
  Charset charset;
};

// The drained `text` in pieces of one charset each, in order: the channel's chosen charset, or
// under Auto one per line: UTF-8 for a line that is well-formed UTF-8 with at least one
// multi-byte character (then StationSentUtf8 is set), else code page 850. A line arriving in
// several drains is judged on what has come of it so far; a UTF-8 character cut off at the end
// of a drain counts with its rest in the next.
std::vector<ShownPart> ShownParts(ChannelState& c, std::string_view text);

// One fetch for `channel` into `view`. Returns the number of characters inserted (0 when the
// ring was empty: then nothing at all happens).
int FetchText(ProgramState& state, int channel, TextView& view, FetchFrame& frame, Tones& tones,
              FetchTaps& taps);

}  // namespace qvrx
