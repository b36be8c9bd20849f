// A channel window: the monitor (channel 0) or a session (1..4). A frame with a one-line status
// area (the link-status line of a session) over its read-only text view, the session buffer;
// its popup menu (31 for the sessions, 32 for the monitor), its accelerator table (31 or 32),
// the fetch of received text and the asking for input when a key is typed.
#pragma once

#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <memory>
#include <vector>

#include "core/ui/FrameWindow.h"
#include "core/ui/SessionTextView.h"
#include "session/ChannelCommands.h"
#include "session/ChannelInput.h"
#include "session/Fetch.h"

namespace qvrx {

struct ProgramState;
class Prompts;
class Tones;
class WindowSystem;

// What the five channel windows share: the program's services, the other parts' dialogs and
// what their fetches hand on. One object for all five, living as long as they.
struct ChannelContext {
  ProgramState& state;
  Tones& tones;
  Prompts& prompts;
  WindowSystem* windows = nullptr;  // for the show commands (cmd::kShowEditor ...)
  ChannelDialogs& dialogs;
  FetchTaps& fetch;
};

// One key of accelerator table 31 (sessions) or 32 (monitor).
struct ChannelAccelerator {
  QKeySequence key;
  int command;
  bool sessionsOnly;
};
const std::vector<ChannelAccelerator>& ChannelAccelerators();

class ChannelWindow : public FrameWindow, public FetchFrame, private InputDialogs {
  Q_OBJECT
 public:
  ChannelWindow(ProgramState& state, int channel);
  ~ChannelWindow() override;

  // Gives the window its services; until then it shows its text but fetches nothing, asks for
  // no input and runs no command.
  void Attach(ChannelContext* context) { context_ = context; }

  int Channel() const { return channel_; }
  // The session buffer: the text view, which is also the widget that takes the keys.
  SessionTextView& View() { return *view_; }

  // UM_FETCHTEXT: moves the channel's received text into the view (the poll clock's call).
  void FetchText();

  // The one-line status area under the title bar: its text (ASCII) and whether it is shown.
  void SetStatusLine(const QString& text);
  void ShowStatusLine(bool on);
  bool StatusLineShown() const { return !status_->isHidden(); }
  QString StatusLineText() const { return status_->text(); }

  // Asking for input with the key of a character message, or 13 / 27 for cmd::kTextInput /
  // cmd::kCommandInput.
  void AskForInput(char key);
  // A command of the popup menu, the accelerators or the window menu.
  void RunCommand(int command);
  // The popup menu at the mouse pointer, opening on its default item; returns the menu.
  QMenu* OpenPopupMenu();
  QMenu* PopupMenu() const { return popup_; }
  // The action of a command in the popup menu (submenus included), or nullptr.
  QAction* PopupAction(int command) const;

  // FetchFrame.
  bool FrameVisible() const override;
  void PopUpWindow() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // InputDialogs.
  std::optional<AcceptedInput> RunCommandDialog() override;
  std::optional<AcceptedInput> RunTextDialog(char key) override;

  void BuildPopupMenu();
  void AddAccelerators();
  void FirstPaint();
  void CopyToClipboard();
  bool KeyAsksForInput(QKeyEvent* key);

  ProgramState& state_;
  const int channel_;
  ChannelContext* context_ = nullptr;
  QLabel* status_;
  SessionTextView* view_;
  QPointer<QMenu> popup_;
  bool firstPaintQueued_ = false;
};

}  // namespace qvrx
