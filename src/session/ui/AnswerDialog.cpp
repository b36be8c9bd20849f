/*
 * Shows the TNC's answer in a modal dialog that can close itself after a time without use. Signals
 * from the field, its scroll bars and the check box reach ControlTouched, which restarts or stops
 * the countdown that Tick advances. AnswerWindow keeps at most one dialog open and refreshes it
 * when Show is called again.
 */
#include "session/ui/AnswerDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/LinkShared.h"
#include "core/Settings.h"
#include "core/SharedText.h"
#include "core/ui/DialogParts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/ui/TimeoutRow.h"

namespace qvrx {

// The focus is noted before the dialog builds its own widgets, so that done can give it back.
AnswerDialog::AnswerDialog(const SharedText& answerText, const Settings& settings, QWidget* parent)
    : QDialog(parent),
      answerText_(answerText),
      settings_(settings),
      previousFocus_(QApplication::focusWidget()) {
  setWindowTitle(QStringLiteral("Antwort vom TNC"));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);

  edit_ = MakeReadOnlyField(this, kText);
  edit_->setMinimumSize(420, 200);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetFont(settings.DialogFont);
  layout->addWidget(edit_, 1);

  const TimeoutRow row = AddTimeoutRow(this, layout);
  continue_ = row.continueButton;
  timeoutBox_ = row.timeoutBox;
  connect(timeoutBox_, &QCheckBox::toggled, this, &AnswerDialog::ControlTouched);
  // The field tells of scrolling, clicks and selections as its notifications.
  connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, &AnswerDialog::ControlTouched);
  connect(edit_, &QPlainTextEdit::selectionChanged, this, &AnswerDialog::ControlTouched);
  connect(edit_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &AnswerDialog::ControlTouched);
  connect(edit_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          &AnswerDialog::ControlTouched);
  connect(&timer_, &QTimer::timeout, this, &AnswerDialog::Tick);

  timer_.start(1000);
  countdown_ = 0;
  Refresh();
  continue_->setFocus();
}

AnswerDialog::~AnswerDialog() = default;

// Gives the position after the last line feed: 3 for "ab", line feed, "cd". A text ending in a
// line feed gives its end, an empty one 0.
int AnswerDialog::LastLineStart(std::string_view text) {
  for (std::size_t i = text.size(); i-- > 1;)
    if (text[i] == '\n') return static_cast<int>(i + 1);
  return 0;
}

void AnswerDialog::Refresh() {
  view_->SetText(answerText_.Get());
  // Positions as the field holds the text (a CR LF of the TNC is one line end there).
  view_->SetInsertionPoint(LastLineStart(view_->Text()));
  edit_->ensureCursorVisible();
  // A new answer restarts the count, but a countdown stopped with -1 stays stopped.
  if (countdown_ != -1) countdown_ = 0;
}

void AnswerDialog::ControlTouched() { countdown_ = timeoutBox_->isChecked() ? 0 : -1; }

void AnswerDialog::Tick() {
  if (countdown_ == -1) return;
  ++countdown_;
  // The count must exceed the setting: with 30 seconds the dialog closes on the 31st tick.
  if (countdown_ > settings_.DialogTimeoutSec) accept();
}

// Accepting and rejecting both end here, so the timer stops and the focus returns whichever way
// the dialog closes.
void AnswerDialog::done(int result) {
  timer_.stop();
  QDialog::done(result);
  if (previousFocus_) {
    previousFocus_->activateWindow();
    previousFocus_->setFocus();
  }
}

void AnswerWindow::Show() {
  if (dialog_) {
    dialog_->Refresh();
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  // On the heap: should the parent go while the dialog is up (at shutdown), it takes the
  // dialog with it and the pointer turns null.
  dialog_ = new AnswerDialog(state_.AnswerText, state_.settings, parent_);
  // Blocks in an event loop of its own, during which another Show can arrive and take the branch
  // above.
  dialog_->exec();
  delete dialog_.data();
  dialog_ = nullptr;
}

}  // namespace qvrx
