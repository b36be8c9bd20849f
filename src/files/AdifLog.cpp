/*
 * Turns the TNC's connect-status messages into ADIF records and adds them to the logbook file.
 * ConnectStatus parses a message with ParseLinkEvent and keeps the open link in links_; End takes
 * it out, AdifRecord formats it, and Write puts it in the file behind any records an earlier
 * failure left in unwritten_. Values from outside pass through AdifCall, AdifFreq or Printable,
 * and AdifField leaves out a field whose value came back empty. EndAll has to run before the
 * object goes, as open links are held in memory alone.
 */
#include "files/AdifLog.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/ProgramState.h"
#include "files/TextFile.h"

namespace qvrx {

namespace {

// Runs of blanks count as one separator, so no word is ever empty.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (std::size_t i = 0; i < head.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) !=
        std::toupper(static_cast<unsigned char>(head[i])))
      return false;
  return true;
}

// False for an empty text, which is how AdifFreq turns down "438." and ".5".
bool Digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The TNC's timestamp at the end of a message: " - dd.mm.yy hh:mm:ss" (the last three words).
bool IsTimestamp(const std::vector<std::string>& w, std::size_t at) {
  // Just the last three words can match, so a "-" earlier in the path cuts nothing off.
  if (at + 3 != w.size() || w[at] != "-") return false;
  const std::string& d = w[at + 1];
  const std::string& t = w[at + 2];
  // The sizes are tested first, so substr stays in range. The shape alone counts: "99.99.99
  // 99:99:99" passes too.
  return d.size() == 8 && d[2] == '.' && d[5] == '.' && t.size() == 8 && t[2] == ':' &&
         t[5] == ':' && Digits(d.substr(0, 2) + d.substr(3, 2) + d.substr(6, 2)) &&
         Digits(t.substr(0, 2) + t.substr(3, 2) + t.substr(6, 2));
}

// A value as a field takes it: printable ASCII, without the angle brackets of the tags.
std::string Printable(std::string_view text) {
  std::string out;
  // One byte in gives one byte out, so a code page 850 umlaut becomes a single "?".
  for (unsigned char c : text) out += c >= 32 && c < 127 && c != '<' && c != '>' ? char(c) : '?';
  return out;
}

// The result must fit 32 bytes with its terminator; the longest format used here gives 15
// characters. When strftime returns 0 the text is empty and its field is dropped.
std::string Utc(std::time_t t, const char* format) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  return std::strftime(buffer, sizeof buffer, format, &tm) ? buffer : "";
}

}  // namespace

LinkEvent ParseLinkEvent(std::string_view text) {
  // "(n) " before the message.
  if (!text.empty() && text[0] == '(') {
    // Without a closing bracket the text stays as it is, and no keyword matches it.
    const auto close = text.find(')');
    if (close != std::string_view::npos) text.remove_prefix(close + 1);
  }
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  // Matched at the start of the text, so "DISCONNECTED fm " is not taken for a connect. The blank
  // at the end keeps the keyword a whole word.
  static const std::pair<const char*, LinkEvent::Kind> kKeywords[] = {
      {"CONNECTED to ", LinkEvent::Kind::Up},
      {"DISCONNECTED fm ", LinkEvent::Kind::Down},
      {"LINK FAILURE with ", LinkEvent::Kind::Down}};
  LinkEvent event;
  for (const auto& [keyword, kind] : kKeywords) {
    if (!StartsWithNoCase(text, keyword)) continue;
    std::vector<std::string> w = Words(text.substr(std::strlen(keyword)));
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (IsTimestamp(w, i)) {
        w.resize(i);
        break;
      }
    }
    // A keyword with no station behind it, or just a timestamp, stays Kind::None, so ConnectStatus
    // leaves the open link alone.
    if (w.empty()) return event;
    event.kind = kind;
    // "(1) CONNECTED to DL2BBB via DB0XYZ - 24.12.26 12:00:01" gives the call "DL2BBB" and the
    // path "DL2BBB via DB0XYZ".
    event.call = w[0];
    for (const std::string& word : w) event.path += (event.path.empty() ? "" : " ") + word;
    return event;
  }
  return event;
}

std::string AdifField(std::string_view name, std::string_view value) {
  if (value.empty()) return {};
  // The blank at the end is a separator and not counted: MODE with "PKT" gives "<MODE:3>PKT ".
  return "<" + std::string(name) + ":" + std::to_string(value.size()) + ">" + std::string(value) +
         " ";
}

std::string AdifHeader(std::time_t created) {
  return "Quorvex/2 ADIF-Logbuch, eine Verbindung je Eintrag\n" + AdifField("ADIF_VER", "3.1.4") +
         "\n" + AdifField("CREATED_TIMESTAMP", Utc(created, "%Y%m%d %H%M%S")) + "\n" +
         AdifField("PROGRAMID", "Quorvex/2") + "\n" + AdifField("PROGRAMVERSION", QVRX_VERSION) +
         "\n<EOH>\n";
}

std::string AdifRecord(const AdifQso& qso) {
  return AdifField("CALL", AdifCall(qso.call)) + AdifField("QSO_DATE", Utc(qso.on, "%Y%m%d")) +
         AdifField("TIME_ON", Utc(qso.on, "%H%M%S")) +
         AdifField("QSO_DATE_OFF", Utc(qso.off, "%Y%m%d")) +
         AdifField("TIME_OFF", Utc(qso.off, "%H%M%S")) + AdifField("MODE", "PKT") +
         AdifField("FREQ", AdifFreq(qso.qrg)) +
         AdifField("STATION_CALLSIGN", AdifCall(qso.stationCall)) +
         AdifField("COMMENT", Printable(qso.path)) + "<EOR>\n";
}

std::string AdifFreq(std::string_view qrg) {
  const std::vector<std::string> w = Words(qrg);
  if (w.size() != 1) return {};
  std::string number = w[0];
  const auto mark = number.find_first_of(".,");
  if (mark != std::string::npos) number[mark] = '.';
  const std::string whole = number.substr(0, mark);
  // "144,925" has its mark at 3 and gives "144" and "925". A second mark stays in the part, so
  // "1.2.3" fails the digit test below.
  const std::string part = mark == std::string::npos ? "" : number.substr(mark + 1);
  if (!Digits(whole) || (mark != std::string::npos && !Digits(part))) return {};
  if (number.find_first_not_of("0.") == std::string::npos) return {};  // no frequency 0
  return number;
}

std::string AdifCall(std::string_view call) {
  std::string out;
  for (unsigned char c : call) {
    const unsigned char u = std::toupper(c);
    // One foreign character empties the whole call rather than being dropped, which would name a
    // different station.
    if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '/' || u == '-')) return {};
    out += char(u);
  }
  return out;
}

AdifLog::AdifLog(ProgramState& state, Clock now) : state_(state), now_(std::move(now)) {
  // Tests the member, as the parameter has been moved from by now.
  if (!now_) now_ = [] { return std::time(nullptr); };
}

void AdifLog::ConnectStatus(int channel, std::string_view statusText, std::string_view mycall,
                            std::string_view qrg) {
  // Channel 0 is refused and its slot in links_ stays empty; EndAll starts at 1 for the same
  // reason.
  if (channel < 1 || channel >= kChannels) return;
  const LinkEvent event = ParseLinkEvent(statusText);
  if (event.kind == LinkEvent::Kind::None) return;
  // A link whose end the program did not hear ends where the next one starts.
  End(channel);
  if (event.kind == LinkEvent::Kind::Up) {
    // The call is kept as received, since AdifRecord does the checking; `off` stays 0 until End
    // sets it.
    links_[channel] =
        AdifQso{event.call, event.path, std::string(mycall), std::string(qrg), now_(), 0};
  }
}

void AdifLog::EndAll() {
  for (int ch = 1; ch < kChannels; ++ch) End(ch);
}

void AdifLog::End(int channel) {
  if (!links_[channel]) return;
  AdifQso qso = std::move(*links_[channel]);
  // Emptied before the setting is looked at: with WriteAdif off the link is dropped, and a second
  // end message finds nothing to write. The setting counts as it stands when the link ends, not
  // when it began.
  links_[channel].reset();
  if (!state_.WriteAdif) return;
  qso.off = now_();
  Write(AdifRecord(qso));
}

bool AdifLog::Write(std::string record) {
  // Queued before the file is opened, so a failure at any later step still keeps the record. The
  // next link to end tries them all again, oldest first.
  unwritten_.push_back(std::move(record));
  TextFileWriter file(kAdifFile, true);
  int error = file.Error();
  if (file.IsOpen()) {
    // Goes by the size, so an existing file of 0 bytes gets a header as well.
    std::string text = file.StartSize() == 0 ? AdifHeader(now_()) : std::string();
    for (const std::string& r : unwritten_) text += r;
    file.Write(text);
    if (file.CloseOrRevert()) {
      unwritten_.clear();
      return true;
    }
    error = file.Error();
  }
  state_.status.SetText(std::string(kAdifFile) + " nicht geschrieben: " + std::strerror(error));
  return false;
}

}  // namespace qvrx
