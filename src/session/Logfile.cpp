#include "session/Logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/ChannelState.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "platform/FileWrite.h"
#include "session/Capture.h"
#include "session/InfoTexts.h"

namespace qvrx {

namespace {

// Opens `path` as a regular file for writing: never through a symbolic link and never a device,
// a pipe or a directory that happens to carry the name. O_NONBLOCK keeps a FIFO from blocking
// the open before the type test refuses it; O_NOCTTY keeps a terminal from becoming ours.
// On failure errno tells why; a name that is no regular file counts as EINVAL.
std::FILE* OpenRegularFile(const std::string& path, bool append) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  const int flags =
      O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (append ? O_APPEND : 0);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) return nullptr;
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!regular || (!append && ::ftruncate(fd, 0) != 0)) {
    const int error = regular ? errno : EINVAL;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  std::FILE* f = ::fdopen(fd, append ? "ab" : "wb");
  if (!f) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return f;
}

// Writes `text` as a text file takes it (each LF as CR LF); false when any of it did not reach
// the file.
bool WriteTextMode(ProgramState& state, int channel, std::string_view text) {
  return WriteLogSlot(state, channel, ToCrLf(text));
}

// MenuOpen of the channel and the logfile-dialog flag, for the life of the command.
class LogDialogScope {
 public:
  LogDialogScope(ProgramState& state, int channel)
      : c_(state.channels[channel]), d_(state.session.Dialogs) {
    c_.MenuOpen = true;
    d_.LogDlgOpen = true;
    d_.LogDlgChannel = channel;
  }
  ~LogDialogScope() {
    d_.LogDlgOpen = false;
    d_.LogDlgChannel = 0;
    c_.MenuOpen = false;
  }
  LogDialogScope(const LogDialogScope&) = delete;
  LogDialogScope& operator=(const LogDialogScope&) = delete;

 private:
  ChannelState& c_;
  DialogFlags& d_;
};

// Something is at `path`. Taken from the directory entry rather than by opening it for reading:
// a file the user may not read is still never truncated without the question, and a FIFO of
// that name cannot block the command.
bool PathTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

int OpenLogSlot(ProgramState& state, int channel, bool append) {
  ChannelState& c = state.channels[channel];
  c.LogActive = true;
  c.LogBytes = 0;
  c.LogWriteFailed = false;
  c.LogFile = OpenRegularFile(c.LogName, append);
  if (c.LogFile) return 1;
  const int error = errno;  // for the caller's box
  state.status.ReportInternalError(kLogOpenError, 0);
  c.LogActive = false;
  errno = error;
  return 0;
}

bool WriteLogSlot(ProgramState& state, int channel, std::string_view bytes) {
  ChannelState& c = state.channels[channel];
  if (!c.LogFile) return false;
  // Unbuffered: what was received is on disk at once, and a full disk is known at once.
  int error = 0;
  if (WriteFully(::fileno(c.LogFile), bytes, &error)) return true;
  if (!c.LogWriteFailed) {
    c.LogWriteFailed = true;
    state.WriteFailures.Add(c.LogName, error);
  }
  return false;
}

int WriteCursorLog(ProgramState& state, int channel, TextView& view) {
  ChannelState& c = state.channels[channel];
  const bool locked = c.TextMutex.Request(kCursorLogMutexWaitMs);
  if (!locked) state.status.ReportInternalError("WriteCursorLog.DosRequestMutexSem failed.", 0);

  const int cursor = std::min(view.InsertionPoint() & 0xFFFF, view.Length());
  view.SetSelection(cursor, view.Length());
  std::string work = view.ExportSelection();
  if (work.size() > kCursorLogBufSize - 1) work.resize(kCursorLogBufSize - 1);
  StripCR(work);
  if (c.LogFile) WriteTextMode(state, channel, work);
  view.SetInsertionPoint(cursor);

  if (locked) c.TextMutex.Release();
  return static_cast<int>(work.size());
}

void WriteReceivedToLog(ProgramState& state, int channel, std::string_view text) {
  ChannelState& c = state.channels[channel];
  if (!c.LogFile || text.empty()) return;
  if (!WriteTextMode(state, channel, text)) return;
  c.LogBytes += static_cast<std::int32_t>(text.size());
}

void CreateLogfile(ProgramState& state, Prompts& prompts, int channel, TextView& view,
                   bool fromCursor) {
  ChannelState& c = state.channels[channel];
  if (state.session.Dialogs.LogDlgOpen || c.LogActive) return;
  LogDialogScope scope(state, channel);

  char title[64];
  std::snprintf(title, sizeof title, kLogfileDialogTitle, channel);
  std::string name = c.LogName;
  if (!SaveAsFileDlg(prompts, name, title, state.settings.LogFileMask)) return;

  bool append = false;
  if (PathTaken(name)) {
    const int choice = prompts.FileExists(name);
    if (choice == kBtnAppend) {
      append = true;
    } else if (choice != kBtnOverwrite) {
      return;
    }
  }

  c.LogName = name;
  if (!OpenLogSlot(state, channel, append)) {
    ShowCreateError(prompts, name, errno);
    c.LogActive = false;
    return;
  }
  if (fromCursor) c.LogBytes = WriteCursorLog(state, channel, view);
}

void CloseLogfile(ProgramState& state, Prompts& prompts, int channel) {
  ChannelState& c = state.channels[channel];
  if (!c.LogActive) return;
  const InfoText info = LogfileClosedInfo(c.LogName, channel, c.LogBytes);
  EndCapture(state, channel);
  ShowInformation(prompts, info);
}

}  // namespace qvrx
