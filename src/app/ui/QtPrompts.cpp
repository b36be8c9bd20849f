/*
 * Shows each prompt as a dialog on the stack and blocks in its exec() until the user answers,
 * while Qt keeps delivering events such as timers to the rest of the program. Texts come in as
 * UTF-8 std::string and are converted to QString at this boundary. Both file prompts share
 * RunFileDialog, which has PrepareFileDialog split the mask into a start directory and name
 * filters. The file, name and line prompts write to their output parameters only after acceptance,
 * so a cancelled prompt leaves the caller's values as they were. The parent is held weakly: once
 * that window is destroyed, later dialogs simply open without one.
 */
#include "app/ui/QtPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/ui/FileDialogs.h"
#include "core/ui/TitleWidth.h"
#include "hostlink/ui/PortDialog.h"
#include "session/ui/InfoDialog.h"

namespace qvrx {

namespace {

constexpr int kDefaultDialogTimeoutSec = 5;

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::Information:
      return QMessageBox::Information;
    case BoxIcon::Warning:
      return QMessageBox::Warning;
    case BoxIcon::Question:
      return QMessageBox::Question;
  }
  // Reached only by a value outside the four enumerators.
  return QMessageBox::NoIcon;
}

QString AllFilesFilter() { return QStringLiteral("Alle Dateien (*)"); }

}  // namespace

// The list is never empty, so a caller may take front() as the preselected filter. Duplicates are
// dropped: "*.TXT" yields two variants, while the mixed "*.Txt" yields "*.Txt *.txt *.TXT".
QStringList FileFiltersForPattern(const QString& pattern) {
  if (pattern.isEmpty() || pattern == u"*") return {AllFilesFilter()};
  QStringList variants{pattern};
  for (const QString& v : {pattern.toLower(), pattern.toUpper()})
    if (!variants.contains(v)) variants << v;
  return {pattern + QStringLiteral(" (") + variants.join(u' ') + u')', AllFilesFilter()};
}

void PrepareFileDialog(QFileDialog& dialog, const std::string& mask) {
  const QString m = QString::fromStdString(mask);
  const qsizetype slash = m.lastIndexOf(u'/');
  QString dir = slash >= 0 ? m.left(slash) : QString();
  const QString pattern = slash >= 0 ? m.mid(slash + 1) : m;
  if (slash == 0) dir = QStringLiteral("/");
  // A relative directory is resolved against the current one; an absolute one passes through
  // unchanged.
  dialog.setDirectory(
      QDir(QDir::current().absoluteFilePath(dir.isEmpty() ? "." : dir)).absolutePath());
  const bool wildcard = pattern.contains(u'*') || pattern.contains(u'?');
  // A plain name gets only the all-files filter, so the filter cannot hide the file that is
  // preselected below.
  const QStringList filters = FileFiltersForPattern(wildcard ? pattern : QString());
  dialog.setNameFilters(filters);
  dialog.selectNameFilter(filters.front());
  if (!wildcard && !pattern.isEmpty()) dialog.selectFile(pattern);  // a plain name: preselect it
}

QtPrompts::QtPrompts(QWidget* parent, const Settings* settings)
    : parent_(parent), settings_(settings) {}

QtPrompts::~QtPrompts() {
  // The override cursor belongs to the whole application and would outlast this object.
  if (busy_) QApplication::restoreOverrideCursor();
}

void QtPrompts::Message(const std::string& title, const std::string& text, BoxIcon icon) {
  QMessageBox box(ToQtIcon(icon), QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  // Without this Qt guesses the format, and a text that looks like HTML would be rendered as
  // markup.
  box.setTextFormat(Qt::PlainText);
  KeepTitleVisible(&box);
  box.exec();
}

bool QtPrompts::YesNo(const std::string& title, const std::string& text) {
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title),
                  QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent_);
  box.setTextFormat(Qt::PlainText);
  KeepTitleVisible(&box);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape or closing the box counts as No, although Enter means Yes.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void QtPrompts::Information(const std::string& title, const std::string& heading,
                            const std::string& text) {
  // Read anew for each box, so a changed timeout applies from the next one on.
  const int timeout = settings_ ? settings_->DialogTimeoutSec : kDefaultDialogTimeoutSec;
  InfoDialog dialog(title, heading, text, timeout, parent_);
  dialog.exec();
}

bool QtPrompts::RunFileDialog(bool save, const std::string& title, const std::string& mask,
                              std::string& result) {
  QFileDialog dialog(parent_, QString::fromStdString(title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The program asks its own question (append, overwrite, cancel) before it writes.
  if (save) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  PrepareFileDialog(dialog, mask);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.front().isEmpty()) return false;
  result = QFileInfo(files.front()).absoluteFilePath().toStdString();
  return true;
}

bool QtPrompts::OpenFile(const std::string& title, const std::string& mask, std::string& result) {
  return RunFileDialog(false, title, mask, result);
}

bool QtPrompts::SaveAsFile(const std::string& title, const std::string& mask, std::string& result) {
  return RunFileDialog(true, title, mask, result);
}

int QtPrompts::FileExists(const std::string& fileName) {
  FileExistsDialog dialog(fileName, parent_);
  const int r = dialog.exec();
  // Any result other than append or overwrite counts as cancel, so an unexpected one cannot lead
  // to writing.
  return r == kBtnAppend || r == kBtnOverwrite ? r : kBtnCancel;
}

bool QtPrompts::FileName(const std::string& title, std::string& name, bool wordWrapEnabled,
                         int& saveWordWrap) {
  FileNameDialog dialog(title, name, wordWrapEnabled, saveWordWrap, parent_);
  if (dialog.exec() != 1) return false;
  name = dialog.Name();
  saveWordWrap = dialog.SaveWordWrap();
  return true;
}

bool QtPrompts::LineInput(const std::string& title, std::string& text) {
  LineInputDialog dialog(title, text, parent_);
  if (dialog.exec() != 1) return false;
  text = dialog.Text();
  return true;
}

bool QtPrompts::PortParameters(Settings& settings) {
  PortDialog dialog(settings, names_, parent_);
  return dialog.exec() == 1;
}

bool QtPrompts::FirstRunPortParameters(Settings& settings) {
  PortDialog dialog(settings, names_, parent_);
  // Must come before exec(), which returns only when the dialog is finished.
  dialog.PreselectForFirstRun();
  return dialog.exec() == 1;
}

void QtPrompts::BusyPointer(bool busy) {
  // A state, not a stack: the pointer is the wait pointer or the arrow, whatever came before.
  if (busy == busy_) return;
  // Qt stacks override cursors, so repeated calls must not push again: true, true, false pushes
  // once and pops once.
  busy_ = busy;
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace qvrx
