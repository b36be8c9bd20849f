// Dialog 554 "Fenster anordnen": three picture buttons for the automatic arrangements, the
// positions from QVRX.INI, and the (disabled) choice of which windows to arrange.
// Ends with one of the arrange:: answers (ArrangeCommand.h) or 0.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <string>

#include "control/ArrangeCommand.h"

class QPushButton;
class QRadioButton;

namespace qvrx {

class ArrangeDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 554;
  static constexpr int kCancel = 513;
  static constexpr int kAll = 701;
  static constexpr int kConnectedOnly = 702;

  // `iniPath` is the settings file whose positions arrange::kFromIni restores; its button is
  // disabled when it cannot be opened for reading.
  explicit ArrangeDialog(const std::string& iniPath, QWidget* parent = nullptr);

  QPushButton* Button(int id) const;
  QRadioButton* Radio(int id) const;

  // Small picture of an arrangement (1 side by side, 2 one below the other, 3 overlapping).
  static QPixmap ArrangementPicture(int type, QSize size = QSize(72, 54));

 public slots:
  void reject() override;
};

}  // namespace qvrx
