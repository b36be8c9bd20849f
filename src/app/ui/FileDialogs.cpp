/*
 * Builds three small modal-style dialogs from shared helpers and reports each outcome through the
 * dialog's result code. The file-exists dialog ends with the id of the pressed button, while the
 * two entry dialogs end with 1 once a non-empty text is accepted. Both entry dialogs first create
 * the field with its preset text and then the button row, which needs that field to enable its
 * default button. The caller reads the entry after the dialog has ended.
 */
#include "app/ui/FileDialogs.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

QLabel* MakeLabel(QWidget* parent, const char* text) {
  return new QLabel(QString::fromUtf8(text), parent);
}

// "~Eingabe" only while the entry holds something.
void EnableWhileNotEmpty(QLineEdit* entry, QPushButton* ok) {
  // Set once by hand, because the preset text was entered before the connection below and sends no
  // further signal.
  ok->setEnabled(!entry->text().isEmpty());
  QObject::connect(entry, &QLineEdit::textChanged, ok,
                   [entry, ok] { ok->setEnabled(!entry->text().isEmpty()); });
}

// The labelled entry field of dialogs 590 and 619 (id 551), started with `text`.
QLineEdit* AddEntryRow(QDialog* dialog, QVBoxLayout* layout, const char* labelText, int id,
                       int maxLength, int widthChars, const std::string& text) {
  auto* row = new QHBoxLayout;
  QLabel* label = MakeLabel(dialog, labelText);
  auto* entry = new QLineEdit(dialog);
  SetControlId(entry, id);
  // The limit comes before the text, so a longer preset is cut as well: with 80, a name of 100
  // characters keeps its first 80.
  entry->setMaxLength(maxLength);
  // Only a lower bound for the width: 40 characters averaging 7 pixels give 280, and the stretch
  // factor lets the field grow beyond that.
  entry->setMinimumWidth(entry->fontMetrics().averageCharWidth() * widthChars);
  entry->setText(QString::fromStdString(text));
  label->setBuddy(entry);
  row->addWidget(label);
  row->addWidget(entry, 1);
  layout->addLayout(row);
  return entry;
}

// "~Eingabe" (the default button, enabled only while the entry is not empty) and "~Abbruch".
void AddEingabeAbbruch(QDialog* dialog, QVBoxLayout* layout, QLineEdit* entry, int okId,
                       int cancelId, QPushButton*& ok, QPushButton*& cancel) {
  const EnterCancel buttons = EnterCancelRow(dialog, okId, cancelId);
  ok = buttons.enter;
  cancel = buttons.cancel;
  layout->addLayout(buttons.row);
  EnableWhileNotEmpty(entry, ok);
  // With the preset text selected, the first key typed replaces all of it.
  entry->setFocus();
  entry->selectAll();
}

}  // namespace

// --- 696 -------------------------------------------------------------------------------------

FileExistsDialog::FileExistsDialog(const std::string& fileName, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromStdString(fileName));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeLabel(this, " Achtung: "));
  layout->addWidget(MakeLabel(this, " Die angegebene Datei existiert bereits ! "));
  layout->addWidget(MakeLabel(this, " Wie soll es jetzt weitergehen ? "));
  QPushButton* append = MakeButton(this, kAppend, "An~hängen");
  QPushButton* overwrite = MakeButton(this, kOverwrite, "~Überschreiben");
  QPushButton* cancel = MakeButton(this, kCancel, "~Abbrechen");
  // Return without another choice ends the dialog with kAppend (695).
  append->setDefault(true);
  layout->addLayout(ButtonRow({append, overwrite, cancel}));
  for (QPushButton* b : {append, overwrite, cancel}) {
    // Copied into the lambda, so each button ends the dialog with its own id as the result.
    const int id = ControlId(b);
    connect(b, &QPushButton::clicked, this, [this, id] { done(id); });
  }
  append->setFocus();
}

QPushButton* FileExistsDialog::Button(int id) const { return FindControl<QPushButton>(this, id); }

// QDialog would end with 0 here, which is none of the button ids; this way Escape and closing the
// window give the same result as the cancel button.
void FileExistsDialog::reject() { done(kCancel); }

// --- 590 -------------------------------------------------------------------------------------

FileNameDialog::FileNameDialog(const std::string& title, const std::string& name,
                               bool wordWrapEnabled, int saveWordWrap, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title.empty() ? QStringLiteral("ASCII-Datei speichern")
                               : QString::fromStdString(title));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  entry_ = AddEntryRow(this, layout, "Dateiname ", kEntry, kMaxName, 40, name);

  wordWrap_ = new QCheckBox(MenuText("~Wortumbruch speichern"), this);
  SetControlId(wordWrap_, kWordWrap);
  // Only 1 ticks the box; a 2, for instance, leaves it clear and comes back from SaveWordWrap as
  // 0.
  wordWrap_->setChecked(saveWordWrap == 1);
  // A disabled box keeps its tick, so SaveWordWrap still returns the 0 or 1 that was passed in.
  wordWrap_->setEnabled(wordWrapEnabled);
  layout->addWidget(wordWrap_);

  AddEingabeAbbruch(this, layout, entry_, kOk, kCancel, ok_, cancel_);
}

// kMaxName counts UTF-16 units, not bytes: 80 umlauts come back as 160 bytes of UTF-8.
std::string FileNameDialog::Name() const { return entry_->text().toStdString(); }

int FileNameDialog::SaveWordWrap() const { return wordWrap_->isChecked() ? 1 : 0; }

void FileNameDialog::accept() {
  // The disabled button doesn't cover direct calls of this slot, so an empty entry is turned away
  // here too and the dialog stays open.
  if (entry_->text().isEmpty()) return;
  // The result is 1, not the button id kOk (501).
  done(1);
}

// --- 619 -------------------------------------------------------------------------------------

LineInputDialog::LineInputDialog(const std::string& title, const std::string& text, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(title.empty() ? QStringLiteral("Rufzeichen suchen")
                               : QString::fromStdString(title));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  entry_ = AddEntryRow(this, layout, " Rufzeichen ", kEntry, kMaxText, 24, text);
  AddEingabeAbbruch(this, layout, entry_, kOk, kCancel, ok_, cancel_);
}

std::string LineInputDialog::Text() const { return entry_->text().toStdString(); }

void LineInputDialog::accept() {
  // As in FileNameDialog, an empty entry keeps the dialog open, so a result of 1 means there is
  // text.
  if (entry_->text().isEmpty()) return;
  done(1);
}

}  // namespace qvrx
