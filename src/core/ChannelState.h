// The record kept for each host-mode channel: 0 is the monitor, 1..4 are the sessions.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/RxRing.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "platform/TimedLock.h"

namespace qvrx {

class TextView;

inline constexpr int kChannels = 5;
inline constexpr int kMonitorTextLimit = 6000;
inline constexpr int kSessionTextLimit = 20000;
inline constexpr int kUnknownLinkState = 16;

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
  RxRing Ring;                            // received text and echo, guarded by RingLock
  std::atomic<std::uint32_t> RxBytes{0};  // bytes stored into Ring since the last rate sample

  int FirstPaint = 1;
  int MenuOpen = 0;
  int LinkMenuId;
  std::atomic<int> RemoteAllowed;
  int CntLinkPoll;
  std::atomic<int> UserAskedStatus{0};
  std::atomic<int> ConnStatusRequested{0};
  std::atomic<int> LinkState;
  int PrevLinkState = 17;  // no link state has this value, so the first check sees a change
  SharedText LinkStatusText{30, "0 0 0 0 0 16"};
  SharedText PrevLinkStatusText{30, "-"};
  SharedText ConnectStatusText{132};  // code page 850, as the TNC sent it
  std::atomic<int> ConnectStatusChanged{0};
  int CntDisableCTEXT = 0;
  int PassiveNoticeCount = 0;
  int PollTick;
  std::atomic<int> PollState;  // a PollLevel (core/PollState.h); the worker raises it
  int StandbyCountdown = 0;
  std::atomic<int> RxFrameLen{0};

  // Session logfile.
  int LogActive = 0;
  std::FILE* LogFile = nullptr;
  std::string LogName;
  std::int32_t LogBytes = 0;

  // 7plus and GoText capture.
  int SevenPlusActive = 0;
  int GoTextActive = 0;
  int SevenPlusPart = 0;
  int SevenPlusParts = 0;
  std::string SevenPlusName;

  // ASCII file send.
  int SendActive = 0;
  std::string SendName;

  // From the settings.
  std::int32_t BellMs = 0;
  int ClickOnRx = 0;
  int PopupBeep = 0;
  int ConnectBell = 0;
  FontAttrs TextFont;
  std::int32_t TextColor = -1;
  std::int32_t BackColor = 15;
};

}  // namespace qvrx
