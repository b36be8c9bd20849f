// Dialog 603 "Polltiming der Session-Fenster": the three poll intervals (Busy, Aktiv, Standby,
// in ticks) of the monitor and the four sessions, and the wait until a quiet channel falls
// back to standby. "Eingabe" stores all sixteen values and ends with 1; "Abbruch" or Escape
// ends with 0 and changes nothing. The clock reads the values at every tick. Beside them the
// check boxes "Daten sofort nachholen" and "Sammel~abfrage (Kanal 255)", kept in QVRX.EXT
// (QVRX.INI keeps its layout).
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QSpinBox;

namespace qvrx {

struct Settings;

class PollTimingDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 603;
  static constexpr int kEnter = 501;
  static constexpr int kCancel = 513;
  static constexpr int kStandbyWait = 637;
  static constexpr int kFetchNow = 700;
  static constexpr int kExtPoll = 701;
  // Spin button ids by channel (monitor, sessions 1..4).
  static constexpr std::array<int, 5> kBusyIds{668, 625, 626, 627, 648};
  static constexpr std::array<int, 5> kActiveIds{672, 628, 629, 630, 690};
  static constexpr std::array<int, 5> kStandbyIds{673, 631, 632, 633, 669};

  // Without `fetchNow` the dialog has no check box "Daten sofort nachholen", without `extPoll`
  // none "Sammel~abfrage (Kanal 255)"; "Eingabe" stores what they show.
  explicit PollTimingDialog(Settings& settings, QWidget* parent = nullptr, bool* fetchNow = nullptr,
                            bool* extPoll = nullptr);

  QSpinBox* Spin(int id) const;
  QCheckBox* FetchNowBox() const;
  QCheckBox* ExtPollBox() const;

 public slots:
  void accept() override;
  void reject() override;

 private:
  Settings& settings_;
  bool* fetchNow_;
  bool* extPoll_;
};

}  // namespace qvrx
