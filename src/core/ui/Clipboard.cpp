/*
 * Moves text between a TextView and the Qt clipboard, converting between code page 850 and Unicode
 * on the way. BlockToClipboard wraps CopySelectionToClipboard and adds the messages, so callers
 * wanting a silent copy use the latter directly.
 */
#include "core/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/FileHelpers.h"
#include "core/Prompts.h"
#include "core/TextView.h"
#include "core/ui/UiText.h"

namespace qvrx {

int ClipboardTextLength() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return 0;
  // QString counts UTF-16 units, so a character outside the basic plane counts as two.
  return static_cast<int>(clipboard->text().size());
}

bool CopySelectionToClipboard(const TextView& control, QClipboard::Mode mode) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard || control.ExportSelection().empty()) return false;
  if (mode == QClipboard::Selection && !clipboard->supportsSelection()) return false;
  // The characters the window shows, with the system's LF line ends.
  clipboard->setText(QString::fromStdString(control.SelectionAsShown()), mode);
  return true;
}

bool BlockToClipboard(TextView& control, Prompts& prompts) {
  int anchor = 0, cursor = 0;
  control.GetSelection(anchor, cursor);
  // The cursor lies before the anchor when the text was marked backwards: anchor 40 and cursor 12
  // give 28.
  const unsigned long size = static_cast<unsigned long>(std::abs(cursor - anchor));
  if (!CopySelectionToClipboard(control)) {
    ShowError(prompts, kNoBlockTitle, kNoBlockText);
    return false;
  }
  char line[64];
  std::snprintf(line, sizeof line, kBlockSizeText, size);
  prompts.Information(kBlockCopiedTitle, kBlockCopiedText, line);
  return true;
}

bool PasteFromClipboard(TextView& control, Prompts& prompts) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QString text = clipboard ? clipboard->text() : QString();
  // A read-only control is refused with the same message as an empty clipboard, before Insert is
  // reached.
  if (text.isEmpty() || control.ReadOnly()) {
    prompts.Message(kNoClipboardTextTitle, kNoClipboardText, BoxIcon::Error);
    return false;
  }
  control.Insert(ToCp850(text));
  return true;
}

}  // namespace qvrx
