// The remote commands of a connected station: a received line that begins with "//" on a
// session whose RemoteAllowed is set may ask for the info and help files, the version and the
// connect status of all sessions, ring the operator's bell or end the connection.
//
// Recognition and answer are two steps. RemoteCommand runs inside the drain of the channel's
// ring (ring lock held): it shows the notices and only notes what is to be done. The answers go
// out once the fetch has released the lock (RunRemoteActions), so that a full TxFrame queue can
// never keep the GUI thread waiting while the serial worker waits for the ring.
//
//   RemoteCommands remote(state, senders);
//   // in the fetch's taps (FetchTaps): RemoteCommand(ch, line) -> remote.RemoteCommand(ch, line),
//   // AfterDrain(ch) -> remote.RunQueued(ch)
//
// A station is outside input: no argument of a command names a file or changes what is done.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qvrx {

struct ProgramState;

// The notices in the control window's error line (with the channel as the number).
inline constexpr const char* kRemoteQuitNotice = "Remote: QUIT";
inline constexpr const char* kRemoteDiscNotice = "Remote: DISC";
inline constexpr const char* kRemoteInfoNotice = "Remote: INFO";
inline constexpr const char* kRemoteRingNotice = "Remote: RING";
inline constexpr const char* kRemoteHelpNotice = "Remote: HELP";
inline constexpr const char* kRemoteVersionNotice = "Remote: VERS";
inline constexpr const char* kRemoteStatusNotice = "Remote: CSTAT";

// The answer files, in the current directory, sent unchanged.
inline constexpr const char* kRemoteInfoFile = "QVRX.RMI";
inline constexpr const char* kRemoteHelpFile = "QVRX.RMH";

// The answers as they go on the air (code page 850; \xE1 is the sharp s).
inline constexpr const char* kRemoteQuitFormat = "\r73 de %s !\r";
inline constexpr const char* kRemoteVersionAnswer =
    "\rQuorvex for OS/2, Version 24.4.1994  (\xE1-V 0.206)\r";
inline constexpr const char* kRemoteStatusTitle = "\r** Quorvex/2 Connectstatus-Info **\r";
inline constexpr const char* kRemoteUnknownAnswer = "\r\aUnbekannter REMOTE-Befehl !\r";
inline constexpr const char* kRemoteDisconnect = "D";

// One thing a recognised line asks for, done after the drain.
struct RemoteAction {
  enum class Kind { kSendText, kDisconnect, kSendFile, kRing };
  Kind kind = Kind::kSendText;
  std::string text;            // the answer (kSendText) or the answer file (kSendFile)
  bool unlessSending = false;  // skipped while an ASCII send runs on the channel
  bool operator==(const RemoteAction&) const = default;
};

// RemoteCommand (channel, line): the commands found in a received line that begins with "//"
// on a session with RemoteAllowed set. Every pattern is searched case-insensitively anywhere in
// the line, in the order //Q, //D, //I, //RI, //H, //VER, //CS; each one found shows its
// notice and adds its actions. A line with none gets the unknown-command answer. Anything
// else (the monitor, remote commands off, no "//" at the start) gives no action.
std::vector<RemoteAction> RecogniseRemoteCommand(ProgramState& state, int channel,
                                                 std::string_view line);

// How the actions reach the TNC and the operator. The program implements it once
// (StationWindows); a test hands in a scripted fake.
class RemoteSenders {
 public:
  virtual ~RemoteSenders() = default;
  virtual void SendHostData(int channel, std::string_view text, int echo) = 0;
  virtual void SendHostCmd(int channel, std::string_view command, int echo) = 0;
  // StartAsciiSend: 1 when the send was started.
  virtual int StartAsciiSend(const std::string& name, int channel, int quiet) = 0;
  virtual void Ring() = 0;
};

// Runs the actions in order with the echo switch RemoteEcho. An action marked unlessSending is
// skipped when SendActive of the channel is set at its turn, so a //I that started its file
// keeps a later //H of the same line (or of the same fetch) from answering. Once the queue was
// found full, the further answers of the run are dropped at once with the sender's "full"
// report instead of waiting for it again.
void RunRemoteActions(ProgramState& state, int channel, const std::vector<RemoteAction>& actions,
                      RemoteSenders& senders);

// The recognised actions of each channel, kept from the drain to the end of the fetch.
class RemoteCommands {
 public:
  RemoteCommands(ProgramState& state, RemoteSenders& senders) : state_(state), senders_(senders) {}

  // The scanner's hook: recognises the line and queues its actions.
  void RemoteCommand(int channel, std::string_view line);
  // The fetch's end: runs and forgets what the channel's drain queued.
  void RunQueued(int channel);
  // What waits for the channel's fetch to end.
  const std::vector<RemoteAction>& Queued(int channel) const;

 private:
  ProgramState& state_;
  RemoteSenders& senders_;
  std::array<std::vector<RemoteAction>, 5> queued_;
};

}  // namespace qvrx
