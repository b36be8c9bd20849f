/*
 * Asks at program end what to save and whether to reset the TNC, and hands the answers back as
 * fields holding 0 or 1. RunExitDialog builds the dialog on the stack, runs it and copies the
 * choices out only after exit code 1. Confirm fills them just before it ends the dialog with that
 * code.
 */
#include "control/ui/ExitDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

ExitDialog::ExitDialog(bool tncSynced, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Quorvex/2 beenden"));
  KeepTitleVisible(this);
  saveSettings_ = MakeBox(this, kSaveSettings, "~Einstellungen speichern", true);
  saveBuffers_ = MakeBox(this, kSaveBuffers, "~Fensterinhalte speichern", true);
  resetTnc_ = MakeBox(this, kResetTnc, "~TNC zurücksetzen", tncSynced);
  resetTnc_->setEnabled(tncSynced);

  QPushButton* quit = MakeButton(this, kQuit, "~Beenden");
  // Enter pressed while a check box has the focus triggers the default button, so it confirms with
  // the boxes as they stand.
  quit->setDefault(true);
  QPushButton* cancel = MakeButton(this, kCancel, "~Abbruch");
  connect(quit, &QPushButton::clicked, this, &ExitDialog::Confirm);
  connect(cancel, &QPushButton::clicked, this, &ExitDialog::reject);

  QHBoxLayout* buttons = ButtonRow({quit, cancel});
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(saveSettings_);
  layout->addWidget(saveBuffers_);
  layout->addWidget(resetTnc_);
  layout->addLayout(buttons);
}

QCheckBox* ExitDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }

QPushButton* ExitDialog::Button(int id) const { return FindControl<QPushButton>(this, id); }

void ExitDialog::Confirm() {
  // A disabled box counts as unchecked, whatever it shows.
  choices_.ExitSaveSettings = saveSettings_->isChecked() ? 1 : 0;
  choices_.ExitSaveBuffers = saveBuffers_->isChecked() ? 1 : 0;
  choices_.ExitResetTnc = resetTnc_->isEnabled() && resetTnc_->isChecked() ? 1 : 0;
  // The choices must be complete before this call, because exec() returns with the code and the
  // caller reads them next.
  done(1);
}

// QDialog also calls reject() when the window is closed from its frame, so that counts as
// cancelling too.
void ExitDialog::reject() { done(0); }

bool RunExitDialog(QWidget* parent, bool tncSynced, ExitChoices& choices) {
  ExitDialog dialog(tncSynced, parent);
  if (dialog.exec() != 1) return false;
  choices = dialog.Choices();
  return true;
}

}  // namespace qvrx
