// Dialog 589: a page of text in a read-only field with the dialog font, and "~Weiter". The
// host-mode help and the log extract fill it, each from its own file.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "core/FontAttrs.h"

class QPlainTextEdit;
class QPushButton;

namespace qvrx {

class Prompts;
class QtTextView;

class TextPageDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 589;
  static constexpr int kText = 588;
  static constexpr int kContinue = 501;

  ~TextPageDialog() override;

  QPlainTextEdit* TextField() const { return edit_; }
  QtTextView& View() const { return *view_; }
  QPushButton* ContinueButton() const { return continue_; }

 public slots:
  // Every command of the dialog, Escape included, ends it with 1.
  void reject() override;

 protected:
  // The field is at least `columns` by `lines` characters of `font`.
  TextPageDialog(const QString& title, const FontAttrs& font, int columns, int lines,
                 QWidget* parent);

  // After the text went in: its start in view; when `file` could not be read, the box with
  // `cannotOpen` instead. Either way "~Weiter" gets the focus.
  void ShowText(bool read, Prompts& prompts, const char* file, const char* cannotOpen);

 private:
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
  QPushButton* continue_;
};

}  // namespace qvrx
