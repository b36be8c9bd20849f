// The record kept for each host-mode channel: 0 is the monitor, 1..4 are the sessions. The
// part the serial worker shares is ChannelLink; what this adds belongs to the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/ChannelLink.h"
#include "core/FontAttrs.h"
#include "core/LinkState.h"
#include "core/SharedText.h"
#include "platform/Charsets.h"
#include "platform/TimedLock.h"

namespace qvrx {

struct ChannelSettings;
class TextView;

// Closes a file a record owns, so that one left open at the end of the run is closed too.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

inline constexpr int kMonitorTextLimit = 6000;
inline constexpr int kSessionTextLimit = 20000;

// The fields added to ChannelLink belong to the GUI thread, unless one says otherwise.
struct ChannelState : ChannelLink {
  explicit ChannelState(int channel);
  // Takes the window's sound switches, font, colours and the remote switch from the settings
  // (the monitor never allows remote commands).
  void TakeSettings(const ChannelSettings& s);

  int TextCtlId;
  TextView* TextCtl = nullptr;  // the session buffer, once its window exists
  int TextLimit;
  std::string TextBuf;      // work copy of the buffer text, TextLimit + 1 reserved
  std::string CaptureLine;  // line assembly of the received-text scanner, 256 reserved

  // Held by the GUI thread's fetch and writers of the view; lock order: TextMutex before
  // RingLock.
  TimedRecursiveLock TextMutex;

  bool FirstPaint = true;
  bool MenuOpen = false;
  int LinkMenuId;
  std::atomic<bool> RemoteAllowed;
  int CntLinkPoll;
  // The state the last change detection saw; none before the first, so that one sees a change.
  std::optional<TncLinkState> PrevLinkState;
  // The link status answer the status line showed last.
  SharedText PrevLinkStatusText{30, "-"};
  int CntDisableCTEXT = 0;
  int PassiveNoticeCount = 0;
  int PollTick;
  int StandbyCountdown = 0;

  // Session logfile.
  bool LogActive = false;
  std::FILE* LogFile = nullptr;
  std::string LogName;
  std::int32_t LogBytes = 0;
  // A write into the slot's file failed and was reported; the next report waits for the next
  // file.
  bool LogWriteFailed = false;

  // 7plus and GoText capture.
  bool SevenPlusActive = false;
  bool GoTextActive = false;
  int SevenPlusPart = 0;
  int SevenPlusParts = 0;
  std::string SevenPlusName;

  // From the settings.
  std::int32_t BellMs = 0;
  int ClickOnRx = 0;
  int PopupBeep = 0;
  int ConnectBell = 0;
  FontAttrs TextFont;
  std::int32_t TextColor = -1;
  std::int32_t BackColor = 15;

  // Line assembly of the received-text scanner (session/Capture). Written and read by the GUI
  // thread only, inside the text fetch; CaptureLine, the capture fields above and the file slot
  // are used the same way while a capture runs.
  bool CaptureCut = false;  // CaptureLine continues a received line that was cut at 255 characters
  bool CaptureInStatus = false;  // the bytes now scanned are a link status message of the TNC

  // ASCII file send (control/AsciiSend), sessions 1..4 only. GUI thread only: written by
  // StartAsciiSend, the pacing step of the poll clock, the send and parameter dialogs and the
  // exit sequence; read by those, the menu states, the input refusal, the remote commands and
  // the status dialogs.
  bool SendActive = false;  // a send runs on the channel
  std::string SendName;     // the file being sent (also the file the send dialog shows)
  std::unique_ptr<std::FILE, FileCloser> SendFile;  // open while the send runs
  std::int32_t SendDelay = 0;  // ticks to wait after the last frame before the next one
  std::int32_t SendTick = 0;   // ticks counted since the last frame
  std::int32_t SentBytes = 0;  // characters sent so far
  std::int32_t SendSize = 0;   // size of the file in bytes
  bool SendAbort = false;      // the send stops at its next frame
  bool SendQuiet = false;      // the send ends without a notice

  // The station's charset (platform/Charsets). GUI thread only: written by the charset
  // commands of the popup menu and by loading QVRX.EXT, read by the fetch, the text input, the
  // menu states and saving QVRX.EXT.
  Charset StationCharset = Charset::Auto;
  // Written and read by the fetch only, under Auto: the charset the received line that is not
  // yet ended is shown in (Auto: not decided yet), the bytes at the end of the last drain that
  // begin a UTF-8 character, and the link state the fetch saw last.
  Charset AutoLineCharset = Charset::Auto;
  std::string AutoTail;
  TncLinkState CharsetLinkState = TncLinkState::kStatusUnknown;
  // Set by the fetch when a received line read as UTF-8 (cleared when the link goes down), read
  // by the text input: under Auto text is sent in UTF-8 from then on.
  bool StationSentUtf8 = false;
  // Characters sent as "?" because the charset lacks them: added to by the text input, read by
  // the status text it sets.
  int UnencodedChars = 0;
};

}  // namespace qvrx
