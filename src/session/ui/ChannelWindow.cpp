/*
 * Runs one channel's window: it shows the received text, turns keys, right clicks, menu picks and
 * shortcuts into commands, and opens the input dialogs. An event filter on the text view catches
 * typed keys and passes them to AskForInput(), while shortcuts and the channel's menu commands
 * meet in RunCommand(), which settles input and clipboard commands itself and hands the rest to
 * RunChannelCommand(). The view is registered in the channel's state while the window lives.
 * Fetching, input and forwarded commands return at once while no context is attached.
 */
#include "session/ui/ChannelWindow.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/Commands.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/ui/Clipboard.h"
#include "core/ui/UiText.h"
#include "platform/Cp850.h"
#include "session/MenuStates.h"
#include "session/PopupMenus.h"
#include "session/ViewHelpers.h"
#include "session/ui/FrameHelpers.h"
#include "session/ui/InputDialogs.h"

namespace qvrx {

namespace {

// The window menu that stands in for the trimmed system menu.
constexpr int kWinSize = -1;
constexpr int kWinMove = -2;
constexpr int kWinMaximize = -3;
constexpr int kWinHide = -4;

// Calls itself for nested items, so submenus can have any depth. A submenu's own entry gets its id
// as well, which lets ApplyStates() enable or disable the submenu as a whole.
void AddItems(QMenu* menu, const std::vector<PopupItem>& items) {
  for (const PopupItem& item : items) {
    QAction* action = nullptr;
    if (item.items.empty()) {
      action = menu->addAction(MenuText(item.text));
    } else {
      QMenu* sub = menu->addMenu(MenuText(item.text));
      AddItems(sub, item.items);
      action = sub->menuAction();
    }
    action->setData(item.id);
    // ApplyStates() sets ticks only on checkable actions, so the entries that can show a tick have
    // to be marked here.
    if (item.id == cmd::kRemoteAllowed || CharsetForCommand(item.id)) action->setCheckable(true);
  }
}

// Searches depth first; a null menu ends the recursion, so the loop can pass a->menu() on
// unchecked. Id 0 matches nothing, because toInt() also yields 0 for data that is not a number.
QAction* FindAction(const QMenu* menu, int id) {
  if (!menu) return nullptr;
  for (QAction* a : menu->actions()) {
    if (a->data().isValid() && a->data().toInt() == id && id != 0) return a;
    if (QAction* inner = FindAction(a->menu(), id)) return inner;
  }
  return nullptr;
}

void ApplyStates(QMenu* menu, const MenuStates& states) {
  for (QAction* a : menu->actions()) {
    // A separator has no data and toInt() gives 0 for it, so the validity test keeps an entry for
    // id 0 from being applied to it. Actions without an entry keep their current state.
    if (const auto it = states.find(a->data().toInt()); a->data().isValid() && it != states.end()) {
      a->setEnabled(it->second.enabled);
      if (a->isCheckable()) a->setChecked(it->second.checked);
    }
    if (a->menu()) ApplyStates(a->menu(), states);
  }
}

}  // namespace

// The table is built on the first call and then shared. AddAccelerators() leaves out the
// sessionsOnly rows for channel 0, so the monitor gets no Alt+C and no Alt+S.
const std::vector<ChannelAccelerator>& ChannelAccelerators() {
  static const std::vector<ChannelAccelerator> table{
      {QKeySequence(Qt::Key_F1), cmd::kShowSession1, false},
      {QKeySequence(Qt::Key_F2), cmd::kShowSession2, false},
      {QKeySequence(Qt::Key_F3), cmd::kShowSession3, false},
      {QKeySequence(Qt::Key_F4), cmd::kShowSession4, false},
      {QKeySequence(Qt::Key_F7), cmd::kShowMonitor, false},
      {QKeySequence(Qt::Key_F8), cmd::kShowEditor, false},
      {QKeySequence(Qt::Key_Delete), cmd::kBlockToClipboard, false},
      {QKeySequence(Qt::Key_Tab), cmd::kPopup, false},
      {QKeySequence(Qt::ALT | Qt::Key_L), cmd::kLoadEditorFile, false},
      {QKeySequence(Qt::ALT | Qt::Key_P), cmd::kProgramStatus, false},
      {QKeySequence(Qt::ALT | Qt::Key_Q), cmd::kQrvMonitor, false},
      {QKeySequence(Qt::ALT | Qt::Key_R), cmd::kCallsignList, false},
      {QKeySequence(Qt::ALT | Qt::Key_H), cmd::kHostModeHelp, false},
      {QKeySequence(Qt::ALT | Qt::Key_G), cmd::kSessionTiming, false},
      {QKeySequence(Qt::ALT | Qt::Key_O), cmd::kConnectText, false},
      {QKeySequence(Qt::ALT | Qt::Key_C), cmd::kConnect, true},
      {QKeySequence(Qt::ALT | Qt::Key_S), cmd::kLogCreate, true},
      {QKeySequence(Qt::ALT | Qt::Key_X), cmd::kExit, false},
  };
  return table;
}

// The label and the view are created without a parent; adding them to the client widget's layout
// hands them over to Qt's ownership.
ChannelWindow::ChannelWindow(ProgramState& state, int channel)
    : state_(state), channel_(channel), status_(new QLabel), view_(new SessionTextView) {
  ChannelState& c = state_.channels[channel];
  setObjectName(channel == 0 ? "Monitor" : QString("Session%1").arg(channel));

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  status_->setObjectName(QString("LinkStatus%1").arg(channel));
  status_->setFrameShape(QFrame::Panel);
  status_->setFrameShadow(QFrame::Raised);
  status_->setTextFormat(Qt::PlainText);
  status_->setContentsMargins(4, 1, 4, 1);
  status_->hide();
  layout->addWidget(status_);
  layout->addWidget(view_);
  client->setFocusProxy(view_);
  setCentralWidget(client);

  view_->setObjectName(QString("TextCtl%1").arg(c.TextCtlId));
  view_->SetReadOnly(true);
  view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_->setFrameShape(QFrame::NoFrame);
  view_->UseQuietScrollBars();
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  // Keys and focus changes arrive at the view, mouse events at its viewport, so the filter has to
  // sit on both.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  view_->SetTextLimit(c.TextLimit);
  c.TextCtl = view_;
  setWindowTitle(channel == 0 ? QStringLiteral("Monitor") : FromCp850(c.ConnectStatusText.Get()));

  BuildPopupMenu();
  AddAccelerators();
}

ChannelWindow::~ChannelWindow() {
  ChannelState& c = state_.channels[channel_];
  // The pointer is cleared only if it still names this view, so a view registered later for the
  // same channel is left alone.
  if (c.TextCtl == view_) c.TextCtl = nullptr;
}

void ChannelWindow::BuildPopupMenu() {
  popup_ = new QMenu(this);
  popup_->setObjectName(
      QString("PopupMenu%1").arg(channel_ == 0 ? kMonitorPopupMenu : kSessionPopupMenu));
  AddItems(popup_, PopupMenuItems(channel_));

  // The system menu trimmed to Size, Move, Maximize and Hide, with "~Steuerfenster" appended.
  QMenu* window = popup_->addMenu(MenuText("~Fenster"));
  window->setObjectName("WindowMenu");
  const std::pair<int, const char*> items[] = {{kWinSize, "~Größe ändern"},
                                               {kWinMove, "~Versetzen"},
                                               {kWinMaximize, "Ma~ximieren"},
                                               {kWinHide, "~Ausblenden"}};
  for (const auto& [id, text] : items) window->addAction(MenuText(text))->setData(id);
  window->addSeparator();
  window->addAction(MenuText("~Steuerfenster"))->setData(cmd::kControlWindow);

  connect(popup_, &QMenu::aboutToShow, this, [this] { state_.channels[channel_].MenuOpen = true; });
  connect(popup_, &QMenu::aboutToHide, this,
          [this] { state_.channels[channel_].MenuOpen = false; });
  // Qt emits the top menu's triggered signal for actions in its submenus too, so this one handler
  // serves all levels.
  connect(popup_, &QMenu::triggered, this, [this](QAction* action) {
    const int id = action->data().toInt();
    switch (id) {
      case kWinSize:
        if (QWindow* w = windowHandle()) w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
      case kWinMove:
        if (QWindow* w = windowHandle()) w->startSystemMove();
        break;
      case kWinMaximize:
        if (isMaximized()) {
          showNormal();
        } else {
          showMaximized();
        }
        break;
      case kWinHide:
        HideWindow(this);
        break;
      default:
        // Deferred, so that a dialog opened by the command does not run inside the menu.
        QTimer::singleShot(0, this, [this, id] { RunCommand(id); });
        break;
    }
  });
}

void ChannelWindow::AddAccelerators() {
  for (const ChannelAccelerator& a : ChannelAccelerators()) {
    if (a.sessionsOnly && channel_ == 0) continue;
    auto* action = new QAction(this);
    action->setShortcut(a.key);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(a.command);
    connect(action, &QAction::triggered, this, [this, id = a.command] { RunCommand(id); });
    addAction(action);
  }
}

QAction* ChannelWindow::PopupAction(int command) const { return FindAction(popup_, command); }

// The qualified call is needed because the member hides the free function of the same name;
// AskForInput() and PopUpWindow() do the same.
void ChannelWindow::FetchText() {
  if (!context_) return;
  ::qvrx::FetchText(state_, channel_, *view_, *this, context_->tones, context_->fetch);
}

void ChannelWindow::SetStatusLine(const QString& text) {
  if (status_->text() != text) status_->setText(text);
}

void ChannelWindow::ShowStatusLine(bool on) { status_->setVisible(on); }

// Qt counts a minimized window as visible, so that case is excluded separately.
bool ChannelWindow::FrameVisible() const { return isVisible() && !isMinimized(); }

void ChannelWindow::PopUpWindow() { ::qvrx::PopUpWindow(this); }

void ChannelWindow::showEvent(QShowEvent* event) {
  FrameWindow::showEvent(event);
  // As the first paint does: after whatever the window's creator still does to it (restoring
  // the saved buffer), once the event loop runs.
  if (state_.channels[channel_].FirstPaint && !firstPaintQueued_) {
    // A second show before the event loop runs must not queue the step again. FirstPaint() clears
    // the channel's own flag, which stops later shows.
    firstPaintQueued_ = true;
    QTimer::singleShot(0, this, [this] { FirstPaint(); });
  }
}

void ChannelWindow::FirstPaint() {
  ChannelState& c = state_.channels[channel_];
  if (!c.FirstPaint) return;
  c.FirstPaint = false;
  SetCursorToEnd(*view_);
  if (channel_ != 0 && state_.settings.LinkStatusLine && context_)
    context_->dialogs.AttachStatusLine(channel_);
}

// Returns true when the key is used up, which holds even if AskForInput() then ignores it. Keys
// without text, such as the arrows, and characters for which UnicodeToCp850() gives no positive
// code stay with the view.
bool ChannelWindow::KeyAsksForInput(QKeyEvent* key) {
  if (key->key() == Qt::Key_Escape) {
    AskForInput(kKeyEscape);
    return true;
  }
  // The view keeps its own copy and select-all keys and its cursor and scrolling keys.
  if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) return false;
  const QString text = key->text();
  if (text.isEmpty()) return false;
  const int byte = UnicodeToCp850(text.at(0).unicode());
  if (byte <= 0) return false;
  // The code page value travels as a char: "ä" is 132 in code page 850 and becomes -124 where char
  // is signed.
  AskForInput(static_cast<char>(byte));
  return true;
}

bool ChannelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    // The input dialogs read CurrentChannel for their status text and history, so it has to follow
    // the focus. The event itself still goes on to the view.
    if (event->type() == QEvent::FocusIn) state_.CurrentChannel = channel_;
    if (event->type() == QEvent::KeyPress && KeyAsksForInput(static_cast<QKeyEvent*>(event)))
      return true;
  } else if (watched == view_->viewport() && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    OpenPopupMenu();
    return true;
  }
  return FrameWindow::eventFilter(watched, event);
}

void ChannelWindow::AskForInput(char key) {
  // RunCommandDialog() and RunTextDialog() use the context without a check of their own; they rely
  // on this test having been passed.
  if (!context_ || !AsksForInput(key)) return;
  ::qvrx::AskForInput(state_, context_->prompts, context_->tones, channel_, key, *this);
  update();
}

std::optional<AcceptedInput> ChannelWindow::RunCommandDialog() {
  CommandInputDialog dialog(state_, context_->prompts, this);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Accepted();
}

std::optional<AcceptedInput> ChannelWindow::RunTextDialog(char key) {
  TextInputDialog dialog(state_, context_->prompts, this, view_->font(), key,
                         [this](int command) { context_->dialogs.PostToControl(command); });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Accepted();
}

QMenu* ChannelWindow::OpenPopupMenu() {
  // The selection is read once, so the enabled states and the default item are based on the same
  // answer.
  const bool selected = HasSelection(*view_);
  ApplyStates(popup_, SetPopupMenuStates(state_, channel_, state_.session.Dialogs, selected));
  QAction* initial = PopupAction(DefaultPopupItem(state_, channel_, selected));
  popup_->setDefaultAction(initial);
  // popup() returns at once, so the caller receives a menu that is still open. Given an action, Qt
  // places the menu so that this action lies under the pointer.
  popup_->popup(QCursor::pos(), initial);
  return popup_;
}

void ChannelWindow::CopyToClipboard() {
  // Without a context there are no prompts to pass on, so the plain copy is used.
  if (context_) {
    BlockToClipboard(*view_, context_->prompts);
  } else {
    CopySelectionToClipboard(*view_);
  }
}

void ChannelWindow::RunCommand(int command) {
  switch (command) {
    case cmd::kPopup:
      OpenPopupMenu();
      return;
    case cmd::kTextInput:
      AskForInput(kKeyEnter);
      return;
    case cmd::kCommandInput:
      AskForInput(kKeyEscape);
      return;
    case cmd::kBlockToClipboard:
      CopyToClipboard();
      return;
    case cmd::kBufferToClipboard:
      view_->SetSelection(0, view_->Length());
      CopyToClipboard();
      return;
    default:
      break;
  }
  if (!context_) return;
  RunChannelCommand(state_, context_->prompts, context_->tones, context_->windows,
                    context_->dialogs, channel_, command, *view_);
}

}  // namespace qvrx
