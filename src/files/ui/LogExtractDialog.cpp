/*
 * Shows the end of the logbook in a dialog: RunLogExtract first tests that the file is there and
 * only then builds LogExtractDialog, whose constructor reads the text.
 */
#include "files/ui/LogExtractDialog.h"

#include "control/ControlCommands.h"
#include "core/FileHelpers.h"
#include "core/LinkShared.h"
#include "core/ui/QtTextView.h"
#include "files/Logbook.h"

namespace qvrx {

LogExtractDialog::LogExtractDialog(LinkShared& state, Prompts& prompts, QWidget* parent)
    : TextPageDialog(QStringLiteral("Logbuchauszug lesen (letzte 100 Zeilen)"),
                     state.settings.DialogFont, 82, 20, parent) {
  // The file can vanish after the test in RunLogExtract, so a failed read is handled here as well:
  // nothing is inserted.
  const auto extract = ReadLogExtract(kLogbookFile);
  if (extract) View().Insert(*extract);
  ShowText(extract.has_value(), prompts, kLogbookFile, kCannotOpenText);
}

void RunLogExtract(LinkShared& state, Prompts& prompts, QWidget* parent) {
  if (!FileExists(kLogbookFile)) {
    ShowError(prompts, kLogbookFile, kCannotOpenText);
    return;
  }
  LogExtractDialog dialog(state, prompts, parent);
  dialog.exec();
}

}  // namespace qvrx
