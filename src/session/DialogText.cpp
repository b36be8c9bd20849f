/*
 * Appends text to a view, whatever its insertion point was before.
 */
#include "session/DialogText.h"

#include "app/TextView.h"

namespace qvrx {

void AppendToDialogText(TextView& view, std::string_view text) {
  view.SetInsertionPoint(view.Length());
  view.Insert(text);
}

}  // namespace qvrx
