// Dialog 607 "Quorvex/2 beenden": whether to save the settings and the window contents and to
// reset the TNC before the program ends. "~Beenden" ends with 1 and keeps the three check
// states; "~Abbruch" and Escape end with 0.
#pragma once

#include <QDialog>

#include "control/ExitSequence.h"

class QCheckBox;
class QPushButton;

namespace qvrx {

class ExitDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 607;
  static constexpr int kSaveSettings = 503;
  static constexpr int kSaveBuffers = 504;
  static constexpr int kResetTnc = 557;
  static constexpr int kQuit = 501;
  static constexpr int kCancel = 513;

  // "~TNC zurücksetzen" is checked with a synchronised TNC, otherwise disabled and unchecked.
  explicit ExitDialog(bool tncSynced, QWidget* parent = nullptr);

  QCheckBox* Box(int id) const;
  QPushButton* Button(int id) const;
  // The check states as "~Beenden" stored them.
  const ExitChoices& Choices() const { return choices_; }

 public slots:
  void reject() override;

 private:
  void Confirm();

  QCheckBox* saveSettings_;
  QCheckBox* saveBuffers_;
  QCheckBox* resetTnc_;
  ExitChoices choices_;
};

// The exit-dialog step of the exit sequence: runs the dialog modally over `parent`; true on
// "~Beenden" with `choices` set, false when cancelled (then `choices` stays as it was).
bool RunExitDialog(QWidget* parent, bool tncSynced, ExitChoices& choices);

}  // namespace qvrx
