// Dialog 621 "Information": "Bitte warten - TNC wird zurückgesetzt..." while the serial worker
// takes the TNC out of host mode at exit. It looks once a second and closes when the leave
// frame is out, or after eleven seconds at the latest; the user cannot close it earlier.
#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

namespace qvrx {

struct LinkShared;

class ExitWaitDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 621;
  static constexpr int kTickMs = 1000;
  static constexpr int kMaxTicks = 10;  // closes at the tick that passes this

  explicit ExitWaitDialog(LinkShared& state, QWidget* parent = nullptr);

  int Ticks() const { return ticks_; }
  QTimer& Timer() { return timer_; }
  QLabel* Text() const { return text_; }

  // Escape and the close box are ignored: the wait is short and bounded.
  void reject() override {}

 public slots:
  // One second of the dialog's timer.
  void Tick();

 private:
  LinkShared& state_;
  QLabel* text_;
  QTimer timer_;
  int ticks_ = 0;
};

}  // namespace qvrx
