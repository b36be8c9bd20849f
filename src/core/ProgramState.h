// The program's shared state: settings, the five channel records, link flags and counters,
// the shared buffers. One object is created at start-up and handed by reference to whoever
// needs it; a test builds a fresh one in a line.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ChannelState.h"
#include "core/SessionState.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "core/StatusLine.h"
#include "core/TxFrameQueue.h"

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

struct ProgramState {
  Settings settings;
  ChannelArray channels;
  StatusLine status;
  TxFrameQueue TxQueue;  // requests for the serial worker

  // Thread flags: each written by one thread, polled by another.
  std::atomic<int> V24Alive{0};
  std::atomic<int> MonitorAlive{0};
  std::atomic<int> SessionsAlive{0};
  std::atomic<int> LinkRunning{0};
  std::atomic<int> KeepRunning{1};

  // Link flags.
  std::atomic<int> PortOpen{0};
  std::atomic<int> TncSynced{0};
  std::atomic<int> HostLinkUp{0};
  std::atomic<int> SyncBusy{0};
  std::atomic<int> ResyncOnly{0};
  std::atomic<int> ExitPending{0};
  std::atomic<int> HostModeLeft{0};
  std::atomic<int> InitAbort{0};       // "Init ~abbrechen" was pressed
  std::atomic<int> InitDlgReady{0};    // the initialisation dialog has painted
  std::atomic<int> InitDlgShowing{0};  // the initialisation dialog is open

  // Throughput counters.
  std::atomic<std::uint32_t> TxByteTotal{0};
  std::atomic<std::uint32_t> RxByteTotal{0};  // per channel: ChannelState::RxBytes
  std::atomic<std::uint32_t> ReadAttempts{0};

  // TNC answers that no channel field takes (code page 850).
  SharedText AnswerText{2001};

  // Session-wide state.
  int CurrentChannel = 0;
  int InputActive = 0;
  int MonitorOn = 1;
  int RemoteEcho = 1;  // echo of remote-command answers
  std::string QrgText = " - ";
  std::string EditorFileName = "NONAME.TXT";
  std::string LastBlockFileName = "*.BLK";
  std::array<std::string, 16> CmdHistory;
  std::array<std::string, kChannels> TextHistory;
  SessionState session;  // input dialog, fetch buffer, dialog-open flags

  // Shared buffers of the file helpers.
  std::string editTransferBuffer;  // 63501 reserved at start-up
  std::string lineInputText;       // at most 32 characters
  int saveWordWrap = 1;
  std::string fileNameTitle;  // title of the file-name dialog, set by its caller
};

}  // namespace qvrx
