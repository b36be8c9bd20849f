/*
 * Checks how bytes become visible characters, how typed text becomes bytes, how UTF-8 is judged
 * and how charset keys map back. The display tests go through Shown(), which turns the
 * one-entry-per-byte result of ShownChars into UTF-8, so that a row can be compared with an
 * ordinary literal. The single-byte tables are compared with iconv byte by byte, the rest with
 * fixed rows. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "platform/Charsets.h"

namespace qvrx {
namespace {

// The shown characters as UTF-8, the positions that show nothing left out; also checks that
// there is one entry per byte.
std::string Shown(std::string_view bytes, Charset charset) {
  const std::u32string chars = ShownChars(bytes, charset);
  // EXPECT, not ASSERT: a fatal assertion returns without a value and does not compile in a
  // function that returns a string.
  EXPECT_EQ(chars.size(), bytes.size());
  std::string out;
  for (char32_t ch : chars) {
    // This must come before the range tests, or the marker would be encoded as if it were a
    // character. The four bytes of 😀 give four entries, and three of them are dropped here.
    if (ch == kShowsNothing) continue;
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      // ü is U+00FC: 0xFC >> 6 is 3, giving C3, and the low six bits 3C give BC.
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xE0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      // 😀 is U+1F600: the four shifts leave 0, 1F, 18 and 0, giving F0 9F 98 80.
      out += static_cast<char>(0xF0 | (ch >> 18));
      out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

TEST(Charsets, OneByteTablesAgreeWithGlibcIconv) {
  // glibc's converters are the reference; the program keeps its own tables so that it does not
  // depend on the gconv modules being installed.
  const struct {
    Charset charset;
    const char* iconvName;
  } sets[] = {
      {Charset::Cp850, "IBM850"}, {Charset::Cp437, "IBM437"}, {Charset::Latin1, "ISO-8859-1"}};
  for (const auto& set : sets) {
    // Naming the byte order keeps iconv from writing a byte order mark first, so one input byte
    // gives exactly the four bytes that `out` can hold.
    iconv_t cd = iconv_open("UTF-32LE", set.iconvName);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << set.iconvName;
    // The counter is an int because an unsigned char could never reach 0x100. Bytes below 0x20 and
    // 0x7F are not compared.
    for (int b = 0x20; b < 0x100; ++b) {
      if (b == 0x7F) continue;
      char in = static_cast<char>(b);
      unsigned char out[4] = {};
      // iconv moves both pointers and lowers both counts, so they are set up anew for each byte.
      char* inp = &in;
      char* outp = reinterpret_cast<char*>(out);
      std::size_t inLeft = 1, outLeft = sizeof out;
      ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<std::size_t>(-1));
      // Puts the little-endian bytes together: B5 in code page 850 is Á, which arrives as C1 00 00
      // 00 and gives U+00C1.
      const char32_t expected = out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
      EXPECT_EQ(SingleByteChar(set.charset, static_cast<unsigned char>(b)), expected)
          << set.iconvName << " byte " << b;
    }
    iconv_close(cd);
  }
}

TEST(Charsets, BytesAreShownAsEachCharsetReadsThem) {
  // Some literals are split before the "e" because a hex escape takes in every hex digit after it;
  // "\xE1e" would be a single escape that is too large for a char.
  const struct {
    const char* bytes;
    const char* cp850;
    const char* cp437;
    const char* latin1;
    const char* utf8;
  } cases[] = {
      // "Grüße" in code page 850 (the same bytes in 437).
      {"Gr\x81\xE1"
       "e",
       "Grüße", "Grüße",
       "Gr\xC2\x81\xC3\xA1"
       "e",
       "Gr\uFFFD\uFFFDe"},
      // "Grüße" in UTF-8.
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       "Gr├╝├ƒe", "Gr├╝├ƒe",
       "GrÃ¼Ã\xC2\x9F"
       "e",
       "Grüße"},
      // "äöü" in Latin-1.
      {"\xE4\xF6\xFC", "õ÷³", "Σ÷ⁿ", "äöü", "\uFFFD\uFFFD\uFFFD"},
      // Where 850 and 437 differ: box corner and Greek letters.
      {"\xB5\xE0\xEE", "ÁÓ¯", "╡αε", "µàî", "\uFFFD\uFFFD\uFFFD"},
      // Four bytes, one glyph; a character cut off at the end.
      {"\xF0\x9F\x98\x80!\xE2\x82", "\u00ADƒÿÇ!Ôé", "≡ƒÿÇ!Γé",
       "ð\xC2\x9F\xC2\x98\xC2\x80!â\xC2\x82", "😀!\uFFFD\uFFFD"},
      // Control bytes and line ends stay themselves everywhere.
      {"a\r\n\x07", "a\r\n\x07", "a\r\n\x07", "a\r\n\x07", "a\r\n\x07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(Shown(c.bytes, Charset::Cp850), c.cp850);
    // Auto is expected to match code page 850 in every row, even where the bytes are well-formed
    // UTF-8.
    EXPECT_EQ(Shown(c.bytes, Charset::Auto), c.cp850);
    EXPECT_EQ(Shown(c.bytes, Charset::Cp437), c.cp437);
    EXPECT_EQ(Shown(c.bytes, Charset::Latin1), c.latin1);
    EXPECT_EQ(Shown(c.bytes, Charset::Utf8), c.utf8);
  }
}

TEST(Charsets, TypedTextBecomesTheBytesOfEachCharset) {
  // The euro sign is in none of the three single-byte sets and α only in 437, hence the counts 2
  // and 1. A character that cannot be encoded becomes one "?", however many UTF-8 bytes it was
  // typed as.
  const std::string typed = "Grüße, 3€ α";
  const struct {
    Charset charset;
    std::string bytes;
    int unencodable;
  } cases[] = {
      {Charset::Cp850,
       "Gr\x81\xE1"
       "e, 3? ?",
       2},
      {Charset::Auto,
       "Gr\x81\xE1"
       "e, 3? ?",
       2},
      {Charset::Cp437,
       "Gr\x81\xE1"
       "e, 3? \xE0",
       1},
      {Charset::Latin1,
       "Gr\xFC\xDF"
       "e, 3? ?",
       2},
      {Charset::Utf8, typed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CharsetName(c.charset));
    int unencodable = 0;
    EXPECT_EQ(EncodeText(typed, c.charset, &unencodable), c.bytes);
    EXPECT_EQ(unencodable, c.unencodable);
  }
}

TEST(Charsets, Utf8VerdictAndCutOffTail) {
  // `tail` counts the bytes at the end that start a character still lacking its rest. Such a tail
  // does not make the text ill-formed: F0 9F 98 lacks one byte and gives MultiByte with a tail of
  // 3.
  const struct {
    std::string bytes;
    Utf8Verdict verdict;
    std::size_t tail;
  } cases[] = {
      {"plain ASCII\r", Utf8Verdict::Ascii, 0},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       Utf8Verdict::MultiByte, 0},
      {"Gr\x81\xE1"
       "e",
       Utf8Verdict::IllFormed, 0},             // code page 850 umlauts
      {"Gru\xE1", Utf8Verdict::MultiByte, 1},  // 850 "ß" at the end: could be UTF-8
      {"x\xF0\x9F\x98", Utf8Verdict::MultiByte, 3},
      {"\xC0\xAF", Utf8Verdict::IllFormed, 0},      // overlong
      {"\xED\xA0\x80", Utf8Verdict::IllFormed, 0},  // surrogate
      {"\xC3\xBC\xBC", Utf8Verdict::IllFormed, 0},  // stray continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(CheckUtf8(c.bytes), c.verdict);
    EXPECT_EQ(IncompleteUtf8Tail(c.bytes), c.tail);
  }
}

TEST(Charsets, KeysNamesAndTheSendingCharset) {
  // Needs the enumerators to run from 0 without gaps. The round trip also fails if two charsets
  // share a key.
  for (int i = 0; i < kCharsetCount; ++i) {
    const auto charset = static_cast<Charset>(i);
    EXPECT_EQ(CharsetFromKey(CharsetKey(charset)), charset);
  }
  EXPECT_EQ(CharsetFromKey("UTF-8"), std::nullopt);
  EXPECT_STREQ(CharsetName(Charset::Latin1), "Latin-1");
  // The flag decides only for Auto; a charset chosen explicitly is kept, as the Latin-1 line
  // shows.
  EXPECT_EQ(SendCharset(Charset::Auto, false), Charset::Cp850);
  EXPECT_EQ(SendCharset(Charset::Auto, true), Charset::Utf8);
  EXPECT_EQ(SendCharset(Charset::Latin1, true), Charset::Latin1);
}

}  // namespace
}  // namespace qvrx
