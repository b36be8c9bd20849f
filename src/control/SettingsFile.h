// QVRX.INI: the settings record as 204 lines of text, one value per line, in a fixed order and
// without keys. Code page 850 on disk with CR LF line ends; LF-only line ends are read as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Settings.h"

namespace qvrx {

inline constexpr int kSettingsValueCount = 204;
inline constexpr int kChannelBlockLines = 23;
inline constexpr int kFontBlockLines = 9;
inline constexpr std::size_t kFaceNameMax = 31;
inline constexpr std::size_t kQrvCallMax = 28;
// Longest line the reader takes as one line (a path of PATH_MAX - 1 bytes); a longer line is read
// as several lines, and the writer cuts strings to this length so its own files always read back.
inline constexpr std::size_t kIniLineMax = 4095;

// Reads the values of QVRX.INI in file order and returns how many were read successfully: a
// number line counts when it converts, a string line counts when the line is there. A number
// that does not fit its field (a uint16 field holds 0 to 65535, an int32 field -2^31 to 2^31 - 1,
// a colour either form of 32 bits) or is no id of its radio buttons (port, baud rate, data bits,
// parity, stop bits, handshake) still counts, but its field takes the value of a fresh record
// and the line goes into IniKeptLines, so that the writer writes its text back unchanged. Reading
// stops at the end of the file or at the first number line that does not convert. 204 means
// success; only then is `out` assigned (fields the file does not hold, such as the monitor's
// AsciiRate, keep the values `out` had). With fewer, `out` is left unchanged and the caller puts
// the defaults in force. After reading, AsciiFrameMax above 255 becomes 250 and the monitor's
// RemoteAllowed 0. Face names are cut to 31 characters, QRV texts to 28; a CR inside a string line
// reads as "?", as the writer writes it. `opened` (optional) is false when the file could not be
// opened for reading (missing, unreadable, a directory); the result is then 0.
int ReadSettingsFile(const std::string& path, Settings& out, bool* opened = nullptr);

// Writes the 204 lines. The text goes to a new file beside `path`, is flushed to the disk and then
// renamed over `path`, so QVRX.INI is either the old file or the complete new one. Returns false
// on any failure, with a short reason in `error` and its errno in `errorNumber` (both
// optional); the old file is then untouched. A
// write-protected file is not replaced. Through a symbolic link the file it names is replaced.
// Colour indexes are written as unsigned 32-bit decimals (-1 as 4294967295), other int32 fields
// as signed decimals, uint16 fields as their decimal value. Strings are converted to code page 850
// (characters it lacks become "?"); a line end inside a string would break the layout and is
// written as "?".
bool WriteSettingsFile(const std::string& path, const Settings& s, std::string* error = nullptr,
                       int* errorNumber = nullptr);

// Replaces `path` with `text` the way WriteSettingsFile does: a new file beside it, flushed and
// renamed over it; a write-protected file stays, a symbolic link's target is replaced.
bool ReplaceFileSafely(const std::string& path, const std::string& text,
                       std::string* error = nullptr, int* errorNumber = nullptr);

// Removes what an interrupted ReplaceFileSafely of `path` left beside it: the files named
// `path` + ".tmp<pid>.<n>" of a process that no longer runs (or of this one). Returns how many
// went; other names and files of a process still running stay.
int RemoveReplaceLeftovers(const std::string& path);

// The 204 lines of `s` in code page 850 with CR LF line ends, as WriteSettingsFile writes them.
std::string FormatSettingsFile(const Settings& s);

// A number line: optional blanks, an optional sign, at least one decimal digit, optional blanks,
// nothing else. Ok for a value from -2^31 to 2^32 - 1 (what any 32-bit field of the file can
// hold), TooBig for a number beyond that, Bad for a line with anything else in it (a letter,
// "12abc", an empty line). `value` is set only for Ok.
enum class IniNumber { Bad, Ok, TooBig };
inline constexpr std::int64_t kIniNumberMax = 999'999'999'999'999'999;
IniNumber ParseIniValue(std::string_view line, std::int64_t& value);
// The same as a 32-bit word: a negative value is taken modulo 2^32 ("-1" gives 0xFFFFFFFF);
// false unless Ok.
bool ParseIniNumber(std::string_view line, std::uint32_t& value);

// Reads a text file line by line. A line ends at LF, at CR LF or at a CR that ends the file; the
// line end is not part of the line, a CR elsewhere is. A line longer than kIniLineMax is returned
// as several lines; a last line without a line end is still a line.
class IniLineReader {
 public:
  IniLineReader() = default;
  IniLineReader(const IniLineReader&) = delete;
  IniLineReader& operator=(const IniLineReader&) = delete;
  ~IniLineReader();

  // False when the file cannot be opened for reading or is a directory.
  bool Open(const std::string& path);
  // The next line; false at the end of the file or after a read error.
  bool Next(std::string& line);

 private:
  int Peek();
  int Get();
  bool Fill();

  int fd_ = -1;
  std::vector<char> buf_;
  std::size_t pos_ = 0, len_ = 0;
  int pending_ = -1;  // one character given back, read before the buffer
  bool eof_ = false;
};

}  // namespace qvrx
