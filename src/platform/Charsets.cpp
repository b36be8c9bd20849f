/*
 * Translates between bytes and characters for display and for sending. Utf8SequenceAt alone
 * decides what is well-formed; the tail search, the verdict, the display and the encoder all act
 * on its result. Display and encoder step over one byte where it finds no complete sequence, so
 * they get through any input. The one-byte charsets agree below 0x80 and differ above it.
 */
#include "platform/Charsets.h"

#include <array>

#include "platform/Cp850.h"

namespace qvrx {

namespace {

// Bytes 0x80..0xFF of code page 437 (the IBM PC's original set).
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};

constexpr char32_t kReplacement = 0xFFFD;

// Both tables are indexed by the value of Charset, so their order must follow the enum.
constexpr const char* kKeys[kCharsetCount] = {"auto", "cp850", "cp437", "latin1", "utf8"};
constexpr const char* kNames[kCharsetCount] = {"Auto", "CP850", "CP437", "Latin-1", "UTF-8"};

bool Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character of the well-formed sequence of `length` bytes at `pos`.
char32_t Utf8Value(std::string_view s, std::size_t pos, int length) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (length == 1) return b0;
  // The shift leaves just the payload bits of the first byte, and each later byte adds six. For E2
  // 82 AC the mask is 0x0F, giving 2, then 0x82, then 0x20AC.
  char32_t ch = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) ch = (ch << 6) | (static_cast<unsigned char>(s[pos + k]) & 0x3F);
  return ch;
}

// The byte for `ch` in a one-byte charset, or -1.
int SingleByteFor(Charset charset, char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  switch (charset) {
    case Charset::Latin1:
      return ch <= 0xFF ? static_cast<int>(ch) : -1;
    case Charset::Cp437:
      for (int i = 0; i < 128; ++i)
        if (kCp437High[i] == ch) return 0x80 + i;
      return -1;
    // Auto and UTF-8 land here too, along with code page 850.
    default:
      return UnicodeToCp850(ch);
  }
}

}  // namespace

const char* CharsetKey(Charset charset) { return kKeys[static_cast<int>(charset)]; }

std::optional<Charset> CharsetFromKey(std::string_view key) {
  for (int i = 0; i < kCharsetCount; ++i)
    if (key == kKeys[i]) return static_cast<Charset>(i);
  return std::nullopt;
}

const char* CharsetName(Charset charset) { return kNames[static_cast<int>(charset)]; }

char32_t SingleByteChar(Charset charset, unsigned char byte) {
  if (byte < 0x80) return byte;
  switch (charset) {
    case Charset::Cp437:
      return kCp437High[byte - 0x80];
    case Charset::Latin1:
      return byte;
    default:
      return Cp850ToUnicode(byte);
  }
}

// `pos` must lie inside `s`, as the first byte is read unchecked.
int Utf8SequenceAt(std::string_view s, std::size_t pos) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  if (b0 < 0x80) return 1;
  int length;
  unsigned char lo = 0x80, hi = 0xBF;  // the allowed second byte
  // C0 and C1 could only start overlong forms, so they fall through to 0, as do stray continuation
  // bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  for (int k = 1; k < length; ++k) {
    // The end is tested byte by byte, so a wrong byte before it still counts as ill-formed: E2 82
    // at the end gives -1, but E0 80 gives 0.
    if (pos + k >= s.size()) return -1;
    const auto b = static_cast<unsigned char>(s[pos + k]);
    if (k == 1 ? (b < lo || b > hi) : !Continuation(b)) return 0;
  }
  return length;
}

std::size_t IncompleteUtf8Tail(std::string_view bytes) {
  // A cut-off sequence has at most three bytes, so the search for its first byte goes back no
  // further. With 41 E2 82 it skips 82, finds E2 and returns 2; with C3 A4 the sequence is
  // complete and the result is 0.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const std::size_t pos = bytes.size() - back;
    const auto b = static_cast<unsigned char>(bytes[pos]);
    if (!Continuation(b)) return Utf8SequenceAt(bytes, pos) == -1 ? back : 0;
  }
  return 0;
}

Utf8Verdict CheckUtf8(std::string_view bytes) {
  Utf8Verdict verdict = Utf8Verdict::Ascii;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const int length = Utf8SequenceAt(bytes, pos);
    // One bad byte settles the verdict, whatever well-formed characters came before it.
    if (length == 0) return Utf8Verdict::IllFormed;
    if (length < 0) return Utf8Verdict::MultiByte;  // cut off at the end: the rest may follow
    if (length > 1) verdict = Utf8Verdict::MultiByte;
    pos += static_cast<std::size_t>(length);
  }
  return verdict;
}

std::u32string ShownChars(std::string_view bytes, Charset charset) {
  std::u32string out;
  out.reserve(bytes.size());
  if (charset != Charset::Utf8) {
    for (char c : bytes) out.push_back(SingleByteChar(charset, static_cast<unsigned char>(c)));
    return out;
  }
  for (std::size_t pos = 0; pos < bytes.size();) {
    const int length = Utf8SequenceAt(bytes, pos);
    // A cut-off sequence is shown byte by byte: E2 82 at the end gives two replacement characters.
    if (length <= 0) {
      out.push_back(kReplacement);
      ++pos;
      continue;
    }
    out.push_back(Utf8Value(bytes, pos, length));
    // Padding keeps the result as long as the input, so an index means the same position in both:
    // C3 A4 becomes U+00E4 and one kShowsNothing. That value lies just above U+10FFFF and cannot
    // clash with a character.
    out.append(static_cast<std::size_t>(length - 1), kShowsNothing);
    pos += static_cast<std::size_t>(length);
  }
  return out;
}

std::string EncodeText(std::string_view utf8, Charset charset, int* unencodable) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const int length = Utf8SequenceAt(utf8, pos);
    if (length <= 0) {
      out.push_back('?');
      // The count is added to, never reset here, so a caller can sum it over several texts.
      if (unencodable) ++*unencodable;
      ++pos;
      continue;
    }
    if (charset == Charset::Utf8) {
      out.append(utf8.substr(pos, static_cast<std::size_t>(length)));
    } else {
      const int byte = SingleByteFor(charset, Utf8Value(utf8, pos, length));
      if (byte < 0 && unencodable) ++*unencodable;
      out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    pos += static_cast<std::size_t>(length);
  }
  return out;
}

Charset SendCharset(Charset chosen, bool stationSentUtf8) {
  // An explicit choice holds even when the station has sent UTF-8.
  if (chosen != Charset::Auto) return chosen;
  return stationSentUtf8 ? Charset::Utf8 : Charset::Cp850;
}

}  // namespace qvrx
