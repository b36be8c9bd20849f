/*
 * Lays out a read-only text field above one button and ends with result 1, whether by the button
 * or by reject. The constructor is protected, so a derived class passes title, font and size. Once
 * its text is in, it calls ShowText to report how the reading went.
 */
#include "core/ui/TextPageDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/FileHelpers.h"
#include "core/ui/DialogParts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

TextPageDialog::TextPageDialog(const QString& title, const FontAttrs& font, int columns, int lines,
                               QWidget* parent)
    : QDialog(parent) {
  SetControlId(this, kId);
  setWindowTitle(title);
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  edit_ = MakeReadOnlyField(this, kText);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetFont(font);
  // Measured after SetFont: at 8 pixels a character, 80 columns ask for 640 pixels.
  edit_->setMinimumSize(edit_->fontMetrics().averageCharWidth() * columns,
                        edit_->fontMetrics().lineSpacing() * lines);
  layout->addWidget(edit_, 1);

  continue_ = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(continue_, kContinue);
  continue_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(continue_);
  row->addStretch(1);
  layout->addLayout(row);
  connect(continue_, &QPushButton::clicked, this, [this] { done(1); });
}

// Defined here because the header only declares QtTextView, and unique_ptr needs the whole type to
// delete it.
TextPageDialog::~TextPageDialog() = default;

void TextPageDialog::ShowText(bool read, Prompts& prompts, const char* file,
                              const char* cannotOpen) {
  if (read) {
    view_->SetInsertionPoint(1);
    edit_->ensureCursorVisible();
  } else {
    ShowError(prompts, file, cannotOpen);
  }
  continue_->setFocus();
}

void TextPageDialog::reject() { done(1); }

}  // namespace qvrx
