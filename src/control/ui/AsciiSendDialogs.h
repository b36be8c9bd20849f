// The two dialogs of the ASCII file send, each for one session channel:
// - 576, the send dialog: the file (SendName, chosen before), its size, a preview of its first
//   100 lines in the editor's current font and the rate. "Versenden" stores the rate and ends with
//   1 (the caller then starts the send), "Abbruch" or Escape ends with 0.
// - 601, the parameter dialog of a running send: the rate, the file and the bytes sent of the
//   file's size, refreshed every second. "Eingabe" stores the rate (1), "Versand abbrechen"
//   marks the send aborted (1), "Abbruch" or Escape changes nothing (0).
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace qvrx {

class Prompts;
class TextView;
struct ProgramState;

inline constexpr int kIdEnterButton = 501;
inline constexpr int kIdCancelButton = 513;
inline constexpr int kIdSentText = 507;
inline constexpr int kIdAbortSendButton = 526;
inline constexpr int kIdPreview = 573;
inline constexpr int kIdRateSpin = 574;
inline constexpr int kIdFileText = 575;

class AsciiSendDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 576;

  // Sets the channel's SendSize from the file's size (a file that cannot be queried gives its
  // box and 0). The preview takes the font of `editorText`, the editor's text as it is now;
  // without an editor, the editor font of the settings.
  AsciiSendDialog(ProgramState& state, Prompts& prompts, int channel, const TextView* editorText,
                  QWidget* parent = nullptr);

  QSpinBox* RateSpin() const { return rate_; }
  QPlainTextEdit* Preview() const { return preview_; }
  QLabel* FileText() const { return file_; }
  QPushButton* SendButton() const { return send_; }
  QPushButton* CancelButton() const { return cancel_; }

 public slots:
  void accept() override;
  void reject() override;

 private:
  ProgramState& state_;
  int channel_;
  QSpinBox* rate_;
  QPlainTextEdit* preview_;
  QLabel* file_;
  QPushButton* send_;
  QPushButton* cancel_;
};

class AsciiParameterDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 601;
  static constexpr int kRefreshMs = 1000;

  AsciiParameterDialog(ProgramState& state, int channel, QWidget* parent = nullptr);

  QSpinBox* RateSpin() const { return rate_; }
  QLabel* FileText() const { return file_; }
  QLabel* SentText() const { return sent_; }
  QPushButton* EnterButton() const { return enter_; }
  QPushButton* AbortSendButton() const { return abort_; }
  QPushButton* CancelButton() const { return cancel_; }
  bool Refreshing() const { return timer_.isActive(); }

 public slots:
  void accept() override;
  void reject() override;
  void done(int result) override;

 private:
  void ShowSent();

  ProgramState& state_;
  int channel_;
  QSpinBox* rate_;
  QLabel* file_;
  QLabel* sent_;
  QPushButton* enter_;
  QPushButton* abort_;
  QPushButton* cancel_;
  QTimer timer_;
};

}  // namespace qvrx
