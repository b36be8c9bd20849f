// Appending to the multi-line text area of a dialog (the TNC initialisation dialog, the TNC
// answer window): the text always goes to the end, whatever the user selected meanwhile.
#pragma once

#include <string_view>

namespace qvrx {

class TextView;

// Collapses the selection at the end of the text and inserts `text` (code page 850) there.
void AppendToDialogText(TextView& view, std::string_view text);

}  // namespace qvrx
