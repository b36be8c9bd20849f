// Code page 850: the character set of the TNC link and of every data file.
// Inside the program text is kept as code page 850 bytes (one byte per character,
// so positions in a text view count bytes); it is decoded only where it is shown.
#pragma once

#include <string>
#include <string_view>

namespace qvrx {

// The Unicode character (BMP) for a code page 850 byte. Bytes 0x00..0x1F and 0x7F map to the
// same control characters, so line ends and bells pass through unchanged.
char16_t Cp850ToUnicode(unsigned char byte);

// The code page 850 byte for a Unicode character, or -1 when code page 850 has none.
int UnicodeToCp850(char32_t ch);

// Appends the UTF-8 bytes of a character (any code point up to U+10FFFF).
void AppendUtf8(std::string& out, char32_t ch);

// Whole texts: code page 850 <-> UTF-8. Characters that code page 850 lacks become `replacement`.
std::string Cp850ToUtf8(std::string_view cp850);
std::string Utf8ToCp850(std::string_view utf8, char replacement = '?');

// Upper-case and lower-case of a code page 850 byte (ä -> Ä, é -> É, ...; ß stays ß).
unsigned char Cp850ToUpper(unsigned char byte);
unsigned char Cp850ToLower(unsigned char byte);

}  // namespace qvrx
