// Small helpers on a channel's text view used throughout the sessions.
#pragma once

namespace qvrx {

class TextView;

// True when the anchor and the cursor of the view's selection differ.
bool HasSelection(const TextView& view);
// Collapses the selection at the end of the text.
void SetCursorToEnd(TextView& view);

}  // namespace qvrx
