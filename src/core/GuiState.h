// What only the GUI thread uses for the whole run: the current channel, the input and monitor
// switches, file names and masks the dialogs start from, the histories, the input dialog's
// session and the editor's transfer buffer. Written and read by the GUI thread only (every
// window, dialog and the poll clock); the serial worker never sees this half.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "core/ChannelLink.h"
#include "core/SessionState.h"
#include "core/SharedText.h"
#include "core/WriteFailures.h"

namespace qvrx {

struct GuiState {
  // Thread flags of the windows, read by the shutdown wait together with V24Alive.
  std::atomic<bool> MonitorAlive{false};
  std::atomic<bool> SessionsAlive{false};
  std::atomic<bool> KeepRunning{true};

  // The QRG for the logbook, at most 8 characters (code page 850): written by the connect list
  // and the command input, read by the logbook's connect hook.
  SharedText QrgText{9, " - "};

  int CurrentChannel = 0;
  bool InputActive = false;
  bool MonitorOn = true;
  bool RemoteEcho = true;  // echo of remote-command answers
  std::string EditorFileName = "NONAME.TXT";
  bool ConnectEcho = false;               // the connect list's "~Echo", kept for the run
  std::string ConnectTextMask = "*.CTX";  // start mask of the connect text's file dialog
  bool WriteAdif = true;  // QVRX.EXT adif: links are written to the ADIF logbook QVRX.ADI
  std::array<std::string, 16> CmdHistory;
  std::array<std::string, kChannels> TextHistory;
  SessionState session;  // input dialog, fetch buffer, dialog-open flags
  // The last logbook entry could not be written and that was reported: the next failure is
  // not reported again until an entry has been written.
  bool LogbookWriteFailed = false;
  // Failed writes of the channels' logfiles and captures (written in the fetch), waiting for
  // their box.
  WriteFailureQueue WriteFailures;

  // QVRX.INI could not be read as settings and its copy could not be made: no save may replace
  // it until the copy is there.
  bool IniCopyMissing = false;

  // Shared buffers of the file helpers.
  std::string editTransferBuffer;  // 63501 reserved at start-up
  int saveWordWrap = 1;            // the file-name dialog's word-wrap switch, kept for the run
};

}  // namespace qvrx
