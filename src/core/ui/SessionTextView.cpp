#include "core/ui/SessionTextView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>
#include <QWheelEvent>
#include <algorithm>

#include "core/MemoryTextView.h"
#include "core/ui/Clipboard.h"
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

// The UTF-16 units a byte's form adds to the shown text.
int ShownLength(char32_t ch) { return ch == kShowsNothing ? 0 : ch > 0xFFFF ? 2 : 1; }

// A scroll bar repaints all of itself for every change of its range or value, though the slider
// mostly moves by a pixel or not at all. While one of these lives the bar takes changes without
// repainting; at its end only the old and the new place of the slider are repainted, or nothing
// when the slider stays where it was. The whole bar is repainted when its value reaches or leaves
// an end of the range or the range becomes or stops being empty, since the arrows may show that.
class SliderRepaint {
 public:
  explicit SliderRepaint(QScrollBar* bar)
      : bar_(bar), quiet_(bar->updatesEnabled()), before_(Look(bar)) {
    if (quiet_) bar_->setAttribute(Qt::WA_UpdatesDisabled, true);
  }
  ~SliderRepaint() {
    if (!quiet_) return;
    bar_->setAttribute(Qt::WA_UpdatesDisabled, false);
    const State after = Look(bar_);
    if (after.ends != before_.ends)
      bar_->update();
    else if (after.slider != before_.slider)
      bar_->update(QRegion(before_.slider) + after.slider);
  }
  SliderRepaint(const SliderRepaint&) = delete;
  SliderRepaint& operator=(const SliderRepaint&) = delete;

 private:
  struct State {
    QRect slider;
    int ends;  // bit 0: at the minimum, bit 1: at the maximum, bit 2: empty range
  };
  static State Look(const QScrollBar* bar) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    QRect slider =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, bar);
    // The style may draw the slider's outline just outside its place: a few pixels more along
    // the bar, and all of its breadth.
    slider = bar->orientation() == Qt::Vertical
                 ? QRect(0, slider.top() - 3, bar->width(), slider.height() + 6)
                 : QRect(slider.left() - 3, 0, slider.width() + 6, bar->height());
    const int ends = (bar->value() <= bar->minimum() ? 1 : 0) |
                     (bar->value() >= bar->maximum() ? 2 : 0) |
                     (bar->minimum() >= bar->maximum() ? 4 : 0);
    return State{slider, ends};
  }

  QScrollBar* bar_;
  bool quiet_;
  State before_;
};

}  // namespace

SessionTextView::SessionTextView(QWidget* parent)
    : QAbstractScrollArea(parent), limit_(kDefaultTextLimit) {
  lines_.push_back(Line{{}, 0, LineEnd::None, 0, nullptr});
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

void SessionTextView::SetTextLimit(int limit) { limit_ = std::max(0, limit); }

// --- The line store ------------------------------------------------------------------------------

std::size_t SessionTextView::IndexAt(int pos) const {
  const std::int64_t at = static_cast<std::int64_t>(Clamp(pos)) + origin_;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), at,
                             [](std::int64_t p, const Line& line) { return p < line.start; });
  return static_cast<std::size_t>(it - lines_.begin()) - 1;
}

std::string SessionTextView::RawLines(std::size_t first, std::size_t last) const {
  std::string raw;
  for (std::size_t i = first; i <= last; ++i) {
    const Line& line = lines_[i];
    raw += line.bytes;
    if (line.end == LineEnd::Cr || line.end == LineEnd::CrLf) raw += '\r';
    if (line.end == LineEnd::Lf || line.end == LineEnd::CrLf) raw += '\n';
  }
  return raw;
}

std::vector<SessionTextView::Line> SessionTextView::Parse(std::string_view raw, bool tail,
                                                          std::u32string_view forms) const {
  std::vector<Line> out;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c != '\r' && c != '\n') continue;
    LineEnd end = c == '\n' ? LineEnd::Lf : LineEnd::Cr;
    std::size_t next = i + 1;
    if (c == '\r' && next < raw.size() && raw[next] == '\n') {
      end = LineEnd::CrLf;
      ++next;
    }
    out.push_back(Line{std::string(raw.substr(begin, i - begin)), 0, end, 0, nullptr});
    begin = next;
    i = next - 1;
  }
  if (tail) out.push_back(Line{std::string(raw.substr(begin)), 0, LineEnd::None, 0, nullptr});
  if (!forms.empty()) SplitForms(out, forms);
  for (Line& line : out) line.width = WidthOf(line);
  return out;
}

std::u32string SessionTextView::RawForms(std::size_t first, std::size_t last) const {
  std::u32string forms;
  for (std::size_t i = first; i <= last; ++i) {
    const Line& line = lines_[i];
    if (line.forms.empty()) {
      for (char c : line.bytes) forms += Cp850ToUnicode(static_cast<unsigned char>(c));
    } else {
      forms += line.forms;
    }
    if (line.end == LineEnd::Cr || line.end == LineEnd::CrLf) forms += U'\r';
    if (line.end == LineEnd::Lf || line.end == LineEnd::CrLf) forms += U'\n';
  }
  return forms;
}

void SessionTextView::SplitForms(std::vector<Line>& lines, std::u32string_view forms) {
  std::size_t at = 0;
  for (Line& line : lines) {
    const std::u32string_view part = forms.substr(at, line.bytes.size());
    at += line.bytes.size() + static_cast<std::size_t>(EndLength(line.end));
    bool plain = true;
    for (std::size_t i = 0; plain && i < part.size(); ++i)
      plain = part[i] == Cp850ToUnicode(static_cast<unsigned char>(line.bytes[i]));
    if (!plain) line.forms.assign(part);
  }
}

void SessionTextView::Replace(int from, int to, std::string_view bytes, std::u32string_view forms) {
  std::size_t first = IndexAt(from);
  const std::size_t last = IndexAt(to);
  // A LF put at the start of a line pairs with a CR that ends the line before.
  if (first > 0 && lines_[first - 1].end == LineEnd::Cr) --first;
  const int firstPos = PosOf(first);
  std::string raw = RawLines(first, last);
  const auto at = static_cast<std::size_t>(from - firstPos);
  const auto cut = static_cast<std::size_t>(to - from);
  raw.replace(at, cut, bytes);
  // What the bytes kept show stays as it was; the new ones show their `forms`.
  bool shownOtherwise = !forms.empty();
  for (std::size_t i = first; !shownOtherwise && i <= last; ++i)
    shownOtherwise = !lines_[i].forms.empty();
  std::u32string rawForms;
  if (shownOtherwise) {
    rawForms = RawForms(first, last);
    std::u32string plain;
    if (forms.empty()) {
      for (char c : bytes) plain += Cp850ToUnicode(static_cast<unsigned char>(c));
      forms = plain;
    }
    rawForms.replace(at, cut, forms);
  }
  const bool atEnd = last + 1 == lines_.size();
  std::vector<Line> fresh = Parse(raw, atEnd, rawForms);

  const int delta = static_cast<int>(bytes.size()) - (to - from);
  const auto oldCount = static_cast<std::int64_t>(last - first + 1);
  const auto newCount = static_cast<std::int64_t>(fresh.size());
  std::int64_t start = lines_[first].start;
  if (first == 0 && !atEnd) {
    // The lines after the edit keep their start and their number: a cut of the oldest text
    // moves neither, so nothing shown below it changes.
    origin_ -= delta;
    lineOrigin_ -= newCount - oldCount;
    start = origin_;
  } else if (delta != 0) {
    for (std::size_t i = last + 1; i < lines_.size(); ++i) lines_[i].start += delta;
  }
  for (Line& line : fresh) {
    line.start = start;
    start += static_cast<std::int64_t>(line.bytes.size()) + EndLength(line.end);
  }
  const std::int64_t firstNumber = lineOrigin_ + static_cast<std::int64_t>(first);
  for (std::size_t i = first; i <= last; ++i) CountWidth(lines_[i].width, -1);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
               lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  length_ += delta;
  for (const Line& line : fresh) CountWidth(line.width, 1);

  // The new lines repaint; when the count changed in the middle, so do all lines below them.
  const bool shifted = first != 0 && newCount != oldCount && !atEnd;
  MarkDirty(firstNumber, shifted ? lineOrigin_ + LineCount() : firstNumber + newCount - 1);
  changed_ = true;
}

// --- Cursor and selection
// -------------------------------------------------------------------------

void SessionTextView::SetInsertionPoint(int pos) { SetSelection(pos, pos); }

void SessionTextView::GetSelection(int& anchor, int& cursor) const {
  anchor = anchor_;
  cursor = cursor_;
}

void SessionTextView::SetSelection(int anchor, int cursor) {
  MarkSelectionDirty();
  anchor_ = Clamp(anchor);
  cursor_ = Clamp(cursor);
  MarkSelectionDirty();
  followCursor_ = true;
  Schedule();
}

void SessionTextView::MarkSelectionDirty() {
  if (anchor_ == cursor_) return;
  const std::int64_t first =
      lineOrigin_ + static_cast<std::int64_t>(IndexAt(std::min(anchor_, cursor_)));
  const std::int64_t last =
      lineOrigin_ + static_cast<std::int64_t>(IndexAt(std::max(anchor_, cursor_)));
  MarkDirty(first, last);
}

int SessionTextView::FirstVisibleChar() const {
  auto* self = const_cast<SessionTextView*>(this);
  self->Sync();
  return PosOf(static_cast<std::size_t>(topLine_ - lineOrigin_));
}

void SessionTextView::SetFirstVisibleChar(int pos) {
  // What the cursor set before would scroll to is overtaken by this.
  followCursor_ = false;
  Sync();
  ScrollToLine(lineOrigin_ + static_cast<std::int64_t>(IndexAt(pos)));
  UpdateBars();
}

// --- Editing
// ----------------------------------------------------------------------------------------

void SessionTextView::Insert(std::string_view text) { InsertAs(text, Charset::Cp850); }

int SessionTextView::OpenUtf8Before(int pos, std::string_view next) const {
  const std::size_t index = IndexAt(pos);
  const std::string& bytes = lines_[index].bytes;
  const int column = pos - PosOf(index);
  if (column > static_cast<int>(bytes.size())) return 0;  // after the CR of CR LF
  const int begin = std::max(0, column - 3);
  const std::string_view tail = std::string_view(bytes).substr(
      static_cast<std::size_t>(begin), static_cast<std::size_t>(column - begin));
  const std::size_t open = IncompleteUtf8Tail(tail);
  if (open == 0) return 0;
  const std::string joined =
      std::string(tail.substr(tail.size() - open)) + std::string(next.substr(0, 3));
  return Utf8SequenceAt(joined, 0) != 0 ? static_cast<int>(open) : 0;
}

void SessionTextView::InsertAs(std::string_view text, Charset charset) {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  const int room = std::max(0, limit_ - (length_ - (to - from)));
  if (static_cast<int>(text.size()) > room) text = text.substr(0, static_cast<std::size_t>(room));
  if (text.empty() && from == to) return;
  MarkSelectionDirty();
  if (charset == Charset::Cp850 || charset == Charset::Auto) {
    Replace(from, to, text);
  } else {
    // The first bytes of a character that came before are shown again with the rest.
    const int open = charset == Charset::Utf8 ? OpenUtf8Before(from, text) : 0;
    std::string bytes;
    if (open > 0) {
      const std::size_t index = IndexAt(from);
      bytes = lines_[index].bytes.substr(static_cast<std::size_t>(from - open - PosOf(index)),
                                         static_cast<std::size_t>(open));
    }
    bytes.append(text);
    Replace(from - open, to, bytes, ShownChars(bytes, charset));
  }
  anchor_ = cursor_ = from + static_cast<int>(text.size());
  followCursor_ = true;
  Schedule();
}

void SessionTextView::SetText(std::string_view text) {
  if (static_cast<int>(text.size()) > limit_)
    text = text.substr(0, static_cast<std::size_t>(limit_));
  widths_.clear();
  std::vector<Line> fresh = Parse(text, true);
  lines_.assign(std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  std::int64_t start = 0;
  for (Line& line : lines_) {
    line.start = start;
    start += static_cast<std::int64_t>(line.bytes.size()) + EndLength(line.end);
    CountWidth(line.width, 1);
  }
  origin_ = 0;
  lineOrigin_ = 0;
  length_ = static_cast<int>(text.size());
  anchor_ = cursor_ = 0;
  changed_ = true;
  // New text is shown from its start.
  topLine_ = 0;
  xOffset_ = 0;
  followCursor_ = false;
  dirty_.clear();
  viewport()->update();
  UpdateBars();
}

std::string SessionTextView::Text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(length_));
  for (const Line& line : lines_) {
    out += line.bytes;
    if (line.end == LineEnd::CrLf) out += "\r\n";
    if (line.end == LineEnd::Cr || line.end == LineEnd::Lf) out += '\n';
  }
  return out;
}

std::string SessionTextView::ExportSelection() const {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  if (from == to) return {};
  const std::size_t first = IndexAt(from);
  const std::size_t last = IndexAt(to);
  const int firstPos = PosOf(first);
  const std::string raw = RawLines(first, last);
  // The byte before `from`: in the same line unless `from` starts it.
  const bool crBefore = from > firstPos ? raw[static_cast<std::size_t>(from - firstPos) - 1] == '\r'
                                        : first > 0 && lines_[first - 1].end == LineEnd::Cr;
  return ExportLineEnds(std::string_view(raw).substr(static_cast<std::size_t>(from - firstPos),
                                                     static_cast<std::size_t>(to - from)),
                        crBefore);
}

std::string SessionTextView::SelectionAsShown() const {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  if (from == to) return {};
  QString out;
  const std::size_t last = IndexAt(to);
  for (std::size_t i = IndexAt(from); i <= last; ++i) {
    const Line& line = lines_[i];
    const int pos = PosOf(i);
    const int size = static_cast<int>(line.bytes.size());
    const int end = std::min(to, pos + size) - pos;
    for (int k = std::max(from, pos) - pos; k < end; ++k) {
      const auto at = static_cast<std::size_t>(k);
      const char32_t ch = line.forms.empty()
                              ? Cp850ToUnicode(static_cast<unsigned char>(line.bytes[at]))
                              : line.forms[at];
      if (ch == kShowsNothing) continue;
      if (ch > 0xFFFF) {
        // Beyond the BMP: shown only with its second byte, as the Qt view keeps its pair.
        if (k + 1 < end) out += QString::fromUcs4(&ch, 1);
        continue;
      }
      out += QChar(static_cast<char16_t>(ch));
    }
    // One LF for each line end: the CR of CR LF or the lone CR or LF.
    if (line.end != LineEnd::None && pos + size >= from && pos + size < to) out += QChar(u'\n');
  }
  return out.toStdString();
}

// --- Font and colours
// -------------------------------------------------------------------------------

void SessionTextView::SetFont(const FontAttrs& font) {
  font_ = font;
  setFont(FontFromAttrs(font));
  reach_.clear();
  widths_.clear();
  for (Line& line : lines_) {
    line.width = WidthOf(line);
    CountWidth(line.width, 1);
  }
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

// --- Painting and scrolling
// -------------------------------------------------------------------------

QString SessionTextView::ShownLine(int lineIndex) const {
  if (lineIndex < 0 || lineIndex >= LineCount()) return {};
  return Shown(lines_[static_cast<std::size_t>(lineIndex)]);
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

int SessionTextView::ShownIndexOf(const Line& line, int byteColumn) const {
  if (line.forms.empty() || byteColumn <= 0) return byteColumn;
  const int size = static_cast<int>(line.forms.size());
  int index = 0;
  for (int k = 0; k < std::min(byteColumn, size); ++k)
    index += ShownLength(line.forms[static_cast<std::size_t>(k)]);
  return index + std::max(0, byteColumn - size);
}

int SessionTextView::ByteColumnOf(const Line& line, int shownIndex) const {
  if (line.forms.empty() || shownIndex <= 0) return shownIndex;
  const int size = static_cast<int>(line.forms.size());
  int index = 0;
  for (int k = 0; k < size; ++k) {
    const int length = ShownLength(line.forms[static_cast<std::size_t>(k)]);
    if (shownIndex < index + length) return k;
    index += length;
  }
  return size + (shownIndex - index);
}

int SessionTextView::WidthOf(const Line& line) const {
  line.glyphs = std::make_unique<QList<QGlyphRun>>();
  if (line.bytes.empty()) return 0;
  // One layout gives both the width and the glyphs the line is painted with.
  QTextLayout layout(Shown(line), font());
  layout.setCacheEnabled(true);  // else the glyphs are shaped a second time for glyphRuns()
  LayOut(layout);
  const QTextLine l = layout.lineAt(0);
  if (!l.isValid()) return 0;
  *line.glyphs = layout.glyphRuns();
  // Tabs: as wide as the layout makes them; other lines as the font measures them.
  if (line.bytes.find('\t') != std::string::npos) return static_cast<int>(l.naturalTextWidth() + 1);
  return qRound(l.naturalTextWidth());
}

void SessionTextView::CountWidth(int width, int by) {
  auto it = widths_.try_emplace(width, 0).first;
  it->second += by;
  if (it->second <= 0) widths_.erase(it);
}

int SessionTextView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int SessionTextView::FullRows() const {
  return std::max(1, (viewport()->height() - kMargin) / LineHeight());
}

std::int64_t SessionTextView::MaxTop() const {
  return lineOrigin_ + std::max<std::int64_t>(0, LineCount() - FullRows());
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
  std::int64_t top = std::clamp(topLine_, lineOrigin_, MaxTop());
  const bool follow = followCursor_;
  if (followCursor_) {
    followCursor_ = false;
    const std::int64_t line = lineOrigin_ + static_cast<std::int64_t>(IndexAt(cursor_));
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
  const std::int64_t index = number - lineOrigin_;
  if (index < 0 || index >= LineCount()) return true;  // not known: as if it did
  if (reach_.empty()) reach_.assign(0x10000, 0);
  const QFontMetrics metrics = fontMetrics();
  const int ascent = metrics.ascent();
  for (const QChar c : Shown(lines_[static_cast<std::size_t>(index)])) {
    if (c.isSurrogate()) return true;
    std::uint8_t& known = reach_[c.unicode()];
    // 1: the glyph stays below the top of its row, 2: it reaches up to it or above.
    if (known == 0) known = metrics.boundingRect(c).top() <= -ascent ? 2 : 1;
    if (known == 2) return true;
  }
  return false;
}

void SessionTextView::ScrollToLine(std::int64_t top) {
  top = std::clamp(top, lineOrigin_, MaxTop());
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
  const int maxTop = static_cast<int>(MaxTop() - lineOrigin_);
  if (v->maximum() != maxTop || v->minimum() != 0) v->setRange(0, maxTop);
  if (v->pageStep() != rows) v->setPageStep(rows);
  if (v->value() != topLine_ - lineOrigin_) v->setValue(static_cast<int>(topLine_ - lineOrigin_));
  const int width = viewport()->width();
  const int widest = widths_.empty() ? 0 : widths_.rbegin()->first;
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
  ScrollToLine(lineOrigin_ + verticalScrollBar()->value());
  if (dx != 0) {
    xOffset_ = horizontalScrollBar()->value();
    viewport()->scroll(dx, 0);
  }
}

void SessionTextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  topLine_ = std::clamp(topLine_, lineOrigin_, MaxTop());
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
  const int selFrom = std::min(anchor_, cursor_);
  const int selTo = std::max(anchor_, cursor_);
  // A glyph may reach into the row above or below (the dots of Ö, descenders): the rows next to
  // the area are drawn as well, clipped to it, so that what they put into it stays.
  const int firstRow = std::max(0, (area.top() - kMargin) / h - 1);
  const int lastRow = std::max(0, (area.bottom() - kMargin) / h + 1);
  for (int row = firstRow; row <= lastRow; ++row) {
    const std::int64_t index = topLine_ - lineOrigin_ + row;
    if (index < 0 || index >= LineCount()) break;
    const Line& line = lines_[static_cast<std::size_t>(index)];
    const int pos = PosOf(static_cast<std::size_t>(index));
    const int lineEnd = pos + static_cast<int>(line.bytes.size());
    // A selected line end shows as a highlighted gap after the text, a quarter of the line's
    // height wide as in the edit.
    const bool endSelected = line.end != LineEnd::None && selFrom <= lineEnd && selTo > lineEnd;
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
    if (!line.glyphs) WidthOf(line);
    auto draw = [&] {
      for (const QGlyphRun& run : *line.glyphs) painter.drawGlyphRun(origin, run);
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
    const qreal x1 = origin.x() + l.cursorToX(ShownIndexOf(line, std::max(selFrom, pos) - pos));
    const qreal x2 = origin.x() + l.cursorToX(ShownIndexOf(line, std::min(selTo, lineEnd) - pos));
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
  return layout.lineAt(0).cursorToX(ShownIndexOf(line, byteColumn));
}

std::size_t SessionTextView::IndexAtY(int y) const {
  const int h = LineHeight();
  const int dy = y - kMargin;
  const std::int64_t row = dy >= 0 ? dy / h : -((h - 1 - dy) / h);
  const std::int64_t index = topLine_ - lineOrigin_ + row;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, LineCount() - 1));
}

int SessionTextView::PosAt(QPoint point) const {
  const std::size_t index = IndexAtY(point.y());
  const Line& line = lines_[index];
  if (line.bytes.empty()) return PosOf(index);
  QTextLayout layout(Shown(line), font());
  LayOut(layout);
  const int shown = layout.lineAt(0).xToCursor(point.x() - kMargin + xOffset_);
  return PosOf(index) + ByteColumnOf(line, shown);
}

std::pair<int, int> SessionTextView::WordAt(QPoint point) const {
  const std::size_t index = IndexAtY(point.y());
  const Line& line = lines_[index];
  const int start = PosOf(index);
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
  return {start + ByteColumnOf(line, from), start + ByteColumnOf(line, to)};
}

void SessionTextView::DragTo(QPoint point) {
  dragPoint_ = point;
  if (!wordDrag_) {
    SetSelection(anchor_, PosAt(point));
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
  const std::size_t index = IndexAt(cursor_);
  const Line& line = lines_[index];
  const int x = static_cast<int>(XOf(line, cursor_ - PosOf(index)));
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
    const int end = index + 1 < lines_.size() ? PosOf(index + 1) : length_;
    SetSelection(PosOf(index), end);
    followCursor_ = false;  // the picture stays where the user clicked
    dragging_ = false;
    event->accept();
    return;
  }
  tripleClick_.invalidate();
  const int pos = PosAt(point);
  if (event->modifiers() & Qt::ShiftModifier)
    SetSelection(anchor_, pos);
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
    SetSelection(0, length_);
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
