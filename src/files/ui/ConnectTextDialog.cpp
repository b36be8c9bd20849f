/*
 * Edits the choice of connect text on a working copy. ChooseFile changes only the working name and
 * shows it through ShowPreview; Enter writes name and switch to the settings together, so
 * cancelling leaves both settings as they were.
 */
#include "files/ui/ConnectTextDialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/ui/DialogParts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "files/ConnectText.h"

namespace qvrx {

ConnectTextDialog::ConnectTextDialog(ProgramState& state, Prompts& prompts, QWidget* parent)
    : QDialog(parent), state_(state), prompts_(prompts), name_(state.settings.ConnectTextFile) {
  SetControlId(this, kId);
  setWindowTitle(QStringLiteral("Connect-Text"));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(QStringLiteral("Datei: "), this));
  fileLabel_ = new QLabel(this);
  SetControlId(fileLabel_, kFileName);
  // Without this QLabel guesses the format, and a file name that looks like markup would be
  // rendered as such.
  fileLabel_->setTextFormat(Qt::PlainText);
  fileRow->addWidget(fileLabel_, 1);
  layout->addLayout(fileRow);

  edit_ = MakeReadOnlyField(this, kPreview);
  view_ = std::make_unique<QtTextView>(edit_);
  // Set before the minimum size is computed, since the 82 by 16 character cells below come from
  // the field's font metrics.
  view_->SetFont(state.settings.DialogFont);
  edit_->setMinimumSize(edit_->fontMetrics().averageCharWidth() * 82,
                        edit_->fontMetrics().lineSpacing() * 16);
  layout->addWidget(edit_, 1);

  auto makeButton = [this](int id, const char* text) {
    auto* b = new QPushButton(MenuText(text), this);
    SetControlId(b, id);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would then press whichever
    // has the focus. With this off, Enter stays with "~Eingabe".
    b->setAutoDefault(false);
    return b;
  };
  enter_ = makeButton(kEnter, "~Eingabe");
  choose_ = makeButton(kChooseFile, "~Datei wählen");
  cancel_ = makeButton(kCancel, "~Abbruch");
  enter_->setDefault(true);
  active_ = new QCheckBox(MenuText("a~ktiv "), this);
  SetControlId(active_, kActive);
  active_->setChecked(state.settings.ConnectTextActive != 0);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {enter_, choose_, cancel_}) row->addWidget(b);
  row->addStretch(1);
  row->addWidget(active_);
  layout->addLayout(row);

  connect(enter_, &QPushButton::clicked, this, &ConnectTextDialog::Enter);
  connect(choose_, &QPushButton::clicked, this, &ConnectTextDialog::ChooseFile);
  connect(cancel_, &QPushButton::clicked, this, &ConnectTextDialog::reject);

  // Needs the label, the field and the view, so it comes after they are built.
  ShowPreview();
  enter_->setFocus();
}

// Defined here because the header only forward-declares QtTextView, and unique_ptr needs the
// complete type to delete it.
ConnectTextDialog::~ConnectTextDialog() = default;

void ConnectTextDialog::ShowPreview() {
  fileLabel_->setText(QString::fromStdString(name_));
  // A file that cannot be read leaves the preview as it was.
  const std::optional<std::string> text = ReadConnectTextPreview(name_);
  if (!text) return;
  view_->SetText("");
  view_->Insert(*text);
  // Moves the cursor back to the beginning after the insertion, so that the next line scrolls to
  // the start of the file and not to its end.
  view_->SetInsertionPoint(1);
  edit_->ensureCursorVisible();
}

void ConnectTextDialog::ChooseFile() {
  std::string chosen;
  // A cancelled choice returns here, with the working name and the preview untouched.
  if (!OpenFileDlg(prompts_, chosen, kConnectTextTitle, state_.ConnectTextMask)) return;
  name_ = chosen;
  ShowPreview();
}

void ConnectTextDialog::Enter() {
  state_.settings.ConnectTextActive = active_->isChecked() ? 1 : 0;
  state_.settings.ConnectTextFile = name_;
  done(1);
}

}  // namespace qvrx
