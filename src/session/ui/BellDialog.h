// Dialog 514 "Klingeleinstellungen" for one channel: the bell duration on a slider of 20
// steps of 20 ms (0 = "Klingel aus"), a test of the bell, and the switches for the click on
// received text, the popup beep and the connect bell. "Eingabe" stores them for the channel,
// "Abbruch" closes without storing. It is open at most once (DialogFlags::BellsDlgOpen).
#pragma once

#include <QDialog>
#include <QSlider>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace qvrx {

class Tones;
struct ProgramState;

// The slider of 20 positions; the scale under it is drawn by BellScale.
class BellSlider : public QSlider {
  Q_OBJECT
 public:
  explicit BellSlider(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // The x coordinate (in the slider) of the handle's centre at `position`.
  int CentreOf(int position) const;
};

// The slider's scale: ticks of size 5 under the positions 0, 5, 10 and 15, labelled 0, 100,
// 200 and 300.
class BellScale : public QWidget {
  Q_OBJECT
 public:
  explicit BellScale(const BellSlider* slider, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const BellSlider* slider_;
};

class BellDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 514;
  static constexpr int kSlider = 622;
  static constexpr int kClickOnRx = 617;
  static constexpr int kPopupBeep = 624;
  static constexpr int kConnectBell = 623;
  static constexpr int kTest = 515;
  static constexpr int kEnter = 501;
  static constexpr int kCancel = 513;

  BellDialog(ProgramState& state, Tones& tones, int channel, QWidget* parent = nullptr);
  ~BellDialog() override;

  QSlider* Slider() const { return slider_; }
  QLabel* DurationLabel() const { return duration_; }
  QCheckBox* Box(int id) const;
  QPushButton* Button(int id) const;
  std::int32_t WorkingMs() const { return workingMs_; }

 public slots:
  void accept() override;

 private:
  void ShowDuration();

  ProgramState& state_;
  Tones& tones_;
  const int channel_;
  std::int32_t workingMs_;
  BellSlider* slider_;
  QLabel* duration_;
};

// cmd::kSounds: opens the dialog for `channel` beside `parent` unless it is open already;
// it deletes itself when closed. Returns it, or nullptr when it was open.
BellDialog* OpenBellDialog(ProgramState& state, Tones& tones, int channel, QWidget* parent);

}  // namespace qvrx
