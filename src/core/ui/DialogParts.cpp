/*
 * Builds common dialog controls, giving each its text through MenuText and its id through
 * SetControlId. The controls belong to the parent widget passed in, which deletes them;
 * EnterCancelRow combines MakeButton and ButtonRow and wires the two buttons to the dialog.
 */
#include "core/ui/DialogParts.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/ui/UiText.h"

namespace qvrx {

QCheckBox* MakeBox(QWidget* parent, int id, const char* text, bool checked) {
  auto* box = new QCheckBox(MenuText(text), parent);
  SetControlId(box, id);
  // Set before the caller can connect to the box, so the initial state triggers none of its slots.
  box->setChecked(checked);
  return box;
}

QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
  auto* button = new QPushButton(MenuText(text), parent);
  SetControlId(button, id);
  return button;
}

QPlainTextEdit* MakeReadOnlyField(QWidget* parent, int id) {
  auto* field = new QPlainTextEdit(parent);
  SetControlId(field, id);
  field->setReadOnly(true);
  field->setLineWrapMode(QPlainTextEdit::NoWrap);
  field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return field;
}

// The row is created without a parent: the caller has to add it to a layout or widget, which then
// owns it.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons) {
  auto* row = new QHBoxLayout;
  for (QPushButton* b : buttons) row->addWidget(b);
  // The stretch takes up the spare width, which keeps the buttons at the left.
  row->addStretch(1);
  return row;
}

EnterCancel EnterCancelRow(QDialog* dialog, int enterId, int cancelId) {
  QPushButton* enter = MakeButton(dialog, enterId, "~Eingabe");
  QPushButton* cancel = MakeButton(dialog, cancelId, "~Abbruch");
  enter->setDefault(true);
  // accept and reject are virtual: a dialog's own versions run.
  QObject::connect(enter, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return {enter, cancel, ButtonRow({enter, cancel})};
}

}  // namespace qvrx
