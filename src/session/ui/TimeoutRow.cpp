/*
 * Builds a dialog's closing row and hands both controls back, leaving the caller to act on the
 * timeout box, since no timer is started here.
 */
#include "session/ui/TimeoutRow.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/ui/UiText.h"

namespace qvrx {

namespace {
constexpr int kContinueId = 501;
constexpr int kTimeoutBoxId = 503;
}  // namespace

TimeoutRow AddTimeoutRow(QDialog* dialog, QBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* continueButton = new QPushButton(MenuText(" ~Weiter "), dialog);
  SetControlId(continueButton, kContinueId);
  // Return then presses this button unless another push button has the focus.
  continueButton->setDefault(true);
  auto* timeoutBox = new QCheckBox(MenuText("Dialog-~Timeout "), dialog);
  SetControlId(timeoutBox, kTimeoutBoxId);
  timeoutBox->setChecked(true);
  row->addWidget(continueButton);
  // The stretch takes the spare width and keeps the box at the far end.
  row->addStretch(1);
  row->addWidget(timeoutBox);
  layout->addLayout(row);
  QObject::connect(continueButton, &QPushButton::clicked, dialog, &QDialog::accept);
  return {continueButton, timeoutBox};
}

}  // namespace qvrx
