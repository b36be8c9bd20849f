// A text view held in a plain string: the same behaviour as the Qt view without a window, for
// logic that works on a text view and for its tests.
#pragma once

#include <string>
#include <string_view>

#include "app/TextView.h"

namespace qvrx {

// The text limit of a new view, for either kind: callers set their own.
inline constexpr int kDefaultTextLimit = 65535;

// Line ends as a text view keeps them: CR LF and a lone CR become LF.
std::string NormalizeLineEnds(std::string_view text);
// LF -> CR LF, as a text view exports its selection.
std::string ToCrLf(std::string_view text);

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
  std::string Text() const override { return text_; }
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
