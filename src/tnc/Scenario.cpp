/*
 * Turns scenario text into ScenarioLine records, each an action with its time. LoadScenarioFile
 * passes a file's text to ParseScenario, which feeds it line by line to ParseScenarioLine; that
 * one handles the clock and time words and leaves the action to LineParser. Both read through the
 * same Cursor, so words must be taken in the order they stand on the line. The previous time is
 * carried from line to line, which makes file order matter. Errors come back as text, and files
 * named by sendfile or sendbin are read during parsing, not when the action runs.
 */
#include "tnc/Scenario.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tncsim {

namespace {

// Walks a line word by word; Rest() hands out the remainder verbatim for texts.
class Cursor {
 public:
  // Only a view is kept, so the text must outlive the cursor.
  explicit Cursor(std::string_view text) : text_(text) {}
  std::string Next() {
    SkipBlanks();
    // At the end of the line this yields an empty word, which callers treat as a missing argument.
    // The cursor stops on the blank after the word, where Rest expects it.
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t') ++pos_;
    return std::string(text_.substr(start, pos_ - start));
  }
  std::string Peek() {
    // The position is saved before Next skips blanks, so peeking leaves even the blanks for a
    // later Rest.
    std::size_t saved = pos_;
    std::string word = Next();
    pos_ = saved;
    return word;
  }
  bool AtEnd() {
    // Trailing blanks count as the end of the line.
    SkipBlanks();
    return pos_ >= text_.size();
  }
  // Everything after the one blank that follows the last word.
  std::string Rest() {
    if (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    std::string rest(text_.substr(pos_));
    pos_ = text_.size();
    return rest;
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool IsCallsign(const std::string& word) {
  // Nine characters are just enough for six plus a two-digit suffix, as in "DL2BBB-15". Only
  // length and characters are checked, not the structure of a callsign.
  if (word.empty() || word.size() > 9) return false;
  for (char c : word) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
  }
  return true;
}

bool IsDigits(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string Resolve(const std::string& baseDir, const std::string& path) {
  // Relative names are taken from the scenario's directory, so "demo" and "a.txt" give
  // "demo/a.txt". Absolute names, and all names when there is no base directory, stay as they are.
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

// Reads the arguments of one line, each helper consuming its words and returning false with error_
// set on failure. That lets Parse chain them with &&, which also stops at the first error so its
// message is kept. baseDir is held by reference and must outlive the parser.
class LineParser {
 public:
  LineParser(std::string_view text, const std::string& baseDir)
      : cursor_(text), baseDir_(baseDir) {}

  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }
  const std::string& error() const { return error_; }

  bool Seconds(const std::string& what, Time* out) {
    std::string word = cursor_.Next();
    if (!ParseSeconds(word, out)) return Fail(what + ": '" + word + "' is not a number of seconds");
    return true;
  }

  // Callers pass 1 for lo where an action needs a link, which shuts out channel 0.
  bool Channel(int lo, int* out) {
    std::string word = cursor_.Next();
    long n = 0;
    if (!ParseInt(word, lo, kChannelCount - 1, &n))
      return Fail("'" + word + "' is not a channel number (" + std::to_string(lo) + "-" +
                  std::to_string(kChannelCount - 1) + ")");
    *out = static_cast<int>(n);
    return true;
  }

  bool Call(std::string* out) {
    std::string word = cursor_.Next();
    if (!IsCallsign(word)) return Fail("'" + word + "' is not a callsign");
    *out = ToUpper(word);
    return true;
  }

  // "via DL3CCC,DL4DDD". In a monitor line the list is one word (or words ending in a
  // comma), since the control field follows; in a connect line every remaining word counts.
  bool Via(std::vector<std::string>* via, bool oneWord) {
    // The list is optional: without the word "via" nothing is consumed and the result is success.
    if (!EqualsNoCase(cursor_.Peek(), "via")) return true;
    cursor_.Next();
    bool more = true;
    while (more && !cursor_.AtEnd()) {
      std::string word = cursor_.Next();
      std::stringstream parts(word);
      std::string digi;
      while (std::getline(parts, digi, ',')) {
        if (digi.empty()) continue;
        if (!IsCallsign(digi)) return Fail("'" + digi + "' is not a digipeater callsign");
        via->push_back(ToUpper(digi));
      }
      // In "via DL3CCC, DL4DDD UI" the comma after DL3CCC asks for another word, and DL4DDD
      // without one ends the list, so UI is left for the control field. back() is valid because
      // AtEnd was false, so the word is not empty.
      more = !oneWord || word.back() == ',';
    }
    if (via->empty()) return Fail("'via' without a digipeater");
    if (via->size() > 8) return Fail("more than 8 digipeaters");
    return true;
  }

  bool Text(bool addCr, std::string* out) {
    std::string decoded;
    std::string error;
    if (!DecodeEscapes(cursor_.Rest(), &decoded, &error)) return Fail(error);
    // Added after decoding, so with addCr even an empty text yields one byte, the CR. Callers
    // checking for a missing text have to allow for that.
    if (addCr) decoded += '\r';
    *out = decoded;
    return true;
  }

  bool End() {
    if (!cursor_.AtEnd()) return Fail("unexpected '" + cursor_.Next() + "' at the end");
    return true;
  }

  bool Parse(Action* a);
  Cursor& cursor() { return cursor_; }

 private:
  Cursor cursor_;
  const std::string& baseDir_;
  std::string error_;
};

// Compares the verb without regard to case, then reads its arguments in line order into the fields
// that kind uses. Optional arguments that are left out keep the values the Action came with. After
// false the Action may be partly filled and must not be used.
bool LineParser::Parse(Action* a) {
  std::string verb = cursor_.Next();
  if (verb.empty()) return Fail("an action is missing");
  std::string lower = verb;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  if (lower == "connect") {
    a->kind = ActionKind::kConnect;
    // The channel is optional and recognised by being all digits: "connect 2 DL2BBB" names one,
    // "connect DL2BBB" does not.
    if (IsDigits(cursor_.Peek()) && !Channel(1, &a->channel)) return false;
    return Call(&a->call) && Via(&a->via, false) && End();
  }
  if (lower == "disconnect" || lower == "linkreset" || lower == "linkfailure") {
    a->kind = lower == "disconnect"  ? ActionKind::kDisconnect
              : lower == "linkreset" ? ActionKind::kLinkReset
                                     : ActionKind::kLinkFailure;
    return Channel(1, &a->channel) && End();
  }
  if (lower == "send" || lower == "sendraw") {
    a->kind = ActionKind::kSend;
    if (!Channel(1, &a->channel) || !Text(lower == "send", &a->data)) return false;
    // Only sendraw can get here with no data, since send has at least its CR.
    if (a->data.empty()) return Fail("sendraw needs a text");
    return true;
  }
  if (lower == "bell") {
    a->kind = ActionKind::kSend;
    // A single BEL byte without a CR, so it does not end a line at the receiver.
    a->data = "\a";
    return Channel(1, &a->channel) && End();
  }
  if (lower == "sendfile" || lower == "sendbin") {
    a->kind = ActionKind::kSend;
    if (!Channel(1, &a->channel)) return false;
    // Taking the rest of the line instead of a word allows blanks in the file name.
    std::string path = cursor_.Rest();
    if (path.empty()) return Fail(lower + " needs a file name");
    std::string error;
    // sendfile converts line ends to CR, while sendbin keeps each byte. A file that cannot be read
    // is therefore an error of the scenario line.
    if (!ReadStationFile(Resolve(baseDir_, path), lower == "sendfile", &a->data, &error))
      return Fail(error);
    if (a->data.empty()) return Fail("the file " + path + " is empty");
    return true;
  }
  if (lower == "monitor") {
    a->kind = ActionKind::kMonitor;
    MonitorFrame& m = a->monitor;
    if (!Call(&m.source) || !Call(&m.destination) || !Via(&m.via, true)) return false;
    m.control = cursor_.Next();
    if (m.control.empty()) return Fail("monitor needs a control field, e.g. UI or SABM+");
    // A control field without one of the four end marks gets '^': "UI" becomes "UI^", while
    // "SABM+" stays.
    if (std::string("+-^v").find(m.control.back()) == std::string::npos) m.control += '^';
    // The pid and the information are both optional, but information can only follow a pid.
    if (cursor_.AtEnd()) return true;
    std::string pid = cursor_.Next();
    if (pid.size() != 2 || !std::isxdigit(static_cast<unsigned char>(pid[0])) ||
        !std::isxdigit(static_cast<unsigned char>(pid[1])))
      return Fail("'" + pid + "' is not a pid (two hex digits)");
    m.pid = ToUpper(pid);
    if (cursor_.AtEnd()) return true;
    if (!Text(true, &m.info)) return false;
    // The added CR counts, so at most 255 decoded bytes can be written in the line.
    if (m.info.size() > 256) return Fail("monitored information longer than 256 bytes");
    m.hasInfo = true;
    return true;
  }
  if (lower == "silence") {
    a->kind = ActionKind::kSilence;
    return Seconds("silence", &a->duration) && End();
  }
  if (lower == "corrupt") {
    a->kind = ActionKind::kCorrupt;
    std::string field = cursor_.Next();
    // For "channel" corruptCode keeps its initial value; any other word is refused.
    if (EqualsNoCase(field, "code")) {
      a->corruptCode = true;
    } else if (!EqualsNoCase(field, "channel")) {
      return Fail("corrupt takes 'channel' or 'code', not '" + field + "'");
    }
    std::string word = cursor_.Next();
    long v = 0;
    if (!ParseInt(word, 0, 255, &v)) return Fail("'" + word + "' is not a byte value (0-255)");
    a->value = static_cast<int>(v);
    return End();
  }
  if (lower == "lose-byte") {
    a->kind = ActionKind::kLoseByte;
    if (!cursor_.AtEnd()) {
      std::string word = cursor_.Next();
      long v = 0;
      // The range covers the longest data answer EncodeAnswer builds, 3 + 256 = 259 bytes. Without
      // an index the Action keeps its initial one.
      if (!ParseInt(word, 0, 300, &v)) return Fail("'" + word + "' is not a byte index");
      a->index = static_cast<int>(v);
    }
    return End();
  }
  if (lower == "garble-status") {
    a->kind = ActionKind::kGarbleStatus;
    std::string word = cursor_.Next();
    long v = 0;
    if (!ParseInt(word, 0, 255, &v)) return Fail("'" + word + "' is not a text byte index");
    a->index = static_cast<int>(v);
    return End();
  }
  if (lower == "terminal") {
    a->kind = ActionKind::kTerminal;
    return End();
  }
  if (lower == "answer") {
    a->kind = ActionKind::kAnswer;
    std::string who = cursor_.Peek();
    // Handled apart because IsCallsign would reject the asterisk.
    if (who == "*") {
      cursor_.Next();
      a->call = "*";
    } else if (!Call(&a->call)) {
      return false;
    }
    std::string outcome = cursor_.Next();
    if (EqualsNoCase(outcome, "connect")) {
      a->answerRule.outcome = ConnectOutcome::kConnect;
    } else if (EqualsNoCase(outcome, "busy")) {
      a->answerRule.outcome = ConnectOutcome::kBusy;
    } else if (EqualsNoCase(outcome, "fail")) {
      a->answerRule.outcome = ConnectOutcome::kFail;
    } else {
      return Fail("answer takes connect, busy or fail, not '" + outcome + "'");
    }
    if (EqualsNoCase(cursor_.Peek(), "after")) {
      cursor_.Next();
      if (!Seconds("after", &a->answerRule.delay)) return false;
    }
    if (cursor_.AtEnd()) return true;
    // After the optional delay only "greet" may follow, and the rest of the line is its text, so
    // the delay has to stand before it.
    if (!EqualsNoCase(cursor_.Next(), "greet")) return Fail("expected 'greet TEXT' or the end");
    if (a->answerRule.outcome != ConnectOutcome::kConnect)
      return Fail("only a station that connects can greet");
    return Text(true, &a->answerRule.greeting);
  }
  if (lower == "on-data") {
    a->kind = ActionKind::kOnData;
    if (!Channel(1, &a->channel)) return false;
    std::string mode = cursor_.Next();
    if (EqualsNoCase(mode, "echo")) {
      a->dataRule.kind = DataRule::kEcho;
    } else if (EqualsNoCase(mode, "reply")) {
      a->dataRule.kind = DataRule::kReply;
    } else if (EqualsNoCase(mode, "off")) {
      a->dataRule.kind = DataRule::kNone;
    } else {
      return Fail("on-data takes echo, reply or off, not '" + mode + "'");
    }
    // The delay is looked for before the reply text, so a reply cannot begin with the word "after"
    // unless a delay stands in front of it.
    if (EqualsNoCase(cursor_.Peek(), "after")) {
      cursor_.Next();
      if (!Seconds("after", &a->dataRule.delay)) return false;
    }
    if (a->dataRule.kind != DataRule::kReply) return End();
    if (!Text(true, &a->dataRule.reply)) return false;
    // Text always adds a CR, so a length of 1 means that no text was given.
    if (a->dataRule.reply.size() <= 1) return Fail("reply needs a text");
    return true;
  }
  if (lower == "set") {
    a->kind = ActionKind::kSet;
    a->setting = cursor_.Next();
    // The two delays go into duration; the settings below share value. Setting names, and on and
    // off, must be in lower case, unlike the verbs.
    if (a->setting == "ack-delay" || a->setting == "disc-delay") {
      return Seconds(a->setting, &a->duration) && End();
    }
    std::string word = cursor_.Next();
    long v = 0;
    if (a->setting == "paclen") {
      if (!ParseInt(word, 1, 256, &v)) return Fail("paclen takes 1-256");
    } else if (a->setting == "baud") {
      if (!ParseInt(word, 0, 1000000, &v)) return Fail("baud takes 0 (off) to 1000000");
    } else if (a->setting == "slow") {
      if (word != "on" && word != "off") return Fail("slow takes on or off");
      // On and off are stored as 1 and 0 so that they fit the common value field.
      v = word == "on" ? 1 : 0;
    } else {
      return Fail("unknown setting '" + a->setting +
                  "' (ack-delay, disc-delay, paclen, baud, slow)");
    }
    a->value = static_cast<int>(v);
    return End();
  }
  return Fail("unknown action '" + verb + "'");
}

}  // namespace

// Tells which actions configure the simulation instead of doing something at a moment.
// ParseScenarioLine uses it to leave such lines without a time.
bool IsSetting(ActionKind kind) {
  return kind == ActionKind::kAnswer || kind == ActionKind::kOnData || kind == ActionKind::kSet;
}

bool ReadStationFile(const std::string& path, bool text, std::string* out, std::string* error) {
  // Binary mode keeps the platform from translating line ends, which sendbin needs unchanged and
  // the loop below converts itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string bytes = buffer.str();
  out->clear();
  if (!text) {
    *out = bytes;
    return true;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A CR before an LF is dropped and the LF becomes a CR, so "A\r\nB\n" turns into "A\rB\r". A
    // CR on its own is kept.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    *out += bytes[i] == '\n' ? '\r' : bytes[i];
  }
  return true;
}

// Parses one line from a file or a control connection; a null previous marks the latter. True with
// out empty means there is nothing to run, as for blank lines, comments and clock lines. On false,
// error holds the reason.
bool ParseScenarioLine(std::string_view text, int lineNo, const std::string& baseDir,
                       Time* previous, std::optional<ScenarioLine>* out, bool* clockHostMode,
                       std::string* error) {
  out->reset();
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] == '#') return true;

  // The parser gets the text without its line end but otherwise untrimmed, so blanks at the end of
  // a send text survive. The trimmed copy is only for display and the tests above.
  LineParser p(text, baseDir);
  Cursor& cursor = p.cursor();
  ScenarioLine line;
  line.line = lineNo;
  line.action.text = trimmed;
  std::string first = cursor.Peek();

  if (EqualsNoCase(first, "clock")) {
    cursor.Next();
    std::string which = cursor.Next();
    // A null pointer means that the caller has no scenario clock to configure.
    if (clockHostMode == nullptr) {
      *error = "'clock' belongs in a scenario file";
      return false;
    }
    if (EqualsNoCase(which, "hostmode")) {
      *clockHostMode = true;
    } else if (EqualsNoCase(which, "load")) {
      *clockHostMode = false;
    } else {
      *error = "clock takes 'load' or 'hostmode', not '" + which + "'";
      return false;
    }
    if (!p.End()) {
      *error = p.error();
      return false;
    }
    return true;
  }

  bool ok = true;
  if (EqualsNoCase(first, "at")) {
    cursor.Next();
    line.when = ScenarioLine::When::kAt;
    ok = p.Seconds("at", &line.at);
    // A following "after" counts from this time.
    if (ok && previous != nullptr) *previous = line.at;
  } else if (EqualsNoCase(first, "after")) {
    cursor.Next();
    Time delay = 0;
    ok = p.Seconds("after", &delay);
    // In a file the delay adds to the last time: "at 5", "after 2", "after 1.5" give 5, 7 and 8.5.
    // Without previous there is nothing to add to, so the delay is kept as kAfter for the caller
    // to resolve.
    if (ok && previous != nullptr) {
      line.when = ScenarioLine::When::kAt;
      *previous += delay;
      line.at = *previous;
    } else {
      line.when = ScenarioLine::When::kAfter;
      line.at = delay;
    }
  } else if (EqualsNoCase(first, "every")) {
    cursor.Next();
    line.when = ScenarioLine::When::kEvery;
    ok = p.Seconds("every", &line.period);
    // The lower limit also refuses a period of zero.
    if (ok && line.period < 10 * kMillisecond) ok = p.Fail("every needs at least 0.01 seconds");
    // Without "from" the first run comes one period in, so "every 5" starts at 5. This must stand
    // before the "from" check, which may replace it, even with 0.
    line.at = line.period;
    if (ok && EqualsNoCase(cursor.Peek(), "from")) {
      cursor.Next();
      ok = p.Seconds("from", &line.at);
    }
    if (ok && EqualsNoCase(cursor.Peek(), "until")) {
      cursor.Next();
      ok = p.Seconds("until", &line.until);
    }
  }
  // The time words are consumed by now, so the cursor stands at the verb. After an error in them
  // Parse is skipped, which keeps their message.
  ok = ok && p.Parse(&line.action);
  if (!ok) {
    *error = p.error();
    return false;
  }
  // Plain actions in a file run at time 0 of the scenario clock; settings at once.
  if (line.when == ScenarioLine::When::kNow && previous != nullptr &&
      !IsSetting(line.action.kind)) {
    // previous is left alone: after "at 5", a plain action gets time 0 and a later "after 2" still
    // means 7.
    line.when = ScenarioLine::When::kAt;
    line.at = 0;
  }
  *out = std::move(line);
  return true;
}

// Parses all lines even after an error, so one run reports each bad line with its number. On
// false, out still holds the good lines and is not a complete scenario.
bool ParseScenario(std::string_view text, const std::string& baseDir, Scenario* out,
                   std::string* errors) {
  *out = Scenario();
  errors->clear();
  Time previous = 0;
  int lineNo = 0;
  std::size_t pos = 0;
  // pos may equal the size, which substr allows: a text ending in a newline yields one last empty
  // line, which is skipped. The end + 1 below then takes pos past the size and stops the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    ++lineNo;
    std::optional<ScenarioLine> line;
    std::string error;
    if (!ParseScenarioLine(text.substr(pos, end - pos), lineNo, baseDir, &previous, &line,
                           &out->clockFromHostMode, &error)) {
      *errors += "line " + std::to_string(lineNo) + ": " + error + "\n";
    } else if (line) {
      out->lines.push_back(std::move(*line));
    }
    pos = end + 1;
  }
  return errors->empty();
}

bool LoadScenarioFile(const std::string& path, Scenario* out, std::string* errors) {
  // Binary mode leaves any CR before the newline in place; ParseScenarioLine strips it.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *errors = "cannot read the scenario " + path + ": " + std::strerror(errno) + "\n";
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string baseDir;
  std::size_t slash = path.rfind('/');
  // A path without a slash leaves baseDir empty, so file names in the scenario are used as
  // written.
  if (slash != std::string::npos) baseDir = path.substr(0, slash);
  if (!ParseScenario(buffer.str(), baseDir, out, errors)) {
    std::string prefixed;
    std::stringstream lines(*errors);
    std::string l;
    while (std::getline(lines, l)) prefixed += path + ": " + l + "\n";
    *errors = prefixed;
    return false;
  }
  return true;
}

}  // namespace tncsim
