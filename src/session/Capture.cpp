#include "session/Capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "core/ChannelState.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "platform/Cp850.h"
#include "session/CaptureGuard.h"
#include "session/Logfile.h"

namespace qvrx {

namespace {

// The marker words, searched case-insensitively anywhere in a line.
constexpr std::string_view kSevenPlusStart = " go_7+. ";
constexpr std::string_view kSevenPlusStop = " stop_7+.";
constexpr std::string_view kGoTextStart = " go_text. ";
constexpr std::string_view kGoTextStop = " stop_text.";

// Header layout: 7plus " go_7+. 003 of 012 ARCHIV.7PL ...", GoText " go_text. REPORT.TXT".
constexpr std::size_t kPartAt = 8, kPartsAt = 15, kNumberWidth = 3;
constexpr std::size_t kSevenPlusNameAt = 19, kSevenPlusNameMax = 8;
constexpr std::size_t kGoTextNameAt = 10, kGoTextNameMax = 12;

constexpr std::string_view kLineEnd = "\r\n";

bool IsSession(int channel) { return channel > 0; }

// The characters of `line` from `at`, at most `count` of them (fewer near the end).
std::string_view Field(std::string_view line, std::size_t at, std::size_t count) {
  if (at >= line.size()) return {};
  return line.substr(at, count);
}

// The decimal number of a positional field: leading blanks, then digits up to the first other
// character; 0 when there are none.
int FieldNumber(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  int value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + (field[i] - '0');
  return value;
}

// The station's name with everything neutralised that could leave the directory or hide the
// file, still in code page 850.
std::string Neutralise(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/' || u < 0x20 || u == 0x7F) c = '!';
  }
  if (!out.empty() && out[0] == '.') out[0] = '!';
  return out;
}

std::string Directory(const std::string& dir) { return dir.empty() ? std::string(".") : dir; }

// Makes room for a new capture file at `path`: an older backup goes, the file becomes the
// backup. Missing files are no error; only regular files are moved, and nothing is moved onto
// a name that is still taken.
void MakeBackup(const std::string& path, const std::string& backup) {
  struct stat info {};
  if (::lstat(backup.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
    ::unlink(backup.c_str());
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  if (::lstat(backup.c_str(), &info) == 0) return;
  ::rename(path.c_str(), backup.c_str());
}

// A block that would write, replace or back up a file of the program's own is not saved; the
// error line names the file.
bool RefuseProgramFile(ProgramState& state, int channel, const char* notice,
                       const std::string& path, const std::string& backup) {
  std::string hit = ProgramFileAt(state, path);
  if (hit.empty() && !backup.empty()) hit = ProgramFileAt(state, backup);
  if (hit.empty()) return false;
  state.status.ReportInternalError(notice + hit, channel);
  return true;
}

// The open step of a capture: the slot takes the file at `path`, truncated (or nothing, when
// `path` is empty because the header named no usable file).
bool OpenCaptureSlot(ProgramState& state, int channel, const std::string& path) {
  state.channels[channel].LogName = path;
  return OpenLogSlot(state, channel, false) != 0;
}

// Writes `text` (and a line end) into the running block's file at once. A block that cannot be
// written is given up there: its file is closed as far as it got, the failure waits for its box
// and the status line says the block was broken off. False then.
bool WriteCapture(ProgramState& state, int channel, std::string_view text, bool lineEnd) {
  ChannelState& c = state.channels[channel];
  if (!c.LogFile) return false;
  std::string bytes(text);
  if (lineEnd) bytes += kLineEnd;
  if (WriteLogSlot(state, channel, bytes)) {
    c.LogBytes += static_cast<std::int32_t>(text.size());
    return true;
  }
  const char* notice = c.SevenPlusActive ? kSevenPlusAbortNotice : kGoTextAbortNotice;
  EndCapture(state, channel);
  state.status.ReportInternalError(notice, channel);
  return false;
}

bool Capturing(const ChannelState& c) { return c.SevenPlusActive || c.GoTextActive; }

// A header line: its second character is a lower-case g and it holds the marker.
bool IsHeader(std::string_view line, std::string_view marker) {
  return line.size() > 1 && line[1] == 'g' && FindNoCase(line, marker).has_value();
}

int CompleteLine(ProgramState& state, int channel, const RemoteCommandHook& remoteCommand) {
  ChannelState& c = state.channels[channel];
  const Settings& s = state.settings;
  const std::string_view line = c.CaptureLine;
  int result = kScanNothing;

  if (IsSession(channel) && s.SevenPlusAutoSave && IsHeader(line, kSevenPlusStart) &&
      StartSevenPlus(state, channel)) {
    state.status.ShowNotice(kSevenPlusStartNotice, channel);
    result = kScanBlockStarted;
  }
  if (c.SevenPlusActive && FindNoCase(line, kSevenPlusStop)) {
    if (WriteCapture(state, channel, line, true)) {
      EndCapture(state, channel);
      state.status.ShowNotice(kSevenPlusEndNotice, channel);
    }
    result = kScanBlockEnded;
  }
  if (IsSession(channel) && s.GoTextAutoSave && IsHeader(line, kGoTextStart) &&
      StartGoText(state, channel)) {
    state.status.ShowNotice(kGoTextStartNotice, channel);
    result = kScanBlockStarted;
  }
  if (c.GoTextActive && FindNoCase(line, kGoTextStop)) {
    if (WriteCapture(state, channel, line, true)) {
      EndCapture(state, channel);
      state.status.ShowNotice(kGoTextEndNotice, channel);
    }
    result = kScanBlockEnded;
  }
  if (c.RemoteAllowed && line.starts_with("//") && remoteCommand) remoteCommand(channel, line);
  if (Capturing(c)) WriteCapture(state, channel, line, true);
  c.CaptureLine.clear();
  return result;
}

}  // namespace

std::string HexByte(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  const unsigned low = static_cast<unsigned>(value) & 0xFFu;
  return {kDigits[low >> 4], kDigits[low & 0x0Fu]};
}

std::string SafeCaptureName(std::string_view name) { return Cp850ToUtf8(Neutralise(name)); }

int ScanReceivedChar(ProgramState& state, int channel, char ch,
                     const RemoteCommandHook& remoteCommand) {
  ChannelState& c = state.channels[channel];
  if (c.CaptureInStatus) {
    // A status message holds no line end; one ends it as well, should its zero byte be lost.
    if (ch == '\0' || ch == '\r' || ch == '\n') c.CaptureInStatus = false;
    return kScanNothing;
  }
  if (ch == '\n' || ch == '\a') return kScanNothing;
  if (ch != '\r') {
    if (c.CaptureLine.size() >= kCaptureLineMax) {
      if (Capturing(c)) WriteCapture(state, channel, c.CaptureLine, false);
      c.CaptureLine.clear();
      c.CaptureCut = true;
    }
    c.CaptureLine.push_back(ch);
    return kScanNothing;
  }
  if (c.CaptureCut) {
    // The last piece of an over-long line: only written, never taken for a marker or command.
    if (Capturing(c)) WriteCapture(state, channel, c.CaptureLine, true);
    c.CaptureLine.clear();
    c.CaptureCut = false;
    return kScanNothing;
  }
  return CompleteLine(state, channel, remoteCommand);
}

void ScanStatusMessage(ProgramState& state, int channel) {
  ChannelState& c = state.channels[channel];
  if (Capturing(c) && !c.CaptureLine.empty()) WriteCapture(state, channel, c.CaptureLine, false);
  c.CaptureLine.clear();
  c.CaptureCut = false;
  c.CaptureInStatus = true;
}

bool StartSevenPlus(ProgramState& state, int channel) {
  ChannelState& c = state.channels[channel];
  if (c.LogActive) return false;
  const std::string_view line = c.CaptureLine;
  c.SevenPlusParts = FieldNumber(Field(line, kPartsAt, kNumberWidth));
  c.SevenPlusPart = FieldNumber(Field(line, kPartAt, kNumberWidth));

  std::string_view name = Field(line, kSevenPlusNameAt, kSevenPlusNameMax);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos)
    name = name.substr(0, dot);
  c.SevenPlusName = Neutralise(name);

  std::string path;
  if (!c.SevenPlusName.empty()) {
    PrepareCaptureDir(state.settings.SevenPlusDir, kDefaultSevenPlusDir);
    const std::string dir = Directory(state.settings.SevenPlusDir) + "/";
    const std::string base = dir + Cp850ToUtf8(c.SevenPlusName) + ".";
    const std::string hex = HexByte(c.SevenPlusPart);
    path = base + "P" + hex;
    const std::string backup = state.settings.SevenPlusBackup ? base + "$" + hex : "";
    if (RefuseProgramFile(state, channel, kSevenPlusRefusedNotice, path, backup)) return false;
    if (!backup.empty()) MakeBackup(path, backup);
  }
  c.SevenPlusActive = OpenCaptureSlot(state, channel, path);
  if (!c.SevenPlusActive) state.status.ReportInternalError(kSevenPlusOpenError, 0);
  return c.SevenPlusActive;
}

bool StartGoText(ProgramState& state, int channel) {
  ChannelState& c = state.channels[channel];
  if (c.LogActive) return false;
  std::string_view name = Field(c.CaptureLine, kGoTextNameAt, kGoTextNameMax);
  if (const std::size_t end = name.find_first_of(" \n\r"); end != std::string_view::npos)
    name = name.substr(0, end);
  const std::string safe = Neutralise(name);

  std::string path;
  if (!safe.empty()) {
    PrepareCaptureDir(state.settings.GoTextDir, kDefaultGoTextDir);
    const std::string dir = Directory(state.settings.GoTextDir) + "/";
    path = dir + Cp850ToUtf8(safe);
    std::string backup;
    if (state.settings.GoTextBackup) {
      std::string name = safe;
      name.back() = '$';
      backup = dir + Cp850ToUtf8(name);
    }
    if (RefuseProgramFile(state, channel, kGoTextRefusedNotice, path, backup)) return false;
    if (!backup.empty()) MakeBackup(path, backup);
  }
  c.GoTextActive = OpenCaptureSlot(state, channel, path);
  if (!c.GoTextActive) state.status.ReportInternalError(kGoTextOpenError, 0);
  return c.GoTextActive;
}

void EndCapture(ProgramState& state, int channel) {
  ChannelState& c = state.channels[channel];
  if (c.LogFile) std::fclose(c.LogFile);
  c.LogFile = nullptr;
  c.LogActive = false;
  c.SevenPlusActive = false;
  c.GoTextActive = false;
  c.LogBytes = 0;
  c.LogWriteFailed = false;
}

}  // namespace qvrx
