// The bottom row that the TNC answer window and the information dialog share: " ~Weiter " (501,
// the default button) and the check box "Dialog-~Timeout " (503, checked).
#pragma once

class QBoxLayout;
class QCheckBox;
class QDialog;
class QPushButton;

namespace qvrx {

struct TimeoutRow {
  QPushButton* continueButton;
  QCheckBox* timeoutBox;
};

// Adds the row to `layout`; "Weiter" accepts the dialog.
TimeoutRow AddTimeoutRow(QDialog* dialog, QBoxLayout* layout);

}  // namespace qvrx
