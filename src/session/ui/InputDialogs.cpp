/*
 * Implements the two frameless dialogs that take a command or a text for a channel, and the dialog
 * for their settings. Both input dialogs share a base that measures the channel window; their
 * Relayout() passes these measures to a placement function and lets ApplyPlacement() set the
 * result. This happens on show, on a resize from outside and, in the text dialog, when the number
 * of lines changes. Enter() hands the input to an Accept function, and only a returned value is
 * kept and closes the dialog, after which the caller reads it through Accepted().
 */
#include "session/ui/InputDialogs.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/TextInput.h"

namespace qvrx {

namespace {

constexpr int kButtonGap = 6;
// A longer selection is ignored as a whole and not cut: 255 characters are taken, 256 are not.
constexpr int kMaxHistoryPick = 255;

// A text of a multi-line field as the input field takes it: line breaks as LF, the zero-width
// LF of a received CR LF dropped.
QString AsFieldText(const QString& selected) {
  // QTextCursor::selectedText() marks the end of a paragraph with U+2029 instead of LF, so "ab"
  // and "cd" picked from two lines arrive with that mark between them and leave with a line feed
  // there.
  QString out;
  out.reserve(selected.size());
  for (QChar c : selected) {
    if (c == QChar(0x200B)) continue;
    out += c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? QChar(u'\n') : c;
  }
  return out;
}

}  // namespace

// --- Common part ------------------------------------------------------------------------------

InputDialogBase::InputDialogBase(ProgramState& state, Prompts& prompts, QWidget* channelFrame,
                                 bool command)
    : QDialog(channelFrame, Qt::Dialog | Qt::FramelessWindowHint),
      state_(state),
      prompts_(prompts),
      frame_(channelFrame),
      command_(command),
      enter_(new QPushButton(MenuText("E~ingabe"), this)),
      cancel_(new QPushButton(MenuText("~Abbruch"), this)),
      echo_(new QCheckBox(MenuText("~Echo "), this)),
      status_(new QLabel(QString::fromLatin1(kInitialInputStatus), this)) {
  setObjectName(command ? "CommandInputDialog" : "TextInputDialog");
  SetControlId(this, command ? input::kCommandDialog : input::kTextDialog);
  // Set before exec(), which makes a dialog application modal if no modality has been chosen.
  setWindowModality(Qt::WindowModal);
  // The dialog has no title bar; a raised border sets it off from the window it covers.
  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setObjectName("Panel");
  // The panel is created after the buttons and would lie above them without this.
  panel->lower();

  SetControlId(enter_, input::kEnter);
  SetControlId(cancel_, input::kCancel);
  SetControlId(echo_, input::kEcho);
  SetControlId(status_, input::kStatus);
  enter_->setDefault(true);
  enter_->setAutoDefault(true);
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  state_.session.FocusInputDialog = [this] {
    raise();
    activateWindow();
  };
}

// The hook captures this, so it has to be cleared before the object is gone.
InputDialogBase::~InputDialogBase() { state_.session.FocusInputDialog = nullptr; }

// geometry() leaves out the window decorations and frameGeometry() includes them, so the box is
// the client area while frameHeight is the height of the whole window. Without a channel window a
// fixed area of 600 by 300 at 100, 100 is used.
Box InputDialogBase::ChannelClient(int& frameHeight) const {
  if (!frame_) {
    frameHeight = 300;
    return {100, 100, 600, 300};
  }
  const QRect client = frame_->geometry();
  frameHeight = frame_->frameGeometry().height();
  return {client.x(), client.y(), client.width(), client.height()};
}

// Fills what both dialogs need; entryHeight, fieldFrame and width80 are left to the Relayout() of
// the dialog that uses them.
InputMetrics InputDialogBase::Metrics(const QFont& fieldFont) const {
  const QFontMetrics fm(fieldFont);
  InputMetrics m;
  m.lineHeight = fm.lineSpacing();
  m.avgCharWidth = std::max(1, fm.averageCharWidth());
  m.scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Half the difference between the outer and inner width: 808 outside and 800 inside give a
  // border of 4.
  m.border =
      frame_ ? std::max(0, (frame_->frameGeometry().width() - frame_->geometry().width()) / 2) : 0;
  m.buttonHeight = enter_->sizeHint().height();
  return m;
}

void InputDialogBase::ApplyPlacement(const InputPlacement& p, QLabel* columns) {
  // setGeometry() on a visible dialog leads to resizeEvent(), and without this flag that would
  // start another Relayout() from inside this one.
  placing_ = true;
  setGeometry(p.dialog.x, p.dialog.y, p.dialog.w, p.dialog.h);
  if (auto* panel = findChild<QFrame*>("Panel")) panel->setGeometry(0, 0, p.dialog.w, p.dialog.h);
  // The button row from the left; what would pass the right margin is hidden.
  int x = p.input.x;
  const int right = p.dialog.w - p.input.x;
  QWidget* row[] = {enter_, cancel_, echo_, status_, columns};
  for (QWidget* w : row) {
    if (!w) continue;
    const QSize size = w->sizeHint();
    // Centres the widget on the button's height: with 30 for the button and 16 for a label, the
    // label moves down by 7.
    const int y = p.buttonY + (enter_->sizeHint().height() - size.height()) / 2;
    const bool fits = x + size.width() <= right || w == enter_ || w == cancel_;
    w->setGeometry(x, y, size.width(), size.height());
    w->setVisible(fits);
    // x also moves on past a hidden widget, so once one has crossed the margin the ones after it
    // are hidden as well. The two buttons are exempt and stay visible even when they do not fit.
    x += size.width() + kButtonGap;
  }
  placing_ = false;
}

void InputDialogBase::ShowStatus(int count) {
  status_->setText(QString::fromStdString(InputStatusText(state_.CurrentChannel, command_, count)));
  // No layout manager sizes the label, so it is fitted to its text here; its position and
  // visibility stay as the last placement left them.
  status_->adjustSize();
}

void InputDialogBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Relayout(true);
}

void InputDialogBase::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // showEvent() does the first layout, so a resize of a hidden dialog is skipped.
  if (!placing_ && isVisible()) Relayout(false);
}

// --- Command dialog 659 -----------------------------------------------------------------------

CommandInputDialog::CommandInputDialog(ProgramState& state, Prompts& prompts, QWidget* channelFrame)
    : InputDialogBase(state, prompts, channelFrame, true),
      entry_(new QLineEdit(this)),
      history_(new QListWidget(this)) {
  SetControlId(entry_, input::kCommandEntry);
  SetControlId(history_, input::kCommandList);
  entry_->setMaxLength(kCommandMaxChars);
  echo_->setChecked(EchoAtOpen(state_.settings, state_.session, true));
  // The slots are added from the highest down to 1, so slot 1 ends up in the bottom row, which is
  // then selected; slot 0 is left out. With five slots the rows would be 4, 3, 2, 1.
  for (int slot = kCmdHistorySlots - 1; slot >= 1; --slot)
    history_->addItem(FromCp850(state_.CmdHistory[slot]));
  history_->setCurrentRow(history_->count() - 1);
  history_->scrollToBottom();
  history_->installEventFilter(this);
  connect(history_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { entry_->setText(item->text()); });
  connect(entry_, &QLineEdit::textChanged, this,
          [this](const QString& text) { ShowStatus(static_cast<int>(text.size())); });
  connect(enter_, &QPushButton::clicked, this, [this] { Enter(); });
  entry_->setFocus();
}

bool CommandInputDialog::eventFilter(QObject* watched, QEvent* event) {
  // Enter on a history row copies it into the entry field; nothing is sent.
  if (watched == history_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (QListWidgetItem* item = history_->currentItem()) entry_->setText(item->text());
      entry_->setFocus();
      // Passed on, the key would reach the dialog and press its default button, which sends the
      // entry.
      return true;
    }
  }
  return InputDialogBase::eventFilter(watched, event);
}

void CommandInputDialog::Relayout(bool) {
  int frameHeight = 0;
  const Box client = ChannelClient(frameHeight);
  InputMetrics m = Metrics(entry_->font());
  m.entryHeight = entry_->sizeHint().height();
  const InputPlacement p = PlaceCommandDialog(client, frameHeight, state_.settings.CmdHistoryOn, m);
  ApplyPlacement(p, nullptr);
  entry_->setGeometry(p.input.x, p.input.y, p.input.w, p.input.h);
  history_->setGeometry(p.history.x, p.history.y, p.history.w, p.history.h);
  history_->setVisible(p.history.h > 0);
}

// With no value returned the dialog stays open and the entry is unchanged. accepted_ is filled
// before accept(), because accept() ends the caller's exec().
void CommandInputDialog::Enter() {
  if (auto input =
          AcceptCommandInput(state_, prompts_, ToCp850(entry_->text()), echo_->isChecked())) {
    accepted_ = std::move(*input);
    accept();
  }
}

// --- Text dialog 552 --------------------------------------------------------------------------

const std::vector<TextAccelerator>& TextAccelerators() {
  static const std::vector<TextAccelerator> table{
      {Qt::Key_Return, Qt::NoModifier, input::kEnter, true},
      {Qt::Key_Enter, Qt::NoModifier, input::kEnter, true},
      {Qt::Key_C, Qt::ControlModifier, cmd::kCtrlC, false},
      {Qt::Key_D, Qt::ControlModifier, cmd::kCtrlD, false},
      {Qt::Key_G, Qt::ControlModifier, cmd::kCtrlG, false},
      {Qt::Key_Q, Qt::ControlModifier, cmd::kCtrlQ, false},
      {Qt::Key_X, Qt::ControlModifier, cmd::kCtrlX, false},
      {Qt::Key_Y, Qt::ControlModifier, cmd::kCtrlY, false},
      {Qt::Key_Z, Qt::ControlModifier, cmd::kCtrlZ, false},
      {Qt::Key_R, Qt::AltModifier, cmd::kCallsignList, false},
  };
  return table;
}

TextInputDialog::TextInputDialog(ProgramState& state, Prompts& prompts, QWidget* channelFrame,
                                 const QFont& font, char key,
                                 std::function<void(int)> controlCommand)
    : InputDialogBase(state, prompts, channelFrame, false),
      controlCommand_(std::move(controlCommand)),
      table_(state.settings.MleAccelFlag ? 29 : 28),
      input_(new QPlainTextEdit(this)),
      history_(new QPlainTextEdit(this)),
      columns_(new QLabel(this)) {
  SetControlId(input_, input::kTextField);
  SetControlId(history_, input::kHistoryField);
  SetControlId(columns_, input::kColumns);
  for (QPlainTextEdit* e : {input_, history_}) {
    e->setFont(font);
    e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    e->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  history_->setReadOnly(true);
  history_->setContextMenuPolicy(Qt::NoContextMenu);
  history_->setFocusPolicy(Qt::ClickFocus);
  history_->viewport()->installEventFilter(this);
  historyView_ = std::make_unique<QtTextView>(history_);
  const int channel = state_.CurrentChannel;
  if (channel >= 0 && channel < kChannels) historyView_->SetText(state_.TextHistory[channel]);
  history_->moveCursor(QTextCursor::End);

  input_->setContextMenuPolicy(Qt::NoContextMenu);
  input_->installEventFilter(this);
  input_->viewport()->installEventFilter(this);
  echo_->setChecked(EchoAtOpen(state_.settings, state_.session, false));
  // The key that opened the dialog becomes the first character; Enter and 0 start with an empty
  // field. The text is set before the signals are connected, so it is the Changed(true) at the end
  // that counts it.
  if (key != kKeyEnter && key != 0) {
    input_->setPlainText(FromCp850(std::string_view(&key, 1)));
    input_->moveCursor(QTextCursor::End);
  }
  connect(input_->document(), &QTextDocument::contentsChange, this,
          [this](int position, int, int added) { LimitLength(position, added); });
  connect(input_, &QPlainTextEdit::textChanged, this, [this] { Changed(false); });
  connect(enter_, &QPushButton::clicked, this, [this] { Enter(); });
  input_->setFocus();
  Changed(true);
}

// unique_ptr needs the complete type QtTextView to delete it, and that type is included here.
TextInputDialog::~TextInputDialog() = default;

// Counts displayed rows, not paragraphs: one paragraph wrapped onto three rows and followed by an
// empty one gives 4. The result depends on the field's current width.
int TextInputDialog::LineCount() const {
  int lines = 0;
  QAbstractTextDocumentLayout* layout = input_->document()->documentLayout();
  for (QTextBlock b = input_->document()->begin(); b.isValid(); b = b.next()) {
    layout->blockBoundingRect(b);  // lays the block out if it is not yet
    const QTextLayout* l = b.layout();
    lines += l && l->lineCount() > 0 ? l->lineCount() : 1;
  }
  return lines;
}

// The text is cut where the field wraps it, so the width of the field at the time of Enter()
// decides the line ends that AcceptTextInput() receives.
std::vector<std::string> TextInputDialog::DisplayedLines() const {
  std::vector<std::string> lines;
  QAbstractTextDocumentLayout* layout = input_->document()->documentLayout();
  for (QTextBlock b = input_->document()->begin(); b.isValid(); b = b.next()) {
    layout->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    const QString text = b.text();
    if (!l || l->lineCount() == 0) {
      lines.push_back(text.toStdString());
      continue;
    }
    for (int i = 0; i < l->lineCount(); ++i) {
      const QTextLine line = l->lineAt(i);
      lines.push_back(text.mid(line.textStart(), line.textLength()).toStdString());
    }
  }
  return lines;
}

void TextInputDialog::LimitLength(int position, int added) {
  if (limiting_) return;
  const int length = input_->document()->characterCount() - 1;
  const int excess = length - kTextMaxChars;
  if (excess <= 0) return;
  // What passes the limit is taken back from the end of what was just added.
  const int end = std::min(position + added, length);
  // With a limit of 1000 and a text of 995, pasting 20 characters at position 10 gives 1015:
  // excess is 15, end is 30 and from is 15, so the first 5 pasted characters stay.
  const int from = std::max(end - excess, 0);
  // Removing text emits contentsChange again, which calls this method while it is still at work.
  limiting_ = true;
  QTextCursor c(input_->document());
  c.setPosition(from);
  c.setPosition(end, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  limiting_ = false;
  QApplication::beep();
}

void TextInputDialog::Changed(bool forced) {
  const int lines = LineCount();
  // With MleAutoResize off, lastLines_ keeps the count from the opening and typing does not resize
  // the field. While the dialog is hidden the count is just noted, and showEvent() lays it out
  // later.
  if (forced || (state_.settings.MleAutoResize && lines != lastLines_)) {
    lastLines_ = lines;
    if (isVisible()) Relayout(false);
    input_->verticalScrollBar()->setValue(0);
  }
  ShowStatus(input_->document()->characterCount() - 1);
}

void TextInputDialog::Relayout(bool) {
  int frameHeight = 0;
  const Box client = ChannelClient(frameHeight);
  InputMetrics m = Metrics(input_->font());
  const int margin = static_cast<int>(std::ceil(input_->document()->documentMargin()));
  m.fieldFrame = 2 * (input_->frameWidth() + margin) + 1;
  // 80 characters of the field's font fit, and an 81st does not.
  const QFontMetricsF fm(input_->font());
  m.width80 =
      static_cast<int>(std::ceil(fm.horizontalAdvance(QString(kMaxColumns, QChar(u'x'))))) + 1;
  const int lines = std::max(1, lastLines_);
  const InputPlacement p = PlaceTextDialog(client, frameHeight, state_.settings.TextHistoryOn,
                                           state_.settings.Max80Columns, lines, m);
  // The column count with the font's own character width, so an 80-column field shows 79.
  const double charWidth = fm.horizontalAdvance(QString(kMaxColumns, QChar(u'x'))) / kMaxColumns;
  // For example, 641 usable pixels at 8 per character give 80, and less 1 that is 79. If the font
  // reports no width, the placement's own count is used.
  const int columns =
      charWidth > 0
          ? static_cast<int>((p.input.w - m.fieldFrame - m.scrollBarWidth) / charWidth) - 1
          : p.columns;
  // The text has to be set before ApplyPlacement(), which reads the label's size to place or hide
  // it.
  columns_->setText(QString::fromStdString(ColumnCountText(columns)));
  columns_->adjustSize();
  ApplyPlacement(p, columns_);
  input_->setGeometry(p.input.x, p.input.y, p.input.w, p.input.h);
  history_->setGeometry(p.history.x, p.history.y, p.history.w, p.history.h);
  history_->setVisible(p.history.h > 0);
}

// Control characters go into the text at the cursor. A command for which ControlCharForCommand()
// returns 0 does nothing, and the call sign list needs a controlCommand_ to have been passed in.
void TextInputDialog::RunAccelerator(int command) {
  if (command == input::kEnter) {
    Enter();
  } else if (command == cmd::kCallsignList) {
    if (controlCommand_) controlCommand_(command);
  } else if (const char c = ControlCharForCommand(command); c != 0) {
    input_->insertPlainText(QString(QChar(static_cast<char16_t>(c))));
  }
}

bool TextInputDialog::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == input_ && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries the keypad modifier, which would keep it from matching a row without
    // modifiers.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    int command = 0;
    for (const TextAccelerator& a : TextAccelerators())
      if (a.key == key->key() && a.modifiers == mods && (!a.table29Only || table_ == 29))
        command = a.command;
    // With table 28 Return makes a new line and Ctrl+Enter reaches the default button.
    if (table_ == 28 && mods == Qt::ControlModifier &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
      command = input::kEnter;
    if (command != 0) {
      // A key arrives first as ShortcutOverride; accepting that makes Qt deliver it as a key press
      // instead of running a shortcut. The command waits for the press, so it does not run twice.
      if (type == QEvent::KeyPress) RunAccelerator(command);
      key->accept();
      return true;
    }
  }
  if ((watched == history_->viewport() || watched == input_->viewport()) &&
      type == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    TakeHistoryPick();
    return true;
  }
  return InputDialogBase::eventFilter(watched, event);
}

void TextInputDialog::mouseReleaseEvent(QMouseEvent* event) {
  // Covers right clicks beside the two fields, whose viewports are watched by the event filter.
  if (event->button() == Qt::RightButton) TakeHistoryPick();
  InputDialogBase::mouseReleaseEvent(event);
}

void TextInputDialog::TakeHistoryPick() {
  const QString selected = history_->textCursor().selectedText();
  // The pick replaces the whole input, so without the test for an empty selection a stray right
  // click would erase what was typed.
  if (selected.isEmpty() || selected.size() > kMaxHistoryPick) return;
  input_->setPlainText(AsFieldText(selected));
  input_->moveCursor(QTextCursor::End);
}

void TextInputDialog::Enter() {
  if (auto input = AcceptTextInput(state_, prompts_, DisplayedLines(), echo_->isChecked())) {
    accepted_ = std::move(*input);
    accept();
  }
}

// --- Settings dialog 750 ----------------------------------------------------------------------

InputSettingsDialog::InputSettingsDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("InputSettingsDialog");
  SetControlId(this, input::kSettingsDialog);
  setWindowTitle(QStringLiteral("Session-Eingabefenster"));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  auto box = [this](int id, const char* text, bool on) {
    auto* b = new QCheckBox(MenuText(text), this);
    SetControlId(b, id);
    b->setChecked(on);
    return b;
  };
  layout->addWidget(box(input::kRememberEcho, "Echo-~Status merken", settings.RememberEcho));
  layout->addWidget(box(input::kAutoResize, "~MLE-AutoResize ", settings.MleAutoResize));
  layout->addWidget(box(input::kCrSendsAtOnce, "CR s~ofort senden ", settings.CrSendsAtOnce));
  layout->addWidget(box(input::kMax80Columns, "Maximal ~80 Spalten", settings.Max80Columns));

  auto* history = new QGroupBox(QStringLiteral("Historybuffer bei"), this);
  auto* historyLayout = new QVBoxLayout(history);
  historyLayout->addWidget(box(input::kTextHistoryOn, "~Texteingabe ", settings.TextHistoryOn));
  historyLayout->addWidget(box(input::kCmdHistoryOn, "~Befehlseingabe ", settings.CmdHistoryOn));
  layout->addWidget(history);

  auto* end = new QGroupBox(QStringLiteral("Texteingabe beenden"), this);
  auto* endLayout = new QVBoxLayout(end);
  // Radio buttons with the same parent exclude each other, so checking one is enough and Store()
  // has to read only one of them.
  auto* ctrlEnter = new QRadioButton(MenuText("mit ~CTRL-Enter "), end);
  auto* ret = new QRadioButton(MenuText("mit ~Return "), end);
  SetControlId(ctrlEnter, input::kEndWithCtrlEnter);
  SetControlId(ret, input::kEndWithReturn);
  (settings.MleAccelFlag ? ret : ctrlEnter)->setChecked(true);
  endLayout->addWidget(ctrlEnter);
  endLayout->addWidget(ret);
  layout->addWidget(end);

  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton(MenuText("~Eingabe"), this);
  auto* cancel = new QPushButton(MenuText("~Abbruch"), this);
  SetControlId(ok, input::kEnter);
  SetControlId(cancel, input::kCancel);
  ok->setDefault(true);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  // Stored before accept(), so the settings are up to date by the time the dialog closes;
  // "Abbruch" leaves them as they were.
  connect(ok, &QPushButton::clicked, this, [this] {
    Store();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCheckBox* InputSettingsDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }
QRadioButton* InputSettingsDialog::Radio(int id) const {
  return FindControl<QRadioButton>(this, id);
}

void InputSettingsDialog::Store() {
  auto on = [this](int id) -> std::uint16_t { return Box(id)->isChecked() ? 1 : 0; };
  settings_.RememberEcho = on(input::kRememberEcho);
  settings_.MleAutoResize = on(input::kAutoResize);
  settings_.CrSendsAtOnce = on(input::kCrSendsAtOnce);
  settings_.TextHistoryOn = on(input::kTextHistoryOn);
  settings_.CmdHistoryOn = on(input::kCmdHistoryOn);
  settings_.Max80Columns = on(input::kMax80Columns);
  // A text dialog reads this flag once, when it is built, to choose table 29 or 28, so one that is
  // already open keeps its table.
  settings_.MleAccelFlag = Radio(input::kEndWithReturn)->isChecked() ? 1 : 0;
}

}  // namespace qvrx
