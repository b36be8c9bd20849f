// The character sets a station may use: code page 850 (the program's own), code page 437,
// Latin-1 and UTF-8, and "Auto", which tells UTF-8 from code page 850 line by line. Received
// text stays as the bytes that came; these routines only say how a byte is shown and turn typed
// text into the bytes that are sent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvrx {

enum class Charset { Auto = 0, Cp850 = 1, Cp437 = 2, Latin1 = 3, Utf8 = 4 };
inline constexpr int kCharsetCount = 5;

// The value in QVRX.EXT ("auto", "cp850", "cp437", "latin1", "utf8") and back; an unknown
// value gives nothing.
const char* CharsetKey(Charset charset);
std::optional<Charset> CharsetFromKey(std::string_view key);
// The name in the menu: "Auto", "CP850", "CP437", "Latin-1", "UTF-8".
const char* CharsetName(Charset charset);

// The character for a byte of a one-byte charset (code page 850 for Auto and UTF-8).
char32_t SingleByteChar(Charset charset, unsigned char byte);

// UTF-8 sequences: the length of the well-formed sequence at `pos` (1 for ASCII), 0 for an
// ill-formed one, -1 for the start of a well-formed one that the end of `bytes` cuts off.
int Utf8SequenceAt(std::string_view bytes, std::size_t pos);
// The number of bytes at the end of `bytes` that begin a well-formed sequence cut off there.
std::size_t IncompleteUtf8Tail(std::string_view bytes);

// How a piece of a line reads as UTF-8 (a sequence cut off at the end counts as well-formed).
enum class Utf8Verdict { Ascii, MultiByte, IllFormed };
Utf8Verdict CheckUtf8(std::string_view bytes);

// What a position shows: a character, or nothing (the later bytes of a UTF-8 character).
inline constexpr char32_t kShowsNothing = 0x110000;
// One entry per byte of `bytes` read in `charset` (Auto reads as code page 850). In UTF-8 the
// first byte of a character shows it, the others show nothing; an ill-formed or cut-off byte
// shows U+FFFD.
std::u32string ShownChars(std::string_view bytes, Charset charset);

// Typed text (UTF-8) as the bytes sent in `charset` (Auto sends code page 850). A character the
// charset lacks is sent as '?' and counted in `unencodable`.
std::string EncodeText(std::string_view utf8, Charset charset, int* unencodable = nullptr);

// The charset text is sent in: the chosen one, or for Auto code page 850 until the station has
// sent UTF-8.
Charset SendCharset(Charset chosen, bool stationSentUtf8);

}  // namespace qvrx
