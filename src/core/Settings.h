// The settings record: every value the program keeps from one run to the next.
// Strings are UTF-8 in memory; QVRX.INI holds them in code page 850.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/Bounds.h"
#include "core/FontAttrs.h"
#include "core/FrameRect.h"
#include "core/PortButtons.h"

namespace qvrx {

inline constexpr int kShown = 8;  // FrameShown / EditorShown value of a visible frame
// The capture directories of a new station: subfolders of the station directory, so that a
// block never lands among the program's own files; created at the first capture.
inline constexpr const char* kDefaultSevenPlusDir = "7plus";
inline constexpr const char* kDefaultGoTextDir = "gotext";

struct ChannelSettings {
  FrameRect FramePos;
  std::int32_t FrameShown = kShown;
  std::int32_t TextColor = -1;
  std::int32_t BackColor = 15;
  std::int32_t BellMs = 80;
  std::uint16_t ClickOnRx = 1;
  std::uint16_t ConnectBell = 1;
  std::uint16_t PopupBeep = 1;
  std::int32_t PollBusy = 6;
  std::int32_t PollActive = 10;
  std::int32_t PollStandby = 30;
  FontAttrs TextFont;
  std::uint16_t RemoteAllowed = 1;
  std::int32_t AsciiRate = 20;
  bool operator==(const ChannelSettings&) const = default;
};

// A lock that goes with a settings record without being part of its value: a copy gets a lock
// of its own, and two records compare equal whatever their locks.
class SettingsLock {
 public:
  SettingsLock() = default;
  SettingsLock(const SettingsLock&) {}
  SettingsLock& operator=(const SettingsLock&) { return *this; }
  bool operator==(const SettingsLock&) const { return true; }
  std::mutex& Mutex() const { return mutex_; }

 private:
  mutable std::mutex mutex_;
};

// The settings the serial worker works with, as one consistent set: it takes this snapshot
// whenever it opens the port or starts a frame, never reading the fields one by one while the
// port dialog may change them.
struct LineSettings {
  std::uint16_t SetLineParams = 1;
  std::int32_t PortButton = portbtn::kCom2;
  std::int32_t BaudButton = portbtn::kBaud9600;
  std::int32_t DataBitsButton = portbtn::kData8;
  std::int32_t ParityButton = portbtn::kParityNone;
  std::int32_t StopBitsButton = portbtn::kStop1;
  std::int32_t HandshakeButton = portbtn::kHardHandshake;
  std::int32_t MaxReadRetries = kMaxReadRetriesRange.fallback;
  std::int32_t DcbFlags1 = 2;
  std::int32_t DcbFlags2 = 64;
  std::int32_t DcbFlags3 = 2;
  bool operator==(const LineSettings&) const = default;
};
// The defaults of a new station's line; Settings takes its line fields' defaults from here.
inline constexpr LineSettings kLineDefaults{};

// A number line of QVRX.INI whose value did not fit its field: the default that took its place
// and the line's text (code page 850), written back as it was while the field holds `used`.
struct KeptIniLine {
  int line;  // 1..204
  std::string name;
  std::string text;
  std::int64_t used;
  bool operator==(const KeptIniLine&) const = default;
};

struct Settings {
  FrameRect ControlPos{100, 100, 376, 128};
  std::array<ChannelSettings, 5> Channel;  // 0 monitor, 1..4 sessions
  FrameRect EditorPos;
  std::int32_t EditorShown = kShown;
  std::int32_t EditorTextColor = -1;
  std::int32_t EditorBackColor = 15;
  FontAttrs EditorFont;
  FontAttrs DialogFont;
  // The line settings down to HandshakeButton, MaxReadRetries and DcbFlags1..3: written on the
  // GUI thread (by the port dialog under LineLock; by the settings loader before the worker
  // starts), read by the serial worker only through TakeLineSettings.
  std::uint16_t SetLineParams = kLineDefaults.SetLineParams;
  std::int32_t PortButton = kLineDefaults.PortButton;
  std::int32_t BaudButton = kLineDefaults.BaudButton;
  std::int32_t DataBitsButton = kLineDefaults.DataBitsButton;
  std::int32_t ParityButton = kLineDefaults.ParityButton;
  std::int32_t StopBitsButton = kLineDefaults.StopBitsButton;
  std::int32_t HandshakeButton = kLineDefaults.HandshakeButton;
  std::uint16_t TextHistoryOn = 1;
  std::uint16_t CmdHistoryOn = 0;
  std::int32_t StandbyWaitSec = kStandbyWaitSecRange.fallback;
  std::int32_t LinkPollInterval = kLinkPollIntervalRange.fallback;
  std::uint16_t LinkStatusLine = 1;
  std::uint16_t NoScrollInMenu = 1;
  std::uint16_t KeepCursor = 0;
  std::uint16_t MleAutoResize = 1;
  std::uint16_t RememberEcho = 0;
  std::uint16_t MleAccelFlag = 1;
  std::int32_t MaxReadRetries = kLineDefaults.MaxReadRetries;  // a line setting (see above)
  std::uint16_t DialogTimeoutSec = 5;
  std::uint16_t CrSendsAtOnce = 0;
  std::int32_t EchoTncCommands = 1;
  std::uint16_t Max80Columns = 1;
  std::int32_t DcbFlags1 = kLineDefaults.DcbFlags1;  // DcbFlags1..3: line settings (see above)
  std::int32_t DcbFlags2 = kLineDefaults.DcbFlags2;
  std::int32_t DcbFlags3 = kLineDefaults.DcbFlags3;
  std::uint16_t AsciiFrameMax = 250;
  std::uint16_t SevenPlusAutoSave = 1;
  std::uint16_t SevenPlusBackup = 1;
  std::uint16_t GoTextAutoSave = 1;
  std::uint16_t GoTextBackup = 1;
  std::uint16_t ConnectTextActive = 1;
  std::string ConnectTextFile = "QVRX.CTX";
  std::string MyCall;  // at most 12 characters; fewer than 4 count as not set
  // The watch entries: written on the GUI thread (by the settings loader; by the QRV monitor
  // dialog under LineLock), read by the worker's watched-call test under LineLock.
  std::uint16_t QrvShowInTitle = 1;
  std::uint16_t QrvBeep = 1;
  std::array<std::uint16_t, 5> QrvEnabled{};
  std::array<std::string, 5> QrvCall{"fm NOCALL", "", "", "", ""};  // at most 28 characters each
  std::string EditorFileMask = "*.TXT";
  std::string AsciiFileMask = "*.TXT";
  std::string LogFileMask = "*.LOG";
  std::string BlockFileMask = "*.BLK";
  std::string PrinterDevice = "LPT1";
  std::string SevenPlusDir = kDefaultSevenPlusDir;
  std::string GoTextDir = kDefaultGoTextDir;
  // Number lines read out of range, in file order (ReadSettingsFile). GUI thread only.
  std::vector<KeptIniLine> IniKeptLines;
  SettingsLock LineLock;  // guards the line settings and the watch entries against the worker
  bool operator==(const Settings&) const = default;
};

// The worker's snapshot of the line settings, taken under LineLock.
inline LineSettings TakeLineSettings(const Settings& s) {
  std::lock_guard lock(s.LineLock.Mutex());
  return LineSettings{s.SetLineParams, s.PortButton,     s.BaudButton,      s.DataBitsButton,
                      s.ParityButton,  s.StopBitsButton, s.HandshakeButton, s.MaxReadRetries,
                      s.DcbFlags1,     s.DcbFlags2,      s.DcbFlags3};
}

}  // namespace qvrx
