// What the serial worker shares with the windows: the settings it reads, the channels' link
// parts, the status line, the TxFrame queue, the connect log, the write failures, the TNC's
// answer text, the link and thread flags and the throughput counters. The worker (hostlink's
// V24 thread, FrameReader, HostLink, Port) takes a LinkShared& and includes only this header,
// so it cannot reach a field of the windows. Every field is touched by both threads and says
// who writes and who reads it; each is atomic, a SharedText or locked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/Bounds.h"
#include "core/ChannelLink.h"
#include "core/ConnectLog.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "core/StatusLine.h"
#include "core/TxFrameQueue.h"

namespace qvrx {

// The channels' link parts, as the worker sees them. The records themselves are ChannelStates
// that ProgramState owns and hands in.
class LinkChannels {
 public:
  explicit LinkChannels(const std::array<ChannelLink*, kChannels>& channels)
      : channels_(channels) {}
  ChannelLink& operator[](int ch) { return *channels_.at(ch); }
  const ChannelLink& operator[](int ch) const { return *channels_.at(ch); }

 private:
  std::array<ChannelLink*, kChannels> channels_;
};

struct LinkShared {
  explicit LinkShared(const std::array<ChannelLink*, kChannels>& links) : channels(links) {}

  // Written by the GUI thread; the worker reads the line settings only through
  // TakeLineSettings and the watch entries under LineLock (see Settings), EchoTncCommands and
  // MyCall as single values.
  Settings settings;
  LinkChannels channels;
  StatusLine status;  // locked inside: reports come from both threads
  // The settings' values out of range named so far; locked inside, used by both threads.
  qvrx::RangeNotices RangeNotices;
  TxFrameQueue TxQueue;  // locked inside: filled by the GUI thread, taken by the worker
  // Connect-status messages for the logbook: added by the worker, taken by the GUI thread.
  ConnectLogQueue ConnectLog;

  // Thread flags.
  std::atomic<bool> V24Alive{false};     // written by the worker, read by the GUI thread's shutdown
  std::atomic<bool> LinkRunning{false};  // written by the GUI thread, read by the worker

  // Link flags.
  std::atomic<bool> PortOpen{false};  // written by every open (either thread), read by both
  // Written by the worker and by the GUI thread (initialisation, diagnostic), read by both.
  std::atomic<bool> TncSynced{false};
  std::atomic<bool> HostLinkUp{false};
  std::atomic<bool> SyncBusy{false};  // written by the worker, read by the GUI thread
  // Written by the GUI thread (the dialog, the control window's commands) and by the worker
  // when it switched a TNC it found in terminal mode; read by the dialog.
  std::atomic<bool> ResyncOnly{false};
  std::atomic<bool> ExitPending{false};  // written by the GUI thread's exit, read by the worker
  std::atomic<bool> HostModeLeft{
      false};  // written by the worker and the exit, read by the GUI thread
  // "Init ~abbrechen" was pressed, a signal came or the program ends: raised by the GUI thread,
  // cleared by it when it queues a new synchronisation, read by the worker.
  std::atomic<bool> InitAbort{false};
  // The initialisation dialog has painted / is open: written by the GUI thread, read by the
  // worker.
  std::atomic<bool> InitDlgReady{false};
  std::atomic<bool> InitDlgShowing{false};

  // Throughput counters: counted by the worker (and by the GUI thread's echo for RxByteTotal),
  // read by the GUI thread's status display.
  std::atomic<std::uint32_t> TxByteTotal{0};
  std::atomic<std::uint32_t> RxByteTotal{0};  // per channel: ChannelLink::RxBytes
  std::atomic<std::uint32_t> ReadAttempts{0};

  // The extended poll, a G on channel 255 that the TNC answers with the channels that have
  // something waiting. Wanted: "Sammelabfrage (Kanal 255)", written by the GUI thread, read by
  // the initialisation. Ok: the TNC answered it in that form, written by the worker. Waiting:
  // bit n for channel n named by the last answer, set by the worker, taken by the poll clock.
  std::atomic<bool> ExtPollWanted{false};
  std::atomic<bool> ExtPollOk{false};
  std::atomic<std::uint32_t> ExtPollWaiting{0};

  // TNC answers that no channel field takes (code page 850): appended to by the worker, read
  // by the GUI thread's answer window and menus.
  SharedText AnswerText{2001};
};

}  // namespace qvrx
