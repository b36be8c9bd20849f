// The prompts as the program's Qt dialogs and message boxes, owned by a parent window.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <string>

#include "core/Prompts.h"
#include "core/Settings.h"

class QFileDialog;

namespace qvrx {

class ComNames;

// Name filters for a file mask's pattern that match it in either case, since Linux file names
// are case-sensitive and the program's masks are written in capitals: "*.TXT" gives
// "*.TXT (*.TXT *.txt)" followed by "Alle Dateien (*)".
QStringList FileFiltersForPattern(const QString& pattern);
// Points a file dialog at a mask such as "/home/op/TEXTE/*.TXT": its directory (the current
// one when the mask has none) and its pattern as the selected filter.
void PrepareFileDialog(QFileDialog& dialog, const std::string& mask);

class QtPrompts : public Prompts {
 public:
  // `settings` gives the information dialog's timeout; without it the timeout is 5 seconds.
  explicit QtPrompts(QWidget* parent = nullptr, const Settings* settings = nullptr);
  ~QtPrompts() override;

  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetSettings(const Settings* settings) { settings_ = settings; }
  // The devices behind COM1..COM4, shown in the port dialog, which stores a picked one there.
  void SetComNames(ComNames* names) { names_ = names; }

  void Message(const std::string& title, const std::string& text, BoxIcon icon) override;
  bool YesNo(const std::string& title, const std::string& text) override;
  void Information(const std::string& title, const std::string& heading,
                   const std::string& text) override;
  bool OpenFile(const std::string& title, const std::string& mask, std::string& result) override;
  bool SaveAsFile(const std::string& title, const std::string& mask, std::string& result) override;
  int FileExists(const std::string& fileName) override;
  bool FileName(const std::string& title, std::string& name, bool wordWrapEnabled,
                int& saveWordWrap) override;
  bool LineInput(const std::string& title, std::string& text) override;
  bool PortParameters(Settings& settings) override;
  bool FirstRunPortParameters(Settings& settings) override;
  void BusyPointer(bool busy) override;

 private:
  bool RunFileDialog(bool save, const std::string& title, const std::string& mask,
                     std::string& result);

  QPointer<QWidget> parent_;
  const Settings* settings_;
  ComNames* names_ = nullptr;
  bool busy_ = false;
};

}  // namespace qvrx
