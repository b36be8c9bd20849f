/*
 * Builds the form for the capture directories, backup switches and auto-save switches from the
 * settings and writes it back when confirmed. No widget pointers are kept: the controls get an id
 * when they are built, and accept() finds them again through Entry() and Box(). Confirming runs in
 * a fixed order: clean and store the values, prepare both directories, then test them, and it
 * closes the dialog only if both tests pass.
 */
#include "session/ui/CaptureSettingsDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/FileHelpers.h"
#include "core/Settings.h"
#include "core/ui/DialogParts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "session/CaptureGuard.h"

namespace qvrx {

namespace {

constexpr const char* kSevenPlusDirMissing =
    "Das angegebene Verzeichnis für 7plus-Dateien existiert nicht. Bitte geben Sie ein "
    "existierendes Verzeichnis oder \".\" fürs aktuelle Verzeichnis ein.\n\n";
constexpr const char* kGoTextDirMissing =
    "Das angegebene Verzeichnis für GoText-Dateien existiert nicht. Bitte geben Sie ein "
    "existierendes Verzeichnis oder \".\" fürs aktuelle Verzeichnis ein.\n\n";

QLineEdit* MakeEntry(QWidget* parent, int id, const std::string& text) {
  auto* entry = new QLineEdit(QString::fromStdString(text), parent);
  SetControlId(entry, id);
  entry->setMinimumWidth(260);
  return entry;
}

}  // namespace

CaptureSettingsDialog::CaptureSettingsDialog(Settings& settings, Prompts& prompts, QWidget* parent)
    : QDialog(parent), settings_(settings), prompts_(prompts) {
  setWindowTitle(QStringLiteral("GoText und 7plus-Einstellungen"));
  KeepTitleVisible(this);
  setMinimumWidth(440);  // room for the whole title in the frame

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Verzeichnis für 7plus-Files"), this));
  layout->addWidget(MakeEntry(this, kSevenPlusDir, settings.SevenPlusDir));
  layout->addWidget(
      MakeBox(this, kSevenPlusBackup, "Bac~kup, falls Datei vorhanden", settings.SevenPlusBackup));
  layout->addSpacing(6);
  layout->addWidget(new QLabel(QStringLiteral("Verzeichnis für GoText-Files"), this));
  layout->addWidget(MakeEntry(this, kGoTextDir, settings.GoTextDir));
  layout->addWidget(
      MakeBox(this, kGoTextBackup, "~Backup, falls Datei vorhanden", settings.GoTextBackup));

  auto* autoSave = new QGroupBox(QStringLiteral("Auto-Save"), this);
  auto* autoRow = new QHBoxLayout(autoSave);
  autoRow->addWidget(MakeBox(autoSave, kSevenPlusAutoSave, "~7plus", settings.SevenPlusAutoSave));
  autoRow->addWidget(MakeBox(autoSave, kGoTextAutoSave, "~GoText", settings.GoTextAutoSave));
  autoRow->addStretch(1);
  layout->addWidget(autoSave);

  // Shown, but without a function: this program runs no decoder.
  auto* decoder = new QGroupBox(QStringLiteral("7plus-Decodierprogramm"), this);
  auto* decoderColumn = new QVBoxLayout(decoder);
  // accept() does not read these two controls, so their fixed start values do not reach the
  // settings.
  decoderColumn->addWidget(MakeEntry(decoder, kDecoderProgram, ""));
  decoderColumn->addWidget(MakeBox(decoder, kAutoDecode, "automatisch ~decodieren", false));
  decoder->setEnabled(false);
  layout->addWidget(decoder);

  layout->addLayout(EnterCancelRow(this, kEnter, kCancel).row);
}

// The lookup has to reach below the dialog's direct children, because the auto-save and decoder
// controls are created inside group boxes.
QLineEdit* CaptureSettingsDialog::Entry(int id) const { return FindControl<QLineEdit>(this, id); }

QCheckBox* CaptureSettingsDialog::Box(int id) const { return FindControl<QCheckBox>(this, id); }

// The size check keeps the root directory: "/" stays "/", while "/data/7p/" becomes "/data/7p" and
// "a//" loses just one slash and becomes "a/".
std::string CaptureSettingsDialog::CleanDirectory(std::string dir) {
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) return std::string(1, '.');
  return dir;
}

void CaptureSettingsDialog::accept() {
  settings_.SevenPlusDir = CleanDirectory(Entry(kSevenPlusDir)->text().toStdString());
  settings_.GoTextDir = CleanDirectory(Entry(kGoTextDir)->text().toStdString());
  settings_.SevenPlusBackup = Box(kSevenPlusBackup)->isChecked() ? 1 : 0;
  settings_.GoTextBackup = Box(kGoTextBackup)->isChecked() ? 1 : 0;
  settings_.SevenPlusAutoSave = Box(kSevenPlusAutoSave)->isChecked() ? 1 : 0;
  settings_.GoTextAutoSave = Box(kGoTextAutoSave)->isChecked() ? 1 : 0;
  // A new station's default folders do not exist before the first capture; confirming them
  // makes them.
  PrepareCaptureDir(settings_.SevenPlusDir, kDefaultSevenPlusDir);
  // Both directories are prepared before the first test, so a failing 7plus directory does not
  // keep the GoText one from being prepared.
  PrepareCaptureDir(settings_.GoTextDir, kDefaultGoTextDir);
  // The first directory that fails is the one reported; the return leaves the dialog open, and the
  // next confirm stores and tests everything again.
  if (!TestDirectory(settings_.SevenPlusDir)) {
    ShowError(prompts_, settings_.SevenPlusDir, kSevenPlusDirMissing);
    return;
  }
  if (!TestDirectory(settings_.GoTextDir)) {
    ShowError(prompts_, settings_.GoTextDir, kGoTextDirMissing);
    return;
  }
  done(1);
}

// Nothing is written here, but values stored by an earlier confirm that failed its test are not
// rolled back.
void CaptureSettingsDialog::reject() { done(0); }

}  // namespace qvrx
