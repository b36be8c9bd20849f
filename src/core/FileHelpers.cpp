/*
 * Holds the file work shared by the windows: error messages, text helpers, existence and size
 * checks, file dialogs and writing a text control to disk. WriteEditorBuffer selects the whole
 * text and hands over to WriteSelection, which settles append or overwrite, copies the selection
 * in chunks with CR LF line ends and reports a failure itself. Most results are 1 for success and
 * 0 for failure or a cancelled dialog.
 */
#include "core/FileHelpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/GuiState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "platform/Cp850.h"
#include "platform/FileWrite.h"

namespace qvrx {

void ShowError(Prompts& prompts, const std::string& title, const std::string& text) {
  prompts.Message(title, text, BoxIcon::Error);
}

void ShowCreateError(Prompts& prompts, const std::string& fileName) {
  ShowError(prompts, fileName,
            "Sorry - diese Datei konnte nicht angelegt werden. Bitte den Dateinamen prüfen und "
            "die Eingabe wiederholen.\n\n");
}

// A name error gets the text that asks for another name; other errors, such as a full disk, get
// the system's reason instead.
void ShowCreateError(Prompts& prompts, const std::string& fileName, int error) {
  if (IsNameError(error)) {
    ShowCreateError(prompts, fileName);
    return;
  }
  ShowError(prompts, fileName,
            "Sorry - diese Datei konnte nicht angelegt werden.\n" + ReasonLine(error));
}

void ShowWriteError(Prompts& prompts, const std::string& fileName, int error) {
  ShowError(prompts, fileName,
            "Sorry - diese Datei konnte nicht geschrieben werden.\n" + ReasonLine(error));
}

std::string ReasonLine(int error) { return "Grund: " + ErrorReason(error) + "\n\n"; }

// Error 0, where no reason is known, counts as a name error too.
bool IsNameError(int error) {
  switch (error) {
    case 0:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP:
    case EEXIST:
      return true;
    default:
      return false;
  }
}

void ShowReadError(Prompts& prompts, const std::string& fileName) {
  ShowError(prompts, fileName,
            "Sorry - diese Datei konnte nicht gelesen werden. Bitte den Dateinamen prüfen und "
            "die Eingabe wiederholen.\n\n");
}

void UpperCase(std::string& text) {
  // The casts keep bytes above 127, such as umlauts, from reaching the table as negative numbers.
  for (char& c : text) c = static_cast<char>(Cp850ToUpper(static_cast<unsigned char>(c)));
}

std::optional<std::size_t> FindNoCase(std::string_view text, std::string_view pattern) {
  // An empty pattern matches at the end of the text, not at position 0 as std::search would have
  // it.
  if (pattern.empty()) return text.size();
  auto same = [](char a, char b) {
    return Cp850ToUpper(static_cast<unsigned char>(a)) ==
           Cp850ToUpper(static_cast<unsigned char>(b));
  };
  auto it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), same);
  if (it == text.end()) return std::nullopt;
  return static_cast<std::size_t>(it - text.begin());
}

void AppendChar(std::string& text, char ch) { text.push_back(ch); }

void StripCR(std::string& text) { std::erase(text, '\r'); }

int FileExists(const std::string& name) {
  // A directory opens for reading on Linux, but it is no file.
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return 0;
  // Opening the file as well means that one the user may not read counts as absent.
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}

int TestDirectory(const std::string& directory) {
  // Creating and removing a probe file tests for write permission as well as for existence.
  const std::string probe = directory + "/XPTHTEST.$$$";
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) return 0;
  std::fclose(f);
  std::remove(probe.c_str());
  return 1;
}

// The result 0 stands for an empty file as well as for a failure, which has been shown to the user
// by then.
std::uint32_t GetFileSize(Prompts& prompts, const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) {
    ShowError(prompts, name, "GetFileSize.DosOpen");
    return 0;
  }
  struct stat info {};
  const bool ok = ::fstat(::fileno(f), &info) == 0;
  std::fclose(f);
  if (!ok) {
    ShowError(prompts, kInternalErrorTitle, "GetFileSize.DosQueryFileInfo");
    return 0;
  }
  return static_cast<std::uint32_t>(info.st_size);
}

void MakeFileMask(std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot == 0) return;
  const std::size_t slash = path.rfind('/', dot);
  if (slash == std::string::npos || slash == 0) return;
  // A dot in a directory name (/home/op/.config/BRIEF) is no extension.
  if (path.find('/', dot) != std::string::npos) return;
  path = path.substr(0, slash + 1) + "*" + path.substr(dot);
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  for (char c : text) {
    // A CR is added before every LF, even one that already has a CR, so callers strip CRs first.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

namespace {

int RunFileDlg(Prompts& prompts, std::string& result, const std::string& title, std::string& mask,
               bool save) {
  // The choice goes into a local first, so a cancelled dialog leaves `result` and `mask`
  // unchanged.
  std::string chosen;
  const bool ok =
      save ? prompts.SaveAsFile(title, mask, chosen) : prompts.OpenFile(title, mask, chosen);
  if (!ok) return 0;
  result = chosen;
  mask = chosen;
  MakeFileMask(mask);
  return 1;
}

// The first failure's errno stays in `error`.
bool WriteWithCrLf(std::FILE* f, std::string_view text, int& error) {
  int failed = 0;
  // This writes to the descriptor directly, past the FILE's buffer; mixing in stdio writes could
  // put the bytes out of order.
  if (WriteFully(::fileno(f), ToCrLf(text), &failed)) return true;
  if (error == 0) error = failed;
  return false;
}

}  // namespace

int OpenFileDlg(Prompts& prompts, std::string& result, const std::string& title,
                std::string& mask) {
  return RunFileDlg(prompts, result, title, mask, false);
}

int SaveAsFileDlg(Prompts& prompts, std::string& result, const std::string& title,
                  std::string& mask) {
  return RunFileDlg(prompts, result, title, mask, true);
}

// With `noAsk` an existing file is overwritten without a question.
int WriteSelection(GuiState& state, Prompts& prompts, TextView& control, const std::string& name,
                   bool noAsk) {
  bool append = false;
  if (!noAsk && FileExists(name)) {
    const int choice = prompts.FileExists(name);
    if (choice == kBtnAppend) {
      append = true;
    } else if (choice != kBtnOverwrite) {
      return 0;
    }
  }

  prompts.BusyPointer(true);
  int anchor = 0, cursor = 0;
  control.GetSelection(anchor, cursor);
  // The cursor may stand before the anchor: anchor 40 and cursor 10 give the range 10 to 40.
  const int first = std::min(anchor, cursor);
  const int last = std::max(anchor, cursor);

  std::FILE* f = std::fopen(name.c_str(), append ? "ab" : "wb");
  if (!f) {
    // Saved at once, since the calls that follow may change errno.
    const int error = errno;
    prompts.BusyPointer(false);
    ShowCreateError(prompts, name, error);
    return 0;
  }
  bool ok = true;
  int error = 0;
  // Appended text starts on a new line.
  if (append) ok = WriteWithCrLf(f, "\n", error);

  std::string& buffer = state.editTransferBuffer;
  int p = first;
  int end = first;
  // The body runs at least once, so an empty selection also passes through. A selection of two and
  // a half chunks takes three passes, the last one cut off at `last`.
  do {
    end = std::min(p + static_cast<int>(kTransferChunk), last);
    control.SetSelection(p, end);
    buffer = control.ExportSelection();
    StripCR(buffer);
    // The write stands before `&& ok`, so later chunks are still tried after a failure.
    ok = WriteWithCrLf(f, buffer, error) && ok;
    p += static_cast<int>(kTransferChunk);
  } while (end < last);

  // Closing can fail too; its errno counts only if no write failed before, so the first cause is
  // the one reported.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  prompts.BusyPointer(false);
  if (!ok) {
    // The file was there to be written: a full disk is named, not the name questioned.
    ShowWriteError(prompts, name, error ? error : EIO);
    return 0;
  }
  return 1;
}

int WriteEditorBuffer(GuiState& state, Prompts& prompts, TextView& control, const std::string& name,
                      bool noAsk) {
  // Read before everything is selected, so that the cursor can be put back, also when the user
  // cancels.
  const int cursor = control.InsertionPoint();
  control.SetSelection(0, control.Length());
  const int result = WriteSelection(state, prompts, control, name, noAsk);
  control.SetInsertionPoint(cursor);
  return result;
}

}  // namespace qvrx
