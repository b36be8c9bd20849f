#include "control/SettingsFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/Cp850.h"
#include "platform/FileWrite.h"

namespace qvrx {

namespace {

// The radio-button ids each choice of the port dialog can hold.
constexpr std::array<std::int32_t, 4> kPortIds{509, 510, 511, 512};
constexpr std::array<std::int32_t, 6> kBaudIds{516, 517, 518, 519, 520, 533};
constexpr std::array<std::int32_t, 2> kDataBitsIds{521, 522};
constexpr std::array<std::int32_t, 3> kParityIds{523, 524, 525};
constexpr std::array<std::int32_t, 2> kStopBitsIds{526, 527};
constexpr std::array<std::int32_t, 2> kHandshakeIds{760, 761};
using Choices = std::span<const std::int32_t>;

// Walks the stored fields of the record in file order. The reader and the writer both use it,
// so the two can never disagree about the layout. V has, each number with the name the status
// line gives it:
//   Int(int32&, name)  Colour(int32&, name)  U16(uint16&, name)
//   Choice(int32&, name, Choices)  Str(std::string&, std::size_t cut)
// (with const references when S is const).
template <class S, class V>
constexpr void VisitFont(S& f, V& v) {
  v.U16(f.fsSelection, "fsSelection");
  v.Int(f.lMatch, "lMatch");
  v.Str(f.szFacename, kFaceNameMax);
  v.U16(f.idRegistry, "idRegistry");
  v.U16(f.usCodePage, "usCodePage");
  v.Int(f.lMaxBaselineExt, "lMaxBaselineExt");
  v.Int(f.lAveCharWidth, "lAveCharWidth");
  v.U16(f.fsType, "fsType");
  v.U16(f.fsFontUse, "fsFontUse");
}

template <class S, class V>
constexpr void VisitRect(S& r, V& v, const char* name) {
  v.Int(r.x, name);
  v.Int(r.y, name);
  v.Int(r.cx, name);
  v.Int(r.cy, name);
}

template <class S, class V>
constexpr void VisitSettings(S& s, V& v) {
  VisitRect(s.ControlPos, v, "ControlPos");  // 1-4
  for (auto& c : s.Channel) {                // 5-119, 23 lines each
    VisitRect(c.FramePos, v, "FramePos");
    v.Int(c.FrameShown, "FrameShown");
    v.Colour(c.TextColor, "TextColor");
    v.Colour(c.BackColor, "BackColor");
    v.Int(c.BellMs, "BellMs");
    v.U16(c.ClickOnRx, "ClickOnRx");
    v.U16(c.ConnectBell, "ConnectBell");
    v.U16(c.PopupBeep, "PopupBeep");
    v.Int(c.PollBusy, "PollBusy");
    v.Int(c.PollActive, "PollActive");
    v.Int(c.PollStandby, "PollStandby");
    VisitFont(c.TextFont, v);
  }
  VisitRect(s.EditorPos, v, "EditorPos");          // 120-123
  v.Int(s.EditorShown, "EditorShown");             // 124
  v.Colour(s.EditorTextColor, "EditorTextColor");  // 125
  v.Colour(s.EditorBackColor, "EditorBackColor");  // 126
  VisitFont(s.EditorFont, v);                      // 127-135
  VisitFont(s.DialogFont, v);                      // 136-144
  v.U16(s.SetLineParams, "SetLineParams");         // 145
  v.Choice(s.PortButton, "PortButton", kPortIds);  // 146-151
  v.Choice(s.BaudButton, "BaudButton", kBaudIds);
  v.Choice(s.DataBitsButton, "DataBitsButton", kDataBitsIds);
  v.Choice(s.ParityButton, "ParityButton", kParityIds);
  v.Choice(s.StopBitsButton, "StopBitsButton", kStopBitsIds);
  v.Choice(s.HandshakeButton, "HandshakeButton", kHandshakeIds);
  for (int ch = 1; ch <= 4; ++ch) v.Int(s.Channel[ch].AsciiRate, "AsciiRate");  // 152-155
  v.U16(s.TextHistoryOn, "TextHistoryOn");                                      // 156
  v.U16(s.CmdHistoryOn, "CmdHistoryOn");                                        // 157
  v.Int(s.StandbyWaitSec, "StandbyWaitSec");                                    // 158
  v.Int(s.LinkPollInterval, "LinkPollInterval");                                // 159
  v.U16(s.LinkStatusLine, "LinkStatusLine");                                    // 160
  v.U16(s.NoScrollInMenu, "NoScrollInMenu");                                    // 161
  v.U16(s.KeepCursor, "KeepCursor");                                            // 162
  v.U16(s.MleAutoResize, "MleAutoResize");                                      // 163
  v.U16(s.RememberEcho, "RememberEcho");                                        // 164
  v.U16(s.MleAccelFlag, "MleAccelFlag");                                        // 165
  v.Int(s.MaxReadRetries, "MaxReadRetries");                                    // 166
  v.U16(s.DialogTimeoutSec, "DialogTimeoutSec");                                // 167
  v.U16(s.CrSendsAtOnce, "CrSendsAtOnce");                                      // 168
  v.Int(s.EchoTncCommands, "EchoTncCommands");                                  // 169
  v.U16(s.Max80Columns, "Max80Columns");                                        // 170
  v.Int(s.DcbFlags1, "DcbFlags1");                                              // 171-173
  v.Int(s.DcbFlags2, "DcbFlags2");
  v.Int(s.DcbFlags3, "DcbFlags3");
  v.U16(s.AsciiFrameMax, "AsciiFrameMax");          // 174
  v.U16(s.SevenPlusAutoSave, "SevenPlusAutoSave");  // 175-178
  v.U16(s.SevenPlusBackup, "SevenPlusBackup");
  v.U16(s.GoTextAutoSave, "GoTextAutoSave");
  v.U16(s.GoTextBackup, "GoTextBackup");
  v.U16(s.ConnectTextActive, "ConnectTextActive");                                      // 179
  v.Str(s.ConnectTextFile, kIniLineMax);                                                // 180
  v.Str(s.MyCall, kIniLineMax);                                                         // 181
  for (int ch = 1; ch <= 4; ++ch) v.U16(s.Channel[ch].RemoteAllowed, "RemoteAllowed");  // 182-185
  v.U16(s.QrvShowInTitle, "QrvShowInTitle");                                            // 186
  v.U16(s.QrvBeep, "QrvBeep");                                                          // 187
  for (auto& e : s.QrvEnabled) v.U16(e, "QrvEnabled");                                  // 188-192
  for (auto& q : s.QrvCall) v.Str(q, kQrvCallMax);                                      // 193-197
  v.Str(s.EditorFileMask, kIniLineMax);                                                 // 198-202
  v.Str(s.AsciiFileMask, kIniLineMax);
  v.Str(s.LogFileMask, kIniLineMax);
  v.Str(s.BlockFileMask, kIniLineMax);
  v.Str(s.PrinterDevice, kIniLineMax);
  v.Str(s.SevenPlusDir, kIniLineMax);  // 203, 204
  v.Str(s.GoTextDir, kIniLineMax);
}

// The value each number line has in a fresh record, by line: what a value out of range gives
// way to.
class FieldDefaults {
 public:
  void Int(const std::int32_t& f, const char*) { values_.push_back(f); }
  void Colour(const std::int32_t& f, const char*) { values_.push_back(f); }
  void U16(const std::uint16_t& f, const char*) { values_.push_back(f); }
  void Choice(const std::int32_t& f, const char*, Choices) { values_.push_back(f); }
  void Str(const std::string&, std::size_t) { values_.push_back(0); }
  const std::vector<std::int64_t>& Values() const { return values_; }

 private:
  std::vector<std::int64_t> values_;
};

const std::vector<std::int64_t>& DefaultValues() {
  static const std::vector<std::int64_t> values = [] {
    const Settings fresh;
    FieldDefaults d;
    VisitSettings(fresh, d);
    return d.Values();
  }();
  return values;
}

class FieldReader {
 public:
  explicit FieldReader(IniLineReader& in) : in_(in) {}

  void Int(std::int32_t& f, const char* name) {
    std::int64_t v;
    if (Number(v, INT32_MIN, INT32_MAX, {}, name)) f = static_cast<std::int32_t>(v);
  }
  // Written unsigned (-1 as 4294967295), read back modulo 2^32; a signed form is taken too.
  void Colour(std::int32_t& f, const char* name) {
    std::int64_t v;
    if (Number(v, INT32_MIN, UINT32_MAX, {}, name))
      f = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  }
  void U16(std::uint16_t& f, const char* name) {
    std::int64_t v;
    if (Number(v, 0, UINT16_MAX, {}, name)) f = static_cast<std::uint16_t>(v);
  }
  void Choice(std::int32_t& f, const char* name, Choices ids) {
    std::int64_t v;
    if (Number(v, INT32_MIN, INT32_MAX, ids, name)) f = static_cast<std::int32_t>(v);
  }
  void Str(std::string& f, std::size_t cut) {
    if (!ok_) return;
    if (!in_.Next(line_)) {
      ok_ = false;
      return;
    }
    if (line_.size() > cut) line_.resize(cut);  // code page 850: one byte per character
    // A lone CR is no line end here, but the writer writes it as "?": read it so at once, so
    // that the value does not change when the file is written again.
    for (char& c : line_)
      if (c == '\r') c = '?';
    f = Cp850ToUtf8(line_);
    ++count_;
  }

  int Count() const { return count_; }
  std::vector<KeptIniLine>& Kept() { return kept_; }

 private:
  // The next line as a number for a field of [low, high] (and one of `ids`, unless empty). A
  // number that does not fit takes the field's default and its text is kept; a line that is no
  // number stops the reading.
  bool Number(std::int64_t& v, std::int64_t low, std::int64_t high, Choices ids, const char* name) {
    if (!ok_) return false;
    if (!in_.Next(line_)) {
      ok_ = false;
      return false;
    }
    const IniNumber parsed = ParseIniValue(line_, v);
    if (parsed == IniNumber::Bad) {
      ok_ = false;
      return false;
    }
    const int lineNo = ++count_;
    bool fits = parsed == IniNumber::Ok && v >= low && v <= high;
    if (fits && !ids.empty()) fits = std::find(ids.begin(), ids.end(), v) != ids.end();
    if (!fits) {
      v = DefaultValues()[static_cast<std::size_t>(lineNo - 1)];
      std::string text = line_;
      for (char& c : text)
        if (c == '\r') c = ' ';  // a blank to the number, and no line end for the writer
      kept_.push_back({lineNo, name, std::move(text), v});
    }
    return true;
  }

  IniLineReader& in_;
  std::string line_;
  int count_ = 0;
  bool ok_ = true;
  std::vector<KeptIniLine> kept_;
};

class FieldWriter {
 public:
  explicit FieldWriter(const std::vector<KeptIniLine>& kept) : kept_(kept) {}

  void Int(std::int32_t f, const char*) { Number(f, std::to_string(f)); }
  void Colour(std::int32_t f, const char*) {
    Number(f, std::to_string(static_cast<std::uint32_t>(f)));
  }
  void U16(std::uint16_t f, const char*) { Number(f, std::to_string(f)); }
  void Choice(std::int32_t f, const char*, Choices) { Number(f, std::to_string(f)); }
  void Str(const std::string& f, std::size_t) {
    std::string bytes = Utf8ToCp850(f);
    for (char& c : bytes)
      if (c == '\r' || c == '\n') c = '?';
    if (bytes.size() > kIniLineMax) bytes.resize(kIniLineMax);
    Line(bytes);
  }
  std::string& Text() { return text_; }

 private:
  // A line read out of range goes back as it was while its field still holds the default it
  // was given; a value set since is written as it is.
  void Number(std::int64_t value, const std::string& text) {
    for (const KeptIniLine& k : kept_) {
      if (k.line == line_ + 1 && k.used == value) {
        Line(k.text);
        return;
      }
    }
    Line(text);
  }
  void Line(const std::string& s) {
    text_ += s;
    text_ += "\r\n";
    ++line_;
  }
  const std::vector<KeptIniLine>& kept_;
  std::string text_;
  int line_ = 0;
};

// Counts the fields the visitor walks, so the layout's size is checked at compile time.
struct FieldCounter {
  int n = 0;
  constexpr void Int(const std::int32_t&, const char*) { ++n; }
  constexpr void Colour(const std::int32_t&, const char*) { ++n; }
  constexpr void U16(const std::uint16_t&, const char*) { ++n; }
  constexpr void Choice(const std::int32_t&, const char*, Choices) { ++n; }
  constexpr void Str(const std::string&, std::size_t) { ++n; }
};

// CR counts as a blank because IniLineReader leaves a CR in the line when it is not part of the
// line end: a number followed by CR CR LF still converts.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::string ErrnoText(const std::string& what, const std::string& file) {
  return what + " " + file + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
  int error = 0;
  if (WriteFully(fd, text, &error)) return true;
  errno = error;
  return false;
}

// "QVRX.INI" gives ".", "/a" gives "/", "/a/b" gives "/a".
std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Part of the temporary file's name. Atomic, so that two threads replacing files at once do not
// draw the same number.
std::atomic<unsigned> tempCounter{0};

}  // namespace

// ---------------------------------------------------------------------------------------------

IniLineReader::~IniLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool IniLineReader::Open(const std::string& path) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  // open with O_RDONLY succeeds on a directory, so that case is sorted out here; fd_ goes back to
  // -1 so that the destructor does not close it again.
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  buf_.resize(8192);
  pos_ = len_ = 0;
  pending_ = -1;
  eof_ = false;
  return true;
}

// Overwrites the buffer, so it may be called only when pos_ has reached len_, as Peek does. Once
// eof_ is set, read is not tried again until the next Open.
bool IniLineReader::Fill() {
  if (eof_ || fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buf_.data(), buf_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {  // end of file, or a read error: nothing more comes
      eof_ = true;
      return false;
    }
    pos_ = 0;
    len_ = static_cast<std::size_t>(n);
    return true;
  }
}

// Looks at the next character without taking it, -1 at the end. Going through unsigned char keeps
// byte 0xFF at 255; as a negative char it would look like the end.
int IniLineReader::Peek() {
  if (pending_ >= 0) return pending_;
  if (pos_ == len_ && !Fill()) return -1;
  return static_cast<unsigned char>(buf_[pos_]);
}

int IniLineReader::Get() {
  int c = Peek();
  if (pending_ >= 0)
    pending_ = -1;
  else if (c >= 0)
    ++pos_;
  return c;
}

bool IniLineReader::Next(std::string& line) {
  line.clear();
  // Tells the end of the file from an empty line: a file of "a" and LF gives one line and then
  // false, with no empty line after it.
  if (Peek() < 0) return false;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') return true;
    if (c == '\r' && (Peek() == '\n' || Peek() < 0)) {  // CR LF, or a CR at the very end
      Get();
      return true;
    }
    line.push_back(static_cast<char>(c));
    // Without the look ahead below, a line of exactly 4095 bytes would be followed by an empty
    // line that is not in the file.
    if (line.size() == kIniLineMax) {
      // A full line ends here; take its line end along when one follows at once.
      c = Peek();
      if (c == '\n') {
        Get();
      } else if (c == '\r') {
        // What follows the CR can be seen only once the CR is taken, so pending_ gives it back if
        // it turns out to be text.
        Get();
        if (Peek() == '\n')
          Get();
        else if (Peek() >= 0)
          pending_ = '\r';  // a lone CR starts the next piece
      }
      return true;
    }
  }
}

// ---------------------------------------------------------------------------------------------

IniNumber ParseIniValue(std::string_view line, std::int64_t& value) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::int64_t v = 0;
  bool tooBig = false;
  std::size_t digits = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits) {
    if (v > kIniNumberMax / 10) tooBig = true;  // from here on the digits only count
    if (!tooBig) v = v * 10 + (line[i] - '0');
  }
  if (digits == 0) return IniNumber::Bad;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i != line.size()) return IniNumber::Bad;
  if (tooBig || (negative ? -v < INT32_MIN : v > UINT32_MAX)) return IniNumber::TooBig;
  value = negative ? -v : v;
  return IniNumber::Ok;
}

bool ParseIniNumber(std::string_view line, std::uint32_t& value) {
  std::int64_t v;
  if (ParseIniValue(line, v) != IniNumber::Ok) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

int ReadSettingsFile(const std::string& path, Settings& out, bool* opened) {
  IniLineReader in;
  const bool isOpen = in.Open(path);
  if (opened) *opened = isOpen;
  if (!isOpen) return 0;

  Settings read = out;
  FieldReader reader(in);
  VisitSettings(read, reader);
  read.IniKeptLines = std::move(reader.Kept());
  if (read.AsciiFrameMax > 255) read.AsciiFrameMax = 250;
  read.Channel[0].RemoteAllowed = 0;  // the monitor never takes remote commands
  if (reader.Count() == kSettingsValueCount) out = std::move(read);
  return reader.Count();
}

std::string FormatSettingsFile(const Settings& s) {
  FieldWriter writer(s.IniKeptLines);
  VisitSettings(s, writer);
  return std::move(writer.Text());
}

bool WriteSettingsFile(const std::string& path, const Settings& s, std::string* error,
                       int* errorNumber) {
  return ReplaceFileSafely(path, FormatSettingsFile(s), error, errorNumber);
}

bool ReplaceFileSafely(const std::string& path, const std::string& text, std::string* error,
                       int* errorNumber) {
  // `text` is made from errno, which is still the failure's when this runs.
  auto fail = [&, number = 0](const std::string& text) mutable {
    number = errno;
    if (error) *error = text;
    if (errorNumber) *errorNumber = number;
    return false;
  };

  // Through a symbolic link, the file it points to is replaced, not the link.
  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return fail(ErrnoText("open", target));
  }
  // A write-protected QVRX.INI stays as it is, as it would when written in place.
  if (exists && ::access(target.c_str(), W_OK) != 0) return fail(ErrnoText("open", target));

  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(tempCounter++);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail(ErrnoText("create", temp));

  auto abandon = [&](const std::string& what) {
    std::string message = ErrnoText(what, temp);
    const int number = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    errno = number;
    return fail(message);
  };

  if (exists) ::fchmod(fd, st.st_mode & 07777);  // keep the old file's permissions
  if (!WriteAll(fd, text)) return abandon("write");
  if (::fsync(fd) != 0) return abandon("fsync");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon("close");
  if (::rename(temp.c_str(), target.c_str()) != 0) return abandon("rename");

  // Make the rename itself durable; a failure here leaves a complete file either way.
  int dir = ::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

int RemoveReplaceLeftovers(const std::string& path) {
  const std::string dir = DirectoryOf(path);
  const auto slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  // "<digits>.<digits>" and nothing else; the pid of the writer in the first number.
  auto writerPid = [](std::string_view rest) -> long {
    const auto dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return -1;
    for (std::size_t i = 0; i < rest.size(); ++i)
      if (i != dot && (rest[i] < '0' || rest[i] > '9')) return -1;
    return std::strtol(std::string(rest.substr(0, dot)).c_str(), nullptr, 10);
  };
  int removed = 0;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (!name.starts_with(prefix)) continue;
    const long pid = writerPid(name.substr(prefix.size()));
    if (pid <= 0) continue;
    // A writer that still runs is in the middle of its save.
    if (pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    const std::string full =
        (slash == std::string::npos ? std::string() : dir + "/") + std::string(name);
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

// Clang before 15 cannot build a libstdc++ std::string in a constant expression; GCC checks.
#if !defined(__clang__) || __clang_major__ >= 15
namespace {
constexpr int CountFields() {
  Settings s;
  FieldCounter c;
  VisitSettings(s, c);
  return c.n;
}
static_assert(CountFields() == kSettingsValueCount, "QVRX.INI holds 204 values");
}  // namespace
#endif

}  // namespace qvrx
