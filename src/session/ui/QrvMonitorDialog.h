// Dialog 646 of the QRV monitor: five texts watched in the monitor headers, each with its
// check box "Nr.~1" .. "Nr.~5" (which can be ticked only for a text longer than 4
// characters), and the options "Anzeige im ~Monitortitel" and "QRV-~Pieps". "Eingabe" stores
// them all, "Abbruch" closes without storing.
#pragma once

#include <QDialog>
#include <array>

#include "session/QrvMonitor.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qvrx {

struct Settings;

class QrvMonitorDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 646;
  static constexpr std::array<int, kQrvSlots> kCalls{650, 651, 652, 653, 656};
  static constexpr std::array<int, kQrvSlots> kEnabled{503, 504, 557, 654, 655};
  static constexpr int kShowInTitle = 647;
  static constexpr int kBeep = 515;
  static constexpr int kEnter = 501;
  static constexpr int kCancel = 513;

  explicit QrvMonitorDialog(Settings& settings, QWidget* parent = nullptr);

  QLineEdit* Entry(int id) const;
  QCheckBox* Box(int id) const;
  QPushButton* Button(int id) const;

 public slots:
  void accept() override;

 private:
  // Runs on every change: a slot's box is enabled only for a text that can be activated,
  // and unticked otherwise.
  void UpdateSlots();

  Settings& settings_;
  std::array<QLineEdit*, kQrvSlots> calls_{};
  std::array<QCheckBox*, kQrvSlots> enabled_{};
};

}  // namespace qvrx
