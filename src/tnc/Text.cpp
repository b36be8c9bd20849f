/*
 * Converts between raw bytes, numbers and times and the text people write or read. The functions
 * share no state and can be called in any order. The parsers take the whole input or return false;
 * ParseSeconds and ParseInt leave *out alone on failure, while DecodeEscapes clears it first and
 * can leave a partial result. Characters are cast to unsigned char before the <cctype> calls,
 * which are undefined for negative values other than EOF.
 */
#include "tnc/Text.h"

#include <cctype>
#include <cstdio>

namespace tncsim {

bool ParseSeconds(std::string_view text, Time* out) {
  if (text.empty()) return false;
  long long whole = 0;
  long long frac = 0;
  long long fracScale = 1;
  bool seenDigit = false;
  bool inFraction = false;
  // Digits before the point build whole, those after it frac, with fracScale as its power of ten:
  // "2.5" gives 2, 5 and 10, so 2000000 + 5 * 100000 = 2500000. ".5" and "5." pass; a lone point,
  // a second point or a sign fails.
  for (char c : text) {
    if (c == '.' && !inFraction) {
      inFraction = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      seenDigit = true;
      if (!inFraction) {
        whole = whole * 10 + (c - '0');
        // This bound keeps whole * kSecond at 10^15 or less, well inside 64 bits.
        if (whole > 1000000000LL) return false;
      } else if (fracScale < 1000000) {
        // Six fraction digits reach microseconds; further ones are checked but dropped, so the
        // result is cut, not rounded.
        frac = frac * 10 + (c - '0');
        fracScale *= 10;
      }
    } else {
      return false;
    }
  }
  if (!seenDigit) return false;
  *out = whole * kSecond + frac * (kSecond / fracScale);
  return true;
}

std::string FormatSeconds(Time t) {
  char buf[40];
  const char* sign = t < 0 ? "-" : "";
  // The sign is printed separately because % keeps it: -1500000 would otherwise come out as
  // "-1.-500000".
  if (t < 0) t = -t;
  std::snprintf(buf, sizeof buf, "%s%lld.%06lld", sign, static_cast<long long>(t / kSecond),
                static_cast<long long>(t % kSecond));
  return buf;
}

std::string HexDump(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 3);
  // Unsigned, so that bytes from 0x80 up give table indexes 0 to 15 and not negative ones.
  for (unsigned char c : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string QuoteBytes(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out = "'";
  for (unsigned char c : bytes) {
    switch (c) {
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\'':
        out += "\\'";
        break;
      default:
        if (c >= 0x20 && c < 0x7f) {
          out += static_cast<char>(c);
        } else {
          out += "\\x";
          out += kDigits[c >> 4];
          out += kDigits[c & 15];
        }
    }
  }
  out += '\'';
  return out;
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool DecodeEscapes(std::string_view text, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != '\\') {
      *out += c;
      continue;
    }
    if (i + 1 >= text.size()) {
      *error = "text ends with a lone backslash (write \\\\ for one backslash)";
      return false;
    }
    char e = text[++i];
    switch (e) {
      case 'r':
        *out += '\r';
        break;
      case 'n':
        *out += '\n';
        break;
      case 't':
        *out += '\t';
        break;
      case 'a':
        *out += '\a';
        break;
      case 'e':
        *out += '\x1b';
        break;
      // Takes no further digits: \012 is a NUL followed by the characters 1 and 2.
      case '0':
        *out += '\0';
        break;
      case '\\':
        *out += '\\';
        break;
      case 'x': {
        // A digit beyond the end of the text counts as -1, like a bad one. \x1b gives 1 and 11, so
        // the byte is 16 + 11 = 27.
        int hi = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          *error = "\\x needs two hex digits";
          return false;
        }
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
        break;
      }
      default:
        *error = std::string("unknown escape \\") + e;
        return false;
    }
  }
  return true;
}

std::string CaretName(unsigned char c) {
  // Adding 0x40 turns byte 1 into 'A', hence "^A". Bytes from 0x80 up reach the last return
  // unchanged.
  if (c < 0x20) return std::string("^") + static_cast<char>(c + 0x40);
  if (c == 0x7f) return "^?";
  return std::string(1, static_cast<char>(c));
}

std::string ToUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    // Trailing blanks leave i at start, which must not add an empty word.
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::string JoinLines(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    // Trim removes blanks and tabs but not CR, so the rest of a CR LF ending goes here; a line
    // holding just a CR becomes empty and is dropped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out += (out.empty() ? "" : "; ") + line;
    pos = end + 1;
  }
  return out;
}

bool ParseInt(std::string_view text, long lo, long hi, long* out) {
  // Nine digits at most keep v below 10^9, which fits a 32-bit long. Leading zeros count towards
  // the nine.
  if (text.empty() || text.size() > 9) return false;
  long v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

}  // namespace tncsim
