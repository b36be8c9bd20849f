// Dialog 589 "Hilfe zum Hostmode": HOSTMODE.HLP in a read-only field with the dialog font, and
// "~Weiter". It reads the file once when it opens.
#pragma once

#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace qvrx {

class Prompts;
class QtTextView;
struct Settings;

inline constexpr const char* kHostModeHelpTitle = "Hilfe zum Hostmode";

class HelpDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 589;
  static constexpr int kText = 588;
  static constexpr int kContinue = 501;

  // `settings` (DialogFont) and `prompts` must outlive the constructor.
  HelpDialog(const Settings& settings, Prompts& prompts, QWidget* parent = nullptr);
  ~HelpDialog() override;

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

}  // namespace qvrx
