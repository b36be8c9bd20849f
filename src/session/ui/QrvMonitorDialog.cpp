/*
 * Edits a copy of the five watched texts and two options, and writes them back to the settings
 * only when the dialog is accepted. The constructor reads the choice once and fills the controls,
 * which then hold the state until accept() collects them. In between, UpdateSlots() keeps each
 * tick box consistent with its text, so accept() needs no check of its own.
 */
#include "session/ui/QrvMonitorDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Settings.h"
#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

constexpr std::array<const char*, kQrvSlots> kSlotTexts{"Nr.~1", "Nr.~2", "Nr.~3", "Nr.~4",
                                                        "Nr.~5"};

}  // namespace

QrvMonitorDialog::QrvMonitorDialog(Settings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(QStringLiteral("QRV-Monitor"));
  const QrvChoice choice = ReadQrvChoice(settings);

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    // The slot index ties the arrays together: slot 4 gets the label "Nr.~5", box 655 and field
    // 656.
    enabled_[slot] = MakeBox(this, kEnabled[slot], kSlotTexts[slot], choice.Enabled[slot]);
    calls_[slot] = new QLineEdit(QString::fromStdString(choice.Call[slot]), this);
    SetControlId(calls_[slot], kCalls[slot]);
    // Qt also cuts text already in the field, so a longer stored text is shortened here and saved
    // that way on accept.
    calls_[slot]->setMaxLength(kQrvCallMax);
    calls_[slot]->setMinimumWidth(220);
    grid->addWidget(enabled_[slot], slot, 0);
    grid->addWidget(calls_[slot], slot, 1);
  }
  layout->addLayout(grid);
  layout->addWidget(MakeBox(this, kShowInTitle, "Anzeige im ~Monitortitel", choice.ShowInTitle));
  layout->addWidget(MakeBox(this, kBeep, "QRV-~Pieps", choice.Beep));

  layout->addLayout(EnterCancelRow(this, kEnter, kCancel).row);

  // Runs before the signals are connected, so that a slot loaded as ticked with an unusable text
  // starts unticked.
  UpdateSlots();
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    connect(calls_[slot], &QLineEdit::textChanged, this, [this] { UpdateSlots(); });
    connect(enabled_[slot], &QCheckBox::toggled, this, [this] { UpdateSlots(); });
  }
  KeepTitleVisible(this);
}

QLineEdit* QrvMonitorDialog::Entry(int id) const { return FindControl<QLineEdit>(this, id); }

QCheckBox* QrvMonitorDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }

QPushButton* QrvMonitorDialog::Button(int id) const { return FindControl<QPushButton>(this, id); }

void QrvMonitorDialog::UpdateSlots() {
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    const bool usable = QrvCallActivatable(calls_[slot]->text().toStdString());
    enabled_[slot]->setEnabled(usable);
    // Once connected, unticking emits toggled and re-enters this method; the nested call finds
    // this box clear, so the recursion ends.
    if (!usable && enabled_[slot]->isChecked()) enabled_[slot]->setChecked(false);
  }
}

void QrvMonitorDialog::accept() {
  QrvChoice choice;
  for (int slot = 0; slot < kQrvSlots; ++slot) {
    choice.Call[slot] = calls_[slot]->text().toStdString();
    choice.Enabled[slot] = enabled_[slot]->isChecked();
  }
  choice.ShowInTitle = Box(kShowInTitle)->isChecked();
  choice.Beep = Box(kBeep)->isChecked();
  // Stored before the base class closes the dialog, so code that reacts to the acceptance already
  // sees the new settings.
  StoreQrvChoice(settings_, choice);
  QDialog::accept();
}

}  // namespace qvrx
