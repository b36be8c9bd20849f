/*
 * Turns raw AX.25 frames and the modem's text monitor lines into the same MonitorFrame form, with
 * the control field as short text such as "I32+". DecodeAx25 reads bytes and ParseMonitorText
 * reads text; both build the control text with N(R) before N(S) and a suffix for command or
 * response and poll or final. Ax25Links remembers which pairs of stations use modulo 128 and picks
 * the matching decoding. It depends on seeing the frames in order, because a link's setup decides
 * how its later frames are read.
 */
#include "tnc/Ax25Monitor.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tncsim {

namespace {

std::string Hex2(unsigned value) {
  char buf[3];
  std::snprintf(buf, sizeof buf, "%02X", value & 0xFF);
  return buf;
}

// The mask keeps three bits, so callers can pass a shifted control byte without masking it
// themselves.
std::string Digit(int n) { return std::string(1, static_cast<char>('0' + (n & 7))); }

// "+" command with poll, "^" command, "-" response with final, "v" response.
std::string Suffix(bool command, bool pollFinal) {
  if (command) return pollFinal ? "+" : "^";
  return pollFinal ? "-" : "v";
}

// Bit 0x10 is poll/final and is masked out for the lookup: 0x3F and 0x2F both give "SABM". An
// unknown type shows the whole byte in hex.
std::string UnnumberedName(unsigned control) {
  switch (control & ~0x10u) {
    case 0x2F:
      return "SABM";
    case 0x6F:
      return "SABME";
    case 0x43:
      return "DISC";
    case 0x0F:
      return "DM";
    case 0x63:
      return "UA";
    case 0x87:
      return "FRMR";
    case 0x03:
      return "UI";
    case 0xAF:
      return "XID";
    case 0xE3:
      return "TEST";
    default:
      return "U" + Hex2(control);
  }
}

// Works on the control text, not the byte. The digit after "I" marks a numbered information frame;
// UI is the one unnumbered type that carries a PID here.
bool HasPid(const std::string& control) {
  return (control.size() >= 2 && control[0] == 'I' &&
          std::isdigit(static_cast<unsigned char>(control[1]))) ||
         control.rfind("UI", 0) == 0;
}

}  // namespace

std::optional<MonitorFrame> DecodeAx25(std::string_view frame, bool extended) {
  std::vector<std::string> calls;
  std::vector<bool> flag;  // C bit of destination and source, H bit of digipeaters
  std::size_t pos = 0;
  bool last = false;
  while (!last) {
    // An address takes seven bytes, and AX.25 allows destination, source and up to eight
    // digipeaters. The limit also ends the loop when the end bit is missing.
    if (pos + 7 > frame.size() || calls.size() == 10) return std::nullopt;
    std::string call;
    for (int i = 0; i < 6; ++i) {
      // Address characters are sent shifted left by one bit: 0x82 gives 0x41, 'A'. Blanks are
      // padding and are dropped.
      unsigned char c = static_cast<unsigned char>(frame[pos + i]) >> 1;
      if (c != ' ') call += static_cast<char>(c);
    }
    unsigned char ssidByte = static_cast<unsigned char>(frame[pos + 6]);
    // Bits 1 to 4 hold the SSID: 0x66 >> 1 is 0x33, and its low four bits give "-3". Bit 7 is the
    // C or H flag and bit 0 ends the address field.
    int ssid = (ssidByte >> 1) & 0x0F;
    if (ssid != 0) call += "-" + std::to_string(ssid);
    if (call.empty()) return std::nullopt;
    calls.push_back(call);
    flag.push_back((ssidByte & 0x80) != 0);
    last = (ssidByte & 0x01) != 0;
    pos += 7;
  }
  if (calls.size() < 2 || pos >= frame.size()) return std::nullopt;

  MonitorFrame m;
  m.destination = calls[0];
  m.source = calls[1];
  for (std::size_t i = 2; i < calls.size(); ++i) m.via.push_back(calls[i] + (flag[i] ? "*" : ""));
  // Version 2: destination C bit set = command. Version 1 frames (both bits equal) count as
  // commands.
  bool command = flag[0] || flag[0] == flag[1];

  unsigned control = static_cast<unsigned char>(frame[pos++]);
  bool pf = (control & 0x10) != 0;
  static const char* const kNames[] = {"RR", "RNR", "REJ", "SREJ"};
  // Unnumbered frames have both low bits set and keep a single control byte even on a modulo-128
  // link, so they go past this branch.
  if (extended && (control & 0x03) != 0x03) {
    // Modulo 128: N(S) or the S type in the first byte, N(R) and P/F in the second.
    if (pos >= frame.size()) return std::nullopt;
    unsigned second = static_cast<unsigned char>(frame[pos++]);
    pf = (second & 0x01) != 0;
    std::string nr = std::to_string(second >> 1);
    if ((control & 0x01) == 0) {
      m.control = "I" + nr + std::to_string(control >> 1) + Suffix(command, pf);
    } else {
      m.control = std::string(kNames[(control >> 2) & 3]) + nr + Suffix(command, pf);
    }
  } else if ((control & 0x01) == 0) {
    // Example: for 0x74, N(R) is 3, the poll bit is set and N(S) is 2, so a command becomes
    // "I32+".
    m.control = "I" + Digit(control >> 5) + Digit(control >> 1) + Suffix(command, pf);
  } else if ((control & 0x03) == 0x01) {
    m.control = std::string(kNames[(control >> 2) & 3]) + Digit(control >> 5) + Suffix(command, pf);
  } else {
    m.control = UnnumberedName(control) + Suffix(command, pf);
  }
  if (HasPid(m.control)) {
    if (pos >= frame.size()) return std::nullopt;
    m.pid = Hex2(static_cast<unsigned char>(frame[pos++]));
  }
  m.info = std::string(frame.substr(pos));
  m.hasInfo = !m.info.empty();
  return m;
}

std::optional<MonitorFrame> ParseMonitorText(std::string_view text) {
  std::size_t cr = text.find('\r');
  std::string_view head = text.substr(0, cr);
  // Without this test, npos + 1 would wrap to 0 and the heading would be taken as the information
  // too.
  std::string_view rest = cr == std::string_view::npos ? std::string_view() : text.substr(cr + 1);
  std::size_t open = head.find('<');
  std::size_t close = head.find('>', open);
  if (open == std::string_view::npos || close == std::string_view::npos) return std::nullopt;

  MonitorFrame m;
  std::vector<std::string> words = SplitWords(std::string(head.substr(0, open)));
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i].size() > 3 && words[i].find(":Fm") != std::string::npos) {
      m.source = words[i + 1];  // " 1:Fm A" written without a blank
    } else if (words[i] == "Fm" || words[i].ends_with(":Fm")) {
      m.source = words[i + 1];
    } else if (words[i] == "To") {
      m.destination = words[i + 1];
    } else if (words[i] == "Via") {
      // All words after "Via" belong to the path, and each may hold several calls: "DL3CCC,DL4DDD"
      // gives two entries. Empty pieces between commas are left out.
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        std::string list = words[j];
        std::size_t start = 0;
        while (start <= list.size()) {
          std::size_t comma = list.find(',', start);
          std::string digi = list.substr(start, comma == std::string::npos ? comma : comma - start);
          if (!digi.empty()) m.via.push_back(digi);
          if (comma == std::string::npos) break;
          start = comma + 1;
        }
      }
      break;
    }
  }
  if (m.source.empty() || m.destination.empty()) return std::nullopt;

  std::vector<std::string> fields =
      SplitWords(std::string(head.substr(open + 1, close - open - 1)));
  if (fields.empty()) return std::nullopt;
  std::string kind = fields[0];
  int ns = 0, nr = 0;
  // -1 means the line had no "Len=" field.
  long length = -1;
  bool command = true, pf = false;
  std::string pid;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    if (f.size() >= 2 && f[0] == 'S' && std::isdigit(static_cast<unsigned char>(f[1]))) {
      ns = std::atoi(f.c_str() + 1);
    } else if (f.size() >= 2 && f[0] == 'R' && std::isdigit(static_cast<unsigned char>(f[1]))) {
      nr = std::atoi(f.c_str() + 1);
    } else if (f.rfind("pid=", 0) == 0) {
      unsigned long value = std::strtoul(f.c_str() + 4, nullptr, 16);
      pid = Hex2(static_cast<unsigned>(value));
    } else if (f.rfind("Len=", 0) == 0) {
      // "P=" marks a command and "F=" a response, each with its bit; a line with neither counts as
      // a command without poll.
      length = std::atol(f.c_str() + 4);
    } else if (f.rfind("P=", 0) == 0) {
      command = true;
      pf = f.size() > 2 && f[2] == '1';
    } else if (f.rfind("F=", 0) == 0) {
      command = false;
      pf = f.size() > 2 && f[2] == '1';
    }
  }
  // "I S2 R3 P=1" becomes "I32+", the same text DecodeAx25 makes for that frame.
  if (kind == "I") {
    m.control = "I" + std::to_string(nr) + std::to_string(ns) + Suffix(command, pf);
  } else if (kind == "RR" || kind == "RNR" || kind == "REJ" || kind == "SREJ") {
    m.control = kind + std::to_string(nr) + Suffix(command, pf);
  } else {
    m.control = kind + Suffix(command, pf);
  }
  if (HasPid(m.control)) m.pid = pid.empty() ? "F0" : pid;
  std::string info(rest);
  while (!info.empty() && info.back() == '\0') info.pop_back();
  // Len tells the information from what the modem appends: with Len=5, "Hello\r" is cut to
  // "Hello". Trailing zero bytes are already gone here, so they don't count in the comparison.
  if (length >= 0 && static_cast<std::size_t>(length) < info.size()) {
    info.resize(static_cast<std::size_t>(length));
  } else if (!info.empty() && info.back() == '\r') {
    info.pop_back();  // the modem ends the text with a CR of its own
  }
  m.info = info;
  m.hasInfo = !info.empty();
  return m;
}

// The smaller call comes first, so both directions of a link share one key.
std::string Ax25Links::Key(const std::string& a, const std::string& b) {
  return a < b ? a + " " + b : b + " " + a;
}

bool Ax25Links::Extended(const std::string& a, const std::string& b) const {
  const std::string key = Key(a, b);
  for (const std::string& k : extended_)
    if (k == key) return true;
  return false;
}

void Ax25Links::Learn(const MonitorFrame& frame) {
  const std::string key = Key(frame.source, frame.destination);
  const std::string& c = frame.control;
  // SABME has to be tested before SABM, which is a prefix of it. Prefixes are compared because the
  // control text ends in a suffix such as "+".
  if (c.rfind("SABME", 0) == 0) {
    if (!Extended(frame.source, frame.destination)) extended_.push_back(key);
    if (extended_.size() > 64) extended_.erase(extended_.begin());  // the oldest goes
  } else if (c.rfind("SABM", 0) == 0 || c.rfind("DISC", 0) == 0 || c.rfind("DM", 0) == 0) {
    // SABM sets the link up with modulo 8, and DISC or DM ends it; in each case the pair must no
    // longer be read as modulo 128.
    extended_.erase(std::remove(extended_.begin(), extended_.end(), key), extended_.end());
  }
}

std::optional<MonitorFrame> Ax25Links::Decode(std::string_view frame) {
  // The addresses first, to know the link; then the whole frame with its modulus.
  std::optional<MonitorFrame> plain = DecodeAx25(frame, false);
  std::optional<MonitorFrame> wide = DecodeAx25(frame, true);
  const MonitorFrame* any = plain ? &*plain : wide ? &*wide : nullptr;
  if (!any) return std::nullopt;
  // On a modulo-128 link a frame too short for the wide form gives nullopt, even if the plain
  // decoding worked. Learning comes after the choice, so a setup frame affects the frames that
  // follow it.
  std::optional<MonitorFrame> m = Extended(any->source, any->destination) ? wide : plain;
  if (m) Learn(*m);
  return m;
}

}  // namespace tncsim
