// Dialog 780 "GoText und 7plus-Einstellungen": the directories of saved 7plus and GoText
// files, their backup switches and the two auto-save switches. "Eingabe" stores everything,
// then tests that a file can be created in each directory; a directory that fails keeps the
// dialog open with a message box (what was stored stays stored). "Abbruch" closes it.
// The group "7plus-Decodierprogramm" is shown disabled; it has no function.
#pragma once

#include <QDialog>
#include <string>

class QCheckBox;
class QLineEdit;

namespace qvrx {

class Prompts;
struct Settings;

class CaptureSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 780;
  static constexpr int kSevenPlusDir = 551;
  static constexpr int kSevenPlusBackup = 782;
  static constexpr int kGoTextDir = 792;
  static constexpr int kGoTextBackup = 784;
  static constexpr int kSevenPlusAutoSave = 790;
  static constexpr int kGoTextAutoSave = 791;
  static constexpr int kDecoderProgram = 793;  // disabled
  static constexpr int kAutoDecode = 794;      // disabled
  static constexpr int kEnter = 501;
  static constexpr int kCancel = 513;

  CaptureSettingsDialog(Settings& settings, Prompts& prompts, QWidget* parent = nullptr);

  QLineEdit* Entry(int id) const;
  QCheckBox* Box(int id) const;

  // The directory as it is stored: empty becomes ".", one trailing "/" goes.
  static std::string CleanDirectory(std::string dir);

 public slots:
  void accept() override;
  void reject() override;

 private:
  Settings& settings_;
  Prompts& prompts_;
};

}  // namespace qvrx
