// A text view of its own for the session windows: the text is kept in a LineStore (the lines,
// their ends, the charset of each byte, the selection), and the widget paints only the lines it
// shows and takes the mouse and keys. Appending lines scrolls the picture by copying it (a blit)
// and paints only the new lines; cutting the oldest lines while the end is shown paints nothing,
// because lines keep their number when lines before them go.
//
// The text is shown as code page 850, or, for bytes inserted by InsertAs, as the station's
// charset reads them; control bytes a terminal does not print take their place as blanks.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QElapsedTimer>
#include <QGlyphRun>
#include <QList>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/LineStore.h"
#include "core/TextView.h"

class QKeyEvent;
class QMouseEvent;
class QTextLayout;

namespace qvrx {

class SessionTextView : public QAbstractScrollArea, public TextView {
 public:
  explicit SessionTextView(QWidget* parent = nullptr);
  ~SessionTextView() override;
  SessionTextView(const SessionTextView&) = delete;
  SessionTextView& operator=(const SessionTextView&) = delete;

  int TextLimit() const override { return store_.TextLimit(); }
  void SetTextLimit(int limit) override { store_.SetTextLimit(limit); }
  int Length() const override { return store_.Length(); }

  int InsertionPoint() const override { return store_.Cursor(); }
  void SetInsertionPoint(int pos) override;
  void GetSelection(int& anchor, int& cursor) const override;
  void SetSelection(int anchor, int cursor) override;
  // The first character of the top line shown, and scrolling a line to the top.
  int FirstVisibleChar() const override;
  void SetFirstVisibleChar(int pos) override;

  void Insert(std::string_view text) override;
  // The bytes shown as `charset` reads them, each still one position. The first bytes of a UTF-8
  // character that came with the last insert are shown again with the rest, as one character.
  void InsertAs(std::string_view text, Charset charset) override;
  void SetText(std::string_view text) override;
  std::string Text() const override { return store_.Text(); }
  std::string ExportSelection() const override { return store_.ExportSelection(); }
  // The selection as it is shown, in UTF-8 with LF line ends.
  std::string SelectionAsShown() const override { return store_.SelectionAsShown(); }

  bool Changed() const override { return store_.Changed(); }
  void SetChanged(bool changed) override { store_.SetChanged(changed); }
  bool ReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool readOnly) override { readOnly_ = readOnly; }

  void SetFont(const FontAttrs& font) override;
  FontAttrs Font() const override { return font_; }
  void SetColors(std::int32_t textColor, std::int32_t backColor) override;
  std::int32_t TextColor() const override { return textColor_; }
  std::int32_t BackColor() const override { return backColor_; }

  // Lets the scroll bars repaint only what changes, once both are set to be always shown: the
  // scroll area otherwise lays its bars out again at every change of a range, which repaints
  // both (and what is under them).
  void UseQuietScrollBars();

  // The number of lines held and the number of the line at the top of the picture; a line
  // keeps its number while lines before it are cut.
  int LineCount() const { return store_.LineCount(); }
  std::int64_t TopLine() const { return topLine_; }
  // What line `lineIndex` (0 = the first held) shows, without its line end.
  QString ShownLine(int lineIndex) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Mouse and keys as a read-only plain text edit takes them: the left button places the
  // cursor and drags a selection (scrolling while the mouse is outside), a double click selects
  // a word; the keys scroll, select all and copy.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Copy and select-all keys are the view's before the window's shortcuts, as in the edit.
  bool event(QEvent* event) override;

 private:
  using Line = LineStore::Line;
  // The shaped text of a line for painting, made with its width: the glyphs of a line are laid
  // out once, not on every repaint.
  struct Glyphs : LineStore::LineCache {
    QList<QGlyphRun> runs;
  };

  QString Shown(const Line& line) const;
  // The line's width in pixels, in the current font; makes its glyphs.
  int WidthOf(const Line& line) const;
  int LineHeight() const;
  int FullRows() const;
  std::int64_t MaxTop() const;
  void MarkDirty(std::int64_t first, std::int64_t last);
  void MarkSelectionDirty();
  void Schedule();
  // Applies what the edits since the last call left: the scrolling to the cursor, the scroll
  // bars, the repaint of the changed lines.
  void Sync();
  void ScrollToLine(std::int64_t top);
  // Whether a glyph of line `number` may reach above the top of its row (into the margin when
  // it is the top line); true for a line not held.
  bool ReachesAbove(std::int64_t number) const;
  void UpdateBars();

  // Lays out the shown text of `line` in `layout` as painting does (tab stops, no wrap).
  void LayOut(QTextLayout& layout) const;
  // The x of a byte column from the start of the line's text, without margin and offset.
  qreal XOf(const Line& line, int byteColumn) const;
  // The index of the line in the row at `y` of the viewport, as far as there are lines.
  std::size_t IndexAtY(int y) const;
  // The position nearest to a point of the viewport; rows above or below it give the lines
  // there, as far as there are lines.
  int PosAt(QPoint point) const;
  // The word (letters, digits, underscore), the run of other signs or of blanks at a point:
  // its start and end.
  std::pair<int, int> WordAt(QPoint point) const;
  // Extends the selection being dragged to a point: to its position, or by words after a
  // double click.
  void DragTo(QPoint point);
  // Scrolls sideways so that the cursor is shown, centring it as a plain text edit does.
  void FollowCursorSideways();
  void SetXOffset(int x);
  void DragScroll();
  static bool CopiesOrSelectsAll(const QKeyEvent& key);

  LineStore store_;
  bool readOnly_ = false;
  FontAttrs font_;
  std::int32_t textColor_ = -3;
  std::int32_t backColor_ = -3;
  QColor defaultText_;
  QColor defaultBase_;

  std::int64_t topLine_ = 0;  // number of the line at the top of the picture
  int xOffset_ = 0;           // pixels scrolled to the right
  bool followCursor_ = false;
  bool settingBars_ = false;
  // Numbers of the lines to repaint: first and last of each range.
  std::vector<std::pair<std::int64_t, std::int64_t>> dirty_;
  mutable QTimer sync_;
  // Per UTF-16 unit in the current font: 0 not yet measured, 1 stays within its row's top,
  // 2 reaches above it.
  mutable std::vector<std::uint8_t> reach_;
  bool dragging_ = false;      // the left button holds a selection being made
  bool wordDrag_ = false;      // the drag began with a double click: it selects whole words
  std::pair<int, int> word_;   // the word the double click selected
  QPoint dragPoint_;           // where the mouse was last while dragging, in the viewport
  QTimer dragScroll_;          // scrolls while the dragging mouse is outside the viewport
  QElapsedTimer tripleClick_;  // since the last double click: a click soon after selects a line
  QPoint tripleClickPoint_;
};

}  // namespace qvrx
