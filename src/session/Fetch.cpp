/*
 * Moves a channel's received bytes from its ring into its text view and lets the scanner, the
 * logfile and the bell have them on the way. FetchText notes the user's selection and scroll
 * place, trims old text, drains the ring, inserts and then restores the place, with TextMutex
 * requested around everything from the trim on. The scanner sees the bytes during the drain; log
 * and bells work on the drained text afterwards. ShownParts picks the charset and keeps its
 * unfinished judgement in ChannelState, since a line may span several fetches.
 */
#include "session/Fetch.h"

#include <algorithm>
#include <span>

#include "core/Bounds.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/Sounds.h"
#include "core/TextView.h"
#include "platform/Tones.h"
#include "session/Capture.h"
#include "session/Logfile.h"

namespace qvrx {

namespace {

// A kept position after a trim: one beyond the cut moves back with the text, one within it
// keeps its number.
int AfterTrim(int pos) { return pos > kTrimChars ? pos - kTrimChars : pos; }

void Append(std::vector<ShownPart>& parts, std::string_view bytes, Charset charset) {
  if (bytes.empty()) return;
  if (!parts.empty() && parts.back().charset == charset) {
    // Pieces are consecutive in the drained text: widen the last one.
    parts.back().bytes =
        std::string_view(parts.back().bytes.data(), parts.back().bytes.size() + bytes.size());
  } else {
    parts.push_back({bytes, charset});
  }
}

// The received text in its pieces, shown in the channel's charset.
void InsertShown(ChannelState& c, TextView& view, std::string_view text) {
  // Code page 850 is what the view's plain Insert takes, so no splitting is needed.
  if (c.StationCharset == Charset::Cp850) {
    view.Insert(text);
    return;
  }
  for (const ShownPart& part : ShownParts(c, text)) {
    if (part.charset == Charset::Cp850) {
      view.Insert(part.bytes);
    } else {
      view.InsertAs(part.bytes, part.charset);
    }
  }
}

}  // namespace

// The parts are views into `text`, so its buffer must stay unchanged until they have been shown.
std::vector<ShownPart> ShownParts(ChannelState& c, std::string_view text) {
  std::vector<ShownPart> parts;
  if (c.StationCharset != Charset::Auto) {
    Append(parts, text, c.StationCharset);
    return parts;
  }
  const TncLinkState linkState = c.LinkState.load();
  // Acts only on the change to disconnected, noticed at the next text under Auto, so the mark from
  // one connection does not carry over to the next.
  if (linkState == TncLinkState::kDisconnected && c.CharsetLinkState != TncLinkState::kDisconnected)
    c.StationSentUtf8 = false;
  c.CharsetLinkState = linkState;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t lineEnd = text.find_first_of("\r\n", pos);
    const bool ended = lineEnd != std::string_view::npos;
    // The end character belongs to its line. With CR LF the LF forms a piece of its own, judged as
    // a new line.
    const std::size_t end = ended ? lineEnd + 1 : text.size();
    const std::string_view piece = text.substr(pos, end - pos);
    // Code page 850 is final for the rest of the line, whereas a line taken as UTF-8 is still
    // checked and can fall back.
    if (c.AutoLineCharset != Charset::Cp850) {
      // The start of a character cut off at the end decides nothing yet; the rest will.
      const std::string judged = c.AutoTail + std::string(piece);
      const std::size_t open = IncompleteUtf8Tail(judged);
      // Only whole characters are judged. If C3 ends one drain and A4 starts the next, C3 is held
      // back in AutoTail, and C3 A4 together then give MultiByte.
      switch (CheckUtf8(std::string_view(judged).substr(0, judged.size() - open))) {
        case Utf8Verdict::IllFormed:
          c.AutoLineCharset = Charset::Cp850;
          break;
        case Utf8Verdict::MultiByte:
          c.AutoLineCharset = Charset::Utf8;
          c.StationSentUtf8 = true;
          break;
        case Utf8Verdict::Ascii:
          break;
      }
      c.AutoTail =
          c.AutoLineCharset == Charset::Cp850 ? std::string() : judged.substr(judged.size() - open);
    }
    // A line not decided yet is ASCII so far, perhaps with the start of a UTF-8 character at
    // the end: shown as code page 850 until its rest decides.
    Append(parts, piece, c.AutoLineCharset == Charset::Utf8 ? Charset::Utf8 : Charset::Cp850);
    if (ended) {
      c.AutoLineCharset = Charset::Auto;
      c.AutoTail.clear();
    }
    pos = end;
  }
  return parts;
}

// The stored function captures `this`, which is why the class cannot be copied. RemoteCommand is
// looked up at the call, so an override in a derived class is reached.
DefaultFetchTaps::DefaultFetchTaps(ProgramState& state)
    : state_(state),
      remoteCommand_([this](int ch, std::string_view line) { RemoteCommand(ch, line); }) {}

void DefaultFetchTaps::ScanReceivedChar(int channel, char byte) {
  ::qvrx::ScanReceivedChar(state_, channel, byte, remoteCommand_);
}

void DefaultFetchTaps::ScanStatusMessage(int channel) {
  ::qvrx::ScanStatusMessage(state_, channel);
}

void DefaultFetchTaps::WriteLog(int channel, std::string_view text) {
  WriteReceivedToLog(state_, channel, text);
}

int FetchText(ProgramState& state, int channel, TextView& view, FetchFrame& frame, Tones& tones,
              FetchTaps& taps) {
  ChannelState& c = state.channels[channel];
  if (CheckRBuf(state, channel) == 0) return 0;

  // Text restarts the standby wait. Multiplying before dividing keeps the integer division from
  // losing the part below a tick too early.
  c.StandbyCountdown =
      InRange(state, kStandbyWaitSecRange, state.settings.StandbyWaitSec) * 1000 / kTickMs;
  if (c.PollState.load() == PollLevel::kStandby) c.PollState = PollLevel::kActive;
  if (c.ClickOnRx) PlayClick(tones);
  if (!frame.FrameVisible()) {
    if (c.PopupBeep) PlayPopupBeep(tones);
    frame.PopUpWindow();
  }

  int length = view.Length();
  int anchor = 0, cursor = 0;
  view.GetSelection(anchor, cursor);
  int firstVisible = view.FirstVisibleChar();
  // A cursor close to the end follows new text. With 5000 characters, a cursor at 4700 is 300 away
  // and is kept, one at 4850 is 150 away and is not.
  const bool keep = state.settings.KeepCursor != 0 && length - cursor > kKeepCursorDistance;

  const bool locked = c.TextMutex.Request(kTextMutexWaitMs);
  if (!locked) state.status.ReportInternalError("WindowMessage.DosRequestMutexSem failed.", 0);

  // With a TextLimit of 30000, trimming starts above 29000 characters, leaving room for what this
  // fetch adds.
  if (length > c.TextLimit - kTrimMargin) {
    // The oldest characters go; removing them in place keeps the rest of the view as it is.
    view.SetSelection(0, std::min(kTrimChars, length));
    // Replaces the selected characters with nothing, which deletes them.
    view.Insert("");
    if (keep) {
      // All three positions count from the start of the text and must move with the cut: 5000
      // becomes 2000, while 1200 lay within it and stays.
      anchor = AfterTrim(anchor);
      cursor = AfterTrim(cursor);
      firstVisible = AfterTrim(firstVisible);
      view.SetFirstVisibleChar(firstVisible);
    }
    // The trim made the old length stale, and the insertion point below must be the present end.
    length = view.Length();
  }
  view.SetInsertionPoint(length);

  std::array<char, kReadBufSize>& buf = state.session.ReadBuf;
  const std::function<void(int, char)> scan = [&taps](int ch, char byte) {
    taps.ScanReceivedChar(ch, byte);
  };
  const std::function<void(int)> statusMessage = [&taps](int ch) { taps.ScanStatusMessage(ch); };
  // ReadBuf belongs to the session, not the channel, so `text` holds only until the next drain.
  const std::size_t n = ReadRBuf(state, channel, std::span<char>(buf), scan, statusMessage);
  const std::string_view text(buf.data(), n);

  // The capture flags are tested after the drain, when the scanner has already seen this text.
  if (c.LogActive && !c.SevenPlusActive && !c.GoTextActive) taps.WriteLog(channel, text);
  if (c.BellMs > 0) {
    const auto bells = std::count(text.begin(), text.end(), '\x07');
    for (std::ptrdiff_t i = 0; i < bells; ++i) PlayBell(tones, c.BellMs);
  }

  InsertShown(c, view, text);
  // Without `keep` nothing is restored, and the place stays where the insertion left it.
  if (keep) {
    view.SetSelection(anchor & 0xFFFF, cursor & 0xFFFF);
    view.SetFirstVisibleChar(firstVisible);
  }
  if (locked) c.TextMutex.Release();
  taps.AfterDrain(channel);
  return static_cast<int>(n);
}

}  // namespace qvrx
