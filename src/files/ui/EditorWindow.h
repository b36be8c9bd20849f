// The editor window: a frame with the menu bar 33, the accelerator table 33 and one text control
// (editText, id 30) over the whole client area, the popup menu 34 on the right mouse button and
// the title refresh. The commands themselves are RunEditorCommand (files/EditorCommands.h).
#pragma once

#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>

#include "core/ui/FrameWindow.h"
#include "core/ui/QtTextView.h"
#include "files/EditorCommands.h"
#include "session/ChannelCommands.h"
#include "session/MenuStates.h"

namespace qvrx {

class AcceleratorTable;
class PrintQueue;
class Prompts;
class WindowSystem;
struct ProgramState;

inline constexpr int kEditTextId = 30;

class EditorWindow : public FrameWindow, private EditorFrame {
  Q_OBJECT
 public:
  explicit EditorWindow(ProgramState& state);
  ~EditorWindow() override;

  QtTextView& View() { return *view_; }
  QPlainTextEdit* Edit() const { return edit_; }

  // Gives the editor its services; until then it shows its text but runs no command.
  // `dialogs` takes the commands of the control window and the file sends; `printer` is the
  // print queue of "Block ~drucken" (nullptr: the system's).
  void Attach(Prompts& prompts, WindowSystem* windows, ChannelDialogs& dialogs,
              const PrintQueue* printer = nullptr);
  // The editor's logic, nullptr until attached.
  Editor* Logic() { return editor_.get(); }

  // A command of the menus or the keys.
  void RunCommand(int command);
  // 1 when the caller may go on (nothing unsaved, or saved, or not to be saved).
  int AskSaveEditor();
  // User message 5.
  void TitleRefresh();

  // What the menu states depend on at this moment.
  EditorFacts Facts() const;
  void RefreshMenuStates() override;
  // The popup menu at the mouse pointer, opening on its default item; returns the menu.
  QMenu* OpenPopupMenu();
  QMenu* PopupMenu() const { return popup_; }
  QAction* PopupAction(int command) const;
  // The action of a command in the menu bar, or nullptr.
  QAction* MenuBarAction(int command) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // EditorFrame; the clipboard ones stand in for the shared clipboard routines.
  void SetTitle(const std::string& title) override;
  void ShowWindowTop() override;
  void PostToControl(int command) override;
  void SendFile(int channel, const std::string& path) override;
  void BlockToClipboard() override;
  void PasteFromClipboard() override;
  void OpenTextFont() override;
  void ApplyWordWrap(bool on) override;

  ProgramState& state_;
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
  std::unique_ptr<Editor> editor_;
  Prompts* prompts_ = nullptr;         // once attached
  ChannelDialogs* dialogs_ = nullptr;  // once attached
  QPointer<QMenu> popup_;
  QPointer<AcceleratorTable> accelerators_;
};

}  // namespace qvrx
