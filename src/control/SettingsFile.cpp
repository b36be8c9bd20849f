#include "control/SettingsFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Cp850.h"
#include "platform/FileWrite.h"

namespace qvrx {

namespace {

// Walks the stored fields of the record in file order. The reader and the writer both use it,
// so the two can never disagree about the layout. V has:
//   Int(int32&)  Colour(int32&)  U16(uint16&)  Str(std::string&, std::size_t cut)
// (with const references when S is const).
template <class S, class V>
constexpr void VisitFont(S& f, V& v) {
  v.U16(f.fsSelection);
  v.Int(f.lMatch);
  v.Str(f.szFacename, kFaceNameMax);
  v.U16(f.idRegistry);
  v.U16(f.usCodePage);
  v.Int(f.lMaxBaselineExt);
  v.Int(f.lAveCharWidth);
  v.U16(f.fsType);
  v.U16(f.fsFontUse);
}

template <class S, class V>
constexpr void VisitRect(S& r, V& v) {
  v.Int(r.x);
  v.Int(r.y);
  v.Int(r.cx);
  v.Int(r.cy);
}

template <class S, class V>
constexpr void VisitSettings(S& s, V& v) {
  VisitRect(s.ControlPos, v);  // 1-4
  for (auto& c : s.Channel) {  // 5-119, 23 lines each
    VisitRect(c.FramePos, v);
    v.Int(c.FrameShown);
    v.Colour(c.TextColor);
    v.Colour(c.BackColor);
    v.Int(c.BellMs);
    v.U16(c.ClickOnRx);
    v.U16(c.ConnectBell);
    v.U16(c.PopupBeep);
    v.Int(c.PollBusy);
    v.Int(c.PollActive);
    v.Int(c.PollStandby);
    VisitFont(c.TextFont, v);
  }
  VisitRect(s.EditorPos, v);    // 120-123
  v.Int(s.EditorShown);         // 124
  v.Colour(s.EditorTextColor);  // 125
  v.Colour(s.EditorBackColor);  // 126
  VisitFont(s.EditorFont, v);   // 127-135
  VisitFont(s.DialogFont, v);   // 136-144
  v.U16(s.SetLineParams);       // 145
  v.Int(s.PortButton);          // 146-151
  v.Int(s.BaudButton);
  v.Int(s.DataBitsButton);
  v.Int(s.ParityButton);
  v.Int(s.StopBitsButton);
  v.Int(s.HandshakeButton);
  for (int ch = 1; ch <= 4; ++ch) v.Int(s.Channel[ch].AsciiRate);  // 152-155
  v.U16(s.TextHistoryOn);                                          // 156
  v.U16(s.CmdHistoryOn);                                           // 157
  v.Int(s.StandbyWaitSec);                                         // 158
  v.Int(s.LinkPollInterval);                                       // 159
  v.U16(s.LinkStatusLine);                                         // 160
  v.U16(s.NoScrollInMenu);                                         // 161
  v.U16(s.KeepCursor);                                             // 162
  v.U16(s.MleAutoResize);                                          // 163
  v.U16(s.RememberEcho);                                           // 164
  v.U16(s.MleAccelFlag);                                           // 165
  v.Int(s.MaxReadRetries);                                         // 166
  v.U16(s.DialogTimeoutSec);                                       // 167
  v.U16(s.CrSendsAtOnce);                                          // 168
  v.Int(s.EchoTncCommands);                                        // 169
  v.U16(s.Max80Columns);                                           // 170
  v.Int(s.DcbFlags1);                                              // 171-173
  v.Int(s.DcbFlags2);
  v.Int(s.DcbFlags3);
  v.U16(s.AsciiFrameMax);      // 174
  v.U16(s.SevenPlusAutoSave);  // 175-178
  v.U16(s.SevenPlusBackup);
  v.U16(s.GoTextAutoSave);
  v.U16(s.GoTextBackup);
  v.U16(s.ConnectTextActive);                                          // 179
  v.Str(s.ConnectTextFile, kIniLineMax);                               // 180
  v.Str(s.MyCall, kIniLineMax);                                        // 181
  for (int ch = 1; ch <= 4; ++ch) v.U16(s.Channel[ch].RemoteAllowed);  // 182-185
  v.U16(s.QrvShowInTitle);                                             // 186
  v.U16(s.QrvBeep);                                                    // 187
  for (auto& e : s.QrvEnabled) v.U16(e);                               // 188-192
  for (auto& q : s.QrvCall) v.Str(q, kQrvCallMax);                     // 193-197
  v.Str(s.EditorFileMask, kIniLineMax);                                // 198-202
  v.Str(s.AsciiFileMask, kIniLineMax);
  v.Str(s.LogFileMask, kIniLineMax);
  v.Str(s.BlockFileMask, kIniLineMax);
  v.Str(s.PrinterDevice, kIniLineMax);
  v.Str(s.SevenPlusDir, kIniLineMax);  // 203, 204
  v.Str(s.GoTextDir, kIniLineMax);
}

class FieldReader {
 public:
  explicit FieldReader(IniLineReader& in) : in_(in) {}

  void Int(std::int32_t& f) {
    std::uint32_t v;
    if (Number(v)) f = static_cast<std::int32_t>(v);
  }
  void Colour(std::int32_t& f) { Int(f); }
  void U16(std::uint16_t& f) {
    std::uint32_t v;
    if (Number(v)) f = static_cast<std::uint16_t>(v);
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

 private:
  bool Number(std::uint32_t& v) {
    if (!ok_) return false;
    if (!in_.Next(line_) || !ParseIniNumber(line_, v)) {
      ok_ = false;
      return false;
    }
    ++count_;
    return true;
  }

  IniLineReader& in_;
  std::string line_;
  int count_ = 0;
  bool ok_ = true;
};

class FieldWriter {
 public:
  void Int(std::int32_t f) { Line(std::to_string(f)); }
  void Colour(std::int32_t f) { Line(std::to_string(static_cast<std::uint32_t>(f))); }
  void U16(std::uint16_t f) { Line(std::to_string(f)); }
  void Str(const std::string& f, std::size_t) {
    std::string bytes = Utf8ToCp850(f);
    for (char& c : bytes)
      if (c == '\r' || c == '\n') c = '?';
    if (bytes.size() > kIniLineMax) bytes.resize(kIniLineMax);
    Line(bytes);
  }
  std::string& Text() { return text_; }

 private:
  void Line(const std::string& s) {
    text_ += s;
    text_ += "\r\n";
  }
  std::string text_;
};

// Counts the fields the visitor walks, so the layout's size is checked at compile time.
struct FieldCounter {
  int n = 0;
  constexpr void Int(const std::int32_t&) { ++n; }
  constexpr void Colour(const std::int32_t&) { ++n; }
  constexpr void U16(const std::uint16_t&) { ++n; }
  constexpr void Str(const std::string&, std::size_t) { ++n; }
};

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

std::string DirectoryOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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
  if (Peek() < 0) return false;
  for (;;) {
    int c = Get();
    if (c < 0 || c == '\n') return true;
    if (c == '\r' && (Peek() == '\n' || Peek() < 0)) {  // CR LF, or a CR at the very end
      Get();
      return true;
    }
    line.push_back(static_cast<char>(c));
    if (line.size() == kIniLineMax) {
      // A full line ends here; take its line end along when one follows at once.
      c = Peek();
      if (c == '\n') {
        Get();
      } else if (c == '\r') {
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

bool ParseIniNumber(std::string_view line, std::uint32_t& value) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::uint32_t v = 0;
  std::size_t digits = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i, ++digits)
    v = v * 10u + static_cast<std::uint32_t>(line[i] - '0');  // wraps modulo 2^32
  if (digits == 0) return false;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i != line.size()) return false;
  value = negative ? 0u - v : v;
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
  if (read.AsciiFrameMax > 255) read.AsciiFrameMax = 250;
  read.Channel[0].RemoteAllowed = 0;  // the monitor never takes remote commands
  if (reader.Count() == kSettingsValueCount) out = std::move(read);
  return reader.Count();
}

std::string FormatSettingsFile(const Settings& s) {
  FieldWriter writer;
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
