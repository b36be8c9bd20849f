/*
 * Answers whether a view has text selected and moves its cursor behind the text.
 */
#include "session/ViewHelpers.h"

#include "core/TextView.h"

namespace qvrx {

bool HasSelection(const TextView& view) {
  int anchor = 0, cursor = 0;
  view.GetSelection(anchor, cursor);
  return anchor != cursor;
}

void SetCursorToEnd(TextView& view) { view.SetInsertionPoint(view.Length()); }

}  // namespace qvrx
