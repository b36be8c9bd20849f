// What only the session view does: it paints the lines it shows and no more, scrolls by moving
// the picture, and keeps the picture when the oldest lines are cut.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "core/ui/QtTextView.h"
#include "core/ui/SessionTextView.h"
#include "core/ui/UiText.h"
#include "platform/Cp850.h"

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
  fresh.resize(view.size());
  fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.SetFont(FontAttrs{});
  fresh.show();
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

class SessionTextViewCharset : public SessionTextViewTest {
 protected:
  // A second view as `view` is set up, for comparing pictures.
  void SetUpOther(SessionTextView& other) {
    other.resize(view.size());
    other.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    other.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    other.SetFont(FontAttrs{});
    other.show();
  }
};

// A line of UTF-8 bytes is drawn as the same characters in code page 850 are, and a selection of
// its bytes highlights the characters they make, not as many characters as there are bytes.
TEST_F(SessionTextViewCharset, ASelectionOfBytesHighlightsTheCharactersTheyShow) {
  view.InsertAs(
      "Gr\xC3\xBC\xC3\x9F"
      "e ok\rzwei",
      Charset::Utf8);
  SessionTextView cp850;
  SetUpOther(cp850);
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
  QtTextView::UseQuietScrollBars(&view);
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
  // The widest of three goes; the one as wide as another stays.
  Cut(static_cast<int>(wide.size()));
  Settle();
  EXPECT_EQ(bar->maximum(), widest);
  Cut(static_cast<int>(wider.size()));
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
  fresh.resize(view.size());
  fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.SetFont(FontAttrs{});
  fresh.show();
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
  fresh.resize(view.size());
  fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  fresh.SetFont(tall);
  fresh.show();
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

}  // namespace
}  // namespace qvrx
