#include "control/ui/HelpDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "control/ControlCommands.h"
#include "core/FileHelpers.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/ui/Fonts.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// Inserts the file line by line, each read into a buffer of 255 characters as the help text
// was written for; false when it cannot be opened.
bool InsertHelpFile(const char* name, TextView& view) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return false;
  char line[255];
  while (true) {
    line[0] = '\0';
    if (!std::fgets(line, sizeof line, f)) break;
    view.Insert(line);
  }
  std::fclose(f);
  return true;
}

}  // namespace

HelpDialog::HelpDialog(const Settings& settings, Prompts& prompts, QWidget* parent)
    : QDialog(parent) {
  SetControlId(this, kId);
  setWindowTitle(QString::fromUtf8(kHostModeHelpTitle));
  auto* layout = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  SetControlId(edit_, kText);
  edit_->setReadOnly(true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setFrameShape(QFrame::Box);
  view_ = std::make_unique<QtTextView>(edit_);
  SetFont(*view_, settings.DialogFont);
  edit_->setMinimumSize(edit_->fontMetrics().averageCharWidth() * 76,
                        edit_->fontMetrics().lineSpacing() * 22);
  layout->addWidget(edit_, 1);

  continue_ = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(continue_, kContinue);
  continue_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(continue_);
  row->addStretch(1);
  layout->addLayout(row);
  connect(continue_, &QPushButton::clicked, this, [this] { done(1); });

  if (InsertHelpFile(kHostModeHelpFile, *view_)) {
    view_->SetInsertionPoint(1);
    edit_->ensureCursorVisible();
  } else {
    ShowError(prompts, kHostModeHelpFile, kCannotOpenText);
  }
  KeepTitleVisible(this);
  continue_->setFocus();
}

HelpDialog::~HelpDialog() = default;

void HelpDialog::reject() { done(1); }

}  // namespace qvrx
