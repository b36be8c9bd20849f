// Dialog 589 "Hilfe zum Hostmode": HOSTMODE.HLP in a read-only field with the dialog font, and
// "~Weiter". It reads the file once when it opens.
#pragma once

#include "core/ui/TextPageDialog.h"

namespace qvrx {

class Prompts;
struct Settings;

inline constexpr const char* kHostModeHelpTitle = "Hilfe zum Hostmode";

class HelpDialog : public TextPageDialog {
  Q_OBJECT
 public:
  // `settings` (DialogFont) and `prompts` must outlive the constructor.
  HelpDialog(const Settings& settings, Prompts& prompts, QWidget* parent = nullptr);
};

}  // namespace qvrx
