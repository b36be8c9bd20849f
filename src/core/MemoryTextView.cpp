/*
 * Keeps a view's text as the bytes it was given and converts line ends only on the way out, so
 * positions stay byte offsets. Insertion point and selection share anchor_ and cursor_; the
 * setters clamp them to the text, which Insert and ExportSelection rely on when they cut it.
 * Insert and SetText hold new text to the limit and mark the view changed.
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
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// One byte is replaced by one byte, so a position in the result is the same position in the stored
// text.
std::string ViewText(std::string_view stored) {
  std::string out(stored);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) out[i] = '\n';
  return out;
}

std::string ExportLineEnds(std::string_view stored, bool afterCr) {
  std::string out;
  out.reserve(stored.size() + stored.size() / 16);
  for (char c : stored) {
    if (c == '\r') {
      out += "\r\n";
    } else if (c == '\n') {
      // With afterCr set, the LF belongs to a pair whose CR has already given the line end,
      // perhaps in the export before this one.
      if (!afterCr) out += "\r\n";
    } else {
      out += c;
    }
    afterCr = c == '\r';
  }
  return out;
}

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int MemoryTextView::Clamp(int pos) const { return std::clamp(pos, 0, Length()); }

void MemoryTextView::SetTextLimit(int limit) { limit_ = std::max(0, limit); }

void MemoryTextView::SetInsertionPoint(int pos) { anchor_ = cursor_ = Clamp(pos); }

void MemoryTextView::GetSelection(int& anchor, int& cursor) const {
  anchor = anchor_;
  cursor = cursor_;
}

void MemoryTextView::SetSelection(int anchor, int cursor) {
  anchor_ = Clamp(anchor);
  cursor_ = Clamp(cursor);
}

void MemoryTextView::SetFirstVisibleChar(int pos) { firstVisible_ = Clamp(pos); }

void MemoryTextView::Insert(std::string_view text) {
  std::string add(text);
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  // The selection's length counts as free: limit 10, length 8 and 3 selected leave room for 5.
  // SetTextLimit does not shorten the text, so the difference can be negative and is held at 0.
  const int room = std::max(0, limit_ - (Length() - (to - from)));
  if (static_cast<int>(add.size()) > room) add.resize(static_cast<std::size_t>(room));
  // Empty text still deletes a selection; without one nothing changes, and changed_ stays as it
  // was.
  if (add.empty() && from == to) return;
  text_.replace(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from), add);
  anchor_ = cursor_ = from + static_cast<int>(add.size());
  firstVisible_ = std::min(firstVisible_, Length());
  changed_ = true;
}

void MemoryTextView::SetText(std::string_view text) {
  text_ = text;
  if (static_cast<int>(text_.size()) > limit_) text_.resize(static_cast<std::size_t>(limit_));
  anchor_ = cursor_ = firstVisible_ = 0;
  changed_ = true;
}

std::string MemoryTextView::ExportSelection() const {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  return ExportLineEnds(std::string_view(text_).substr(static_cast<std::size_t>(from),
                                                       static_cast<std::size_t>(to - from)),
                        from > 0 && text_[static_cast<std::size_t>(from) - 1] == '\r');
}

void MemoryTextView::SetColors(std::int32_t textColor, std::int32_t backColor) {
  textColor_ = textColor;
  backColor_ = backColor;
}

}  // namespace qvrx
