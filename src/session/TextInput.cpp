/*
 * Checks and prepares what the command and text dialogs send, and formats their status texts.
 * AcceptCommandInput and AcceptTextInput first require a synchronised TNC, then build the line,
 * remember the echo switch and update a history. Text input also passes through JoinEncoded, which
 * converts the displayed lines to the charset of the current channel before joining them.
 */
#include "session/TextInput.h"

#include <cstdio>

#include "core/Commands.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "platform/Charsets.h"

namespace qvrx {

std::string InputStatusText(int channel, bool command, int count) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d) %s: %d", channel, command ? "Cmd" : "Txt", count);
  return buf;
}

std::string ColumnCountText(int columns) { return "[" + std::to_string(columns) + "]"; }

bool EchoAtOpen(const Settings& settings, const SessionState& session, bool command) {
  if (settings.RememberEcho) return (command ? session.EchoMemoryCmd : session.EchoMemoryText) != 0;
  return !command;
}

// The value is the letter's place in the alphabet, C being 3 and Z 26, so 0 is free to mean no
// character.
char ControlCharForCommand(int command) {
  switch (command) {
    case cmd::kCtrlC:
      return 3;
    case cmd::kCtrlD:
      return 4;
    case cmd::kCtrlG:
      return 7;
    case cmd::kCtrlQ:
      return 17;
    case cmd::kCtrlY:
      return 25;
    case cmd::kCtrlZ:
      return 26;
    case cmd::kCtrlX:
      return 24;
    default:
      return 0;
  }
}

void RememberCommand(std::array<std::string, kCmdHistorySlots>& history, const std::string& line) {
  if (line.empty() || line == history[1]) return;
  // Runs from the last slot downwards so that each text is moved on before its slot is
  // overwritten. The line must not refer to a slot of this history, as the loop empties them.
  for (int slot = kCmdHistorySlots - 1; slot > 1; --slot)
    history[slot] = std::move(history[slot - 1]);
  history[1] = line;
}

void RememberText(std::string& history, const std::string& line) {
  // Sizes are in bytes. At 1744 nothing is dropped, and a 250-byte line gives 1744 + 1 + 250 =
  // 1995, still within the limit. At 1745 the history shrinks to 1489 first. The second trim below
  // acts only when the added line exceeds 254 bytes.
  if (history.size() > kTextHistoryKeep) history.erase(0, kTextHistoryDrop);
  history += '\n';
  history += line;
  if (history.size() > kTextHistoryMax) history.erase(0, history.size() - kTextHistoryMax);
}

// For example, "ab", "" and "cd" become "ab", two carriage returns and "cd"; a single line gets
// none.
std::string JoinDisplayedLines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    for (char c : lines[i])
      if (c != '\r' && c != '\n') out += c;
    if (i + 1 < lines.size()) out += '\r';
  }
  if (out.size() > kInputLineMax) out.resize(kInputLineMax);
  return out;
}

std::string UnencodedStatusText(int channel, int count, const char* charsetName) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "Session %d: %d Zeichen als \"?\" gesendet (%s)", channel, count,
                charsetName);
  return buf;
}

namespace {

// The displayed lines (UTF-8) joined as they are sent in `charset`.
std::string JoinEncoded(const std::vector<std::string>& lines, Charset charset, int* unencodable) {
  // Encoding comes before joining so that the length limit counts the bytes that are sent, not
  // those of the UTF-8 input.
  std::vector<std::string> encoded;
  encoded.reserve(lines.size());
  for (const std::string& line : lines) encoded.push_back(EncodeText(line, charset, unencodable));
  std::string out = JoinDisplayedLines(encoded);
  // The length limit must not leave the first bytes of a character.
  if (charset == Charset::Utf8) out.resize(out.size() - IncompleteUtf8Tail(out));
  return out;
}

bool Synced(ProgramState& state, Prompts& prompts) {
  if (state.TncSynced.load()) return true;
  ShowError(prompts, kNotSyncedTitle, kNotSyncedText);
  return false;
}

}  // namespace

std::optional<AcceptedInput> AcceptCommandInput(ProgramState& state, Prompts& prompts,
                                                const std::string& entry, bool echo) {
  // Refusing before any change keeps the echo memory and the history as they were.
  if (!Synced(state, prompts)) return std::nullopt;
  AcceptedInput accepted{entry.substr(0, kCommandMaxChars), echo};
  state.session.EchoMemoryCmd = echo;
  RememberCommand(state.CmdHistory, accepted.line);
  return accepted;
}

std::optional<AcceptedInput> AcceptTextInput(ProgramState& state, Prompts& prompts,
                                             const std::vector<std::string>& lines, bool echo) {
  if (!Synced(state, prompts)) return std::nullopt;
  SessionState& s = state.session;
  const int channel = state.CurrentChannel;
  const bool known = channel >= 0 && channel < kChannels;
  ChannelState* c = known ? &state.channels[channel] : nullptr;
  const Charset charset = c ? SendCharset(c->StationCharset, c->StationSentUtf8) : Charset::Cp850;
  int unencodable = 0;
  AcceptedInput accepted{JoinEncoded(lines, charset, &unencodable), echo};
  s.EchoMemoryText = echo;
  // Without a valid channel the line is still returned, in code page 850, but there is no history
  // or counter to update, and c is null.
  if (!known) return accepted;
  // The second encoding gets no counter, so characters missing from code page 850 are not counted
  // as sent "?".
  RememberText(state.TextHistory[channel], charset == Charset::Cp850
                                               ? accepted.line
                                               : JoinEncoded(lines, Charset::Cp850, nullptr));
  if (unencodable > 0) {
    c->UnencodedChars += unencodable;
    state.status.SetText(UnencodedStatusText(channel, c->UnencodedChars, CharsetName(charset)));
  }
  return accepted;
}

}  // namespace qvrx
