#include "files/ui/LogExtractDialog.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "core/ui/QtTextView.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "files/Logbook.h"

namespace qvrx {

namespace {
constexpr const char* kCannotOpenLog = "Tut mir leid, diese Datei kann nicht geöffnet werden.";
}

LogExtractDialog::LogExtractDialog(ProgramState& state, Prompts& prompts, QWidget* parent)
    : QDialog(parent) {
  SetControlId(this, kId);
  setWindowTitle(QStringLiteral("Logbuchauszug lesen (letzte 100 Zeilen)"));
  KeepTitleVisible(this);
  auto* layout = new QVBoxLayout(this);
  edit_ = new QPlainTextEdit(this);
  SetControlId(edit_, kText);
  edit_->setReadOnly(true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetFont(state.settings.DialogFont);
  edit_->setMinimumSize(edit_->fontMetrics().averageCharWidth() * 82,
                        edit_->fontMetrics().lineSpacing() * 20);
  layout->addWidget(edit_, 1);

  continue_ = new QPushButton(MenuText("~Weiter"), this);
  SetControlId(continue_, kContinue);
  continue_->setDefault(true);
  auto* row = new QHBoxLayout;
  row->addWidget(continue_);
  row->addStretch(1);
  layout->addLayout(row);
  connect(continue_, &QPushButton::clicked, this, [this] { done(1); });

  if (const auto extract = ReadLogExtract(kLogbookFile)) {
    view_->Insert(*extract);
    view_->SetInsertionPoint(1);
    edit_->ensureCursorVisible();
  } else {
    ShowError(prompts, kLogbookFile, kCannotOpenLog);
  }
  continue_->setFocus();
}

LogExtractDialog::~LogExtractDialog() = default;

void LogExtractDialog::reject() { done(1); }

void RunLogExtract(ProgramState& state, Prompts& prompts, QWidget* parent) {
  if (!FileExists(kLogbookFile)) {
    ShowError(prompts, kLogbookFile, kCannotOpenLog);
    return;
  }
  LogExtractDialog dialog(state, prompts, parent);
  dialog.exec();
}

}  // namespace qvrx
