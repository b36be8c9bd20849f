#include <gtest/gtest.h>
#include <locale.h>

#include <clocale>
#include <cwctype>
#include <string>

#include "platform/Cp850.h"

namespace qvrx {
namespace {

TEST(Cp850, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = Cp850ToUtf8(all);
  EXPECT_EQ(Utf8ToCp850(utf8, '\x01'), all);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp850(Cp850ToUnicode(static_cast<unsigned char>(b))), b) << "byte " << b;
  }
}

TEST(Cp850, ControlCharactersAndAsciiStayThemselves) {
  for (int b = 0; b < 0x80; ++b) EXPECT_EQ(Cp850ToUnicode(static_cast<unsigned char>(b)), b);
  EXPECT_EQ(Cp850ToUtf8("a\r\n\x07\x7f"), "a\r\n\x07\x7f");
}

TEST(Cp850, UpperHalfMapsToTheRightCharacters) {
  const struct {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {
      {0x84, u'ä'}, {0x94, u'ö'}, {0x81, u'ü'},   {0x8E, u'Ä'}, {0x99, u'Ö'},
      {0x9A, u'Ü'}, {0xE1, u'ß'}, {0x82, u'é'},   {0x90, u'É'}, {0x9C, u'£'},
      {0x9F, u'ƒ'}, {0xB0, u'░'}, {0xC4, u'─'},   {0xCD, u'═'}, {0xD5, u'ı'},
      {0xDB, u'█'}, {0xF2, u'‗'}, {0xF0, 0x00AD}, {0xFE, u'■'}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp850ToUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
  }
}

TEST(Cp850, GermanTextBothWays) {
  const std::string cp850 =
      "Gr\x81\xE1"
      "e aus M\x81nchen: \x8E\x99\x9A \x84\x94\x81";
  const std::string utf8 = "Grüße aus München: ÄÖÜ äöü";
  EXPECT_EQ(Cp850ToUtf8(cp850), utf8);
  EXPECT_EQ(Utf8ToCp850(utf8), cp850);
}

TEST(Cp850, CharactersMissingFromTheCodePageBecomeTheReplacement) {
  EXPECT_EQ(UnicodeToCp850(U'€'), -1);
  EXPECT_EQ(UnicodeToCp850(U'►'), -1);
  EXPECT_EQ(UnicodeToCp850(0x1F600), -1);
  EXPECT_EQ(Utf8ToCp850("5 € 😀 ä"), "5 ? ? \x84");
  EXPECT_EQ(Utf8ToCp850("€", '_'), "_");
}

TEST(Cp850, IllFormedUtf8BecomesReplacementsAndNothingElseIsLost) {
  const struct {
    const char* utf8;
    const char* cp850;
  } cases[] = {
      {"a\xC3", "a?"},               // cut off after the lead byte
      {"a\xE2\x82", "a?"},           // cut off inside a three-byte form
      {"\xE2\x82x", "?x"},           // continuation missing
      {"\x80\xBF", "??"},            // stray continuation bytes
      {"\xC0\xAF", "??"},            // overlong form of '/'
      {"\xE0\x80\xAF", "???"},       // overlong three-byte form
      {"\xED\xA0\x80", "???"},       // UTF-16 surrogate
      {"\xF4\x90\x80\x80", "????"},  // above U+10FFFF
      {"\xFF\xFEok", "??ok"},        // bytes that never occur in UTF-8
      {"\xC3\xA4\xC3", "\x84?"},     // a valid ä, then a cut-off one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCp850(c.utf8), c.cp850) << "input " << testing::PrintToString(c.utf8);
  }
}

TEST(Cp850, CaseOfGermanLetters) {
  const struct {
    unsigned char lower, upper;
  } pairs[] = {{0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90}, {'a', 'A'}, {'z', 'Z'}};
  for (const auto& p : pairs) {
    EXPECT_EQ(Cp850ToUpper(p.lower), p.upper);
    EXPECT_EQ(Cp850ToLower(p.upper), p.lower);
    EXPECT_EQ(Cp850ToUpper(p.upper), p.upper);
    EXPECT_EQ(Cp850ToLower(p.lower), p.lower);
  }
  EXPECT_EQ(Cp850ToUpper(0xE1), 0xE1);  // ß has no capital
  EXPECT_EQ(Cp850ToLower(0xE1), 0xE1);
  for (unsigned char c : {'0', '@', '[', '`', '{', '\r', '\xC4', '\xB0', '\xFF'}) {
    EXPECT_EQ(Cp850ToUpper(c), c);
    EXPECT_EQ(Cp850ToLower(c), c);
  }
}

// The case table against the C library's Unicode case mapping: wherever the other case of a
// character exists in code page 850, the table must give it.
TEST(Cp850, CaseTableAgreesWithUnicode) {
  locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
  if (loc == locale_t(0)) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    const char16_t ch = Cp850ToUnicode(byte);
    if (ch == u'ı') continue;  // its capital is ASCII I, whose small letter is i
    const int upper = UnicodeToCp850(static_cast<char32_t>(towupper_l(ch, loc)));
    const int lower = UnicodeToCp850(static_cast<char32_t>(towlower_l(ch, loc)));
    EXPECT_EQ(Cp850ToUpper(byte), upper < 0 ? byte : upper) << "byte " << b;
    EXPECT_EQ(Cp850ToLower(byte), lower < 0 ? byte : lower) << "byte " << b;
  }
  freelocale(loc);
}

}  // namespace
}  // namespace qvrx
