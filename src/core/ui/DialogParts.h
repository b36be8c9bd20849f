// Controls that many dialogs build the same way: check boxes, buttons and read-only text fields
// with their resource ids, and the row of "~Eingabe" and "~Abbruch" at a dialog's foot.
#pragma once

#include <initializer_list>

class QCheckBox;
class QDialog;
class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace qvrx {

// A check box with the resource text `text` ("~" marks the mnemonic).
QCheckBox* MakeBox(QWidget* parent, int id, const char* text, bool checked);
QPushButton* MakeButton(QWidget* parent, int id, const char* text);
// A multi-line field that shows text: read-only, lines unwrapped, both scroll bars always on.
QPlainTextEdit* MakeReadOnlyField(QWidget* parent, int id);

// `buttons` side by side at the left of a row.
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

// "~Eingabe" (the default button; accepts the dialog) and "~Abbruch" (rejects it) in a row.
struct EnterCancel {
  QPushButton* enter;
  QPushButton* cancel;
  QHBoxLayout* row;
};
EnterCancel EnterCancelRow(QDialog* dialog, int enterId, int cancelId);

}  // namespace qvrx
