// The TNC initialisation without its windows: queueing a synchronisation request for the
// serial worker, the TNC command files TNC.INI and TNC.EXI, the clock and callsign commands,
// the connect and link status requests, the steps the initialisation dialog runs once the TNC
// is synchronised, and the TNC reset at program exit.
//
// Everything here runs on the GUI thread and reaches the TNC through the TxFrame queue:
//   TncInit init(state, tones, prompts);
//   init.QueueSyncRequest(kInitModeHostModeOn);
//   init.SendTncCommandFile(kTncIniFile);
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace qvrx {

class Prompts;
class Tones;
struct ProgramState;

// Initialize_TNC modes; each is the kind of the request it queues.
inline constexpr int kInitModeResync = 1;        // resynchronise a TNC in host mode
inline constexpr int kInitModeHostModeOn = 3;    // reset the port, switch into host mode
inline constexpr int kInitModeHostModeTest = 5;  // test for host mode, switch it on if needed

inline constexpr const char* kTncIniFile = "TNC.INI";
inline constexpr const char* kTncExiFile = "TNC.EXI";
// Longest piece of a command file line sent as one command.
inline constexpr int kCommandPieceMax = 79;

// Progress line numbers the serial worker posts.
inline constexpr int kProgressSynced = 4;
inline constexpr int kProgressAborted = 6;

// Waits of the initialisation dialog, in milliseconds.
inline constexpr int kStatusRequestPauseMs = 300;  // between connect and link status requests
inline constexpr int kCloseDelayMs = 500;          // before the dialog closes itself

struct LocalDateTime {
  int year = 2000;  // four digits
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};
using DateTimeSource = std::function<LocalDateTime()>;
// The system's local date and time.
LocalDateTime SystemDateTime();

// The text of progress line 1..7 in code page 850; empty for a number without a line.
std::string ProgressLineText(int line);

// "K hh:mm:ss" and "K dd.mm.yy", each number padded with a blank to two places.
std::array<std::string, 2> TncClockCommands(const LocalDateTime& now);

// What the steps after a progress line need from the dialog. The initialisation dialog
// implements it; a test hands in a scripted fake. It lives until Done.
class InitSteps {
 public:
  virtual ~InitSteps() = default;
  // Appends code page 850 text at the end of the dialog's text area.
  virtual void Append(std::string_view text) = 0;
  // Calls `next` after `ms` milliseconds, letting the program go on meanwhile.
  virtual void Wait(int ms, std::function<void()> next) = 0;
  // Sets the control window's title (UTF-8).
  virtual void SetControlTitle(const std::string& title) = 0;
  // The steps are over: the dialog closes itself (its command 501).
  virtual void Done() = 0;
};

class TncInit {
 public:
  TncInit(ProgramState& state, Tones& tones, Prompts& prompts,
          DateTimeSource clock = SystemDateTime);

  // The queueing half of Initialize_TNC: unless a synchronisation of kind 1 or 3 is running
  // (SyncBusy), clears HostLinkUp, discards every waiting request and queues one of kind
  // `mode` for channel 0. True when a request was queued.
  bool QueueSyncRequest(int mode);

  // Sends the commands of a TNC command file on channel 0, echoed when EchoTncCommands is
  // set. Returns how many were queued for sending, or -1 when the file could not be opened
  // (the user is told in a box captioned with the file name).
  int SendTncCommandFile(const std::string& fileName);
  // The two clock commands from the date and time source.
  void SetTncClock();
  // "I <callsign>"; the callsign is UTF-8 as the settings keep it.
  void SetTncCallsign(const std::string& callsign);
  // The command c without echo; the answer is taken as the channel's connect status.
  void RequestConnectStatus(int channel);
  // The command l without echo; counts the channel's CntDisableCTEXT down by one.
  void RequestLinkStatus(int channel);

  // After progress line 4: the TNC parameters (unless ResyncOnly is set), the connect
  // status, a pause, the link status, "fertig !", the four beeps, the control window title,
  // the status report, a pause, then `done`.
  void RunSyncedSteps(InitSteps& steps);
  // After progress line 6: a pause, then `done`.
  void RunAbortedSteps(InitSteps& steps);

  // The TNC reset of the exit sequence. With `resetChecked` ("~TNC zurücksetzen") and a
  // synchronised TNC: sets ExitPending, clears HostModeLeft, sends TNC.EXI and queues the
  // request that takes the TNC out of host mode. Otherwise sets HostModeLeft at once.
  void ResetTncAtExit(bool resetChecked);
  // After the exit wait dialog: the "Hinweis zum Abschluß" box when the TNC has not been
  // taken out of host mode. True when the box was shown.
  bool ShowHostModeNotice();

 private:
  ProgramState& state_;
  Tones& tones_;
  Prompts& prompts_;
  DateTimeSource clock_;
};

}  // namespace qvrx
