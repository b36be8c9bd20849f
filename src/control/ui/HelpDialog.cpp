#include "control/ui/HelpDialog.h"

#include <QPlainTextEdit>
#include <cstdio>

#include "control/ControlCommands.h"
#include "core/Settings.h"
#include "core/Texts.h"
#include "core/ui/QtTextView.h"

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
    : TextPageDialog(QString::fromUtf8(kHostModeHelpTitle), settings.DialogFont, 76, 22, parent) {
  TextField()->setFrameShape(QFrame::Box);
  ShowText(InsertHelpFile(kHostModeHelpFile, View()), prompts, kHostModeHelpFile, kCannotOpenText);
}

}  // namespace qvrx
