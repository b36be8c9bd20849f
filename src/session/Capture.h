// The received-text scanner of a channel: it assembles the station's text into lines, saves
// 7plus parts and GoText blocks framed by their marker lines into files of their own, and hands
// lines that begin with "//" on to the remote commands. A capture holds the channel's one file
// slot (LogActive, LogFile, LogName, LogBytes), which it shares with the session logfile.
//
// Everything here runs on the GUI thread, inside the text fetch, while ReadRBuf holds the
// channel's ring lock.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qvrx {

struct ProgramState;

// The longest line CaptureLine assembles; a longer received line is cut into pieces of this
// length (see ScanReceivedChar).
inline constexpr std::size_t kCaptureLineMax = 255;

// The notices of the scanner, shown in the control window's error line.
inline constexpr const char* kSevenPlusStartNotice = "7+Save Start";
inline constexpr const char* kSevenPlusEndNotice = "7+Save Ende";
inline constexpr const char* kGoTextStartNotice = "GoTextSave Start";
inline constexpr const char* kGoTextEndNotice = "GoTextSave Ende";
// A block whose file could not be written (a full disk): it ends there, its file stays as far
// as it got.
inline constexpr const char* kSevenPlusAbortNotice = "7+Save abgebrochen";
inline constexpr const char* kGoTextAbortNotice = "GoTextSave abgebrochen";
inline constexpr const char* kLogOpenError = "Log Open Error";
inline constexpr const char* kSevenPlusOpenError = "7+ Open Error";
inline constexpr const char* kGoTextOpenError = "GTx Open Error";
// A block named after a file of the program's own is not saved; the name follows (short, so
// that the name shows in the control window's narrow error line).
inline constexpr const char* kSevenPlusRefusedNotice = "7+ gesperrt: ";
inline constexpr const char* kGoTextRefusedNotice = "GTx gesperrt: ";

// RemoteCommand: called with a complete received line that begins with "//" on a channel whose
// RemoteAllowed is set. An empty hook does nothing (the remote commands fill it in).
using RemoteCommandHook = std::function<void(int channel, std::string_view line)>;

// What ScanReceivedChar says about the character.
inline constexpr int kScanNothing = 0;
inline constexpr int kScanBlockStarted = 1;
inline constexpr int kScanBlockEnded = 2;

// One character that came from the station on `channel`. Line feeds and bells are dropped, a
// carriage return completes the line in CaptureLine and runs the marker tests, the remote
// command hand-over and the write into a running block's file (each line ended by CR LF).
//
// A received line longer than kCaptureLineMax characters is cut: whenever CaptureLine is full
// and another character arrives, the full piece goes into a running block's file without a
// line end and CaptureLine starts again. Such a line is no marker line and no remote command
// (none is that long); its pieces and its final line end keep it whole in the file.
int ScanReceivedChar(ProgramState& state, int channel, char ch,
                     const RemoteCommandHook& remoteCommand = {});

// A link status message of the TNC begins on `channel` (the line feed stored before it): it
// ends the station's current line, so the station's next line after a connect is a line of its
// own. A part of a line still in CaptureLine goes into a running block's file as it is, without
// a line end, and is not taken for a marker or a remote command. The message's text, up to its
// zero byte, is the TNC's and not the station's: ScanReceivedChar passes over it.
void ScanStatusMessage(ProgramState& state, int channel);

// Open the capture file for the header line in CaptureLine; true when the block is now being
// written. They fail when the channel's file slot is in use.
bool StartSevenPlus(ProgramState& state, int channel);
bool StartGoText(ProgramState& state, int channel);

// Close the channel's file slot (a capture or a session logfile) and clear LogActive,
// SevenPlusActive, GoTextActive and LogBytes.
void EndCapture(ProgramState& state, int channel);

// The two upper-case hexadecimal digits of the low byte of `value`.
std::string HexByte(int value);

// The file name a capture may use for `name` (code page 850, from the station's header),
// as UTF-8: every backslash, slash and control character and a leading dot become "!", so the
// name always names a plain, visible file directly inside the capture directory. Empty when
// nothing is left to name a file (the block is then refused).
std::string SafeCaptureName(std::string_view name);

}  // namespace qvrx
