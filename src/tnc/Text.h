// Small byte-string helpers shared by the simulator: hex dumps, quoting, escapes, words.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tncsim {

// Time in microseconds since the simulator started.
using Time = std::int64_t;
constexpr Time kMillisecond = 1000;
constexpr Time kSecond = 1000000;

// Seconds (as written in scenarios, e.g. "2.5") to Time; false when not a non-negative number.
bool ParseSeconds(std::string_view text, Time* out);
std::string FormatSeconds(Time t);  // "12.345678"

// "1b 4a 48" for the bytes ESC J H.
std::string HexDump(std::string_view bytes);

// Printable rendering for transcripts: printable ASCII as is, \r \n \t \\ \' and \xHH otherwise.
std::string QuoteBytes(std::string_view bytes);

// Reverses the escapes a scenario text may use: \r \n \t \a \e \0 \\ and \xHH.
// Returns false and sets *error on a malformed escape.
bool DecodeEscapes(std::string_view text, std::string* out, std::string* error);

// How the firmware names a byte in "INVALID COMMAND: X": control bytes as ^A, DEL as ^?.
std::string CaretName(unsigned char c);

std::string ToUpper(std::string_view text);
std::string Trim(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
std::vector<std::string> SplitWords(std::string_view text);

// The lines of a text joined with "; " (empty lines dropped), for one-line replies.
std::string JoinLines(std::string_view text);

// Parses a whole decimal integer in [lo, hi]; false otherwise.
bool ParseInt(std::string_view text, long lo, long hi, long* out);

}  // namespace tncsim
