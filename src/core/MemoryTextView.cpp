/*
 * Gives a text view without a window its behaviour by passing text and selection changes on to the
 * line store. The view itself keeps only the scroll position and the colours, and an insert or a
 * new text corrects the scroll position after the store has changed.
 */
#include "core/MemoryTextView.h"

#include <algorithm>

namespace qvrx {

std::string NormalizeLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair, so "a\r\nb\rc" becomes "a\nb\nc".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void MemoryTextView::SetInsertionPoint(int pos) { store_.SetSelection(pos, pos); }

void MemoryTextView::GetSelection(int& anchor, int& cursor) const {
  anchor = store_.Anchor();
  cursor = store_.Cursor();
}

void MemoryTextView::SetSelection(int anchor, int cursor) { store_.SetSelection(anchor, cursor); }

void MemoryTextView::SetFirstVisibleChar(int pos) { firstVisible_ = store_.Clamp(pos); }

void MemoryTextView::InsertAs(std::string_view text, Charset charset) {
  // Length() is read after the insert, so the cap uses the new text.
  if (store_.InsertAs(text, charset).done) firstVisible_ = std::min(firstVisible_, Length());
}

void MemoryTextView::SetText(std::string_view text) {
  store_.SetText(text);
  firstVisible_ = 0;
}

void MemoryTextView::SetColors(std::int32_t textColor, std::int32_t backColor) {
  textColor_ = textColor;
  backColor_ = backColor;
}

}  // namespace qvrx
