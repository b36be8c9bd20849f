// The part of a host-mode channel's record that the serial worker shares with the windows: the
// receive ring, the link and connect status the TNC reports, the requests the windows make of
// the worker and the poll level. ChannelState adds what only the GUI thread uses.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/LinkState.h"
#include "core/PollState.h"
#include "core/RxRing.h"
#include "core/SharedText.h"
#include "platform/TimedLock.h"

namespace qvrx {

inline constexpr int kChannels = 5;

// What made ConnectStatusText new since the GUI thread last looked.
enum class ConnectStatusChange : int {
  kNone = 0,
  kLinkMessage = 1,   // a link status message of the TNC: retitle, ring the connect bell
  kStatusAnswer = 2,  // the answer to the connect-status request: retitle only
};

// Every field here is touched by both threads; each says who writes and who reads it and is
// atomic, a SharedText or guarded by a lock.
struct ChannelLink {
  explicit ChannelLink(int channel);

  const int Channel;

  // Lock order: TextMutex (ChannelState) before the ring lock.
  TimedRecursiveLock RingLock;
  // Guarded by RingLock: written by the worker (received text) and by the GUI thread (echo),
  // drained by the GUI thread's fetch.
  RxRing Ring;
  // Bytes stored into Ring since the last rate sample: added to by both writers of Ring, taken
  // by the GUI thread's rate sample.
  std::atomic<std::uint32_t> RxBytes{0};

  // Set by the GUI thread's command input, read and cleared by the worker.
  std::atomic<bool> UserAskedStatus{false};
  // Set by the GUI thread's initialisation, read and cleared by the worker.
  std::atomic<bool> ConnStatusRequested{false};
  // Written by the worker (link-status answers), read by the GUI thread.
  std::atomic<TncLinkState> LinkState;
  // Written by the worker, read by the GUI thread's link status line.
  SharedText LinkStatusText{30, "0 0 0 0 0 16"};
  // Written by the worker (code page 850, as the TNC sent it), read by the GUI thread's titles
  // and logbook.
  SharedText ConnectStatusText{132};
  // Written by the worker, taken by the GUI thread's once-a-second check.
  std::atomic<ConnectStatusChange> ConnectStatusChanged{ConnectStatusChange::kNone};
  // A title made from bytes no TNC sends in a status text (a line fault): written by the
  // worker with every new title. TitleRestoreDue: set by the worker when a link-status answer
  // shows the link in a steady state while the title is damaged, taken by the GUI thread's
  // request rhythm, which then asks for the connect status, whose answer is the new title.
  std::atomic<bool> TitleDamaged{false};
  std::atomic<bool> TitleRestoreDue{false};
  // Raised by the worker after long answers, lowered (and raised on sends) by the GUI thread.
  std::atomic<PollLevel> PollState;
  std::atomic<int> RxFrameLen{0};  // written by the worker only
};

}  // namespace qvrx
