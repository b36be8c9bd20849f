// The two input dialogs of the channel windows, placed over the top of the channel's frame:
// the command dialog 659 (a command for the TNC, with the command history) and the text
// dialog 552, TxtInputDlg (a text for the station, with the channel's text history), and the
// settings dialog 750 ("Session-Eingabefenster") that configures them.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "session/InputLayout.h"
#include "session/TextInput.h"

namespace qvrx {

struct ProgramState;
struct Settings;
class Prompts;
class QtTextView;

// What both input dialogs share: the frame they cover, the buttons, the echo box, the status
// text, and the registration as the one open input dialog.
class InputDialogBase : public QDialog {
  Q_OBJECT
 public:
  InputDialogBase(ProgramState& state, Prompts& prompts, QWidget* channelFrame, bool command);
  ~InputDialogBase() override;

  QPushButton* EnterButton() const { return enter_; }
  QPushButton* CancelButton() const { return cancel_; }
  QCheckBox* EchoBox() const { return echo_; }
  QLabel* StatusText() const { return status_; }
  // What "E~ingabe" accepted, once the dialog was accepted.
  const AcceptedInput& Accepted() const { return accepted_; }

 protected:
  // The frame's area below its title bar and its height, in screen pixels.
  Box ChannelClient(int& frameHeight) const;
  InputMetrics Metrics(const QFont& fieldFont) const;
  // Puts the dialog and the button row where `p` says and hides what does not fit.
  void ApplyPlacement(const InputPlacement& p, QLabel* columns);
  void ShowStatus(int count);
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  virtual void Relayout(bool move) = 0;

  ProgramState& state_;
  Prompts& prompts_;
  QPointer<QWidget> frame_;
  const bool command_;
  QPushButton* enter_;
  QPushButton* cancel_;
  QCheckBox* echo_;
  QLabel* status_;
  AcceptedInput accepted_;
  bool placing_ = false;
};

// Dialog 659: entry field 553, history list 578.
class CommandInputDialog : public InputDialogBase {
  Q_OBJECT
 public:
  CommandInputDialog(ProgramState& state, Prompts& prompts, QWidget* channelFrame);

  QLineEdit* Entry() const { return entry_; }
  QListWidget* History() const { return history_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void Relayout(bool move) override;

 private:
  void Enter();

  QLineEdit* entry_;
  QListWidget* history_;
};

// One key of the text dialog's accelerator tables 28 and 29.
struct TextAccelerator {
  int key;
  Qt::KeyboardModifiers modifiers;
  int command;
  bool table29Only;
};
const std::vector<TextAccelerator>& TextAccelerators();

// Dialog 552: input field 588, history field 725, column count 556. `font`: that of the
// channel's text view; `key`: the key that asked for input, the field's first character unless
// it is Enter; `controlCommand`: runs a command of the control window (Alt+R).
class TextInputDialog : public InputDialogBase {
  Q_OBJECT
 public:
  TextInputDialog(ProgramState& state, Prompts& prompts, QWidget* channelFrame, const QFont& font,
                  char key, std::function<void(int)> controlCommand = {});
  ~TextInputDialog() override;

  QPlainTextEdit* Input() const { return input_; }
  QPlainTextEdit* History() const { return history_; }
  QLabel* Columns() const { return columns_; }
  // The field's lines as it shows them, wrapped lines apart (UTF-8).
  std::vector<std::string> DisplayedLines() const;
  // The accelerator table in use: 29 (Return accepts) or 28 (Ctrl+Return accepts).
  int AcceleratorTable() const { return table_; }
  // Runs a command of the accelerator table.
  void RunAccelerator(int command);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void Relayout(bool move) override;

 private:
  void Enter();
  // A right click in the dialog: a history selection of 1 to 255 characters replaces the input.
  void TakeHistoryPick();
  void Changed(bool forced);
  void LimitLength(int position, int added);
  int LineCount() const;

  std::function<void(int)> controlCommand_;
  const int table_;
  QPlainTextEdit* input_;
  QPlainTextEdit* history_;
  std::unique_ptr<QtTextView> historyView_;
  QLabel* columns_;
  int lastLines_ = -1;
  bool limiting_ = false;
};

// Dialog 750 "Session-Eingabefenster": the seven settings of the input dialogs. Accepted, it
// stores them into `settings`.
class InputSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  InputSettingsDialog(Settings& settings, QWidget* parent = nullptr);

  QCheckBox* Box(int id) const;
  QRadioButton* Radio(int id) const;

 private:
  void Store();

  Settings& settings_;
};

}  // namespace qvrx
