#include "platform/Cp850.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace qvrx {

namespace {

// Bytes 0x80..0xFF of code page 850.
constexpr std::array<char16_t, 128> kHighHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // 0xB0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // 0xC8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // 0xD0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // 0xD8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // 0xE0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // 0xE8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // 0xF0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

// (lower, upper) pairs of the letters above 0x7F. ß, ÿ and µ have no capital in this code
// page and the dotless ı has none of its own, so they stay as they are.
constexpr std::pair<unsigned char, unsigned char> kCasePairs[] = {
    {0x87, 0x80},  // ç Ç
    {0x81, 0x9A},  // ü Ü
    {0x82, 0x90},  // é É
    {0x83, 0xB6},  // â Â
    {0x84, 0x8E},  // ä Ä
    {0x85, 0xB7},  // à À
    {0x86, 0x8F},  // å Å
    {0x88, 0xD2},  // ê Ê
    {0x89, 0xD3},  // ë Ë
    {0x8A, 0xD4},  // è È
    {0x8B, 0xD8},  // ï Ï
    {0x8C, 0xD7},  // î Î
    {0x8D, 0xDE},  // ì Ì
    {0x91, 0x92},  // æ Æ
    {0x93, 0xE2},  // ô Ô
    {0x94, 0x99},  // ö Ö
    {0x95, 0xE3},  // ò Ò
    {0x96, 0xEA},  // û Û
    {0x97, 0xEB},  // ù Ù
    {0x9B, 0x9D},  // ø Ø
    {0xA0, 0xB5},  // á Á
    {0xA1, 0xD6},  // í Í
    {0xA2, 0xE0},  // ó Ó
    {0xA3, 0xE9},  // ú Ú
    {0xA4, 0xA5},  // ñ Ñ
    {0xC6, 0xC7},  // ã Ã
    {0xD0, 0xD1},  // ð Ð
    {0xE4, 0xE5},  // õ Õ
    {0xE7, 0xE8},  // þ Þ
    {0xEC, 0xED},  // ý Ý
};

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

constexpr CaseTables MakeCaseTables() {
  CaseTables t;
  for (int b = 0; b < 256; ++b) {
    t.upper[b] = static_cast<unsigned char>(b);
    t.lower[b] = static_cast<unsigned char>(b);
  }
  for (int b = 'a'; b <= 'z'; ++b) {
    t.upper[b] = static_cast<unsigned char>(b - 'a' + 'A');
    t.lower[b - 'a' + 'A'] = static_cast<unsigned char>(b);
  }
  for (const auto& [lo, up] : kCasePairs) {
    t.upper[lo] = up;
    t.lower[up] = lo;
  }
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

// Unicode -> byte for the upper half, sorted by the Unicode value for a binary search.
using ReverseEntry = std::pair<char16_t, unsigned char>;

constexpr std::array<ReverseEntry, 128> MakeReverse() {
  std::array<ReverseEntry, 128> r{};
  for (int i = 0; i < 128; ++i) r[i] = {kHighHalf[i], static_cast<unsigned char>(0x80 + i)};
  // Insertion sort: constexpr-friendly and only run at compile time.
  for (int i = 1; i < 128; ++i) {
    ReverseEntry e = r[i];
    int j = i - 1;
    while (j >= 0 && r[j].first > e.first) {
      r[j + 1] = r[j];
      --j;
    }
    r[j + 1] = e;
  }
  return r;
}

constexpr std::array<ReverseEntry, 128> kReverse = MakeReverse();

// Decodes one UTF-8 character at `pos`. Returns the character and advances `pos`, or returns
// -1 for an ill-formed sequence and advances past the longest prefix that could have
// started a valid one (at least one byte), so each bad sequence counts once.
long DecodeUtf8(std::string_view s, std::size_t& pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  int length;
  char32_t ch;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    ch = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    ch = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    ch = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    ++pos;
    return -1;
  }
  std::size_t p = pos + 1;
  for (int k = 1; k < length; ++k, ++p) {
    if (p >= s.size()) {
      pos = p;
      return -1;
    }
    const auto b = static_cast<unsigned char>(s[p]);
    const unsigned char min = k == 1 ? lo : 0x80;
    const unsigned char max = k == 1 ? hi : 0xBF;
    if (b < min || b > max) {
      pos = p;
      return -1;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  pos = p;
  return static_cast<long>(ch);
}

}  // namespace

void AppendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

char16_t Cp850ToUnicode(unsigned char byte) {
  if (byte < 0x80) return byte;
  return kHighHalf[byte - 0x80];
}

int UnicodeToCp850(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  if (ch > 0xFFFF) return -1;
  const auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ch,
                                   [](const ReverseEntry& e, char32_t c) { return e.first < c; });
  if (it == kReverse.end() || it->first != ch) return -1;
  return it->second;
}

std::string Cp850ToUtf8(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size() + cp850.size() / 4);
  for (char c : cp850) AppendUtf8(out, Cp850ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp850(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const long ch = DecodeUtf8(utf8, pos);
    const int byte = ch < 0 ? -1 : UnicodeToCp850(static_cast<char32_t>(ch));
    out.push_back(byte < 0 ? replacement : static_cast<char>(byte));
  }
  return out;
}

unsigned char Cp850ToUpper(unsigned char byte) { return kCase.upper[byte]; }

unsigned char Cp850ToLower(unsigned char byte) { return kCase.lower[byte]; }

}  // namespace qvrx
