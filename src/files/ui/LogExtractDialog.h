// Dialog 589 as the log extract: the last 100 lines of QVRX.LOG in a read-only field with the
// dialog font, and "~Weiter". It reads the file once when it opens.
#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace qvrx {

class Prompts;
class QtTextView;
struct ProgramState;

class LogExtractDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 589;
  static constexpr int kText = 588;
  static constexpr int kContinue = 501;

  // `state` (DialogFont) and `prompts` must outlive the constructor.
  LogExtractDialog(ProgramState& state, Prompts& prompts, QWidget* parent = nullptr);
  ~LogExtractDialog() override;

  QPlainTextEdit* TextField() const { return edit_; }
  QtTextView& View() const { return *view_; }
  QPushButton* ContinueButton() const { return continue_; }

 public slots:
  // Every command of the dialog, Escape included, ends it with 1.
  void reject() override;

 private:
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
  QPushButton* continue_;
};

// Command 114 "Logbuch~auszug lesen": the dialog when QVRX.LOG can be opened, otherwise the box
// that says it cannot.
void RunLogExtract(ProgramState& state, Prompts& prompts, QWidget* parent);

}  // namespace qvrx
