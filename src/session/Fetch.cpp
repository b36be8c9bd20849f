#include "session/Fetch.h"

#include <algorithm>
#include <span>

#include "core/Bounds.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/TextView.h"
#include "platform/Tones.h"
#include "session/Capture.h"
#include "session/Logfile.h"

namespace qvrx {

namespace {

// A kept position after a trim: one beyond the cut moves back with the text, one within it
// keeps its number.
int AfterTrim(int pos) { return pos > kTrimChars ? pos - kTrimChars : pos; }

}  // namespace

int FetchText(ProgramState& state, int channel, TextView& view, FetchFrame& frame, Tones& tones,
              const FetchHooks& hooks) {
  ChannelState& c = state.channels[channel];
  if (CheckRBuf(state, channel) == 0) return 0;

  c.StandbyCountdown =
      InRange(state, kStandbyWaitSecRange, state.settings.StandbyWaitSec) * 1000 / kTickMs;
  if (c.PollState.load() == kPollStandby) c.PollState = kPollActive;
  if (c.ClickOnRx) tones.Beep(kClickHz, kClickMs);
  if (!frame.FrameVisible()) {
    if (c.PopupBeep) {
      tones.Beep(kPopupBeepHz1, kPopupBeepMs);
      tones.Beep(kPopupBeepHz2, kPopupBeepMs);
    }
    frame.PopUpWindow();
  }

  int length = view.Length();
  int anchor = 0, cursor = 0;
  view.GetSelection(anchor, cursor);
  int firstVisible = view.FirstVisibleChar();
  const bool keep = state.settings.KeepCursor != 0 && length - cursor > kKeepCursorDistance;

  const bool locked = c.TextMutex.Request(kTextMutexWaitMs);
  if (!locked) state.status.ReportInternalError("WindowMessage.DosRequestMutexSem failed.", 0);

  if (length > c.TextLimit - kTrimMargin) {
    // The oldest characters go; removing them in place keeps the rest of the view as it is.
    view.SetSelection(0, std::min(kTrimChars, length));
    view.Insert("");
    if (keep) {
      anchor = AfterTrim(anchor);
      cursor = AfterTrim(cursor);
      firstVisible = AfterTrim(firstVisible);
      view.SetFirstVisibleChar(firstVisible);
    }
    length = view.Length();
  }
  view.SetInsertionPoint(length);

  std::array<char, kReadBufSize>& buf = state.session.ReadBuf;
  const std::function<void(int, char)> scan =
      hooks.scanReceivedChar ? hooks.scanReceivedChar : [&](int ch, char byte) {
        ScanReceivedChar(state, ch, byte, hooks.remoteCommand);
      };
  const std::size_t n = ReadRBuf(state, channel, std::span<char>(buf), scan);
  const std::string_view text(buf.data(), n);

  if (c.LogActive && !c.SevenPlusActive && !c.GoTextActive) {
    if (hooks.writeLog) {
      hooks.writeLog(channel, text);
    } else {
      WriteReceivedToLog(state, channel, text);
    }
  }
  if (c.BellMs > 0) {
    const auto bells = std::count(text.begin(), text.end(), '\x07');
    for (std::ptrdiff_t i = 0; i < bells; ++i) tones.Beep(kBellHz, c.BellMs);
  }

  view.Insert(text);
  if (keep) {
    view.SetSelection(anchor & 0xFFFF, cursor & 0xFFFF);
    view.SetFirstVisibleChar(firstVisible);
  }
  if (locked) c.TextMutex.Release();
  if (hooks.afterDrain) hooks.afterDrain(channel);
  return static_cast<int>(n);
}

}  // namespace qvrx
