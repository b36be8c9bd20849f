// The editor's logic: the command switch of its menus and keys (RunEditorCommand), the save
// question (AskSaveEditor), loading a file (LoadEditorFile), the title refresh and sending the
// text or a block through a temporary file EDTX<n>.$$$ to the ASCII send. The logic reaches its
// window and the rest of the program through EditorFrame. A test drives it on a MemoryTextView:
//   Editor editor{state, prompts, view, frame};
//   RunEditorCommand(editor, cmd::kEditorSave);
#pragma once

#include <string>

#include "core/Commands.h"
#include "session/ChannelCommands.h"

namespace qvrx {

class PrintQueue;
class Prompts;
class TextView;
class WindowSystem;
struct ProgramState;

inline constexpr int kEditorTextLimit = 63500;
inline constexpr const char* kNoName = "NONAME.TXT";

// What the editor's commands need of its window and of the other parts of the program. The
// editor window implements it once; a test hands in a scripted fake.
class EditorFrame {
 public:
  virtual ~EditorFrame() = default;
  // The editor frame's title (UTF-8).
  virtual void SetTitle(const std::string& title) = 0;
  // ShowWindowTop: the editor comes to the front with the focus in its text.
  virtual void ShowWindowTop() = 0;
  // The commands that belong to the control window, handled after the current one.
  virtual void PostToControl(int command) = 0;
  // The ASCII send dialog 576 for `path` on `channel` (AsciiDlgChannel is set meanwhile), and
  // the send when the user confirms it.
  virtual void SendFile(int channel, const std::string& path) = 0;
  // kEditorBlockToClipboard / kEditorPaste: the selection to the clipboard, the clipboard into the
  // text.
  virtual void BlockToClipboard() = 0;
  virtual void PasteFromClipboard() = 0;
  // kTextFont: the font dialog on the text (FontDlgOpen is set meanwhile).
  virtual void OpenTextFont() = 0;
  // kEditorWordWrap: the text shows word wrap or not.
  virtual void ApplyWordWrap(bool on) = 0;
  // kEditorWordWrap changed a check mark.
  virtual void RefreshMenuStates() = 0;
};

// The editor: its text control and what it keeps about the text. The file name is
// ProgramState::EditorFileName.
struct Editor {
  ProgramState& state;
  Prompts& prompts;
  TextView& editText;
  EditorFrame& frame;
  WindowSystem* windows = nullptr;      // for the show commands (cmd::kShowMonitor ...)
  const PrintQueue* printer = nullptr;  // for cmd::kEditorPrintBlock to a printer name
  int editWordWrap = 0;
  int editFileLoaded = 0;       // a file was loaded or a new one started (LoadEditorFile)
  std::string shownTitle = {};  // the title last handed to frame.SetTitle
};

// Runs `command`; false for an id the editor does not know (nothing happens).
bool RunEditorCommand(Editor& editor, int command);

// 1: go on (saved, or not to be saved); 0: stop.
int AskSaveEditor(Editor& editor);
// Loads `name` into the editor, or after the question starts a new text under that name.
void LoadEditorFile(Editor& editor, const std::string& name);
// The file dialog "Datei in Editor laden" and LoadEditorFile; with `askSave` (the editor's own
// "~Laden") AskSaveEditor first, without it (the control window's "Editorfile ~laden") not.
void LoadEditorFileCommand(Editor& editor, bool askSave);
// User message 5: the title is the file name, with " (geändert)" while the text is unsaved;
// the frame's SetTitle is called only when that differs from the title it set last.
void RefreshEditorTitle(Editor& editor);
std::string EditorTitle(const Editor& editor);

// "EDTX<channel>.$$$", the temporary send file of a channel.
std::string EditorSendName(int channel);

// Texts of the editor's boxes and dialogs (UTF-8).
inline constexpr const char* kChangedSuffix = " (geändert)";
inline constexpr const char* kLoadTitle = "Datei in Editor laden";
inline constexpr const char* kSaveBufferTitle = "Editorbuffer speichern";
inline constexpr const char* kPrintTextBlockTitle = "Textblock drucken";
inline constexpr const char* kSaveTextBlockTitle = "Textblock speichern";
inline constexpr const char* kSaveFailedText =
    "Auweia - die Datei konnte nicht gespeichert werden.";
inline constexpr const char* kInfoLengthText = "Es befinden sich %lu Bytes im Editorbuffer.";
inline constexpr const char* kInfoChangedText =
    "Seit dem letzten Abspeichern wurde etwas geändert.";
inline constexpr const char* kInfoUnchangedText =
    "Seit dem letzten Abspeichern wurde nichts geändert.";
inline constexpr const char* kSendBufferFailedText = "Editbuffer konnte nicht gesichert werden.";
inline constexpr const char* kAskSaveText =
    "Der Editorbuffer wurde seit der letzten Änderung nicht gespeichert. Soll jetzt gespeichert "
    "werden ?\n\n";
inline constexpr const char* kNotFoundNewText =
    "Tut mir leid, die angegebene Datei kann ich nicht finden.\nSoll sie neu angelegt werden "
    "?\n\n";
inline constexpr const char* kTooLargeText =
    "Sorry - die Datei ist zu groß und konnte deshalb nicht in den Editorbuffer geladen "
    "werden.\n\n";

}  // namespace qvrx
