/*
 * Hosts the text editor: a plain text widget with a menu bar, a popup menu and accelerator keys,
 * which all lead to RunCommand. That passes the id to the editor logic, which works on the text
 * through a view object and calls back into this window for the title, the clipboard, the font and
 * sending. The logic exists only after Attach; until then commands do nothing. Menu states are
 * worked out from the current text, selection and clipboard just before a menu opens.
 */
#include "files/ui/EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFontDialog>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include "control/ui/AcceleratorTable.h"
#include "control/ui/MainMenu.h"
#include "core/Commands.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/Texts.h"
#include "core/ui/Clipboard.h"
#include "core/ui/Fonts.h"
#include "core/ui/UiText.h"
#include "files/ui/EditorMenus.h"
#include "session/ViewHelpers.h"

namespace qvrx {

namespace {

// Searches depth first through submenus. The test for valid data matters because an action without
// data would give 0 from toInt.
QAction* FindAction(const QList<QAction*>& actions, int id) {
  for (QAction* a : actions) {
    if (!a->isSeparator() && a->data().isValid() && a->data().toInt() == id) return a;
    if (QMenu* sub = a->menu())
      if (QAction* inner = FindAction(sub->actions(), id)) return inner;
  }
  return nullptr;
}

}  // namespace

EditorWindow::EditorWindow(ProgramState& state) : state_(state), edit_(new QPlainTextEdit(this)) {
  setObjectName("Editor");
  edit_->setObjectName("editText");
  SetControlId(edit_, kEditTextId);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setFrameShape(QFrame::NoFrame);
  // Keeps Qt's own context menu away, since the event filter opens the editor's popup instead.
  edit_->setContextMenuPolicy(Qt::NoContextMenu);
  // The filter sits on the viewport, as that is the widget inside a scroll area that receives the
  // mouse events.
  edit_->viewport()->installEventFilter(this);
  setCentralWidget(edit_);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetTextLimit(kEditorTextLimit);
  view_->SetText("");
  // Comes after SetText, so that filling in the empty start text does not count as an edit.
  view_->SetChanged(false);
  setWindowTitle(kEditorTitle);

  BuildEditorMenuBar(
      menuBar(), [this](int id) { RunCommand(id); }, [this] { RefreshMenuStates(); });
  popup_ = new QMenu(this);
  BuildEditorPopupMenu(popup_);
  connect(popup_, &QMenu::triggered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    // Deferred, so that a dialog opened by the command does not run inside the menu.
    QTimer::singleShot(0, this, [this, id] { RunCommand(id); });
  });
  accelerators_ = new AcceleratorTable(this, EditorAccelerators(), [this](int id) {
    // With this window as context, a waiting call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, id] { RunCommand(id); });
  });
}

EditorWindow::~EditorWindow() = default;

// Must come before anything that uses dialogs_ or prompts_, such as sending a file or the
// clipboard commands. The window keeps pointers to both, so they have to outlive it. Calling it
// again replaces the editor logic and its state.
void EditorWindow::Attach(Prompts& prompts, WindowSystem* windows, ChannelDialogs& dialogs,
                          const PrintQueue* printer) {
  prompts_ = &prompts;
  dialogs_ = &dialogs;
  editor_ =
      std::make_unique<Editor>(Editor{state_, prompts, *view_, *this, windows, printer, 0, 0});
}

void EditorWindow::SetTitle(const std::string& title) {
  setWindowTitle(QString::fromStdString(title));
}

void EditorWindow::ShowWindowTop() {
  // A minimized window has to be restored first; raising it alone would not bring it back onto the
  // screen.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
  edit_->setFocus(Qt::ActiveWindowFocusReason);
}

void EditorWindow::PostToControl(int command) { dialogs_->PostToControl(command); }

// The send dialog 576 and the send, as for a file chosen in a session window.
void EditorWindow::SendFile(int channel, const std::string& path) {
  dialogs_->SendAsciiFile(channel, path);
}

// The full qualification is needed: inside the class the plain name finds this member, which takes
// no arguments, and not the free function.
void EditorWindow::BlockToClipboard() { ::qvrx::BlockToClipboard(*view_, *prompts_); }

void EditorWindow::PasteFromClipboard() { ::qvrx::PasteFromClipboard(*view_, *prompts_); }

// The editor's command keeps FontDlgOpen itself.
void EditorWindow::OpenTextFont() { ChooseTextFont(*view_, this, state_.session.FontPointSize); }

void EditorWindow::ApplyWordWrap(bool on) {
  edit_->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void EditorWindow::RunCommand(int command) {
  if (editor_) RunEditorCommand(*editor_, command);
}

// Without editor logic the answer is 1, with no question asked.
int EditorWindow::AskSaveEditor() { return editor_ ? ::qvrx::AskSaveEditor(*editor_) : 1; }

void EditorWindow::TitleRefresh() {
  if (editor_) RefreshEditorTitle(*editor_);
}

// A snapshot for the menu states, taken afresh on every call because the clipboard can change
// outside the program. Before Attach word wrap counts as off.
EditorFacts EditorWindow::Facts() const {
  return EditorFacts{.wordWrap = editor_ && editor_->editWordWrap != 0,
                     .hasText = view_->Length() > 0,
                     .hasSelection = HasSelection(*view_),
                     .clipboardHasText = !QApplication::clipboard()->text().isEmpty()};
}

void EditorWindow::RefreshMenuStates() {
  ApplyMenuStates(menuBar(), SetMenuBarStates(state_, state_.session.Dialogs, Facts()).editor);
}

// Sets the item states, then puts the most likely command under the mouse: loading for an empty
// editor, sending the block when text is selected, otherwise sending the buffer. popup() returns
// at once, so the menu is still open when the caller gets it.
QMenu* EditorWindow::OpenPopupMenu() {
  const EditorFacts facts = Facts();
  ApplyMenuStates(popup_, SetEditorPopupStates(state_, state_.session.Dialogs, facts));
  const int initial = !facts.hasText       ? cmd::kLoadEditorFile
                      : facts.hasSelection ? cmd::kEditorSendBlock
                                           : cmd::kEditorSendBuffer;
  QAction* action = PopupAction(initial);
  popup_->setDefaultAction(action);
  popup_->popup(QCursor::pos(), action);
  return popup_;
}

QAction* EditorWindow::PopupAction(int command) const {
  return popup_ ? FindAction(popup_->actions(), command) : nullptr;
}

QAction* EditorWindow::MenuBarAction(int command) const {
  return FindAction(menuBar()->actions(), command);
}

// Reacts to the release of the right button and consumes it, so the text widget does not see it.
// Everything else goes on to the base class.
bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    OpenPopupMenu();
    return true;
  }
  return FrameWindow::eventFilter(watched, event);
}

}  // namespace qvrx
