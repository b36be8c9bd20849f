/*
 * Moves the insertion point to the end first, because Insert works there.
 */
#include "core/DialogText.h"

#include "core/TextView.h"

namespace qvrx {

void AppendToDialogText(TextView& view, std::string_view text) {
  view.SetInsertionPoint(view.Length());
  view.Insert(text);
}

}  // namespace qvrx
