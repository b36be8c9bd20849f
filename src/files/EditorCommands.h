// The editor's logic: the command switch of its menus and keys (RunEditorCommand), the save
// question (AskSaveEditor), loading a file (LoadEditorFile), the title refresh and sending the
// text or a block through a temporary file EDTX<n>.$$$ to the ASCII send. The window reaches
// what it needs of the rest of the program through EditorHooks; an empty hook does nothing.
// A test drives it on a MemoryTextView:
//   Editor editor{state, prompts, view};
//   RunEditorCommand(editor, cmd::kEditorSave);
#pragma once

#include <functional>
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

struct EditorHooks {
  // The editor frame's title (UTF-8).
  std::function<void(const std::string& title)> setTitle;
  // ShowWindowTop: the editor comes to the front with the focus in its text.
  std::function<void()> showWindowTop;
  // The commands that belong to the control window, handled after the current one.
  std::function<void(int command)> postToControl;
  // The ASCII send dialog 576 for `path` on `channel` (AsciiDlgChannel is set meanwhile), and
  // the send when the user confirms it.
  std::function<void(int channel, const std::string& path)> sendFile;
  // 309 / 310: the selection to the clipboard, the clipboard into the text.
  std::function<void()> blockToClipboard;
  std::function<void()> pasteFromClipboard;
  // 184: the font dialog on the text (FontDlgOpen is set meanwhile).
  std::function<void()> textFont;
  // 306: the text shows word wrap or not.
  std::function<void(bool on)> applyWordWrap;
  // 306 changed a check mark.
  std::function<void()> refreshMenuStates;
};

// The editor: its text control and what it keeps about the text. The file name is
// ProgramState::EditorFileName.
struct Editor {
  ProgramState& state;
  Prompts& prompts;
  TextView& editText;
  WindowSystem* windows = nullptr;      // for the show commands (cmd::kShowMonitor ...)
  const PrintQueue* printer = nullptr;  // for cmd::kEditorPrintBlock to a printer name
  EditorHooks hooks = {};
  int editWordWrap = 0;
  int editFileLoaded = 0;       // a file was loaded or a new one started (LoadEditorFile)
  std::string shownTitle = {};  // the title last handed to hooks.setTitle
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
// the hook is called only when that differs from the title it set last.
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
