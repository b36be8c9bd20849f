// The text view on a QPlainTextEdit. Text crosses as code page 850 bytes, one byte per
// character, and is decoded for display; positions are the document's character positions.
// Every byte stays one position: a CR and a lone LF become block separators (a CR one marks
// its block with kEndsWithCr), the LF of CR LF a zero-width space, so the view shows one line
// end for each of CR, LF and CR LF, as MemoryTextView counts them. The control bytes a
// terminal does not print (BEL, NUL, ... and DEL) stay in the document as they came, drawn with
// a transparent pen: each takes its place in the line but shows no glyph.
#pragma once

#include <QColor>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/TextView.h"

namespace qvrx {

class QtTextView : public TextView {
 public:
  // Works on an edit owned by someone else (usually a window's child).
  explicit QtTextView(QPlainTextEdit* edit);
  // Creates its own edit with the given parent; without a parent the view deletes it again,
  // unless it has been given a parent by then.
  static std::unique_ptr<QtTextView> Create(QWidget* parent = nullptr);
  ~QtTextView() override;
  QtTextView(const QtTextView&) = delete;
  QtTextView& operator=(const QtTextView&) = delete;

  QPlainTextEdit* Edit() const { return edit_; }

  int TextLimit() const override { return limit_; }
  void SetTextLimit(int limit) override;
  int Length() const override;

  int InsertionPoint() const override;
  void SetInsertionPoint(int pos) override;
  void GetSelection(int& anchor, int& cursor) const override;
  void SetSelection(int anchor, int cursor) override;
  // The character at the top left of the viewport, and scrolling its line to the top.
  int FirstVisibleChar() const override;
  void SetFirstVisibleChar(int pos) override;

  void Insert(std::string_view text) override;
  // A position whose glyph is not the code page 850 character of its byte keeps the byte in its
  // format, so that Text() and the export still give the bytes received; the later bytes of a
  // UTF-8 character show nothing (a zero-width space). A UTF-8 character cut off at the end of
  // the view is shown whole once its other bytes come.
  void InsertAs(std::string_view text, Charset charset) override;
  void SetText(std::string_view text) override;
  std::string Text() const override;
  std::string ExportSelection() const override;
  // The glyphs shown; a position without a kept byte reads as code page 850, as the export.
  std::string SelectionAsShown() const override;

  bool Changed() const override;
  void SetChanged(bool changed) override;
  bool ReadOnly() const override;
  void SetReadOnly(bool readOnly) override;

  void SetFont(const FontAttrs& font) override;
  FontAttrs Font() const override { return font_; }
  void SetColors(std::int32_t textColor, std::int32_t backColor) override;
  std::int32_t TextColor() const override { return textColor_; }
  std::int32_t BackColor() const override { return backColor_; }

  // The user state of a block whose separator came from a CR.
  static constexpr int kEndsWithCr = 1;

 private:
  QtTextView(QPlainTextEdit* edit, bool owned);
  int Clamp(int pos) const;
  // Cuts `text` to what the limit leaves room for once `selected` characters are replaced;
  // false when nothing is left to do.
  bool FitToLimit(std::string_view& text, int selected) const;
  // True when the character before `pos` is a line end that came from a CR.
  bool CrLineEndBefore(int pos) const;
  // Inserts `bytes` at the cursor, which has no selection, and marks the new blocks.
  void InsertBytes(QTextCursor& cursor, std::string_view bytes);
  // The charset display of InsertAs: the byte at `pos`, the number of bytes before `pos` that
  // begin a UTF-8 character `next` completes, and the glyphs of the bytes inserted at `from`.
  int RawByteAt(int pos) const;
  int OpenUtf8Before(int pos, std::string_view next) const;
  void ShowAs(int from, std::string_view bytes, Charset charset);
  // Calls `f` for each position in [from, to) that keeps its byte in its format.
  void ForEachKeptByte(int from, int to, const std::function<void(int pos, char byte)>& f) const;

  QPointer<QPlainTextEdit> edit_;
  bool owned_ = false;
  int limit_;
  FontAttrs font_;
  std::int32_t textColor_ = -3;
  std::int32_t backColor_ = -3;
  QColor defaultText_;
  QColor defaultBase_;
  bool keptBytes_ = false;  // some position keeps its byte in its format (InsertAs)
};

}  // namespace qvrx
