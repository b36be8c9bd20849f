// The small shared dialogs around files and single lines: the file exists (696), a file or
// device name (590) and one line of input (619). Texts and UI strings are UTF-8.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvrx {

// Dialog 696: the file exists. Ends with the id of the pressed button; Escape ends it with 513.
class FileExistsDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 696;
  static constexpr int kAppend = 695;  // default button
  static constexpr int kOverwrite = 661;
  static constexpr int kCancel = 513;

  explicit FileExistsDialog(const std::string& fileName, QWidget* parent = nullptr);
  QPushButton* Button(int id) const;

 public slots:
  void reject() override;
};

// Dialog 590: a file or device name, with the check box "Wortumbruch speichern".
// Result 1 (taken over) or 0.
class FileNameDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 590;
  static constexpr int kOk = 501;  // default button
  static constexpr int kCancel = 513;
  static constexpr int kEntry = 551;
  static constexpr int kWordWrap = 600;
  static constexpr int kMaxName = 80;

  // An empty title keeps the template's "ASCII-Datei speichern".
  FileNameDialog(const std::string& title, const std::string& name, bool wordWrapEnabled,
                 int saveWordWrap, QWidget* parent = nullptr);

  std::string Name() const;  // the entry as confirmed
  int SaveWordWrap() const;  // the check box, 1 or 0
  QLineEdit* Entry() const { return entry_; }
  QCheckBox* WordWrapBox() const { return wordWrap_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;

 private:
  QLineEdit* entry_;
  QCheckBox* wordWrap_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Dialog 619: one line of input (callsigns). Result 1 with the entry, or 0.
class LineInputDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 619;
  static constexpr int kOk = 501;  // default button
  static constexpr int kCancel = 513;
  static constexpr int kEntry = 551;
  static constexpr int kMaxText = 32;

  // An empty title keeps the template's "Rufzeichen suchen".
  LineInputDialog(const std::string& title, const std::string& text, QWidget* parent = nullptr);

  std::string Text() const;
  QLineEdit* Entry() const { return entry_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;

 private:
  QLineEdit* entry_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

}  // namespace qvrx
