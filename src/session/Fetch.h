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

// Where later parts of the program hook into the fetch. An empty hook does nothing, except
// scanReceivedChar, whose default is ScanReceivedChar, and writeLog, whose default is
// WriteReceivedToLog (session/Logfile).
struct FetchHooks {
  // The received-text scanner: every byte that came from the station, in order, while the ring
  // is drained (7plus and GoText capture, remote commands).
  std::function<void(int channel, char byte)> scanReceivedChar;
  // RemoteCommand, for the default scanner: a received line that begins with "//" on a channel
  // with RemoteAllowed set.
  std::function<void(int channel, std::string_view line)> remoteCommand;
  // The drained text for the channel's open logfile (LogActive set, no capture running).
  std::function<void(int channel, std::string_view text)> writeLog;
  // The end of a fetch that drained text, with the ring lock and TextMutex released: the
  // answers of the remote commands recognised during the drain go out here.
  std::function<void(int channel)> afterDrain;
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
              const FetchHooks& hooks);

}  // namespace qvrx
