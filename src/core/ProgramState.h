// The program's shared state: settings, the five channel records, link flags and counters,
// the shared buffers. One object is created at start-up and handed by reference to whoever
// needs it; a test builds a fresh one in a line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Bounds.h"
#include "core/ChannelState.h"
#include "core/ConnectLog.h"
#include "core/SessionState.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "core/StatusLine.h"
#include "core/TxFrameQueue.h"
#include "core/WriteFailures.h"

namespace qvrx {

class ChannelArray {
 public:
  ChannelArray() {
    for (int ch = 0; ch < kChannels; ++ch) channels_[ch] = std::make_unique<ChannelState>(ch);
  }
  ChannelState& operator[](int ch) { return *channels_.at(ch); }
  const ChannelState& operator[](int ch) const { return *channels_.at(ch); }

 private:
  std::array<std::unique_ptr<ChannelState>, kChannels> channels_;
};

// Two threads share this record: the GUI thread (every window, dialog and the poll clock) and
// the serial worker. A field that both touch says who writes and who reads it and is atomic, a
// SharedText or locked; the others belong to the GUI thread.
struct ProgramState {
  // See Settings for the fields the worker reads and how.
  Settings settings;
  ChannelArray channels;
  StatusLine status;  // locked inside: reports come from both threads
  // The settings' values out of range named so far; locked inside, used by both threads.
  qvrx::RangeNotices RangeNotices;
  TxFrameQueue TxQueue;  // locked inside: filled by the GUI thread, taken by the worker
  // Connect-status messages for the logbook: added by the worker, taken by the GUI thread.
  ConnectLogQueue ConnectLog;
  // Failed writes of the channels' files, waiting for their box; locked inside.
  WriteFailureQueue WriteFailures;

  // Thread flags.
  std::atomic<int> V24Alive{0};  // written by the worker, read by the GUI thread's shutdown
  std::atomic<int> MonitorAlive{0};
  std::atomic<int> SessionsAlive{0};
  std::atomic<int> LinkRunning{0};  // written by the GUI thread, read by the worker
  std::atomic<int> KeepRunning{1};

  // Link flags.
  std::atomic<int> PortOpen{0};  // written by every open (either thread), read by both
  // Written by the worker and by the GUI thread (initialisation, diagnostic), read by both.
  std::atomic<int> TncSynced{0};
  std::atomic<int> HostLinkUp{0};
  std::atomic<int> SyncBusy{0};  // written by the worker, read by the GUI thread
  // Written by the GUI thread (the dialog, the control window's commands) and by the worker
  // when it switched a TNC it found in terminal mode; read by the dialog.
  std::atomic<int> ResyncOnly{0};
  std::atomic<int> ExitPending{0};   // written by the GUI thread's exit, read by the worker
  std::atomic<int> HostModeLeft{0};  // written by the worker and the exit, read by the GUI thread
  // "Init ~abbrechen" was pressed, a signal came or the program ends: raised by the GUI thread,
  // cleared by it when it queues a new synchronisation, read by the worker.
  std::atomic<int> InitAbort{0};
  // The initialisation dialog has painted / is open: written by the GUI thread, read by the
  // worker.
  std::atomic<int> InitDlgReady{0};
  std::atomic<int> InitDlgShowing{0};

  // Throughput counters: counted by the worker (and by the GUI thread's echo for RxByteTotal),
  // read by the GUI thread's status display.
  std::atomic<std::uint32_t> TxByteTotal{0};
  std::atomic<std::uint32_t> RxByteTotal{0};  // per channel: ChannelState::RxBytes
  std::atomic<std::uint32_t> ReadAttempts{0};

  // The extended poll, a G on channel 255 that the TNC answers with the channels that have
  // something waiting. Wanted: "Sammelabfrage (Kanal 255)", written by the GUI thread, read by
  // the initialisation. Ok: the TNC answered it in that form, written by the worker. Waiting:
  // bit n for channel n named by the last answer, set by the worker, taken by the poll clock.
  std::atomic<int> ExtPollWanted{0};
  std::atomic<int> ExtPollOk{0};
  std::atomic<std::uint32_t> ExtPollWaiting{0};

  // TNC answers that no channel field takes (code page 850): appended to by the worker, read
  // by the GUI thread's answer window and menus.
  SharedText AnswerText{2001};

  // The QRG for the logbook, at most 8 characters (code page 850): written by the connect list
  // and the command input, read by the logbook's connect hook; whole texts under a lock.
  SharedText QrgText{9, " - "};

  // Session-wide state, GUI thread only.
  int CurrentChannel = 0;
  int InputActive = 0;
  int MonitorOn = 1;
  int RemoteEcho = 1;  // echo of remote-command answers
  std::string EditorFileName = "NONAME.TXT";
  std::string LastBlockFileName = "*.BLK";
  int ConnectEcho = 0;                    // the connect list's "~Echo", kept for the run
  std::string ConnectTextMask = "*.CTX";  // start mask of the connect text's file dialog
  int WriteAdif = 1;  // QVRX.EXT adif: links are written to the ADIF logbook QVRX.ADI
  std::array<std::string, 16> CmdHistory;
  std::array<std::string, kChannels> TextHistory;
  SessionState session;  // input dialog, fetch buffer, dialog-open flags
  // The last logbook entry could not be written and that was reported: the next failure is
  // not reported again until an entry has been written.
  int LogbookWriteFailed = 0;

  // Shared buffers of the file helpers.
  std::string editTransferBuffer;  // 63501 reserved at start-up
  std::string lineInputText;       // at most 32 characters
  int saveWordWrap = 1;
  std::string fileNameTitle;  // title of the file-name dialog, set by its caller
};

}  // namespace qvrx
