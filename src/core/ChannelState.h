// The record kept for each host-mode channel: 0 is the monitor, 1..4 are the sessions.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/LinkState.h"
#include "core/PollState.h"
#include "core/RxRing.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "platform/Charsets.h"
#include "platform/TimedLock.h"

namespace qvrx {

class TextView;

// Closes a file a record owns, so that one left open at the end of the run is closed too.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};

inline constexpr int kChannels = 5;
inline constexpr int kMonitorTextLimit = 6000;
inline constexpr int kSessionTextLimit = 20000;

// What made ConnectStatusText new since the GUI thread last looked.
enum class ConnectStatusChange : int {
  kNone = 0,
  kLinkMessage = 1,   // a link status message of the TNC: retitle, ring the connect bell
  kStatusAnswer = 2,  // the answer to the connect-status request: retitle only
};

// Fields that the serial worker and the GUI thread both touch say who writes and who reads
// them; each of those is atomic, a SharedText or guarded by a lock. All other fields belong to
// the GUI thread.
struct ChannelState {
  explicit ChannelState(int channel);
  // Takes the window's sound switches, font, colours and the remote switch from the settings
  // (the monitor never allows remote commands).
  void TakeSettings(const ChannelSettings& s);

  const int Channel;
  int TextCtlId;
  TextView* TextCtl = nullptr;  // the session buffer, once its window exists
  int TextLimit;
  std::string TextBuf;      // work copy of the buffer text, TextLimit + 1 reserved
  std::string CaptureLine;  // line assembly of the received-text scanner, 256 reserved

  // Lock order: TextMutex before the ring lock.
  TimedRecursiveLock TextMutex;
  TimedRecursiveLock RingLock;
  // Guarded by RingLock: written by the worker (received text) and by the GUI thread (echo),
  // drained by the GUI thread's fetch.
  RxRing Ring;
  // Bytes stored into Ring since the last rate sample: added to by both writers of Ring, taken
  // by the GUI thread's rate sample.
  std::atomic<std::uint32_t> RxBytes{0};

  int FirstPaint = 1;
  int MenuOpen = 0;
  int LinkMenuId;
  std::atomic<int> RemoteAllowed;
  int CntLinkPoll;
  // Set by the GUI thread's command input, read and cleared by the worker.
  std::atomic<int> UserAskedStatus{0};
  // Set by the GUI thread's initialisation, read and cleared by the worker.
  std::atomic<int> ConnStatusRequested{0};
  // Written by the worker (link-status answers), read by the GUI thread.
  std::atomic<TncLinkState> LinkState;
  // The state the last change detection saw; none before the first, so that one sees a change.
  std::optional<TncLinkState> PrevLinkState;
  // Written by the worker, read by the GUI thread's link status line.
  SharedText LinkStatusText{30, "0 0 0 0 0 16"};
  SharedText PrevLinkStatusText{30, "-"};
  // Written by the worker (code page 850, as the TNC sent it), read by the GUI thread's titles
  // and logbook.
  SharedText ConnectStatusText{132};
  // Written by the worker, taken by the GUI thread's once-a-second check.
  std::atomic<ConnectStatusChange> ConnectStatusChanged{ConnectStatusChange::kNone};
  // A title made from bytes no TNC sends in a status text (a line fault): written by the
  // worker with every new title. TitleRestoreDue: set by the worker when a link-status answer
  // shows the link in a steady state while the title is damaged, taken by the GUI thread's
  // request rhythm, which then asks for the connect status, whose answer is the new title.
  std::atomic<int> TitleDamaged{0};
  std::atomic<int> TitleRestoreDue{0};
  int CntDisableCTEXT = 0;
  int PassiveNoticeCount = 0;
  int PollTick;
  // Raised by the worker after long answers, lowered (and
  // raised on sends) by the GUI thread.
  std::atomic<PollLevel> PollState;
  int StandbyCountdown = 0;
  std::atomic<int> RxFrameLen{0};  // written by the worker only

  // Session logfile.
  int LogActive = 0;
  std::FILE* LogFile = nullptr;
  std::string LogName;
  std::int32_t LogBytes = 0;
  // A write into the slot's file failed and was reported; the next report waits for the next
  // file.
  int LogWriteFailed = 0;

  // 7plus and GoText capture.
  int SevenPlusActive = 0;
  int GoTextActive = 0;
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
  int CaptureCut = 0;       // CaptureLine continues a received line that was cut at 255 characters
  int CaptureInStatus = 0;  // the bytes now scanned are a link status message of the TNC

  // ASCII file send (control/AsciiSend), sessions 1..4 only. GUI thread only: written by
  // StartAsciiSend, the pacing step of the poll clock, the send and parameter dialogs and the
  // exit sequence; read by those, the menu states, the input refusal, the remote commands and
  // the status dialogs.
  int SendActive = 0;    // a send runs on the channel
  std::string SendName;  // the file being sent (also the file the send dialog shows)
  std::unique_ptr<std::FILE, FileCloser> SendFile;  // open while the send runs
  std::int32_t SendDelay = 0;  // ticks to wait after the last frame before the next one
  std::int32_t SendTick = 0;   // ticks counted since the last frame
  std::int32_t SentBytes = 0;  // characters sent so far
  std::int32_t SendSize = 0;   // size of the file in bytes
  int SendAbort = 0;           // the send stops at its next frame
  int SendQuiet = 0;           // 1: the send ends without a notice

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
