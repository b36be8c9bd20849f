/*
 * Carries out the editor's menu and key commands on an Editor that the caller passes in.
 * RunEditorCommand is the switch that leads to the small functions here; the New and Load commands
 * of the editor ask AskSaveEditor first and go on only when it returns 1. The changed mark,
 * EditorFileName and the title go together: a successful load, a save under a chosen name and a
 * new text update all three. Titles reach the frame through SetTitle, which lets
 * RefreshEditorTitle tell whether the shown one is out of date.
 */
#include "files/EditorCommands.h"

#include <cstdio>

#include "core/FileHelpers.h"
#include "core/Print.h"
#include "core/ProgramState.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/WindowSystem.h"
#include "session/ChannelCommands.h"

namespace qvrx {

namespace {

// Remembers the title as it hands it over. A title given to the frame directly would leave
// shownTitle behind, and RefreshEditorTitle would then compare with the wrong text.
void SetTitle(Editor& e, const std::string& title) {
  e.shownTitle = title;
  e.frame.SetTitle(title);
}

// Reads `name` as a text file (CR LF counts as one LF) into `buffer`, at most `limit`
// characters, up to its first zero byte. False when the file cannot be opened.
bool ReadTextFile(const std::string& name, std::string& buffer, std::size_t limit) {
  buffer.clear();
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return false;
  char chunk[16384];
  // A CR is held back until the next character shows whether a LF follows, even when that
  // character only comes with the next chunk. Of CR CR LF the first CR is kept and the other two
  // become one LF.
  bool pendingCr = false;
  bool zero = false;
  auto put = [&](char c) {
    if (c == '\0') {
      zero = true;
    } else {
      buffer.push_back(c);
    }
  };
  while (!zero && buffer.size() < limit) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
    if (n == 0) break;
    for (std::size_t i = 0; i < n && !zero && buffer.size() < limit; ++i) {
      const char c = chunk[i];
      if (pendingCr) {
        pendingCr = false;
        if (c == '\n') {
          put('\n');
          continue;
        }
        put('\r');
        // The released CR may have taken the last free place, so the limit is checked again before
        // c is looked at.
        if (zero || buffer.size() >= limit) break;
      }
      if (c == '\r') {
        pendingCr = true;
      } else {
        put(c);
      }
    }
  }
  // A CR that is the last byte of the file has no successor to release it, so it is added here.
  if (pendingCr && !zero && buffer.size() < limit) buffer.push_back('\r');
  std::fclose(f);
  return true;
}

void Save(Editor& e) {
  ProgramState& s = e.state;
  if (WriteEditorBuffer(s, e.prompts, e.editText, s.EditorFileName, true)) {
    e.editText.SetChanged(false);
  } else {
    ShowError(e.prompts, s.EditorFileName, kSaveFailedText);
  }
}

void SaveAs(Editor& e) {
  ProgramState& s = e.state;
  std::string name;
  if (!SaveAsFileDlg(e.prompts, name, kSaveBufferTitle, s.settings.EditorFileMask)) return;
  // Name, title and changed mark are touched only after the write has succeeded; a cancelled
  // dialog or a failed write leaves them as they were.
  if (!WriteEditorBuffer(s, e.prompts, e.editText, name, false)) return;
  s.EditorFileName = name;
  SetTitle(e, name);
  e.editText.SetChanged(false);
}

void Info(Editor& e) {
  char line[96];
  // The text has 40 fixed characters and the number at most 20 digits, so 96 bytes are enough. A
  // longer text needs a look at the size of line.
  std::snprintf(line, sizeof line, kInfoLengthText,
                static_cast<unsigned long>(e.editText.Length()));
  e.prompts.Information(e.state.EditorFileName, line,
                        e.editText.Changed() ? kInfoChangedText : kInfoUnchangedText);
}

void New(Editor& e) {
  if (AskSaveEditor(e) != 1) return;
  ProgramState& s = e.state;
  e.prompts.BusyPointer(true);
  s.EditorFileName = kNoName;
  s.editTransferBuffer.clear();
  e.editText.SetText("");
  SetTitle(e, kNoName);
  e.editText.SetChanged(false);
  e.prompts.BusyPointer(false);
}

void PrintBlock(Editor& e) {
  ProgramState& s = e.state;
  std::string name = s.settings.PrinterDevice;
  if (!e.prompts.FileName(kPrintTextBlockTitle, name, e.editWordWrap != 0, s.saveWordWrap)) return;
  // Stored before the name is judged, so a file name entered here is also what the dialog starts
  // with next time.
  s.settings.PrinterDevice = name;
  if (!IsPrinterDevice(name)) {
    WriteSelection(s, e.prompts, e.editText, name, true);
    return;
  }
  // Used when the editor was given no print queue; as a named local it lives until PrintText has
  // returned.
  const PrintQueue fallback;
  PrintText(e.prompts, e.printer ? *e.printer : fallback, name, e.editText.ExportSelection());
}

void SaveBlock(Editor& e) {
  ProgramState& s = e.state;
  std::string name;
  if (SaveAsFileDlg(e.prompts, name, kSaveTextBlockTitle, s.settings.BlockFileMask))
    WriteSelection(s, e.prompts, e.editText, name, false);
}

// cmd::kEditorSendBuffer (the whole text) and cmd::kEditorSendBlock (the selection): the temporary
// send file and the send dialog.
void Send(Editor& e, bool block) {
  ProgramState& s = e.state;
  const int ch = s.CurrentChannel;
  if (ch < 0 || ch >= kChannels) return;
  ChannelState& c = s.channels[ch];
  DialogFlags& d = s.session.Dialogs;
  if (c.SendActive || d.AsciiDlgChannel != 0) return;
  // Marks the send dialog as taken, also while the file is being written. Every path from here
  // must reach the reset at the end: a channel number left behind would make each later Send
  // return at once.
  d.AsciiDlgChannel = ch;
  c.SendName = EditorSendName(ch);
  bool written = false;
  if (block) {
    written = WriteSelection(s, e.prompts, e.editText, c.SendName, true) == 1;
  } else {
    written = WriteEditorBuffer(s, e.prompts, e.editText, c.SendName, true) == 1;
    if (!written) ShowError(e.prompts, kInternalErrorTitle, kSendBufferFailedText);
  }
  // Only a result of 1 counts as written; otherwise no send starts, and an older file of the same
  // name is not offered by mistake.
  if (written) e.frame.SendFile(ch, c.SendName);
  d.AsciiDlgChannel = 0;
}

void WordWrap(Editor& e) {
  e.editWordWrap = e.editWordWrap ? 0 : 1;
  e.frame.ApplyWordWrap(e.editWordWrap != 0);
  e.frame.RefreshMenuStates();
}

void TextFont(Editor& e) {
  DialogFlags& d = e.state.session.Dialogs;
  // A second font command that arrives while OpenTextFont is still running finds the flag set and
  // does nothing.
  if (d.FontDlgOpen) return;
  d.FontDlgOpen = true;
  e.frame.OpenTextFont();
  d.FontDlgOpen = false;
}

}  // namespace

std::string EditorSendName(int channel) { return "EDTX" + std::to_string(channel) + ".$$$"; }

std::string EditorTitle(const Editor& editor) {
  std::string title = editor.state.EditorFileName;
  if (editor.editText.Changed()) title += kChangedSuffix;
  return title;
}

void RefreshEditorTitle(Editor& editor) {
  // Runs once a second: the title is set only when it changed.
  std::string title = EditorTitle(editor);
  if (title != editor.shownTitle) SetTitle(editor, title);
}

// Returns 1 when nothing was changed, when the user declines to save, or when the text was saved.
// A cancelled file dialog or a failed write gives 0, so the caller must keep the text. Declining
// leaves the changed mark set; it is up to the caller to replace the text and clear it.
int AskSaveEditor(Editor& e) {
  if (!e.editText.Changed()) return 1;
  ProgramState& s = e.state;
  if (!e.prompts.YesNo(s.EditorFileName, kAskSaveText)) return 1;
  std::string name;
  if (!SaveAsFileDlg(e.prompts, name, kSaveBufferTitle, s.settings.EditorFileMask)) return 0;
  if (!WriteEditorBuffer(s, e.prompts, e.editText, name, false)) return 0;
  s.EditorFileName = name;
  SetTitle(e, name);
  e.editText.SetChanged(false);
  return 1;
}

void LoadEditorFile(Editor& e, const std::string& name) {
  ProgramState& s = e.state;
  std::string& buffer = s.editTransferBuffer;
  if (!FileExists(name)) {
    // Answering no leaves the editor's text and name alone. Yes only sets up an empty text under
    // this name; no file is created here.
    if (!e.prompts.YesNo(name, kNotFoundNewText)) return;
    buffer.clear();
    e.prompts.BusyPointer(true);
  } else {
    // From here on each way out switches the busy pointer off again, the failing ones before they
    // show their box.
    e.prompts.BusyPointer(true);
    if (!ReadTextFile(name, buffer, kEditorTextLimit)) {
      e.prompts.BusyPointer(false);
      ShowReadError(e.prompts, name);
      return;
    }
    // ReadTextFile stops at the limit, so a full buffer may be a cut text and is refused; the
    // longest text that loads has 63499 characters. They are counted after CR LF became LF: 64000
    // bytes with 1000 such line ends make 63000 characters and load.
    if (buffer.size() >= static_cast<std::size_t>(kEditorTextLimit)) {
      e.prompts.BusyPointer(false);
      ShowError(e.prompts, name, kTooLargeText);
      return;
    }
  }
  e.editText.SetText(buffer);
  s.EditorFileName = name;
  SetTitle(e, name);
  // Cleared after SetText, so the freshly loaded text does not count as an unsaved change.
  e.editText.SetChanged(false);
  e.editText.SetInsertionPoint(0);
  e.frame.ShowWindowTop();
  e.editFileLoaded = 1;
  e.prompts.BusyPointer(false);
}

void LoadEditorFileCommand(Editor& e, bool askSave) {
  if (askSave && AskSaveEditor(e) != 1) return;
  std::string name;
  if (OpenFileDlg(e.prompts, name, kLoadTitle, e.state.settings.EditorFileMask))
    LoadEditorFile(e, name);
}

bool RunEditorCommand(Editor& e, int command) {
  // What the sessions hand to the control window, the editor hands on too; it loads files itself.
  if (command != cmd::kLoadEditorFile && IsControlCommand(command)) {
    e.frame.PostToControl(command);
    return true;
  }
  switch (command) {
    case cmd::kShowMonitor:
    case cmd::kShowSession1:
    case cmd::kShowSession2:
    case cmd::kShowSession3:
    case cmd::kShowSession4:
    case cmd::kControlWindow:
      // Without a window system the command does nothing but still counts as known, so the result
      // is true.
      if (e.windows) e.windows->Activate(WindowForShowCommand(command));
      break;
    case cmd::kLoadEditorFile:
      LoadEditorFileCommand(e, true);
      break;
    case cmd::kEditorSave:
      Save(e);
      break;
    case cmd::kEditorSaveAs:
      SaveAs(e);
      break;
    case cmd::kEditorInfo:
      Info(e);
      break;
    case cmd::kEditorNew:
      New(e);
      break;
    case cmd::kEditorPrintBlock:
      PrintBlock(e);
      break;
    case cmd::kEditorWordWrap:
      WordWrap(e);
      break;
    case cmd::kEditorSendBuffer:
      Send(e, false);
      break;
    case cmd::kEditorSendBlock:
      Send(e, true);
      break;
    case cmd::kEditorBlockToClipboard:
      e.frame.BlockToClipboard();
      break;
    case cmd::kEditorPaste:
      e.frame.PasteFromClipboard();
      break;
    case cmd::kEditorSaveBlock:
      SaveBlock(e);
      break;
    case cmd::kTextFont:
      TextFont(e);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace qvrx
