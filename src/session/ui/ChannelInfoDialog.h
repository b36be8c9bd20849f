// Dialog 608 "Session-Info für Kanal %d": the live state of one channel (link status, poll
// state, the last received frame, logfile, 7plus or GoText capture, ASCII send), filled when it
// opens and every 500 ms after. "Weiter" or Escape closes it. It is open at most once
// (DialogFlags::ChannelInfoOpen).
#pragma once

#include <QDialog>
#include <QTimer>

class QGroupBox;
class QLabel;
class QPushButton;

namespace qvrx {

struct ProgramState;

class ChannelInfoDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 608;
  static constexpr int kLinkGroup = 502;
  static constexpr int kLinkStatus = 634;
  static constexpr int kPollState = 507;
  static constexpr int kRxFrame = 556;
  static constexpr int kLogGroup = 581;
  static constexpr int kLogLine = 580;
  static constexpr int kCaptureLine = 591;
  static constexpr int kSendGroup = 575;
  static constexpr int kSendLine = 582;
  static constexpr int kContinue = 501;

  ChannelInfoDialog(ProgramState& state, int channel, QWidget* parent = nullptr);
  ~ChannelInfoDialog() override;

  QLabel* Line(int id) const;
  QGroupBox* Group(int id) const;
  QPushButton* ContinueButton() const;
  const QTimer& RefreshTimer() const { return timer_; }

  // Reads the channel's state into the controls (the timer's work).
  void Fill();

 protected:
  void done(int result) override;

 private:
  ProgramState& state_;
  const int channel_;
  QTimer timer_;
};

// cmd::kChannelInfo and cmd::kChannelInfoKey: opens the dialog for `channel` beside `parent` unless
// it is open already; it deletes itself when closed. Returns it, or nullptr when it was open.
ChannelInfoDialog* OpenChannelInfoDialog(ProgramState& state, int channel, QWidget* parent);

}  // namespace qvrx
