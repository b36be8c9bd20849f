// Dialog 720 "Information": a title, two lines, " Weiter " and the check box "Dialog-Timeout ".
// While the box is ticked the dialog closes itself once more than the timeout's seconds have
// passed since it opened or since a control was last touched.
#pragma once

#include <QDialog>
#include <QTimer>
#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qvrx {

class InfoDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 720;
  static constexpr int kFirstLine = 584;
  static constexpr int kSecondLine = 580;
  static constexpr int kContinue = 501;  // default button
  static constexpr int kTimeoutBox = 503;

  InfoDialog(const std::string& title, const std::string& firstLine, const std::string& secondLine,
             int timeoutSec, QWidget* parent = nullptr);

  int Countdown() const { return countdown_; }  // seconds elapsed; -1 while switched off
  QLabel* FirstLine() const { return first_; }
  QLabel* SecondLine() const { return second_; }
  QPushButton* ContinueButton() const { return continue_; }
  QCheckBox* TimeoutBox() const { return timeoutBox_; }

 public slots:
  // One second of the dialog's timer.
  void Tick();

 private:
  QLabel* first_;
  QLabel* second_;
  QPushButton* continue_;
  QCheckBox* timeoutBox_;
  QTimer timer_;
  int timeoutSec_;
  int countdown_ = 0;
};

}  // namespace qvrx
