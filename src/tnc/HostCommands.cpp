/*
 * Picks an operation on the shared Tnc by a command's first letter and phrases the outcome as an
 * Answer. Run settles the extended poll, the channel range and blank lines first, then either
 * answers in its switch or hands the trimmed arguments to a private method. Where a command has a
 * value, empty arguments read it and others set it. Numbers and paths are parsed before a setter
 * is called, so text that does not parse changes nothing. JHOST does not switch modes here; it
 * only reports the wish in hostSwitch, and the caller has to act on it.
 */
#include "tnc/HostCommands.h"

#include <cctype>
#include <cstdio>

namespace tncsim {

namespace {

Answer Make(std::uint8_t channel, std::uint8_t code, std::string text = "") {
  return Answer{channel, code, std::move(text)};
}

Answer InvalidValue(std::uint8_t channel, const std::string& args) {
  return Make(channel, kError, "INVALID VALUE: " + args);
}

// "DL2BBB via DL3CCC,DL4DDD" or "DL2BBB DL3CCC DL4DDD": the call and its digipeaters.
bool ParsePath(const std::string& args, std::string* call, std::vector<std::string>* via) {
  // Turning commas into blanks makes both notations one word list: "DL2BBB via DL3CCC,DL4DDD"
  // gives four words, of which the first is the call, "via" is dropped and two digipeaters remain.
  std::string spaced = args;
  for (char& c : spaced) {
    if (c == ',') c = ' ';
  }
  std::vector<std::string> words = SplitWords(spaced);
  if (words.empty()) return false;
  *call = ToUpper(words[0]);
  via->clear();
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (EqualsNoCase(words[i], "via") || EqualsNoCase(words[i], "v")) continue;
    via->push_back(ToUpper(words[i]));
  }
  // A ninth digipeater fails the path, but by then both outputs are filled, so callers may use
  // them only after true.
  return via->size() <= 8;
}

// "a:b:c", "a.b.c" or "a/b/c" with blanks allowed around the numbers ("K  9: 7: 3").
bool ParseTriple(const std::string& text, char separator, int out[3]) {
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The third number takes the whole rest of the text, so trailing characters, such as a third
    // separator, reach ParseInt instead of being dropped.
    std::size_t end = i < 2 ? text.find(separator, start) : text.size();
    if (end == std::string::npos) return false;
    long value = 0;
    if (!ParseInt(Trim(text.substr(start, end - start)), 0, 9999, &value)) return false;
    out[i] = static_cast<int>(value);
    start = end + 1;
  }
  return true;
}

}  // namespace

CommandResult HostCommands::Run(std::uint8_t channel, std::string_view line, bool hostMode,
                                Time now) {
  CommandResult result;
  // The extended poll: one byte per channel with something waiting, its number + 1.
  if (channel == kExtendedPollChannel && (line == "G" || line == "g")) {
    // Answered before the range check below, so the poll channel's number is never measured
    // against kChannelCount. With nothing waiting the answer still has code 1, with whatever
    // WaitingChannels returns as text.
    result.answer = Make(channel, kOkText, tnc_.WaitingChannels());
    return result;
  }
  if (channel >= kChannelCount) {
    result.answer = Make(channel, kError, "INVALID CHANNEL NUMBER");
    return result;
  }
  std::size_t first = 0;
  while (first < line.size() && line[first] == ' ') ++first;
  // A line that is empty or all blanks is a valid command that does nothing. Leaving here also
  // guarantees that line[first] exists below.
  if (first == line.size()) {
    result.answer = Make(channel, kOk);
    return result;
  }
  unsigned char raw = static_cast<unsigned char>(line[first]);
  char letter = static_cast<char>(std::toupper(raw));
  // Trimming makes "G0" and "G 0" the same command.
  std::string args = Trim(line.substr(first + 1));
  Answer& a = result.answer;

  switch (letter) {
    case 'G':
      if (args.empty()) {
        a = tnc_.Poll(channel, PollFilter::kAll);
      } else if (args == "0") {
        a = tnc_.Poll(channel, PollFilter::kStatusOnly);
      } else if (args == "1") {
        a = tnc_.Poll(channel, PollFilter::kInfoOnly);
      } else {
        a = InvalidValue(channel, args);
      }
      break;
    case 'L':
      a = Make(channel, kOkText, tnc_.CountsText(channel));
      break;
    case 'C':
      a = Connect(channel, args, now);
      break;
    case 'D':
      a = Disconnect(channel, now);
      break;
    case 'I':
      if (args.empty()) {
        a = Make(channel, kOkText, tnc_.MyCall());
      } else {
        // Only the first word counts. It exists because args is trimmed and not empty here.
        tnc_.SetMyCall(ToUpper(SplitWords(args)[0]));
        a = Make(channel, kOk);
      }
      break;
    case 'K':
      a = Clock(channel, args, now);
      break;
    case 'M':
      a = MonitorMode(channel, args);
      break;
    case 'Y': {
      long n = 0;
      if (args.empty()) {
        // With a maximum of 4 and one station connected this reads "4 (1)".
        a = Make(channel, kOkText,
                 std::to_string(tnc_.MaxConnections()) + " (" +
                     std::to_string(tnc_.ConnectedCount()) + ")");
      } else if (ParseInt(args, 0, 10, &n)) {
        tnc_.SetMaxConnections(static_cast<int>(n));
        a = Make(channel, kOk);
      } else {
        a = InvalidValue(channel, args);
      }
      break;
    }
    case 'V':
      a = Make(channel, kOkText, tnc_.options().versionText);
      break;
    case 'J': {
      // The full word is required, so "J" or "JHO 1" is refused. The match also proves that five
      // characters are there, which keeps the substr(first + 5) below within the line.
      if (!StartsWithNoCase(line.substr(first), "JHOST")) {
        a = Make(channel, kError, "INVALID COMMAND: J");
        break;
      }
      std::string value = Trim(line.substr(first + 5));
      if (value.empty()) {
        a = Make(channel, kOkText, hostMode ? "1" : "0");
      } else if (value == "0") {
        a = Make(channel, kOk);
        // The answer is built as usual and the switch is only noted, so the caller still has the
        // old mode while it handles this result.
        result.hostSwitch = CommandResult::HostSwitch::kLeave;
      } else if (value == "1") {
        a = Make(channel, kOk);
        result.hostSwitch = CommandResult::HostSwitch::kEnter;
      } else {
        a = InvalidValue(channel, value);
      }
      break;
    }
    default:
      // Letters with a case of their own never get here. Looking the letter up first matters
      // because Parameter uses operator[], which would create an entry for an unknown letter.
      if (tnc_.Parameters().count(letter) != 0) {
        a = Parameter(channel, letter, args);
      } else {
        // A letter is named in upper case; any other byte, such as a control character, goes
        // through CaretName on the unconverted value.
        std::string name = std::isalpha(raw) ? std::string(1, letter) : CaretName(raw);
        a = Make(channel, kError, "INVALID COMMAND: " + name);
      }
      break;
  }
  return result;
}

Answer HostCommands::Connect(std::uint8_t channel, const std::string& args, Time now) {
  std::string call;
  std::vector<std::string> via;
  // Channel 0 carries no link: its path is the unproto destination, so it is stored and no connect
  // is started.
  if (channel == 0) {
    if (args.empty()) return Make(channel, kOkText, tnc_.UnprotoText());
    if (!ParsePath(args, &call, &via)) return InvalidValue(channel, args);
    tnc_.SetUnproto(call, via);
    return Make(channel, kOk);
  }
  LinkState state = tnc_.State(channel);
  if (args.empty()) {
    // A link being taken down still has a remote station to show. In the other states the text
    // says so with code 1, since a query is not an error.
    if (state == LinkState::kConnected || state == LinkState::kDisconnecting)
      return Make(channel, kOkText, tnc_.RemoteText(channel));
    return Make(channel, kOkText, "CHANNEL NOT CONNECTED");
  }
  if (!ParsePath(args, &call, &via)) return InvalidValue(channel, args);
  switch (tnc_.StartConnect(channel, call, via, now)) {
    case Tnc::ConnectResult::kStarted:
      return Make(channel, kOk);
    case Tnc::ConnectResult::kChannelBusy:
      return Make(channel, kError, "CHANNEL ALREADY CONNECTED");
    case Tnc::ConnectResult::kStationBusy:
      return Make(channel, kError, "STATION ALREADY CONNECTED");
  }
  // Reached only if StartConnect returned something outside the three cases; it gives every path a
  // return value.
  return Make(channel, kOk);
}

Answer HostCommands::Disconnect(std::uint8_t channel, Time now) {
  if (channel == 0) return Make(channel, kError, "INVALID COMMAND: D");
  // Having nothing to disconnect is answered with code 1, not as an error, unlike the D on channel
  // 0 above.
  if (!tnc_.StartDisconnect(channel, now)) return Make(channel, kOkText, "CHANNEL NOT CONNECTED");
  return Make(channel, kOk);
}

Answer HostCommands::Clock(std::uint8_t channel, const std::string& args, Time now) {
  TncClock& clock = tnc_.Clock();
  if (args.empty()) {
    return Make(
        channel, kOkText,
        std::to_string(tnc_.StampMode()) + " " + clock.DateText(now) + " " + clock.TimeText(now));
  }
  int v[3];
  bool ok = false;
  // The separator alone decides the meaning: a colon is a time, a dot or slash a date, and none of
  // them a stamp mode of 0 or 1. The && matters, because v is only completely filled when
  // ParseTriple succeeds.
  if (args.find(':') != std::string::npos) {
    ok = ParseTriple(args, ':', v) && clock.SetTimeOfDay(v[0], v[1], v[2], now);
  } else if (args.find('.') != std::string::npos) {
    ok = ParseTriple(args, '.', v) && clock.SetDate(v[0], v[1], v[2], now);
  } else if (args.find('/') != std::string::npos) {
    // The slash form has its first two numbers the other way round: "12/31/24" and "31.12.24" both
    // call SetDate with 31, 12, 24.
    ok = ParseTriple(args, '/', v) && clock.SetDate(v[1], v[0], v[2], now);
  } else {
    long mode = 0;
    ok = ParseInt(args, 0, 1, &mode);
    if (ok) tnc_.SetStampMode(static_cast<int>(mode));
  }
  return ok ? Make(channel, kOk) : InvalidValue(channel, args);
}

Answer HostCommands::MonitorMode(std::uint8_t channel, const std::string& args) {
  if (args.empty()) return Make(channel, kOkText, tnc_.MonitorMode());
  std::string letters;
  for (char c : ToUpper(args)) {
    if (c == ' ') continue;
    // Returning from inside the loop leaves the old monitor mode in place, even when earlier
    // letters were valid.
    if (std::string("IUSCN").find(c) == std::string::npos) return InvalidValue(channel, args);
    // N is accepted but adds nothing, so "N" alone sets an empty mode, while "UNI" sets "UI".
    // Repeated letters are kept once, in the order first given.
    if (c != 'N' && letters.find(c) == std::string::npos) letters += c;
  }
  tnc_.SetMonitorMode(letters);
  return Make(channel, kOk);
}

Answer HostCommands::Parameter(std::uint8_t channel, char letter, const std::string& args) {
  long& value = tnc_.Parameters()[letter];
  if (args.empty()) return Make(channel, kOkText, std::to_string(value));
  long n = 0;
  // All parameters share the range 0 to 255. The reference is written only after this check, so a
  // refused value keeps the old one.
  if (!ParseInt(args, 0, 255, &n)) return InvalidValue(channel, args);
  value = n;
  return Make(channel, kOk);
}

}  // namespace tncsim
