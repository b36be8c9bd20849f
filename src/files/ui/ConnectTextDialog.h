// Dialog 710: the connect text sent to stations that connect to us. It shows the chosen file in
// a read-only preview, lets the user choose another file and switch the send on or off.
// "~Eingabe" stores the file name and the switch in the settings (QVRX.INI only when the
// settings are saved).
#pragma once

#include <QDialog>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qvrx {

class Prompts;
class QtTextView;
struct ProgramState;

class ConnectTextDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 710;
  static constexpr int kPreview = 588;
  static constexpr int kFileName = 575;  // after "Datei: "
  static constexpr int kActive = 702;
  static constexpr int kChooseFile = 661;
  static constexpr int kEnter = 501;
  static constexpr int kCancel = 513;

  // `state` (settings, ConnectTextMask) and `prompts` must outlive the dialog.
  ConnectTextDialog(ProgramState& state, Prompts& prompts, QWidget* parent = nullptr);
  ~ConnectTextDialog() override;

  QPlainTextEdit* Preview() const { return edit_; }
  QtTextView& PreviewView() const { return *view_; }
  QLabel* FileLabel() const { return fileLabel_; }
  QCheckBox* ActiveBox() const { return active_; }
  QPushButton* ChooseFileButton() const { return choose_; }
  QPushButton* EnterButton() const { return enter_; }
  QPushButton* CancelButton() const { return cancel_; }
  const std::string& WorkingName() const { return name_; }

  // "~Datei wählen": the file dialog; a chosen file becomes the working name and is shown.
  void ChooseFile();
  // "~Eingabe": ConnectTextActive and ConnectTextFile from the dialog; closes with 1.
  void Enter();

 private:
  void ShowPreview();

  ProgramState& state_;
  Prompts& prompts_;
  std::string name_;  // the working copy of the file name (UTF-8)
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
  QLabel* fileLabel_;
  QCheckBox* active_;
  QPushButton* choose_;
  QPushButton* enter_;
  QPushButton* cancel_;
};

}  // namespace qvrx
