// One table of behaviour for every text view: the in-memory one, the Qt one and the session one.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <functional>
#include <memory>

#include "core/MemoryTextView.h"
#include "core/ui/QtTextView.h"
#include "core/ui/SessionTextView.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

struct ViewKind {
  const char* name;
  std::function<std::unique_ptr<TextView>()> make;
};

void PrintTo(const ViewKind& kind, std::ostream* os) { *os << kind.name; }

class TextViewTest : public ::testing::TestWithParam<ViewKind> {
 protected:
  void SetUp() override {
    test::EnsureApp();
    view = GetParam().make();
  }
  std::unique_ptr<TextView> view;
};

std::string Sel(const TextView& v) {
  int a = 0, c = 0;
  v.GetSelection(a, c);
  return std::to_string(a) + ":" + std::to_string(c);
}

TEST_P(TextViewTest, StartsEmptyAndUnchanged) {
  EXPECT_EQ(view->Length(), 0);
  EXPECT_EQ(view->Text(), "");
  EXPECT_FALSE(view->Changed());
  EXPECT_EQ(view->TextLimit(), kDefaultTextLimit);
  EXPECT_EQ(view->InsertionPoint(), 0);
}

TEST_P(TextViewTest, InsertAtInsertionPointReplacingSelection) {
  struct Step {
    int anchor, cursor;
    const char* insert;
    const char* text;
    int point;
  } steps[] = {
      {0, 0, "Hallo Welt", "Hallo Welt", 10},
      {5, 5, ",", "Hallo, Welt", 6},
      {7, 11, "OM\nTschuess", "Hallo, OM\nTschuess", 18},  // selection replaced
      {10, 0, "", "Tschuess", 0},                          // backward selection deleted
      {8, 8, "", "Tschuess", 8},                           // nothing at all
      {99, 99, "!", "Tschuess!", 9},                       // positions are clamped
  };
  for (const Step& s : steps) {
    view->SetSelection(s.anchor, s.cursor);
    view->Insert(s.insert);
    EXPECT_EQ(view->Text(), s.text) << s.insert;
    EXPECT_EQ(view->Length(), static_cast<int>(std::string(s.text).size()));
    EXPECT_EQ(view->InsertionPoint(), s.point) << s.insert;
    EXPECT_EQ(Sel(*view), std::to_string(s.point) + ":" + std::to_string(s.point));
  }
}

TEST_P(TextViewTest, LineEndsKeepOnePositionPerByte) {
  // CR, LF and CR LF each end a line; the CR of a pair comes back as CR, a lone CR as LF.
  view->Insert("a\r\nb\rc\n\r\nd");
  EXPECT_EQ(view->Length(), 10);
  EXPECT_EQ(view->Text(), "a\r\nb\nc\n\r\nd");
  view->SetSelection(0, 10);
  EXPECT_EQ(view->ExportSelection(), "a\r\nb\r\nc\r\n\r\nd");
  // A pair split over two inserts is still one line end; a LF after a LF is another line.
  view->SetInsertionPoint(10);
  view->Insert("x\r");
  view->Insert("\ny\n");
  view->Insert("\nz");
  EXPECT_EQ(view->Text(), "a\r\nb\nc\n\r\ndx\r\ny\n\nz");
  EXPECT_EQ(view->Length(), 17);
  view->SetText("x\r\ny");
  EXPECT_EQ(view->Text(), "x\r\ny");
  EXPECT_EQ(view->Length(), 4);
}

TEST_P(TextViewTest, CuttingTheStartKeepsTheKindOfLineEnds) {
  // What trimming a session buffer does: the oldest characters go, a CR at the end still
  // pairs with the LF that arrives next.
  view->SetText("ab\rcd\nef\r");
  view->SetSelection(0, 4);
  view->Insert("");
  EXPECT_EQ(view->Text(), "d\nef\n");
  view->SetInsertionPoint(view->Length());
  view->Insert("\ng");
  EXPECT_EQ(view->Text(), "d\nef\r\ng");
  EXPECT_EQ(view->Length(), 7);
  view->SetSelection(0, 7);
  EXPECT_EQ(view->ExportSelection(), "d\r\nef\r\ng");
}

TEST_P(TextViewTest, InsertCutsWhatExceedsTheLimit) {
  view->SetTextLimit(10);
  view->Insert("12345");
  view->Insert("abcdefgh");
  EXPECT_EQ(view->Text(), "12345abcde");
  EXPECT_EQ(view->InsertionPoint(), 10);
  view->Insert("x");  // full
  EXPECT_EQ(view->Text(), "12345abcde");
  // A selection being replaced makes room.
  view->SetSelection(0, 3);
  view->Insert("WXYZ");
  EXPECT_EQ(view->Text(), "WXY45abcde");
  EXPECT_EQ(view->InsertionPoint(), 3);
  // The limit counts every byte, the LF of CR LF too.
  view->SetText("");
  view->SetTextLimit(4);
  view->Insert("a\r\nb\r\nc");
  EXPECT_EQ(view->Text(), "a\r\nb");
}

TEST_P(TextViewTest, LoweringTheLimitKeepsTheText) {
  view->Insert("0123456789");
  view->SetTextLimit(5);
  EXPECT_EQ(view->Text(), "0123456789");
  view->SetSelection(0, 2);
  view->Insert("abc");  // 8 left after removing 2, room 0: the selection goes, nothing comes
  EXPECT_EQ(view->Text(), "23456789");
}

TEST_P(TextViewTest, SelectionGetSetAndInsertionPoint) {
  view->SetText("Zeile eins\nZeile zwei\n");
  view->SetSelection(3, 14);
  EXPECT_EQ(Sel(*view), "3:14");
  EXPECT_EQ(view->InsertionPoint(), 14);
  view->SetSelection(14, 3);
  EXPECT_EQ(Sel(*view), "14:3");
  EXPECT_EQ(view->InsertionPoint(), 3);
  view->SetSelection(-5, 500);
  EXPECT_EQ(Sel(*view), "0:22");
  view->SetInsertionPoint(7);
  EXPECT_EQ(Sel(*view), "7:7");
  view->SetInsertionPoint(1000);
  EXPECT_EQ(view->InsertionPoint(), 22);
}

TEST_P(TextViewTest, ExportSelectionUsesCrLf) {
  view->SetText("ab\ncd\n\nef");
  view->SetSelection(1, 9);
  EXPECT_EQ(view->ExportSelection(), "b\r\ncd\r\n\r\nef");
  view->SetSelection(9, 1);
  EXPECT_EQ(view->ExportSelection(), "b\r\ncd\r\n\r\nef");
  view->SetSelection(3, 5);
  EXPECT_EQ(view->ExportSelection(), "cd");
  view->SetInsertionPoint(4);
  EXPECT_EQ(view->ExportSelection(), "");
  EXPECT_EQ(view->Text(), "ab\ncd\n\nef");  // export leaves the text alone
  // A selection that begins at the LF of a CR LF pair exports no line end for it.
  view->SetText("ab\r\ncd\ref");
  view->SetSelection(0, 9);
  EXPECT_EQ(view->ExportSelection(), "ab\r\ncd\r\nef");
  view->SetSelection(3, 6);
  EXPECT_EQ(view->ExportSelection(), "cd");
}

TEST_P(TextViewTest, SetTextReplacesPutsCursorAtStartAndCuts) {
  view->Insert("alt");
  view->SetTextLimit(6);
  view->SetText("neuer Text");
  EXPECT_EQ(view->Text(), "neuer ");
  EXPECT_EQ(view->InsertionPoint(), 0);
  EXPECT_EQ(Sel(*view), "0:0");
}

TEST_P(TextViewTest, ChangedFlag) {
  EXPECT_FALSE(view->Changed());
  view->Insert("");
  EXPECT_FALSE(view->Changed());
  view->Insert("x");
  EXPECT_TRUE(view->Changed());
  view->SetChanged(false);
  EXPECT_FALSE(view->Changed());
  view->SetSelection(0, 1);
  EXPECT_FALSE(view->Changed());  // selecting is no change
  view->Insert("");               // deleting the selection is
  EXPECT_TRUE(view->Changed());
  view->SetChanged(false);
  view->SetText("neu");
  EXPECT_TRUE(view->Changed());
  view->SetChanged(false);
  view->SetTextLimit(3);
  view->SetInsertionPoint(3);
  view->Insert("voll");  // nothing fits
  EXPECT_FALSE(view->Changed());
}

TEST_P(TextViewTest, Cp850TextSurvivesTheView) {
  // Grüße äöü ÄÖÜ ß, then every byte but CR (which ends a line).
  std::string text =
      "Gr\x81\xe1"
      "e \x84\x94\x81 \x8e\x99\x9a \xe1\n";
  for (int b = 0; b < 256; ++b)
    if (b != '\r') text += static_cast<char>(b);
  view->SetText(text);
  EXPECT_EQ(view->Text(), text);
  EXPECT_EQ(view->Length(), static_cast<int>(text.size()));
  view->SetSelection(0, 6);
  EXPECT_EQ(view->ExportSelection(),
            "Gr\x81\xe1"
            "e ");
  view->SetInsertionPoint(view->Length());
  view->Insert(ToCp850(FromCp850("\x84\xe1")));
  EXPECT_EQ(view->Text(), text + "\x84\xe1");
}

// The control bytes a terminal does not print, and what lies around them.
constexpr char kUnprintedBytes[] = {'\x00', '\x01', '\x07', '\x08', '\x0b', '\x0c',
                                    '\x0e', '\x1a', '\x1b', '\x1f', '\x7f'};

TEST_P(TextViewTest, ControlBytesKeepTheirPositionAndComeBackAsReceived) {
  for (const char b : kUnprintedBytes) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(b)));
    const std::string text = std::string("Klingel") + b + b + "ab\r\n" + b;
    view->SetText("");
    view->Insert(text);
    EXPECT_EQ(view->Length(), static_cast<int>(text.size()));
    EXPECT_EQ(view->InsertionPoint(), static_cast<int>(text.size()));
    EXPECT_EQ(view->Text(), text);
    view->SetSelection(7, 9);  // the two control bytes
    EXPECT_EQ(view->ExportSelection(), std::string(2, b));
    view->SetSelection(8, static_cast<int>(text.size()));
    EXPECT_EQ(view->ExportSelection(), std::string(1, b) + "ab\r\n" + b);
    view->SetText(text);
    EXPECT_EQ(view->Text(), text);
    // Text after a control byte is ordinary text, at its own positions.
    view->SetInsertionPoint(9);
    view->Insert("X");
    EXPECT_EQ(view->Text(), std::string("Klingel") + b + b + "Xab\r\n" + b);
  }
}

TEST_P(TextViewTest, ReadOnlyStopsNoProgramInsert) {
  view->SetReadOnly(true);
  EXPECT_TRUE(view->ReadOnly());
  view->Insert("empfangen");
  EXPECT_EQ(view->Text(), "empfangen");
  view->SetReadOnly(false);
  EXPECT_FALSE(view->ReadOnly());
}

TEST_P(TextViewTest, FontAndColoursAreKeptAsGiven) {
  FontAttrs f;
  f.szFacename = "Helv";
  f.fsSelection = 0x20;
  f.lMaxBaselineExt = 20;
  f.lMatch = 99;
  view->SetFont(f);
  EXPECT_EQ(view->Font(), f);
  view->SetColors(-1, 15);
  EXPECT_EQ(view->TextColor(), -1);
  EXPECT_EQ(view->BackColor(), 15);
  view->SetColors(2, 7);
  EXPECT_EQ(view->TextColor(), 2);
  EXPECT_EQ(view->BackColor(), 7);
}

INSTANTIATE_TEST_SUITE_P(
    Views, TextViewTest,
    ::testing::Values(ViewKind{"Memory", [] { return std::make_unique<MemoryTextView>(); }},
                      ViewKind{"Qt",
                               [] { return std::unique_ptr<TextView>(QtTextView::Create()); }},
                      ViewKind{"Session", [] { return std::make_unique<SessionTextView>(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- What only the Qt view shows ----------------------------------------------------------------

class QtTextViewTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
};

TEST_F(QtTextViewTest, ColoursGoToThePalette) {
  QPlainTextEdit edit;
  const QColor base = edit.palette().color(QPalette::Base);
  const QColor text = edit.palette().color(QPalette::Text);
  QtTextView view(&edit);
  view.SetColors(2, 15);
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor::fromRgb(0xFF0000u));
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor::fromRgb(0xCCCCCCu));
  view.SetColors(-1, 7);  // neutral background: left as it is
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor::fromRgb(0x000000u));
  EXPECT_EQ(edit.palette().color(QPalette::Base), QColor::fromRgb(0xCCCCCCu));
  view.SetColors(-3, -3);  // the widget's defaults again
  EXPECT_EQ(edit.palette().color(QPalette::Text), text);
  EXPECT_EQ(edit.palette().color(QPalette::Base), base);
}

TEST_F(QtTextViewTest, FontGoesToTheEdit) {
  QPlainTextEdit edit;
  QtTextView view(&edit);
  FontAttrs f;
  f.fsSelection = 0x20 | 0x02;
  f.lMaxBaselineExt = 24;
  view.SetFont(f);
  EXPECT_TRUE(edit.font().bold());
  EXPECT_TRUE(edit.font().underline());
  EXPECT_EQ(edit.font(), FontFromAttrs(f));
  EXPECT_EQ(view.Font(), f);
}

TEST_F(QtTextViewTest, TypingMarksChangedAndCrossesAsCp850) {
  QPlainTextEdit edit;
  QtTextView view(&edit);
  test::TypeText(&edit, QString::fromUtf8("öß"));
  EXPECT_TRUE(view.Changed());
  EXPECT_EQ(view.Text(), "\x94\xe1");
  // Even with the undo history switched off, as a long session buffer might have it.
  QPlainTextEdit quiet;
  quiet.setUndoRedoEnabled(false);
  QtTextView quietView(&quiet);
  test::TypeText(&quiet, "x");
  EXPECT_EQ(quietView.Text(), "x");
  EXPECT_TRUE(quietView.Changed());
}

TEST_F(QtTextViewTest, CrLfAndLoneLineEndsShowOneLineEach) {
  QPlainTextEdit edit;
  QtTextView view(&edit);
  view.Insert("a\r\nb\rc\n\r\nd\r");
  view.Insert("\ne");
  // a, b, c, (empty), d, e; the LF of each pair is a zero-width character at a line's start.
  EXPECT_EQ(edit.document()->blockCount(), 6);
  EXPECT_TRUE(edit.document()->findBlockByNumber(3).text().isEmpty());
  EXPECT_EQ(edit.document()->findBlockByNumber(5).text(), QString(QChar(0x200B)) + "e");
  EXPECT_EQ(view.Length(), 13);
}

// Pixels of the edit's viewport that differ clearly from its background.
int InkPixels(QPlainTextEdit& edit) {
  const QImage image = edit.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int base = edit.palette().color(QPalette::Base).lightness();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (std::abs(image.pixelColor(x, y).lightness() - base) > 96) ++ink;
  return ink;
}

TEST_F(QtTextViewTest, ControlBytesShowNothingAndTheTextAfterThemShows) {
  QPlainTextEdit edit;
  edit.resize(400, 120);
  edit.setCursorWidth(0);  // the blinking cursor is no text
  edit.show();
  QtTextView view(&edit);
  view.SetFont(FontAttrs{});
  for (const char b : kUnprintedBytes) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(b)));
    const std::string bytes(3, b);
    for (const bool insert : {false, true}) {
      if (insert) {
        view.SetText("");
        view.Insert(bytes);
      } else {
        view.SetText(bytes);
      }
      EXPECT_EQ(view.Length(), 3);
      EXPECT_EQ(InkPixels(edit), 0) << (insert ? "Insert" : "SetText");
    }
    // What follows is drawn as before, and as far to the right as three characters take.
    view.Insert("abc");
    const int ink = InkPixels(edit);
    view.SetText("abc");
    // The same letters further right may land on other fractions of a pixel, so their ink
    // differs by a few pixels; three shown boxes or a hidden "abc" would differ by far more.
    const int plain = InkPixels(edit);
    EXPECT_NEAR(ink, plain, plain / 6);
    EXPECT_GT(ink, 20);
    // Typed after the control bytes: shown.
    view.SetText(bytes);
    view.SetInsertionPoint(3);
    test::TypeText(&edit, "abc");
    EXPECT_EQ(view.Text(), bytes + "abc");
    EXPECT_EQ(InkPixels(edit), ink);
  }
}

// "Zeile 0" .. "Zeile N-1", one per line; `lineStart` gets where each line begins.
std::string NumberedLines(int lines, std::vector<int>& lineStart) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    lineStart.push_back(static_cast<int>(text.size()));
    text += "Zeile " + std::to_string(i) + "\n";
  }
  return text;
}

TEST_F(QtTextViewTest, FirstVisibleCharFollowsScrolling) {
  QPlainTextEdit edit;
  edit.resize(300, 200);
  edit.show();
  QtTextView view(&edit);
  std::vector<int> lineStart;
  view.SetText(NumberedLines(300, lineStart));
  QApplication::processEvents();
  EXPECT_EQ(view.FirstVisibleChar(), 0);
  view.SetFirstVisibleChar(lineStart[120] + 3);
  QApplication::processEvents();
  EXPECT_EQ(view.FirstVisibleChar(), lineStart[120]);
  EXPECT_EQ(edit.verticalScrollBar()->value(), 120);
  view.SetFirstVisibleChar(0);
  QApplication::processEvents();
  EXPECT_EQ(view.FirstVisibleChar(), 0);
}

TEST_F(QtTextViewTest, CreatedEditIsDeletedWithTheViewUnlessReparented) {
  QPointer<QPlainTextEdit> own;
  {
    auto view = QtTextView::Create();
    own = view->Edit();
    ASSERT_TRUE(own);
  }
  EXPECT_FALSE(own);
  QWidget window;
  QPointer<QPlainTextEdit> child;
  {
    auto view = QtTextView::Create(&window);
    child = view->Edit();
  }
  EXPECT_TRUE(child);
  EXPECT_EQ(child->parent(), &window);
}

}  // namespace
}  // namespace qvrx
