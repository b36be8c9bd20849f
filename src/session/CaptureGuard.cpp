/*
 * Decides whether a path that a capture is about to write or back up lands on a file the program
 * itself uses. Two tests complement each other: names compared without regard to case also catch
 * files that do not exist yet, and device and inode numbers from stat catch links with another
 * name. Station file names are relative, so the answer depends on the current directory. The
 * capture start calls PrepareCaptureDir first, then ProgramFileAt, and only then moves or opens
 * files.
 */
#include "session/CaptureGuard.h"

#include <sys/stat.h>

#include <array>
#include <string>

#include "core/ChannelState.h"
#include "core/ProgramState.h"
#include "core/Texts.h"
#include "hostlink/TncInit.h"
#include "session/ChannelCommands.h"
#include "session/RemoteCommands.h"

namespace qvrx {

namespace {

// Folds ASCII letters only, independent of the locale; the bytes of a UTF-8 umlaut must match
// exactly.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// "SESSION3.SAV": `stem`, one channel digit 0..4, then one of `extensions`.
template <std::size_t N>
bool ChannelFile(std::string_view name, std::string_view stem,
                 const std::array<std::string_view, N>& extensions) {
  // The length test keeps the digit access in range: a bare "SESSION" ends here, while
  // "session3.sav" goes on with digit 3 and rest ".sav".
  if (!StartsNoCase(name, stem) || name.size() <= stem.size()) return false;
  const char digit = name[stem.size()];
  if (digit < '0' || digit > '4') return false;
  const std::string_view rest = name.substr(stem.size() + 1);
  for (std::string_view e : extensions)
    if (EqualNoCase(rest, e)) return true;
  return false;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Inode numbers are unique only within one file system, so the device must match too. A path that
// cannot be examined matches nothing.
bool SameInode(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool SameFile(const std::string& a, const std::string& b) {
  // Two empty paths would otherwise match below, as the same empty name in ".".
  if (a.empty() || b.empty()) return false;
  if (SameInode(a, b)) return true;
  // Covers a file not yet on disk, provided its directory exists.
  return EqualNoCase(BaseName(a), BaseName(b)) && SameInode(DirName(a), DirName(b));
}

constexpr std::array<std::string_view, 15> kNames{
    "QVRX.INI",      "QVRX.EXT",    kLogbookFile, "QVRX.ADI",        kCallsignFile,
    "QVRXUSR.$$$",   "QVRXUSR.NEW", kConnectFile, "QVRX.CTX",        kRemoteInfoFile,
    kRemoteHelpFile, kTncIniFile,   kTncExiFile,  kHostModeHelpFile, "XPTHTEST.$$$"};
constexpr std::array<std::string_view, 3> kSessionExt{".SAV", ".BAK", ".$$$"};
constexpr std::array<std::string_view, 1> kEditorExt{".$$$"};

// True when `path` is, under another name, one of the station files of the current directory.
bool StationFileByInode(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  const auto same = [&](const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && info.st_dev == target.st_dev &&
           info.st_ino == target.st_ino;
  };
  for (std::string_view n : kNames)
    if (same(std::string(n))) return true;
  for (int ch = 0; ch < kChannels; ++ch) {
    for (std::string_view e : kSessionExt)
      if (same("SESSION" + std::to_string(ch) + std::string(e))) return true;
    if (same("EDTX" + std::to_string(ch) + ".$$$")) return true;
  }
  return false;
}

}  // namespace

bool IsStationFileName(std::string_view name) {
  for (std::string_view n : kNames)
    if (EqualNoCase(name, n)) return true;
  // The settings files are written through temporary copies next to them, and a damaged one is
  // kept under a name of its own.
  if (StartsNoCase(name, "QVRX.INI.") || StartsNoCase(name, "QVRX.EXT.")) return true;
  return ChannelFile(name, "SESSION", kSessionExt) || ChannelFile(name, "EDTX", kEditorExt);
}

std::string ProgramFileAt(const ProgramState& state, const std::string& path) {
  if (path.empty()) return {};
  const std::string name = BaseName(path);
  // The name alone is not enough: TNC.INI in another directory is an ordinary file.
  if (IsStationFileName(name) && SameInode(DirName(path), ".")) return name;
  if (StationFileByInode(path)) return name;
  for (int ch = 0; ch < kChannels; ++ch) {
    const ChannelState& c = state.channels[ch];
    // EndCapture leaves LogName set, so without the LogActive test a finished capture would keep
    // blocking its own file.
    if (c.LogActive && SameFile(path, c.LogName)) return name;
    if (c.SendActive && SameFile(path, c.SendName)) return name;
  }
  if (SameFile(path, state.EditorFileName) || SameFile(path, state.settings.ConnectTextFile))
    return name;
  return {};
}

void PrepareCaptureDir(const std::string& dir, const char* defaultDir) {
  // Compared as spelled, so another spelling of the default directory is not created.
  if (dir != defaultDir) return;
  struct stat info {};
  if (::stat(dir.c_str(), &info) == 0) return;
  ::mkdir(dir.c_str(), 0777);
}

}  // namespace qvrx
