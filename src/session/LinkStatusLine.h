// The link status of the sessions as the control window's tick keeps it: the request rhythm
// of the command l, the one-line status area under each session's title, and the rules that
// turn a change of the link state into a passive connect or new button labels. The worker
// thread stores the answers (LinkStatusText, LinkState); everything here runs on the GUI thread.
//
// The windows are reached only through SessionWindows:
//   LinkStatusLine links(state, tones, windows);
//   links.RequestRhythm(2, pollEnabled);  // every tick, for each session 1..4
//   links.ShowLinkStatus(2);              // at the first paint of session window 2
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "core/LinkState.h"
#include "core/Texts.h"
#include "hostlink/HostLink.h"

namespace qvrx {

struct ProgramState;
class Prompts;
class Tones;

inline constexpr int kPassiveNoticeTicks = 50;
inline constexpr int kShowStatusWaitMs = 200;

// The name of a link state number, or nullptr above 16.
const char* LinkStateName(int state);
// The name, or for a number without a name the number itself in decimal.
std::string LinkStateText(unsigned state);

// "UnDisp: %d  UnSent: %d  UnAckd: %d  Retry: %d    %s  " from a link-status answer: tokens
// 2 to 5 and the name of the state numbered by token 6. Tokens are separated by blanks;
// missing or non-numeric tokens count as 0, each number is taken as an unsigned 16-bit value.
std::string FormatLinkStatusLine(std::string_view linkStatusText);

// What the link status needs of the session windows and the control window. The program
// implements it once (StationWindows); a test hands in a recording fake.
class SessionWindows {
 public:
  virtual ~SessionWindows() = default;
  // Sets the one-line status area of session window `channel` (1..4); the text is ASCII.
  // A window without a status area shows nothing.
  virtual void ShowStatus(int channel, const std::string& text) = 0;
  // Relabels the control window's four session buttons from the link states.
  virtual void LabelSessionButtons() = 0;
  // A station connected to us while ConnectTextActive is set: send ConnectTextFile on the
  // channel as a quiet ASCII send (StartAsciiSend(ConnectTextFile, channel, 1)).
  virtual void StartConnectText(int channel) = 0;
  // Takes the status areas away from all four session windows and lets them lay themselves
  // out again (the user switched the line off).
  virtual void DetachStatusLines() = 0;
};

class LinkStatusLine {
 public:
  LinkStatusLine(ProgramState& state, Tones& tones, SessionWindows& windows);

  // One tick of the request rhythm for session `channel` (1..4). Does nothing unless
  // `pollEnabled` (the tick's gate is open and the channel's ring is not full) and
  // LinkPollInterval is not 0. Every LinkPollInterval + 2 ticks it queues "l" without echo (or,
  // once the worker found a damaged title restorable, TitleRestoreDue, the connect-status
  // request "c" in its place) and counts CntDisableCTEXT down; when the stored answer has changed
  // since the last request it refreshes the status area (with LinkStatusLine on) and runs the
  // change detection.
  void RequestRhythm(int channel, bool pollEnabled);

  // Rebuilds the status area of `channel` from its LinkStatusText. Only one update runs at a
  // time; one that finds another running waits up to 200 ms and then gives up (false).
  // The monitor has no status area (false).
  bool ShowLinkStatus(int channel);

  // The change detection after a changed answer: a passive connect (Disconnected straight to
  // InfoTransfer while CntDisableCTEXT is 0) sets PassiveNoticeCount and starts the connect
  // text; a state change relabels the buttons; InfoTransfer and Disconnected clear
  // CntDisableCTEXT.
  void DetectChange(int channel);

  // cmd::kLinkStatusLine "~Link-Statuszeile": toggles LinkStatusLine. Switched off, the status
  // areas are taken away at once; switched on, the user is told that it acts after a restart.
  void ToggleLinkStatusLine(Prompts& prompts);

 private:
  ProgramState& state_;
  HostLink link_;
  SessionWindows& windows_;
  std::atomic<bool> showBusy_{false};
};

// The box after switching the status line on (UTF-8).
inline constexpr const char* kLinkLineRestartTitle = kInformationTitle;
inline constexpr const char* kLinkLineRestartText =
    "Damit die Aktivierung der Link-Statuszeile wirksam wird, müssen Sie Quorvex/2 beenden und "
    "erneut starten.\n\n";

}  // namespace qvrx
