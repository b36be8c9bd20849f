/*
 * Turns a received line into a list of actions and carries that list out later. RemoteCommand
 * hands the line to RecogniseRemoteCommand, which tests the channel and its permission, compares
 * the line with kPatterns and lets AddActions build the actions. They wait in the channel's slot
 * of queued_ until RunQueued takes them out and RunRemoteActions decides, one by one, whether each
 * still goes to the senders.
 */
#include "session/RemoteCommands.h"

#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

using Kind = RemoteAction::Kind;

// The commands in the order they are tested.
enum class Command { kQuit, kDisc, kInfo, kRing, kHelp, kVersion, kStatus };

struct Pattern {
  std::string_view text;
  const char* notice;
  Command command;
};

// The order here is the order of the answers, not the order typed: for "//VER //I" the info file
// is asked for before the version text. A match does not end the search, so a pattern contained in
// another would fire with it; "//RI" does not contain "//I".
constexpr Pattern kPatterns[] = {
    {"//Q", kRemoteQuitNotice, Command::kQuit},
    {"//D", kRemoteDiscNotice, Command::kDisc},
    {"//I", kRemoteInfoNotice, Command::kInfo},
    {"//RI", kRemoteRingNotice, Command::kRing},
    {"//H", kRemoteHelpNotice, Command::kHelp},
    {"//VER", kRemoteVersionNotice, Command::kVersion},
    {"//CS", kRemoteStatusNotice, Command::kStatus},
};

RemoteAction Answer(std::string text, bool unlessSending = true) {
  return {Kind::kSendText, std::move(text), unlessSending};
}

// The call replaces the two characters "%s", which the format must contain. It is converted first
// because the rest of the answer is already in code page 850.
std::string QuitAnswer(const ProgramState& state) {
  const std::string call = Utf8ToCp850(state.settings.MyCall);
  const std::string_view format = kRemoteQuitFormat;
  const std::size_t at = format.find("%s");
  return std::string(format.substr(0, at)) + call + std::string(format.substr(at + 2));
}

void AddActions(ProgramState& state, Command command, std::vector<RemoteAction>& out) {
  switch (command) {
    case Command::kQuit:
      // The farewell must precede the disconnect. Only the farewell gives way to a running ASCII
      // send, so the connection ends either way.
      out.push_back(Answer(QuitAnswer(state)));
      out.push_back({Kind::kDisconnect, kRemoteDisconnect, false});
      break;
    case Command::kDisc:
      out.push_back({Kind::kDisconnect, kRemoteDisconnect, false});
      break;
    case Command::kInfo:
      out.push_back({Kind::kSendFile, kRemoteInfoFile, true});
      break;
    case Command::kRing:
      out.push_back({Kind::kRing, {}, false});
      break;
    case Command::kHelp:
      out.push_back({Kind::kSendFile, kRemoteHelpFile, true});
      break;
    case Command::kVersion:
      out.push_back(Answer(kRemoteVersionAnswer));
      break;
    case Command::kStatus: {
      const auto status = [&](int ch) { return state.channels[ch].ConnectStatusText.Get() + "\r"; };
      out.push_back(Answer(kRemoteStatusTitle));
      out.push_back(Answer(status(1) + status(2)));
      out.push_back(Answer(status(3) + status(4)));
      break;
    }
  }
}

}  // namespace

std::vector<RemoteAction> RecogniseRemoteCommand(ProgramState& state, int channel,
                                                 std::string_view line) {
  std::vector<RemoteAction> actions;
  // The range test must come before the channel is used as an index below.
  if (channel < 1 || channel > 4 || !line.starts_with("//")) return actions;
  if (!state.channels[channel].RemoteAllowed.load()) return actions;
  bool found = false;
  for (const Pattern& p : kPatterns) {
    if (!FindNoCase(line, p.text)) continue;
    found = true;
    state.status.ShowNotice(p.notice, channel);
    AddActions(state, p.command, actions);
  }
  // Passing false lets this answer go out even while an ASCII send is running.
  if (!found) actions.push_back(Answer(kRemoteUnknownAnswer, false));
  return actions;
}

void RunRemoteActions(ProgramState& state, int channel, const std::vector<RemoteAction>& actions,
                      RemoteSenders& senders) {
  const ChannelState& c = state.channels[channel];
  const int echo = state.RemoteEcho;
  bool queueFull = false;
  for (const RemoteAction& a : actions) {
    // Read anew for each action, since a file started earlier in this loop can change it.
    if (a.unlessSending && c.SendActive) continue;
    // Only texts and host commands are held back by a full TxQueue; a file send or the bell still
    // gets its turn.
    const bool queued = a.kind == Kind::kSendText || a.kind == Kind::kDisconnect;
    if (queued && queueFull) {
      state.status.ReportInternalError(a.kind == Kind::kSendText
                                           ? "SendHostData: TxFrame-Queue full !"
                                           : "SendHostCmd: TxFrame-Queue full !",
                                       0);
      continue;
    }
    switch (a.kind) {
      case Kind::kSendText:
        senders.SendHostData(channel, a.text, echo);
        break;
      case Kind::kDisconnect:
        senders.SendHostCmd(channel, a.text, echo);
        break;
      case Kind::kSendFile:
        senders.StartAsciiSend(a.text, channel, 1);
        break;
      case Kind::kRing:
        senders.Ring();
        break;
    }
    // Tested after sending, so the first queued action of a run is tried even when the queue was
    // full beforehand.
    if (queued && state.TxQueue.IsFull()) queueFull = true;
  }
}

void RemoteCommands::RemoteCommand(int channel, std::string_view line) {
  std::vector<RemoteAction> found = RecogniseRemoteCommand(state_, channel, line);
  if (found.empty()) return;
  // Only channels 1 to 4 yield actions, so at() cannot throw here.
  std::vector<RemoteAction>& queue = queued_.at(static_cast<std::size_t>(channel));
  queue.insert(queue.end(), found.begin(), found.end());
}

void RemoteCommands::RunQueued(int channel) {
  if (channel < 0 || channel > 4) return;
  std::vector<RemoteAction> actions;
  // The swap empties the slot before anything is sent, so actions noted during the run wait for
  // the next call and do not disturb the loop.
  actions.swap(queued_[static_cast<std::size_t>(channel)]);
  RunRemoteActions(state_, channel, actions, senders_);
}

const std::vector<RemoteAction>& RemoteCommands::Queued(int channel) const {
  return queued_.at(static_cast<std::size_t>(channel));
}

}  // namespace qvrx
