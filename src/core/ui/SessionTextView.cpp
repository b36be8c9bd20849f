#include "core/ui/SessionTextView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/ui/Clipboard.h"
#include "core/ui/SliderRepaint.h"
#include "core/ui/UiText.h"
#include "platform/Charsets.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

// Space between the viewport's edge and the text, as a plain text edit leaves it.
constexpr int kMargin = 4;
// Ranges of lines to repaint kept apart before they are joined into one.
constexpr std::size_t kDirtyRanges = 8;
// Tab stops, as a plain text edit sets them.
constexpr qreal kTabStop = 80;

// BEL, NUL and the other control bytes without a line end or tab meaning, and DEL.
bool Unprinted(unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F; }

// What a charset shows blank: those control bytes, and the C1 controls (Latin-1 0x80..0x9F).
bool Blank(char32_t ch) { return (ch < 0x20 && ch != U'\t') || (ch >= 0x7F && ch < 0xA0); }

}  // namespace

SessionTextView::SessionTextView(QWidget* parent) : QAbstractScrollArea(parent) {
  store_.SetMeasure([this](const Line& line) { return WidthOf(line); });
  const QPalette pal = palette();
  defaultText_ = pal.color(QPalette::Text);
  defaultBase_ = pal.color(QPalette::Base);
  font_ = AttrsFromFont(font(), FontAttrs{});
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  verticalScrollBar()->setSingleStep(1);
  sync_.setSingleShot(true);
  sync_.setInterval(0);
  QObject::connect(&sync_, &QTimer::timeout, this, [this] { Sync(); });
  // Focus, mouse pointer and sideways step as a plain text edit has them.
  setFocusPolicy(Qt::WheelFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  horizontalScrollBar()->setSingleStep(20);
  dragScroll_.setInterval(50);
  QObject::connect(&dragScroll_, &QTimer::timeout, this, [this] { DragScroll(); });
}

SessionTextView::~SessionTextView() = default;

void SessionTextView::UseQuietScrollBars() {
  const bool alwaysShown = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn &&
                           horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    // Filling its own background, a bar repaints without the widgets under it.
    bar->setAutoFillBackground(true);
    if (alwaysShown)
      QObject::disconnect(bar, SIGNAL(rangeChanged(int, int)), this,
                          SLOT(_q_showOrHideScrollBars()));
  }
}

// --- Cursor and selection ------------------------------------------------------------------------

void SessionTextView::SetInsertionPoint(int pos) { SetSelection(pos, pos); }

void SessionTextView::GetSelection(int& anchor, int& cursor) const {
  anchor = store_.Anchor();
  cursor = store_.Cursor();
}

void SessionTextView::SetSelection(int anchor, int cursor) {
  MarkSelectionDirty();
  store_.SetSelection(anchor, cursor);
  MarkSelectionDirty();
  followCursor_ = true;
  Schedule();
}

void SessionTextView::MarkSelectionDirty() {
  const int anchor = store_.Anchor();
  const int cursor = store_.Cursor();
  if (anchor == cursor) return;
  MarkDirty(store_.LineOf(std::min(anchor, cursor)), store_.LineOf(std::max(anchor, cursor)));
}

int SessionTextView::FirstVisibleChar() const {
  auto* self = const_cast<SessionTextView*>(this);
  self->Sync();
  return store_.PosOf(static_cast<std::size_t>(topLine_ - store_.LineOrigin()));
}

void SessionTextView::SetFirstVisibleChar(int pos) {
  // What the cursor set before would scroll to is overtaken by this.
  followCursor_ = false;
  Sync();
  ScrollToLine(store_.LineOf(pos));
  UpdateBars();
}

// --- Editing -------------------------------------------------------------------------------------

void SessionTextView::Insert(std::string_view text) { InsertAs(text, Charset::Cp850); }

void SessionTextView::InsertAs(std::string_view text, Charset charset) {
  // A selection replaced repaints where it was.
  MarkSelectionDirty();
  const LineStore::Edit edit = store_.InsertAs(text, charset);
  if (!edit.done) return;
  MarkDirty(edit.first, edit.last);
  followCursor_ = true;
  Schedule();
}

void SessionTextView::SetText(std::string_view text) {
  store_.SetText(text);
  // New text is shown from its start.
  topLine_ = 0;
  xOffset_ = 0;
  followCursor_ = false;
  dirty_.clear();
  viewport()->update();
  UpdateBars();
}

// --- Font and colours ----------------------------------------------------------------------------

void SessionTextView::SetFont(const FontAttrs& font) {
  font_ = font;
  setFont(FontFromAttrs(font));
  reach_.clear();
  store_.Remeasure();
  viewport()->update();
  UpdateBars();
}

void SessionTextView::SetColors(std::int32_t textColor, std::int32_t backColor) {
  textColor_ = textColor;
  backColor_ = backColor;
  QPalette pal = palette();
  pal.setColor(QPalette::Text, ColorForIndex(textColor, false, defaultText_));
  if (backColor != 7) pal.setColor(QPalette::Base, ColorForIndex(backColor, true, defaultBase_));
  setPalette(pal);
  viewport()->update();
}

// --- Painting and scrolling ----------------------------------------------------------------------

QString SessionTextView::ShownLine(int lineIndex) const {
  if (lineIndex < 0 || lineIndex >= LineCount()) return {};
  return Shown(store_.LineAt(static_cast<std::size_t>(lineIndex)));
}

QString SessionTextView::Shown(const Line& line) const {
  if (!line.forms.empty()) {
    QString out;
    out.reserve(static_cast<qsizetype>(line.forms.size()));
    for (const char32_t ch : line.forms) {
      if (ch == kShowsNothing) continue;
      if (ch > 0xFFFF) {
        out += QChar(QChar::highSurrogate(ch));
        out += QChar(QChar::lowSurrogate(ch));
      } else {
        out += Blank(ch) ? QChar(u' ') : QChar(static_cast<char16_t>(ch));
      }
    }
    return out;
  }
  QString out(static_cast<qsizetype>(line.bytes.size()), Qt::Uninitialized);
  QChar* dst = out.data();
  for (char ch : line.bytes) {
    const auto b = static_cast<unsigned char>(ch);
    *dst++ = Unprinted(b) ? QChar(u' ') : QChar(Cp850ToUnicode(b));
  }
  return out;
}

int SessionTextView::WidthOf(const Line& line) const {
  auto glyphs = std::make_unique<Glyphs>();
  Glyphs& made = *glyphs;
  line.cache = std::move(glyphs);
  if (line.bytes.empty()) return 0;
  // One layout gives both the width and the glyphs the line is painted with.
  QTextLayout layout(Shown(line), font());
  layout.setCacheEnabled(true);  // else the glyphs are shaped a second time for glyphRuns()
  LayOut(layout);
  const QTextLine l = layout.lineAt(0);
  if (!l.isValid()) return 0;
  made.runs = layout.glyphRuns();
  // Tabs: as wide as the layout makes them; other lines as the font measures them.
  if (line.bytes.find('\t') != std::string::npos) return static_cast<int>(l.naturalTextWidth() + 1);
  return qRound(l.naturalTextWidth());
}

int SessionTextView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int SessionTextView::FullRows() const {
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

std::int64_t SessionTextView::MaxTop() const {
  return store_.LineOrigin() + std::max<std::int64_t>(0, LineCount() - FullRows());
}

void SessionTextView::MarkDirty(std::int64_t first, std::int64_t last) {
  if (first > last) return;
  // Ranges apart stay apart: a trim's oldest lines and the new lines at the end of one fetch
  // must not make everything between them dirty.
  for (auto& range : dirty_) {
    if (first <= range.second + 1 && last + 1 >= range.first) {
      range.first = std::min(range.first, first);
      range.second = std::max(range.second, last);
      Schedule();
      return;
    }
  }
  if (dirty_.size() >= kDirtyRanges) {
    for (const auto& range : dirty_) {
      first = std::min(first, range.first);
      last = std::max(last, range.second);
    }
    dirty_.clear();
  }
  dirty_.emplace_back(first, last);
  Schedule();
}

void SessionTextView::Schedule() {
  if (!sync_.isActive()) sync_.start();
}

void SessionTextView::Sync() {
  sync_.stop();
  std::int64_t top = std::clamp(topLine_, store_.LineOrigin(), MaxTop());
  const bool follow = followCursor_;
  if (followCursor_) {
    followCursor_ = false;
    const std::int64_t line = store_.LineOf(store_.Cursor());
    if (line < top) top = line;
    if (line >= top + FullRows()) top = line - FullRows() + 1;
  }
  ScrollToLine(top);
  UpdateBars();
  if (follow) FollowCursorSideways();
  if (!dirty_.empty()) {
    const int h = LineHeight();
    const std::int64_t rows = viewport()->height() / h + 1;
    QRegion region;
    for (const auto& [from, to] : dirty_) {
      const std::int64_t first = std::max(from, topLine_);
      const std::int64_t last = std::min(to, topLine_ + rows);
      if (first > last) continue;
      // A changed top line repaints the margin too, which its glyphs may reach into.
      const int y = first == topLine_ ? 0 : kMargin + static_cast<int>(first - topLine_) * h;
      const int bottom = kMargin + static_cast<int>(last - topLine_ + 1) * h;
      region += QRect(0, y, viewport()->width(), bottom - y);
    }
    if (!region.isEmpty()) viewport()->update(region);
    dirty_.clear();
  }
}

bool SessionTextView::ReachesAbove(std::int64_t number) const {
  const std::int64_t index = number - store_.LineOrigin();
  if (index < 0 || index >= LineCount()) return true;  // not known: as if it did
  if (reach_.empty()) reach_.assign(0x10000, 0);
  const QFontMetrics metrics = fontMetrics();
  const int ascent = metrics.ascent();
  for (const QChar c : Shown(store_.LineAt(static_cast<std::size_t>(index)))) {
    if (c.isSurrogate()) return true;
    std::uint8_t& known = reach_[c.unicode()];
    // 1: the glyph stays below the top of its row, 2: it reaches up to it or above.
    if (known == 0) known = metrics.boundingRect(c).top() <= -ascent ? 2 : 1;
    if (known == 2) return true;
  }
  return false;
}

void SessionTextView::ScrollToLine(std::int64_t top) {
  top = std::clamp(top, store_.LineOrigin(), MaxTop());
  if (top == topLine_) return;
  const std::int64_t by = topLine_ - top;
  topLine_ = top;
  const int h = LineHeight();
  // Only the rows move: the margin above them stays blank.
  const QRect rows(0, kMargin, viewport()->width(), viewport()->height() - kMargin);
  if (std::abs(by) * h < rows.height()) {
    viewport()->scroll(0, static_cast<int>(by) * h, rows);
    // What the top line's glyphs put into the margin: only when the old or the new top line
    // reaches into it, else the margin is blank before and after.
    if (ReachesAbove(topLine_ + by) || ReachesAbove(topLine_))
      viewport()->update(0, 0, viewport()->width(), kMargin);
  } else {
    viewport()->update();
  }
}

void SessionTextView::UpdateBars() {
  settingBars_ = true;
  QScrollBar* v = verticalScrollBar();
  QScrollBar* hb = horizontalScrollBar();
  const SliderRepaint vRepaint(v);
  const SliderRepaint hRepaint(hb);
  const int rows = FullRows();
  const int maxTop = static_cast<int>(MaxTop() - store_.LineOrigin());
  if (v->maximum() != maxTop || v->minimum() != 0) v->setRange(0, maxTop);
  if (v->pageStep() != rows) v->setPageStep(rows);
  if (v->value() != topLine_ - store_.LineOrigin())
    v->setValue(static_cast<int>(topLine_ - store_.LineOrigin()));
  const int width = viewport()->width();
  const int widest = store_.Widest();
  const int maxX = std::max(0, widest + 2 * kMargin - width);
  if (hb->maximum() != maxX || hb->minimum() != 0) hb->setRange(0, maxX);
  if (hb->pageStep() != width && width > 0) hb->setPageStep(width);
  if (xOffset_ > maxX) {
    // The widest lines went: the picture moves with the shorter range.
    xOffset_ = maxX;
    viewport()->update();
  }
  if (hb->value() != xOffset_) hb->setValue(xOffset_);
  settingBars_ = false;
}

void SessionTextView::scrollContentsBy(int dx, int dy) {
  if (settingBars_) return;
  (void)dy;
  ScrollToLine(store_.LineOrigin() + verticalScrollBar()->value());
  if (dx != 0) {
    xOffset_ = horizontalScrollBar()->value();
    viewport()->scroll(dx, 0);
  }
}

void SessionTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  topLine_ = std::clamp(topLine_, store_.LineOrigin(), MaxTop());
  UpdateBars();
  viewport()->update();
}

void SessionTextView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  const QPalette pal = palette();
  painter.fillRect(area, pal.color(QPalette::Base));
  painter.setFont(font());
  const int h = LineHeight();
  const int selFrom = std::min(store_.Anchor(), store_.Cursor());
  const int selTo = std::max(store_.Anchor(), store_.Cursor());
  // A glyph may reach into the row above or below (the dots of Ö, descenders): the rows next to
  // the area are drawn as well, clipped to it, so that what they put into it stays.
  const int firstRow = std::max(0, (area.top() - kMargin) / h - 1);
  const int lastRow = std::max(0, (area.bottom() - kMargin) / h + 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::int64_t index = topLine_ - store_.LineOrigin() + row;
    if (index < 0 || index >= LineCount()) break;
    const Line& line = store_.LineAt(static_cast<std::size_t>(index));
    const int pos = store_.PosOf(static_cast<std::size_t>(index));
    const int lineEnd = pos + static_cast<int>(line.bytes.size());
    // A selected line end shows as a highlighted gap after the text, a quarter of the line's
    // height wide as in the edit.
    const bool endSelected =
        line.end != LineStore::LineEnd::None && selFrom <= lineEnd && selTo > lineEnd;
    if (line.bytes.empty() && !endSelected) continue;
    // The area may be two strips far apart (the margin and the new lines): a row that reaches
    // neither is not drawn.
    const int rowTop = kMargin + row * h;
    if (!event->region().intersects(QRect(0, rowTop - h, viewport()->width(), 3 * h))) continue;
    const bool selected = selFrom < lineEnd && selTo > pos;
    const QPointF origin(kMargin - xOffset_, rowTop);
    std::unique_ptr<QTextLayout> layout;
    if (selected) {
      layout = std::make_unique<QTextLayout>(Shown(line), font());
      LayOut(*layout);
    }
    if (!line.cache) WidthOf(line);
    auto draw = [&] {
      for (const QGlyphRun& run : static_cast<const Glyphs&>(*line.cache).runs)
        painter.drawGlyphRun(origin, run);
    };
    if (endSelected) {
      const qreal textEnd =
          origin.x() + (layout ? layout->lineAt(0).naturalTextWidth() : line.width);
      painter.fillRect(QRectF(textEnd, origin.y(), QFontMetricsF(font()).height() / 4, h),
                       pal.color(QPalette::Highlight));
    }
    if (line.bytes.empty()) continue;
    painter.setPen(pal.color(QPalette::Text));
    draw();
    if (!selected) continue;
    // The selected span: highlighted, its text drawn again in the highlighted colour.
    const QTextLine l = layout->lineAt(0);
    const qreal x1 =
        origin.x() + l.cursorToX(LineStore::ShownIndexOf(line, std::max(selFrom, pos) - pos));
    const qreal x2 =
        origin.x() + l.cursorToX(LineStore::ShownIndexOf(line, std::min(selTo, lineEnd) - pos));
    painter.save();
    painter.setClipRect(QRectF(x1, origin.y() - h, x2 - x1, 3 * h), Qt::IntersectClip);
    painter.fillRect(QRectF(x1, origin.y(), x2 - x1, h), pal.color(QPalette::Highlight));
    painter.setPen(pal.color(QPalette::HighlightedText));
    draw();
    painter.restore();
  }
}

// --- Mouse and keys ------------------------------------------------------------------------------

void SessionTextView::LayOut(QTextLayout& layout) const {
  QTextOption option;
  option.setTabStopDistance(kTabStop);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

qreal SessionTextView::XOf(const Line& line, int byteColumn) const {
  if (line.bytes.empty() || byteColumn <= 0) return 0;
  // The end of a line without tabs, where the cursor mostly is: its width is known.
  if (byteColumn >= static_cast<int>(line.bytes.size()) &&
      line.bytes.find('\t') == std::string::npos)
    return line.width;
  QTextLayout layout(Shown(line), font());
  LayOut(layout);
  return layout.lineAt(0).cursorToX(LineStore::ShownIndexOf(line, byteColumn));
}

std::size_t SessionTextView::IndexAtY(int y) const {
  const int h = LineHeight();
  const int dy = y - kMargin;
  const std::int64_t row = dy >= 0 ? dy / h : -((h - 1 - dy) / h);
  const std::int64_t index = topLine_ - store_.LineOrigin() + row;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, LineCount() - 1));
}

int SessionTextView::PosAt(QPoint point) const {
  const std::size_t index = IndexAtY(point.y());
  const Line& line = store_.LineAt(index);
  if (line.bytes.empty()) return store_.PosOf(index);
  QTextLayout layout(Shown(line), font());
  LayOut(layout);
  const int shown = layout.lineAt(0).xToCursor(point.x() - kMargin + xOffset_);
  return store_.PosOf(index) + LineStore::ByteColumnOf(line, shown);
}

std::pair<int, int> SessionTextView::WordAt(QPoint point) const {
  const std::size_t index = IndexAtY(point.y());
  const Line& line = store_.LineAt(index);
  const int start = store_.PosOf(index);
  const QString shown = Shown(line);
  const auto size = static_cast<int>(shown.size());
  if (size == 0) return {start, start};
  // 0: part of a word, 1: blank, 2: another sign.
  auto kind = [&](int i) {
    const QChar c = shown[i];
    return c.isLetterOrNumber() || c == u'_' ? 0 : c.isSpace() ? 1 : 2;
  };
  QTextLayout layout(shown, font());
  LayOut(layout);
  const QTextLine l = layout.lineAt(0);
  const qreal x = point.x() - kMargin + xOffset_;
  int at = std::clamp(l.xToCursor(x, QTextLine::CursorOnCharacter), 0, size - 1);
  if (kind(at) == 1) {
    // On a blank next to a word or sign: that one, on the side the point is nearer to.
    const int between = l.xToCursor(x, QTextLine::CursorBetweenCharacters);
    if (between < size && kind(between) != 1)
      at = between;
    else if (between > 0 && kind(between - 1) != 1)
      at = between - 1;
  }
  const int k = kind(at);
  int from = at;
  int to = at + 1;
  while (from > 0 && kind(from - 1) == k) --from;
  while (to < size && kind(to) == k) ++to;
  return {start + LineStore::ByteColumnOf(line, from), start + LineStore::ByteColumnOf(line, to)};
}

void SessionTextView::DragTo(QPoint point) {
  dragPoint_ = point;
  if (!wordDrag_) {
    SetSelection(store_.Anchor(), PosAt(point));
    return;
  }
  // After a double click the selection grows by whole words and keeps the first word.
  const auto [from, to] = WordAt(point);
  if (from >= word_.first)
    SetSelection(word_.first, std::max(to, word_.second));
  else
    SetSelection(word_.second, from);
}

void SessionTextView::FollowCursorSideways() {
  const std::size_t index = store_.IndexAt(store_.Cursor());
  const Line& line = store_.LineAt(index);
  const int x = static_cast<int>(XOf(line, store_.Cursor() - store_.PosOf(index)));
  const int width = viewport()->width();
  // A character cut by the left edge of the text counts as not shown: the picture moves, and
  // reaches its left end for one near the start of the line.
  const int shownAt = kMargin + x - xOffset_;
  if (shownAt >= kMargin && shownAt < width) return;
  SetXOffset(x - width / 2);
}

void SessionTextView::SetXOffset(int x) {
  QScrollBar* bar = horizontalScrollBar();
  x = std::clamp(x, 0, bar->maximum());
  if (x == xOffset_) return;
  const int dx = xOffset_ - x;
  xOffset_ = x;
  settingBars_ = true;
  bar->setValue(x);
  settingBars_ = false;
  if (std::abs(dx) < viewport()->width())
    viewport()->scroll(dx, 0);
  else
    viewport()->update();
}

void SessionTextView::DragScroll() {
  if (!dragging_) {
    dragScroll_.stop();
    return;
  }
  DragTo(dragPoint_);
  Sync();
}

void SessionTextView::wheelEvent(QWheelEvent* event) {
  if (sync_.isActive()) Sync();
  QAbstractScrollArea::wheelEvent(event);
}

void SessionTextView::mousePressEvent(QMouseEvent* event) {
  if (sync_.isActive()) Sync();
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  // A third click soon after a double click, where it was, selects the line with its end.
  if (tripleClick_.isValid() && tripleClick_.elapsed() < QApplication::doubleClickInterval() &&
      (point - tripleClickPoint_).manhattanLength() < QApplication::startDragDistance()) {
    tripleClick_.invalidate();
    const std::size_t index = IndexAtY(point.y());
    SetSelection(store_.PosOf(index), store_.PosAfter(index));
    followCursor_ = false;  // the picture stays where the user clicked
    dragging_ = false;
    event->accept();
    return;
  }
  tripleClick_.invalidate();
  const int pos = PosAt(point);
  if (event->modifiers() & Qt::ShiftModifier)
    SetSelection(store_.Anchor(), pos);
  else
    SetInsertionPoint(pos);
  dragging_ = true;
  wordDrag_ = false;
  dragPoint_ = point;
  event->accept();
}

void SessionTextView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
    QAbstractScrollArea::mouseMoveEvent(event);
    return;
  }
  DragTo(event->position().toPoint());
  // Outside the viewport the selection goes on growing while the button is held.
  if (viewport()->rect().contains(dragPoint_))
    dragScroll_.stop();
  else if (!dragScroll_.isActive())
    dragScroll_.start();
  event->accept();
}

void SessionTextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseReleaseEvent(event);
    return;
  }
  if (dragging_) CopySelectionToClipboard(*this, QClipboard::Selection);
  dragging_ = false;
  dragScroll_.stop();
  event->accept();
}

void SessionTextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  word_ = WordAt(event->position().toPoint());
  SetSelection(word_.first, word_.second);
  tripleClick_.start();
  tripleClickPoint_ = event->position().toPoint();
  dragging_ = true;
  wordDrag_ = true;
  dragPoint_ = event->position().toPoint();
  event->accept();
}

bool SessionTextView::CopiesOrSelectsAll(const QKeyEvent& key) {
  return key.matches(QKeySequence::Copy) || key.matches(QKeySequence::SelectAll) ||
         (key.key() == Qt::Key_Insert && key.modifiers() == Qt::ControlModifier);
}

bool SessionTextView::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride &&
      CopiesOrSelectsAll(*static_cast<QKeyEvent*>(event))) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void SessionTextView::keyPressEvent(QKeyEvent* event) {
  // A key scrolls from where the view is: what an edit just before asked for comes first.
  if (sync_.isActive()) Sync();
  if (event->matches(QKeySequence::Copy) ||
      (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier)) {
    CopySelectionToClipboard(*this);
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    // Selecting all leaves the picture where it is.
    SetSelection(0, store_.Length());
    followCursor_ = false;
    event->accept();
    return;
  }
  // The rest scrolls and leaves the cursor; the arrows and page keys go to the scroll area.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool plain = mods == Qt::NoModifier;
  QScrollBar* bar = verticalScrollBar();
  switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
      if (!plain && mods != Qt::ControlModifier) break;
      bar->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                      : QAbstractSlider::SliderToMaximum);
      event->accept();
      return;
    case Qt::Key_Space:
      if (!plain && mods != Qt::ShiftModifier) break;
      bar->triggerAction(plain ? QAbstractSlider::SliderPageStepAdd
                               : QAbstractSlider::SliderPageStepSub);
      event->accept();
      return;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace qvrx
