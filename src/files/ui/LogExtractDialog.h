// Dialog 589 as the log extract: the last 100 lines of QVRX.LOG in a read-only field with the
// dialog font, and "~Weiter". It reads the file once when it opens.
#pragma once

#include "core/ui/TextPageDialog.h"

namespace qvrx {

class Prompts;
struct LinkShared;

class LogExtractDialog : public TextPageDialog {
  Q_OBJECT
 public:
  // `state` (DialogFont) and `prompts` must outlive the constructor.
  LogExtractDialog(LinkShared& state, Prompts& prompts, QWidget* parent = nullptr);
};

// cmd::kLogExtract "Logbuch~auszug lesen": the dialog when QVRX.LOG can be opened, otherwise the
// box that says it cannot.
void RunLogExtract(LinkShared& state, Prompts& prompts, QWidget* parent);

}  // namespace qvrx
