// A text view without a window, its text in the line store the session view shows: the same
// behaviour as the Qt views, for logic that works on a text view and for its tests.
#pragma once

#include <string>
#include <string_view>

#include "core/LineStore.h"
#include "core/TextView.h"

namespace qvrx {

// CR LF and a lone CR become LF, e.g. to compare a view's text line by line.
std::string NormalizeLineEnds(std::string_view text);

class MemoryTextView : public TextView {
 public:
  MemoryTextView() = default;

  int TextLimit() const override { return store_.TextLimit(); }
  void SetTextLimit(int limit) override { store_.SetTextLimit(limit); }
  int Length() const override { return store_.Length(); }

  int InsertionPoint() const override { return store_.Cursor(); }
  void SetInsertionPoint(int pos) override;
  void GetSelection(int& anchor, int& cursor) const override;
  void SetSelection(int anchor, int cursor) override;
  // Only remembered: there is no window to scroll.
  int FirstVisibleChar() const override { return firstVisible_; }
  void SetFirstVisibleChar(int pos) override;

  void Insert(std::string_view text) override { InsertAs(text, Charset::Cp850); }
  // The bytes shown as `charset` reads them, each still one position, as the session view
  // shows them.
  void InsertAs(std::string_view text, Charset charset) override;
  void SetText(std::string_view text) override;
  std::string Text() const override { return store_.Text(); }
  std::string ExportSelection() const override { return store_.ExportSelection(); }
  std::string SelectionAsShown() const override { return store_.SelectionAsShown(); }

  bool Changed() const override { return store_.Changed(); }
  void SetChanged(bool changed) override { store_.SetChanged(changed); }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }

  void SetFont(const FontAttrs& font) override { font_ = font; }
  FontAttrs Font() const override { return font_; }
  void SetColors(std::int32_t textColor, std::int32_t backColor) override;
  std::int32_t TextColor() const override { return textColor_; }
  std::int32_t BackColor() const override { return backColor_; }

 private:
  LineStore store_;
  int firstVisible_ = 0;
  bool readOnly_ = false;
  FontAttrs font_;
  std::int32_t textColor_ = -3;
  std::int32_t backColor_ = -3;
};

}  // namespace qvrx
