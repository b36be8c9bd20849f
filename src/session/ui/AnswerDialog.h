// Dialog 620 "Antwort vom TNC": the collected TNC answers (AnswerText) in a read-only field,
// " Weiter " and the check box "Dialog-Timeout ". It closes itself once more than
// DialogTimeoutSec seconds have passed since its last refresh or since a control was touched;
// with the box unticked it stays until " Weiter " or Escape. On closing the focus goes back to
// the window that had it.
//
// AnswerWindow is cmd::kTncAnswer "~TNC-Antwort" of the control window: it opens the dialog once
// and refreshes the open one.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <string_view>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace qvrx {

class QtTextView;
class SharedText;
struct LinkShared;
struct Settings;

class AnswerDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 620;
  static constexpr int kText = 588;
  static constexpr int kContinue = 501;  // default button
  static constexpr int kTimeoutBox = 503;

  // `answerText` and `settings` (DialogFont, DialogTimeoutSec) must outlive the dialog.
  AnswerDialog(const SharedText& answerText, const Settings& settings, QWidget* parent = nullptr);
  ~AnswerDialog() override;

  // User message 1: the field shows AnswerText again, the cursor at the start of its last
  // line, and the countdown starts again (unless the timeout is off).
  void Refresh();

  int Countdown() const { return countdown_; }  // seconds elapsed; -1 while switched off
  QPlainTextEdit* TextField() const { return edit_; }
  QPushButton* ContinueButton() const { return continue_; }
  QCheckBox* TimeoutBox() const { return timeoutBox_; }

  // The position just after the last line feed at position 1 or later, else 0.
  static int LastLineStart(std::string_view text);

 public slots:
  // One second of the dialog's timer.
  void Tick();
  void done(int result) override;

 private:
  // Any notification of a control: a new countdown, or none with the box unticked.
  void ControlTouched();

  const SharedText& answerText_;
  const Settings& settings_;
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
  QPushButton* continue_;
  QCheckBox* timeoutBox_;
  QTimer timer_;
  QPointer<QWidget> previousFocus_;
  int countdown_ = 0;
};

class AnswerWindow {
 public:
  AnswerWindow(LinkShared& state, QWidget* parent) : state_(state), parent_(parent) {}

  // cmd::kTncAnswer: refreshes the open dialog and gives it the focus; otherwise opens it
  // modally and returns when it has closed.
  void Show();
  // AnswerDlgOpen: the dialog is up.
  bool IsOpen() const { return !dialog_.isNull(); }
  AnswerDialog* Dialog() const { return dialog_.data(); }

 private:
  LinkShared& state_;
  QWidget* parent_;
  QPointer<AnswerDialog> dialog_;
};

}  // namespace qvrx
