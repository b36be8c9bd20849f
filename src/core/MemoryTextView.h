// A text view held in a plain string: the same behaviour as the Qt view without a window, for
// logic that works on a text view and for its tests.
#pragma once

#include <string>
#include <string_view>

#include "core/TextView.h"

namespace qvrx {

// The text limit of a new view, for either kind: callers set their own.
inline constexpr int kDefaultTextLimit = 65535;

// CR LF and a lone CR become LF, e.g. to compare a view's text line by line.
std::string NormalizeLineEnds(std::string_view text);
// LF -> CR LF, as a text file is written.
std::string ToCrLf(std::string_view text);

// Line ends in a text view. Every byte given to a view stays one character position: a CR, a
// LF or the pair CR LF each end one line, and the LF of a pair is kept as a position of its own
// that shows nothing. Text() gives the bytes back with LF line ends, keeping the CR of a pair
// (so StripCR leaves one LF per line); ExportSelection() gives CR LF once per line end.
std::string ViewText(std::string_view stored);
std::string ExportLineEnds(std::string_view stored, bool afterCr);

class MemoryTextView : public TextView {
 public:
  MemoryTextView() = default;

  int TextLimit() const override { return limit_; }
  void SetTextLimit(int limit) override;
  int Length() const override { return static_cast<int>(text_.size()); }

  int InsertionPoint() const override { return cursor_; }
  void SetInsertionPoint(int pos) override;
  void GetSelection(int& anchor, int& cursor) const override;
  void SetSelection(int anchor, int cursor) override;
  // Only remembered: a string has no window to scroll.
  int FirstVisibleChar() const override { return firstVisible_; }
  void SetFirstVisibleChar(int pos) override;

  void Insert(std::string_view text) override;
  void SetText(std::string_view text) override;
  std::string Text() const override { return ViewText(text_); }
  std::string ExportSelection() const override;

  bool Changed() const override { return changed_; }
  void SetChanged(bool changed) override { changed_ = changed; }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }

  void SetFont(const FontAttrs& font) override { font_ = font; }
  FontAttrs Font() const override { return font_; }
  void SetColors(std::int32_t textColor, std::int32_t backColor) override;
  std::int32_t TextColor() const override { return textColor_; }
  std::int32_t BackColor() const override { return backColor_; }

 private:
  int Clamp(int pos) const;

  std::string text_;
  int limit_ = kDefaultTextLimit;
  int anchor_ = 0;
  int cursor_ = 0;
  int firstVisible_ = 0;
  bool changed_ = false;
  bool readOnly_ = false;
  FontAttrs font_;
  std::int32_t textColor_ = -3;
  std::int32_t backColor_ = -3;
};

}  // namespace qvrx
