// What only the session view does: it paints the lines it shows and no more, scrolls by moving
// the picture, and keeps the picture when the oldest lines are cut.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/ui/SessionTextView.h"
#include "core/ui/UiText.h"
#include "platform/Cp850.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

// The area of the paint events one widget gets.
class PaintRecorder : public QObject {
 public:
  explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;
  int events = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
      ++events;
    }
    return false;
  }
};

std::string Lines(int from, int to) {
  std::string text;
  for (int i = from; i < to; ++i) text += "Zeile " + std::to_string(i) + " des Puffers\r";
  return text;
}

// Makes the application before the fixture's widgets.
struct WithApp {
  WithApp() { test::EnsureApp(); }
};

class SessionTextViewTest : public ::testing::Test, WithApp {
 protected:
  void SetUp() override {
    view.resize(400, 240);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view.SetFont(FontAttrs{});
    view.show();
    Settle();
  }
  // A second view set up as `view` is, for comparing pictures.
  void SetUpLikeTheView(SessionTextView& other, const FontAttrs& font = FontAttrs{}) {
    other.resize(view.size());
    other.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    other.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    other.SetFont(font);
    other.show();
  }
  // Lets the view hand its changes to the screen and paint them.
  void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  // Appends at the end, as a fetch does.
  void Append(const std::string& text) {
    view.SetInsertionPoint(view.Length());
    view.Insert(text);
  }
  // Cuts the first `count` characters, as the trim of a fetch does.
  void Cut(int count) {
    view.SetSelection(0, count);
    view.Insert("");
    view.SetInsertionPoint(view.Length());
  }
  int LineHeight() const { return view.fontMetrics().lineSpacing(); }
  QImage Picture() { return view.viewport()->grab().toImage(); }
  // What the window shows, from its backing store: moved pixels as moved, unlike grab(), which
  // paints the widget anew.
  static QImage Shown(SessionTextView& v) {
    const QPoint at = v.viewport()->mapTo(v.window(), QPoint(0, 0));
    return v.screen()
        ->grabWindow(v.window()->winId(), at.x(), at.y(), v.viewport()->width(),
                     v.viewport()->height())
        .toImage();
  }

  SessionTextView view;
};

TEST_F(SessionTextViewTest, AppendingLinesAtTheEndFollowsItAndPaintsOnlyTheNewLines) {
  Append(Lines(0, 100));
  Settle();
  const std::int64_t top = view.TopLine();
  EXPECT_GT(top, 80);  // the end is shown
  PaintRecorder paints(view.viewport());
  Append(Lines(100, 103));
  Settle();
  EXPECT_EQ(view.TopLine(), top + 3);
  EXPECT_EQ(view.verticalScrollBar()->value(), top + 3);
  // The line that was last, three new lines, the empty last line below them and the rest of a
  // line under it, and the thin margin above the top line: not the whole viewport.
  EXPECT_GT(paints.events, 0);
  long pixels = 0;
  for (const QRect& r : paints.painted) pixels += static_cast<long>(r.width()) * r.height();
  const int width = view.viewport()->width();
  EXPECT_LE(pixels, (6L * LineHeight() + 4) * width);
  EXPECT_LT(pixels, static_cast<long>(view.viewport()->height()) * width / 2);
}

TEST_F(SessionTextViewTest, CuttingTheOldestLinesWhileTheEndIsShownPaintsNothing) {
  Append(Lines(0, 100));
  Settle();
  const std::int64_t top = view.TopLine();
  const int first = view.FirstVisibleChar();
  const std::string cut = Lines(0, 10);
  PaintRecorder paints(view.viewport());
  Cut(static_cast<int>(cut.size()));
  Settle();
  EXPECT_EQ(paints.events, 0);
  EXPECT_EQ(view.TopLine(), top);  // lines keep their number
  EXPECT_EQ(view.FirstVisibleChar(), first - static_cast<int>(cut.size()));
  EXPECT_EQ(view.LineCount(), 91);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

// A fetch that trims cuts the oldest lines and appends new ones at once: the lines between
// the two are not painted again.
TEST_F(SessionTextViewTest, CuttingAndAppendingInOneGoPaintsOnlyTheNewLines) {
  Append(Lines(0, 100));
  Settle();
  const std::int64_t top = view.TopLine();
  PaintRecorder paints(view.viewport());
  Cut(static_cast<int>(Lines(0, 10).size()));
  Append(Lines(100, 103));
  Settle();
  EXPECT_EQ(view.TopLine(), top + 3);
  EXPECT_GT(paints.events, 0);
  long pixels = 0;
  for (const QRect& r : paints.painted) pixels += static_cast<long>(r.width()) * r.height();
  const int width = view.viewport()->width();
  EXPECT_LE(pixels, (6L * LineHeight() + 4) * width);
}

// The picture after appending and cutting, made of moved pixels and a few painted lines, is
// the one a view given the same text at once paints whole.
TEST_F(SessionTextViewTest, TheMovedPictureIsTheOneAFreshViewPaints) {
  Append(Lines(0, 60));
  Settle();
  for (int i = 60; i < 90; i += 3) {
    Append(Lines(i, i + 3));
    Cut(static_cast<int>(Lines(i - 60, i - 57).size()));
    Settle();
  }
  SessionTextView fresh;
  SetUpLikeTheView(fresh);
  fresh.SetText(Lines(30, 90));
  fresh.SetInsertionPoint(fresh.Length());
  Settle();
  EXPECT_EQ(view.Text(), fresh.Text());
  EXPECT_EQ(view.FirstVisibleChar(), fresh.FirstVisibleChar());
  const QImage moved = Shown(view);
  ASSERT_FALSE(moved.isNull());
  EXPECT_TRUE(moved == Shown(fresh));
  EXPECT_TRUE(moved == fresh.viewport()->grab().toImage());
}

TEST_F(SessionTextViewTest, SetFirstVisibleCharScrollsItsLineToTheTop) {
  const std::string text = Lines(0, 300);
  view.SetText(text);
  Settle();
  EXPECT_EQ(view.FirstVisibleChar(), 0);
  const int line120 = static_cast<int>(Lines(0, 120).size());
  view.SetFirstVisibleChar(line120 + 3);
  Settle();
  EXPECT_EQ(view.FirstVisibleChar(), line120);
  EXPECT_EQ(view.verticalScrollBar()->value(), 120);
  // The scroll bar scrolls the picture as well.
  view.verticalScrollBar()->setValue(10);
  Settle();
  EXPECT_EQ(view.FirstVisibleChar(), static_cast<int>(Lines(0, 10).size()));
  // Setting the cursor and then the first line: the first line wins, as in the Qt view.
  view.SetInsertionPoint(view.Length());
  view.SetFirstVisibleChar(line120);
  Settle();
  EXPECT_EQ(view.FirstVisibleChar(), line120);
}

TEST_F(SessionTextViewTest, TextIsDrawnAndASelectionIsHighlighted) {
  view.SetText("Hallo Welt\r\nzweite Zeile");
  Settle();
  const QImage plain = Picture();
  const QColor base = view.palette().color(QPalette::Base);
  int ink = 0;
  for (int y = 0; y < plain.height(); ++y)
    for (int x = 0; x < plain.width(); ++x)
      if (plain.pixelColor(x, y) != base) ++ink;
  EXPECT_GT(ink, 50);
  view.SetSelection(0, 5);
  Settle();
  const QImage selected = Picture();
  const QColor highlight = view.palette().color(QPalette::Highlight);
  int lit = 0;
  for (int y = 0; y < selected.height(); ++y)
    for (int x = 0; x < selected.width(); ++x)
      if (selected.pixelColor(x, y) == highlight) ++lit;
  EXPECT_GT(lit, 20);
  // Only the first line changed.
  for (int y = LineHeight() + 4; y < selected.height(); ++y)
    for (int x = 0; x < selected.width(); ++x)
      ASSERT_EQ(selected.pixel(x, y), plain.pixel(x, y)) << x << "," << y;
}

// --- Charsets -----------------------------------------------------------------------------------

using SessionTextViewCharset = SessionTextViewTest;

// A line of UTF-8 bytes is drawn as the same characters in code page 850 are, and a selection of
// its bytes highlights the characters they make, not as many characters as there are bytes.
TEST_F(SessionTextViewCharset, ASelectionOfBytesHighlightsTheCharactersTheyShow) {
  view.InsertAs(
      "Gr\xC3\xBC\xC3\x9F"
      "e ok\rzwei",
      Charset::Utf8);
  SessionTextView cp850;
  SetUpLikeTheView(cp850);
  cp850.Insert(
      "Gr\x81\xE1"
      "e ok\rzwei");
  Settle();
  EXPECT_TRUE(Picture() == cp850.viewport()->grab().toImage());
  const struct {
    int from, to;            // bytes of the UTF-8 line
    int cp850From, cp850To;  // the same characters in code page 850
  } cases[] = {
      {4, 7, 3, 5},    // "ße"
      {0, 4, 0, 3},    // "Grü"
      {3, 9, 3, 7},    // from the second byte of "ü": "ße o"
      {6, 14, 4, 12},  // "e ok" and the next line
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + ":" + std::to_string(k.to));
    view.SetSelection(k.from, k.to);
    cp850.SetSelection(k.cp850From, k.cp850To);
    Settle();
    EXPECT_TRUE(Picture() == cp850.viewport()->grab().toImage());
  }
}

// --- Speed --------------------------------------------------------------------------------------

using SessionTextViewSpeed = SessionTextViewTest;

// What a widget of the window shows, from the window's backing store.
QImage ShownPart(QWidget& w) {
  const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
  return w.screen()
      ->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

QImage Painted(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The scroll bars repaint only where the slider was and is; what they show must still be what
// they paint whole, while the end is followed, lines are cut, and the top leaves the end.
TEST_F(SessionTextViewSpeed, ScrollBarsShowWhatTheyPaintWhole) {
  // As the session window has them: no layout of the bars at a change of their range.
  view.UseQuietScrollBars();
  Append(Lines(0, 40) + "eine lange Zeile, die breiter ist als das Fenster des Puffers hier\r");
  Settle();
  for (int i = 40; i < 100; ++i) {
    Append(Lines(i, i + 1));
    if (i % 10 == 0) Cut(static_cast<int>(Lines(0, 3).size()));
    Settle();
    ASSERT_TRUE(ShownPart(*view.verticalScrollBar()) == Painted(*view.verticalScrollBar()))
        << "line " << i;
  }
  for (int i = 0; i < 4; ++i) {
    // A longer line: the horizontal slider shrinks at the start of its range.
    Append(std::string(static_cast<std::size_t>(70 + 10 * i), 'x') + "\r");
    Settle();
    ASSERT_TRUE(ShownPart(*view.horizontalScrollBar()) == Painted(*view.horizontalScrollBar()))
        << "line " << i;
  }
  view.SetFirstVisibleChar(0);
  Settle();
  EXPECT_TRUE(ShownPart(*view.verticalScrollBar()) == Painted(*view.verticalScrollBar()));
  view.horizontalScrollBar()->setValue(30);
  Settle();
  view.SetText(Lines(0, 5));
  Settle();
  EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
  EXPECT_TRUE(ShownPart(*view.horizontalScrollBar()) == Painted(*view.horizontalScrollBar()));
  EXPECT_TRUE(ShownPart(*view.verticalScrollBar()) == Painted(*view.verticalScrollBar()));
}

// The glyphs a line keeps from its layout paint what a layout of the line paints, tabs and
// umlauts included, and they are made again for a new font.
TEST_F(SessionTextViewSpeed, KeptGlyphsPaintWhatTheLayoutPaints) {
  const std::string lines[] = {
      "Gr\x81\xE1"
      "e aus \x99sterreich",
      "a\tb\tc tab", "Zeile des Puffers"};
  auto reference = [&](const QFont& font) {
    QImage image(view.viewport()->size(), QImage::Format_RGB32);
    image.fill(view.palette().color(QPalette::Base));
    QPainter painter(&image);
    painter.setPen(view.palette().color(QPalette::Text));
    QTextOption option;
    option.setTabStopDistance(80);
    option.setWrapMode(QTextOption::NoWrap);
    const int h = QFontMetrics(font).lineSpacing();
    for (int row = 0; row < 3; ++row) {
      QString shown;
      for (char c : lines[row]) shown += QChar(Cp850ToUnicode(static_cast<unsigned char>(c)));
      QTextLayout layout(shown, font);
      layout.setTextOption(option);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      layout.draw(&painter, QPointF(4, 4 + row * h));
    }
    return image;
  };
  view.SetText(lines[0] + "\r" + lines[1] + "\r\n" + lines[2]);
  Settle();
  EXPECT_TRUE(Painted(*view.viewport()) == reference(view.font()));
  FontAttrs larger;
  larger.lMaxBaselineExt = 20;
  larger.lAveCharWidth = 11;
  view.SetFont(larger);
  Settle();
  ASSERT_NE(view.font().pixelSize(), FontFromAttrs(FontAttrs{}).pixelSize());
  EXPECT_TRUE(Painted(*view.viewport()) == reference(FontFromAttrs(larger)));
}

// The horizontal range follows the widest line held: it shrinks when a trim cuts the widest
// lines, and the picture moves back with it.
TEST_F(SessionTextViewSpeed, TheHorizontalRangeShrinksWhenTheWidestLinesAreCut) {
  const std::string wide = std::string(120, 'w') + "\r";
  const std::string wider = std::string(150, 'W') + "\r";
  Append(wide + wider + wide + Lines(0, 30));
  Settle();
  QScrollBar* bar = view.horizontalScrollBar();
  const int widest = bar->maximum();
  EXPECT_GT(widest, 0);
  bar->setValue(widest);
  Settle();
  // Cuts as a fetch that keeps the user's place does: the cursor is not followed, so only the
  // shrinking range can move the picture sideways.
  auto cutKeepingThePlace = [&](int count) {
    const int top = view.FirstVisibleChar();
    view.SetSelection(0, count);
    view.Insert("");
    view.SetFirstVisibleChar(std::max(0, top - count));
  };
  // The widest of three goes; the one as wide as another stays.
  cutKeepingThePlace(static_cast<int>(wide.size()));
  Settle();
  EXPECT_EQ(bar->maximum(), widest);
  EXPECT_EQ(bar->value(), widest);
  cutKeepingThePlace(static_cast<int>(wider.size()));
  Settle();
  const int smaller = bar->maximum();
  EXPECT_LT(smaller, widest);
  EXPECT_GT(smaller, 0);
  EXPECT_EQ(bar->value(), smaller);
  Cut(static_cast<int>(wide.size()));
  Settle();
  EXPECT_EQ(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);

  SessionTextView fresh;
  SetUpLikeTheView(fresh);
  fresh.SetText(Lines(0, 30));
  fresh.SetInsertionPoint(fresh.Length());
  Settle();
  EXPECT_EQ(fresh.horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view.Text(), fresh.Text());
  EXPECT_TRUE(Shown(view) == Shown(fresh));
}

// The margin above the top line is repainted after a scroll only when the old or the new top
// line reaches into it: with tall letters coming and going at the top, the picture is still the
// one a fresh view paints.
TEST_F(SessionTextViewSpeed, TheMarginShowsWhatTheTopLinePutsIntoIt) {
  auto text = [](int from, int to) {
    std::string out;
    for (int i = from; i < to; ++i)
      out += (i % 3 == 0 ? std::string("\x99\x8E\x9A\x90 ") : std::string("xx ")) +
             std::to_string(i) + "\r";
    return out;
  };
  // A font whose tall letters reach above the top of their row, as DejaVu's do.
  FontAttrs tall;
  tall.lMaxBaselineExt = 16;
  for (const char* face : {"DejaVu Sans Mono", "DejaVu Serif", "DejaVu Sans"}) {
    tall.szFacename = face;
    const QFontMetrics metrics(FontFromAttrs(tall));
    if (metrics.boundingRect(QChar(u'\u00D6')).top() < -metrics.ascent()) break;
    tall.szFacename.clear();
  }
  if (tall.szFacename.empty()) GTEST_SKIP() << "no font with letters above the row";
  view.SetFont(tall);
  Append(text(0, 40));
  Settle();
  for (int i = 40; i < 60;) {
    const int next = std::min(60, i + 1 + i % 2);  // one line or two at a time
    Append(text(i, next));
    Settle();
    ASSERT_TRUE(ShownPart(*view.viewport()) == Painted(*view.viewport())) << "line " << i;
    i = next;
  }
  SessionTextView fresh;
  SetUpLikeTheView(fresh, tall);
  fresh.SetText(text(0, 60));
  fresh.SetInsertionPoint(fresh.Length());
  Settle();
  EXPECT_EQ(view.FirstVisibleChar(), fresh.FirstVisibleChar());
  EXPECT_TRUE(Shown(view) == Shown(fresh));
  // The top line itself changed: its new letters reach into the margin.
  view.SetText("xx\r" + text(1, 3));
  Settle();
  view.SetSelection(0, 2);
  view.Insert("\x99\x8E");
  Settle();
  fresh.SetText("\x99\x8E\r" + text(1, 3));
  Settle();
  EXPECT_TRUE(Shown(view) == Shown(fresh));
}

// --- Mouse, keys, the look of a selection, following the cursor sideways ------------------------

class SessionTextViewInput : public SessionTextViewTest {
 protected:
  // The x in the viewport of the boundary before `column` of the shown `text`, as a plain text
  // edit lays it out (4 px margin, tab stops every 80 px), scrolled by `xOffset`.
  int XOf(const QString& text, int column, int xOffset = 0) const {
    QTextLayout layout(text, view.font());
    QTextOption option;
    option.setTabStopDistance(80);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return 4 + static_cast<int>(layout.lineAt(0).cursorToX(column)) - xOffset;
  }
  // The middle of the character at `column`.
  int MiddleOf(const QString& text, int column) const {
    return (XOf(text, column) + XOf(text, column + 1)) / 2;
  }
  int RowY(int row) const { return 4 + row * LineHeight() + LineHeight() / 2; }
  // A move with the left button held, as dragging sends it.
  void DragTo(QPoint point) {
    QMouseEvent move(QEvent::MouseMove, QPointF(point),
                     view.viewport()->mapToGlobal(QPointF(point)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
  }
  std::pair<int, int> Selection() const { return Selection(view); }
  static std::pair<int, int> Selection(const SessionTextView& v) {
    int anchor = 0;
    int cursor = 0;
    v.GetSelection(anchor, cursor);
    return {anchor, cursor};
  }
  static QString Shown(const std::string& cp850) {
    return QString::fromStdString(Cp850ToUtf8(cp850));
  }
};

TEST_F(SessionTextViewInput, PressDragAndReleaseSelectAndAPressPlacesTheCursor) {
  view.SetText(Lines(0, 10));
  Settle();
  const QString line = Shown("Zeile 1 des Puffers");
  const int line1 = static_cast<int>(Lines(0, 1).size());
  const int line3 = static_cast<int>(Lines(0, 3).size());
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 3), RowY(1)));
  DragTo(QPoint(XOf(line, 5), RowY(2)));
  DragTo(QPoint(XOf(line, 8), RowY(3)));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 8), RowY(3)));
  EXPECT_EQ(Selection(), std::make_pair(line1 + 3, line3 + 8));
  EXPECT_EQ(view.ExportSelection(), "le 1 des Puffers\r\nZeile 2 des Puffers\r\nZeile 3 ");
  // Dragging back above the anchor selects backwards from it.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 6), RowY(3)));
  EXPECT_EQ(Selection(), std::make_pair(line3 + 6, line3 + 6));
  DragTo(QPoint(XOf(line, 2), RowY(1)));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 2), RowY(1)));
  EXPECT_EQ(Selection(), std::make_pair(line3 + 6, line1 + 2));
  // Past the end of a line: its end; below the last line: the end of the text.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(390, RowY(1)));
  EXPECT_EQ(Selection(), std::make_pair(line1 + 19, line1 + 19));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(10, RowY(11)));
  EXPECT_EQ(Selection(), std::make_pair(view.Length(), view.Length()));
  // The selection the mouse made is painted.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 0), RowY(0)));
  DragTo(QPoint(XOf(line, 5), RowY(0)));
  Settle();
  const QImage picture = Picture();
  const QColor highlight = view.palette().color(QPalette::Highlight);
  int lit = 0;
  for (int x = XOf(line, 0); x < XOf(line, 5); ++x)
    if (picture.pixelColor(x, RowY(0)) == highlight) ++lit;
  EXPECT_GT(lit, (XOf(line, 5) - XOf(line, 0)) / 3);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(line, 5), RowY(0)));
}

// Where a click lands: tabs are 80 px stops, and a view scrolled sideways adds its offset.
TEST_F(SessionTextViewInput, AClickHitsTheColumnUnderItWithTabsAndScrolledSideways) {
  const std::string tabbed = "ab\tcd\tef";
  const std::string wide(120, 'w');
  view.SetText(tabbed + "\r" + wide + " Ende\r");
  Settle();
  struct Case {
    int row;
    int column;
    int xOffset;
  };
  // The last case scrolls column 110 into the middle of the picture, wherever the font puts it.
  const int farOffset = std::min(view.horizontalScrollBar()->maximum(),
                                 XOf(Shown(wide + " Ende"), 110) - view.viewport()->width() / 2);
  const Case cases[] = {{0, 1, 0},  {0, 3, 0},  {0, 4, 0},    {0, 7, 0},
                        {1, 20, 0}, {0, 4, 30}, {1, 60, 150}, {1, 110, farOffset}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    view.horizontalScrollBar()->setValue(c.xOffset);
    Settle();
    ASSERT_EQ(view.horizontalScrollBar()->value(), c.xOffset);
    const QString text = Shown(c.row == 0 ? tabbed : wide + " Ende");
    const int start = c.row == 0 ? 0 : static_cast<int>(tabbed.size()) + 1;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(XOf(text, c.column, c.xOffset), RowY(c.row)));
    EXPECT_EQ(view.InsertionPoint(), start + c.column);
    // A click inside the picture does not scroll it.
    Settle();
    EXPECT_EQ(view.horizontalScrollBar()->value(), c.xOffset);
  }
}

// "Grüße an_alle, 42x... Ende  zwei" in code page 850: words, signs and blanks to click on.
constexpr const char* kWordLine =
    "Gr\x81\xe1"
    "e an_alle, 42x... Ende  zwei";

TEST_F(SessionTextViewInput, ADoubleClickSelectsTheWordOrTheRunOfSignsUnderIt) {
  const std::string bytes = kWordLine;
  view.SetText(bytes + "\r\nnoch eine Zeile");
  Settle();
  const QString text = Shown(bytes);
  struct Case {
    int column;  // the character double clicked
    int from;
    int to;
  };
  const Case cases[] = {
      {2, 0, 5},                 // an umlaut is a letter
      {0, 0, 5},    {8, 6, 13},  // the underscore belongs to the word
      {13, 13, 14},              // a sign alone
      {19, 18, 21},              // a run of signs
      {16, 15, 18},              // digits and letters
      {28, 28, 32},              // the last word of the line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {},
                       QPoint(MiddleOf(text, c.column), RowY(0)));
    EXPECT_EQ(Selection(), std::make_pair(c.from, c.to));
  }
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(MiddleOf(text, 20), RowY(0)));
  EXPECT_EQ(view.SelectionAsShown(), "...");
}

// As in the edit: a third click right after a double click selects the line and its end; a
// click elsewhere places the cursor as usual.
TEST_F(SessionTextViewInput, AThirdClickSelectsTheLineWithItsEnd) {
  const std::string bytes = kWordLine;
  view.SetText("erste Zeile\r\n" + bytes + "\r\nnoch eine Zeile");
  Settle();
  const QString text = Shown(bytes);
  const QPoint onWord(MiddleOf(text, 8), RowY(1));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onWord);
  ASSERT_EQ(Selection(), std::make_pair(13 + 6, 13 + 13));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onWord);
  const int lineStart = 13;
  const int nextLine = lineStart + static_cast<int>(bytes.size()) + 2;
  EXPECT_EQ(Selection(), std::make_pair(lineStart, nextLine));
  view.SetSelection(lineStart, nextLine);
  EXPECT_EQ(view.ExportSelection(), bytes + "\r\n");

  // The last line has no end: the selection goes to the end of the text.
  const QPoint onLast(MiddleOf(Shown("noch eine Zeile"), 2), RowY(2));
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onLast);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLast);
  EXPECT_EQ(Selection(), std::make_pair(nextLine, view.Length()));

  // After a double click, a click somewhere else places the cursor.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onWord);
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onLast);
  EXPECT_EQ(Selection().first, Selection().second);
  EXPECT_EQ(Selection().first, nextLine + 2);
}

TEST_F(SessionTextViewInput, DraggingOnAfterADoubleClickSelectsWholeWords) {
  const std::string bytes = kWordLine;
  view.SetText(bytes + "\r\nnoch eine Zeile");
  Settle();
  const QString text = Shown(bytes);
  const QPoint onWord(MiddleOf(text, 8), RowY(0));
  // A click, then the second press that makes it a double click; the button stays down.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onWord);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, onWord);
  EXPECT_EQ(Selection(), std::make_pair(6, 13));
  DragTo(QPoint(MiddleOf(text, 16), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(6, 18));
  // Back before the word: from its end to the start of the word under the mouse.
  DragTo(QPoint(MiddleOf(text, 2), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(13, 0));
  DragTo(QPoint(MiddleOf(text, 10), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(6, 13));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(MiddleOf(text, 10), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(6, 13));
}

TEST_F(SessionTextViewInput, AShiftClickExtendsTheSelectionFromItsAnchor) {
  view.SetText("Hallo an alle\r\nzweite Zeile");
  Settle();
  const QString text = Shown("Hallo an alle");
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(text, 3), RowY(0)));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(XOf(text, 9), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(3, 9));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(XOf(text, 1), RowY(0)));
  EXPECT_EQ(Selection(), std::make_pair(3, 1));
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                    QPoint(XOf(Shown("zweite"), 6), RowY(1)));
  EXPECT_EQ(Selection(), std::make_pair(3, 21));
}

TEST_F(SessionTextViewInput, DraggingBelowTheViewportScrollsOnWhileTheButtonIsHeld) {
  view.SetText(Lines(0, 200));
  Settle();
  ASSERT_EQ(view.TopLine(), 0);
  const int line1 = static_cast<int>(Lines(0, 1).size());
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(Shown("Zeile"), 2), RowY(1)));
  const QPoint below(50, view.viewport()->height() + 20);
  DragTo(below);
  // The mouse stands still below the viewport; the view scrolls on and the selection grows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.TopLine() >= 30; }, 10000));
  auto [anchor, cursor] = Selection();
  EXPECT_EQ(anchor, line1 + 2);
  EXPECT_GE(cursor, static_cast<int>(Lines(0, 30).size()));
  // The cursor is in the line just under the picture's last full row, which is shown.
  Settle();
  const int rows = (view.viewport()->height() - 4) / LineHeight();
  const std::int64_t top = view.TopLine();
  EXPECT_GE(cursor, static_cast<int>(Lines(0, static_cast<int>(top) + rows - 1).size()));
  EXPECT_LT(cursor, static_cast<int>(Lines(0, static_cast<int>(top) + rows).size()));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, below);
  // Back above the viewport after a new press: it scrolls up.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, RowY(2)));
  DragTo(QPoint(10, -20));
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.TopLine() <= top - 10; }, 10000));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(10, -20));
}

TEST_F(SessionTextViewInput, DraggingPastTheRightEdgeScrollsSidewaysToTheLineEnd) {
  const std::string wide = "Anfang " + std::string(400, 'w') + " Ende";
  view.SetText(wide + "\rkurz");
  Settle();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(XOf(Shown(wide), 2), RowY(0)));
  const QPoint right(view.viewport()->width() + 20, RowY(0));
  DragTo(right);
  QScrollBar* bar = view.horizontalScrollBar();
  ASSERT_GT(bar->maximum(), 4 * view.viewport()->width());
  // The selection reaches the line end, the picture its right end.
  const auto toEnd = std::make_pair(2, static_cast<int>(wide.size()));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return bar->value() == bar->maximum() && Selection() == toEnd; }, 10000));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, right);
  // Back past the left edge.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(20, RowY(0)));
  DragTo(QPoint(-20, RowY(0)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0 && Selection().second == 0; }, 10000));
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(-20, RowY(0)));
}

// The keys of a read-only plain text edit: they scroll and leave the cursor and the selection;
// Ctrl+A selects all without scrolling.
TEST_F(SessionTextViewInput, KeysScrollAsAReadOnlyEditDoes) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "Zeile " + std::to_string(i) + std::string(i % 5 == 0 ? 150 : 10, 'x') + "\r\n";
  const int page = (view.viewport()->height() - 4) / LineHeight();
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    int line;  // the top line after the key
    int x;     // the sideways offset after it
  };
  const int max = 300 + 1 - page;
  const Case cases[] = {
      {"Down", Qt::Key_Down, {}, 101, 40},
      {"Up", Qt::Key_Up, {}, 99, 40},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 101, 40},
      {"PageDown", Qt::Key_PageDown, {}, 100 + page, 40},
      {"PageUp", Qt::Key_PageUp, {}, 100 - page, 40},
      {"Right", Qt::Key_Right, {}, 100, 60},
      {"Left", Qt::Key_Left, {}, 100, 20},
      {"Home", Qt::Key_Home, {}, 0, 40},
      {"End", Qt::Key_End, {}, max, 40},
      {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0, 40},
      {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, max, 40},
      {"Space", Qt::Key_Space, {}, 100 + page, 40},
      {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, 100 - page, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.SetText(text);
    view.SetSelection(5, 12);
    Settle();
    view.SetFirstVisibleChar(static_cast<int>(text.find("Zeile 100x")));
    view.horizontalScrollBar()->setValue(40);
    Settle();
    ASSERT_EQ(view.TopLine(), 100);
    QTest::keyClick(&view, static_cast<Qt::Key>(c.key), c.modifiers);
    Settle();
    EXPECT_EQ(view.TopLine(), c.line);
    EXPECT_EQ(view.verticalScrollBar()->value(), c.line);
    EXPECT_EQ(view.horizontalScrollBar()->value(), c.x);
    EXPECT_EQ(Selection(), std::make_pair(5, 12));
  }
  const std::int64_t top = view.TopLine();
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(Selection(), std::make_pair(0, view.Length()));
  EXPECT_EQ(view.TopLine(), top);
}

TEST_F(SessionTextViewInput, CopyPutsTheSelectionAsShownOnTheClipboard) {
  view.SetText(
      "Gr\x81\xe1"
      "e\r\nan alle\r\n");
  Settle();
  QClipboard* clipboard = QApplication::clipboard();
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clipboard->setText("vorher");
    view.SetSelection(2, 13);
    QTest::keyClick(&view, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(clipboard->text(), QString::fromUtf8(u8"üße\nan all"));
    EXPECT_EQ(clipboard->text(), QString::fromStdString(view.SelectionAsShown()));
    // Nothing selected: the clipboard keeps what it has.
    view.SetInsertionPoint(3);
    QTest::keyClick(&view, static_cast<Qt::Key>(c.key), c.modifiers);
    EXPECT_EQ(clipboard->text(), QString::fromUtf8(u8"üße\nan all"));
  }
}

// As in the edit, the copy and select-all keys reach the view before a window's shortcut with
// the same key; the other keys of the window's shortcuts go to the window.
TEST_F(SessionTextViewInput, CopyAndSelectAllKeysGoToTheViewBeforeTheWindowsShortcuts) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* own = new SessionTextView;
  layout->addWidget(own);
  own->SetText("Hallo an alle");
  QStringList fired;
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::Key_Delete)}) {
    auto* action = new QAction(&window);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, [&fired, key] { fired << key.toString(); });
    window.addAction(action);
  }
  window.show();
  QApplication::setActiveWindow(&window);
  own->setFocus();
  Settle();
  ASSERT_TRUE(own->hasFocus());
  QApplication::clipboard()->setText("vorher");
  QTest::keyClick(own, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Selection(*own), std::make_pair(0, 13));
  QTest::keyClick(own, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Hallo an alle");
  QApplication::clipboard()->setText("vorher");
  QTest::keyClick(own, Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "Hallo an alle");
  EXPECT_TRUE(fired.isEmpty()) << fired.join(' ').toStdString();
  QTest::keyClick(own, Qt::Key_Delete);
  EXPECT_EQ(fired, QStringList{"Del"});
}

// As the edit: a click gives the view the focus (the wheel too), a notch scrolls three lines.
TEST_F(SessionTextViewInput, AClickGivesTheFocusAndAWheelNotchScrollsThreeLines) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* other = new QLineEdit;
  auto* own = new SessionTextView;
  layout->addWidget(other);
  layout->addWidget(own);
  window.resize(400, 300);
  own->SetFont(FontAttrs{});
  own->SetText(Lines(0, 100));
  window.show();
  QApplication::setActiveWindow(&window);
  other->setFocus();
  Settle();
  ASSERT_TRUE(other->hasFocus());
  EXPECT_EQ(own->viewport()->cursor().shape(), Qt::IBeamCursor);
  const QPointF at(100, 30);
  QWheelEvent wheel(at, own->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(own->viewport(), &wheel);
  Settle();
  EXPECT_EQ(own->TopLine(), 3);
  // The wheel's focus is given by the window system's events only; the policy says it.
  EXPECT_EQ(own->focusPolicy(), Qt::WheelFocus);
  ASSERT_TRUE(other->hasFocus());
  QTest::mouseClick(own->viewport(), Qt::LeftButton, {}, QPoint(20, RowY(1)));
  EXPECT_TRUE(own->hasFocus());
}

// Text that came just before a key or a wheel notch (its scrolling to the end still pending)
// is scrolled to first; the key or the notch then moves from there, and is not undone.
TEST_F(SessionTextViewInput, AKeyOrNotchRightAfterNewTextMovesFromTheNewEnd) {
  const int page = (view.viewport()->height() - 4) / LineHeight();
  const struct {
    const char* name;
    std::function<void(SessionTextView&)> input;
    int up;  // lines above the new end's top
  } cases[] = {
      {"wheel",
       [](SessionTextView& v) {
         const QPointF at(100, 30);
         QWheelEvent wheel(at, v.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120),
                           Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(v.viewport(), &wheel);
       },
       3},
      {"PageUp", [](SessionTextView& v) { QTest::keyClick(&v, Qt::Key_PageUp); }, page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    view.SetText("");
    Append(Lines(0, 100));
    Settle();
    const std::int64_t top = view.TopLine();
    Append(Lines(100, 110));
    c.input(view);
    Settle();
    EXPECT_EQ(view.TopLine(), top + 10 - c.up);
  }
}

// Setting the cursor past the right or left edge scrolls sideways to it, centring it as a plain
// text edit does; the first visible character stays the first one of the top line.
TEST_F(SessionTextViewInput, TheCursorSetOutsideThePictureSidewaysIsScrolledTo) {
  const std::string wide = "Anfang " + std::string(200, 'w') + " Ende";
  view.SetText("kurz\r" + wide + "\rkurz");
  Settle();
  const QString text = Shown(wide);
  const int start = 5;
  const int width = view.viewport()->width();
  auto cursorX = [&](int column) { return XOf(text, column, view.horizontalScrollBar()->value()); };
  view.SetInsertionPoint(start + 150);
  Settle();
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  EXPECT_NEAR(cursorX(150), width / 2 + 4, 2);
  EXPECT_EQ(view.FirstVisibleChar(), 0);
  // A selection whose cursor is shown scrolls nothing.
  const int x = view.horizontalScrollBar()->value();
  view.SetSelection(start + 140, start + 155);
  Settle();
  EXPECT_EQ(view.horizontalScrollBar()->value(), x);
  // Back to the left edge, and at the end of the line by an insert.
  view.SetInsertionPoint(start + 2);
  Settle();
  EXPECT_EQ(view.horizontalScrollBar()->value(), 0);
  view.SetInsertionPoint(start + static_cast<int>(wide.size()));
  view.Insert(" und mehr");
  Settle();
  EXPECT_EQ(view.horizontalScrollBar()->value(), view.horizontalScrollBar()->maximum());
  const int endX = XOf(Shown(wide + " und mehr"), static_cast<int>(wide.size()) + 9,
                       view.horizontalScrollBar()->value());
  EXPECT_GE(endX, 0);
  EXPECT_LT(endX, width);
}

// The gap a plain text edit shows for a selected line end: a quarter of the line height.
TEST_F(SessionTextViewInput, ASelectedLineEndShowsAsAHighlightedGap) {
  view.SetText("Hallo\r\n\r\nWelt");
  Settle();
  const QColor highlight = view.palette().color(QPalette::Highlight);
  const int gap = qRound(QFontMetricsF(view.font()).height() / 4);
  ASSERT_GE(gap, 3);
  const int textEnd = XOf(Shown("Hallo"), 5);
  // Highlighted pixels in the middle of a row between two x.
  auto lit = [&](const QImage& picture, int row, int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x)
      if (picture.pixelColor(x, RowY(row)) == highlight) ++count;
    return count;
  };
  view.SetSelection(0, 5);
  Settle();
  QImage picture = Picture();
  EXPECT_GT(lit(picture, 0, 4, textEnd - 1), 0);
  EXPECT_EQ(lit(picture, 0, textEnd + 1, textEnd + 4 * gap), 0);
  // The first line's end and the empty line's end selected.
  view.SetSelection(0, 9);
  Settle();
  picture = Picture();
  EXPECT_NEAR(lit(picture, 0, textEnd, textEnd + 4 * gap), gap, 1);
  EXPECT_NEAR(lit(picture, 1, 0, picture.width()), gap, 1);
  EXPECT_EQ(lit(picture, 1, 0, 4), 0);
  EXPECT_EQ(lit(picture, 2, 0, picture.width()), 0);
}

}  // namespace
}  // namespace qvrx
