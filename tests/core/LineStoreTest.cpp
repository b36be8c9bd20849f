// The line store behind the session view and MemoryTextView, without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LineStore.h"
#include "core/MemoryTextView.h"

namespace qvrx {
namespace {

using LineEnd = LineStore::LineEnd;

// Each line held: its bytes, a mark for its end, and its first position.
std::string Lines(const LineStore& store) {
  std::string out;
  for (int i = 0; i < store.LineCount(); ++i) {
    const LineStore::Line& line = store.LineAt(static_cast<std::size_t>(i));
    static const char* const kEnds[] = {"", "<CR>", "<LF>", "<CRLF>"};
    out += std::to_string(store.PosOf(static_cast<std::size_t>(i))) + ":" + line.bytes +
           kEnds[static_cast<int>(line.end)] + " ";
  }
  return out;
}

void Select(LineStore& store, int from, int to) { store.SetSelection(from, to); }

TEST(LineStore, EachLineEndEndsOneLineAndEveryByteIsOnePosition) {
  LineStore store;
  EXPECT_EQ(Lines(store), "0: ");
  store.SetText("a\r\nb\rc\n\r\nd");
  EXPECT_EQ(store.Length(), 10);
  EXPECT_EQ(Lines(store), "0:a<CRLF> 3:b<CR> 5:c<LF> 7:<CRLF> 9:d ");
  // The line that holds a position: its bytes and its line end; the end of the text is in the
  // last line.
  const struct {
    int pos;
    std::size_t index;
  } cases[] = {{-5, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 1},  {4, 1}, {5, 2},
               {6, 2},  {7, 3}, {8, 3}, {9, 4}, {10, 4}, {99, 4}};
  for (const auto& c : cases) EXPECT_EQ(store.IndexAt(c.pos), c.index) << c.pos;
  EXPECT_EQ(store.PosAfter(0), 3);
  EXPECT_EQ(store.PosAfter(4), 10);
  EXPECT_EQ(store.Text(), "a\r\nb\nc\n\r\nd");
}

TEST(LineStore, ALineFeedAfterALoneCarriageReturnMakesOnePair) {
  LineStore store;
  store.Insert("a\r");
  store.Insert("\nb");
  EXPECT_EQ(Lines(store), "0:a<CRLF> 3:b ");
  // Put between the two, a byte splits the pair again.
  Select(store, 2, 2);
  store.Insert("x");
  EXPECT_EQ(Lines(store), "0:a<CR> 2:x<LF> 4:b ");
  // Cutting it out joins them again.
  Select(store, 2, 3);
  store.Insert("");
  EXPECT_EQ(Lines(store), "0:a<CRLF> 3:b ");
}

TEST(LineStore, CuttingTheOldestTextKeepsTheNumbersOfTheLinesAfterIt) {
  LineStore store;
  store.SetText("l0\nl1\nl2\nl3\nl4\n");
  ASSERT_EQ(store.LineOf(store.Length()), 5);
  // Whole lines cut: only the first line kept is made again, and what is left keeps its
  // numbers.
  Select(store, 0, store.PosOf(2));
  LineStore::Edit edit = store.InsertAs("", Charset::Cp850);
  EXPECT_TRUE(edit.done);
  EXPECT_EQ(edit.first, 2);
  EXPECT_EQ(edit.last, 2);
  EXPECT_EQ(store.LineOrigin(), 2);
  EXPECT_EQ(store.LineOf(0), 2);
  EXPECT_EQ(store.Text(), "l2\nl3\nl4\n");
  EXPECT_EQ(Lines(store), "0:l2<LF> 3:l3<LF> 6:l4<LF> 9: ");
  // A cut into a line: that line alone is made anew, under its number.
  Select(store, 0, 4);
  edit = store.InsertAs("", Charset::Cp850);
  EXPECT_EQ(edit.first, 3);
  EXPECT_EQ(edit.last, 3);
  EXPECT_EQ(Lines(store), "0:3<LF> 2:l4<LF> 5: ");
  EXPECT_EQ(store.LineOf(2), 4);
}

TEST(LineStore, AnEditSaysWhichLinesItMadeAnew) {
  const struct {
    int from, to;
    const char* insert;
    std::int64_t first, last;
    const char* lines;
  } cases[] = {
      // At the end: the last line and the new ones.
      {11, 11, "c\nd", 3, 4, "0:aa<LF> 3:bb<LF> 6:cc<LF> 9:ddc<LF> 13:d "},
      // Within a line: that line.
      {4, 4, "x", 1, 1, "0:aa<LF> 3:bxb<LF> 7:cc<LF> 10: "},
      // Lines added in the middle: all lines below them move down a row.
      {4, 4, "x\ny", 1, 5, "0:aa<LF> 3:bx<LF> 6:yb<LF> 9:cc<LF> 12: "},
      // A line end cut in the middle: the same.
      {5, 6, "", 1, 3, "0:aa<LF> 3:bbcc<LF> 8: "},
      // Nothing put in place of nothing changes nothing.
      {4, 4, "", 0, -1, "0:aa<LF> 3:bb<LF> 6:cc<LF> 9: "},
  };
  for (const auto& c : cases) {
    LineStore store;
    store.SetText("aa\nbb\ncc\n");
    if (c.from == 11) {  // an unfinished last line to continue
      store.SetText("aa\nbb\ncc\ndd");
      Select(store, 11, 11);
    } else {
      Select(store, c.from, c.to);
    }
    store.SetChanged(false);
    const LineStore::Edit edit = store.InsertAs(c.insert, Charset::Cp850);
    EXPECT_EQ(edit.done, c.first <= c.last) << c.insert;
    EXPECT_EQ(store.Changed(), edit.done) << c.insert;
    if (edit.done) {
      EXPECT_EQ(edit.first, c.first) << c.insert;
      EXPECT_EQ(edit.last, c.last) << c.insert;
    }
    EXPECT_EQ(Lines(store), c.lines) << c.insert;
  }
}

TEST(LineStore, TheLimitCutsWhatIsInsertedAndWhatIsSet) {
  LineStore store;
  store.SetTextLimit(6);
  store.SetText("abc\ndefgh");
  EXPECT_EQ(store.Text(), "abc\nde");
  Select(store, 1, 2);  // a selection replaced makes room for one byte
  store.Insert("XYZ");
  EXPECT_EQ(store.Text(), "aXc\nde");
  EXPECT_EQ(store.Cursor(), 2);
  Select(store, 6, 6);
  store.SetChanged(false);
  EXPECT_FALSE(store.InsertAs("more", Charset::Utf8).done);
  EXPECT_FALSE(store.Changed());
}

TEST(LineStore, EachLineKeepsWhatItsCharsetShows) {
  LineStore store;
  store.InsertAs(
      "Gr\xC3\xBC\xC3\x9F"
      "e\n",
      Charset::Utf8);
  store.Insert("\x81\x9A\n");                 // code page 850: ü Ü
  store.InsertAs("\xFC\n", Charset::Latin1);  // ü
  EXPECT_EQ(store.Length(), 13);
  const LineStore::Line& utf8 = store.LineAt(0);
  EXPECT_EQ(utf8.forms,
            (std::u32string{U'G', U'r', U'ü', kShowsNothing, U'ß', kShowsNothing, U'e'}));
  EXPECT_TRUE(store.LineAt(1).forms.empty());  // shown as code page 850
  EXPECT_EQ(LineStore::ShownAt(store.LineAt(1), 0), U'ü');
  EXPECT_EQ(LineStore::ShownAt(store.LineAt(2), 0), U'ü');
  // The bytes stay as they came.
  EXPECT_EQ(store.Text(),
            "Gr\xC3\xBC\xC3\x9F"
            "e\n\x81\x9A\n\xFC\n");
  Select(store, 0, store.Length());
  EXPECT_EQ(store.SelectionAsShown(), "Grüße\nüÜ\nü\n");
  // A code page 850 byte put into a UTF-8 line shows as code page 850, the rest as before.
  Select(store, 1, 1);
  store.Insert("\x84");  // ä
  Select(store, 0, 8);
  EXPECT_EQ(store.SelectionAsShown(), "Gärüße");
  // Cutting the lines before it, the Latin-1 line keeps what it shows.
  Select(store, 0, store.PosOf(2));
  store.Insert("");
  EXPECT_EQ(Lines(store), "0:\xFC<LF> 2: ");
  EXPECT_EQ(store.LineAt(0).forms, U"ü");
  EXPECT_TRUE(store.LineAt(1).forms.empty());
}

TEST(LineStore, AUtf8CharacterSplitOverTwoInsertsIsShownAsOne) {
  LineStore store;
  store.InsertAs("a\xC3", Charset::Utf8);
  EXPECT_EQ(store.LineAt(0).forms[1], U'\uFFFD');  // cut off so far
  store.InsertAs(
      "\xA4"
      "b",
      Charset::Utf8);
  EXPECT_EQ(store.LineAt(0).forms, (std::u32string{U'a', U'ä', kShowsNothing, U'b'}));
  EXPECT_EQ(store.Cursor(), 4);
  // A byte that cannot go on with it leaves the first one as it was.
  store.InsertAs("\xE2", Charset::Utf8);
  store.InsertAs("x", Charset::Utf8);
  EXPECT_EQ(store.LineAt(0).forms[4], U'\uFFFD');
  EXPECT_EQ(store.LineAt(0).forms[5], U'x');
}

TEST(LineStore, ShownIndexAndByteColumnMapEachOther) {
  LineStore store;
  // a, a smiley of four bytes (two UTF-16 units), ö of two bytes, b.
  store.InsertAs(
      "a\xF0\x9F\x98\x80\xC3\xB6"
      "b",
      Charset::Utf8);
  const LineStore::Line& line = store.LineAt(0);
  const int shownOf[] = {0, 1, 3, 3, 3, 3, 4, 4, 5};  // byte column 0..8
  for (int col = 0; col <= 8; ++col) EXPECT_EQ(LineStore::ShownIndexOf(line, col), shownOf[col]);
  // Inside the pair: its first byte; after the character: the next byte that shows something.
  const int byteOf[] = {0, 1, 1, 5, 7, 8, 9};  // shown index 0..6
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(LineStore::ByteColumnOf(line, i), byteOf[i]) << i;
  // The selection as shown takes the smiley only with a byte after its first.
  Select(store, 0, 2);
  EXPECT_EQ(store.SelectionAsShown(), "a");
  Select(store, 0, 3);
  EXPECT_EQ(store.SelectionAsShown(), "a\xF0\x9F\x98\x80");
  // A plain line maps one to one.
  LineStore plain;
  plain.SetText("abc");
  EXPECT_EQ(LineStore::ShownIndexOf(plain.LineAt(0), 2), 2);
  EXPECT_EQ(LineStore::ByteColumnOf(plain.LineAt(0), 5), 5);
}

TEST(LineStore, ExportGivesOneCrLfPerLineEnd) {
  LineStore store;
  store.SetText("a\r\nb\rc\nd");
  const struct {
    int from, to;
    const char* out;
  } cases[] = {
      {0, 8, "a\r\nb\r\nc\r\nd"},
      {1, 2, "\r\n"},  // the CR of a pair
      {2, 4, "b"},     // from its LF: that shows nothing
      {3, 5, "b\r\n"},
      {5, 3, "b\r\n"},  // backwards
      {4, 4, ""},
  };
  for (const auto& c : cases) {
    Select(store, c.from, c.to);
    EXPECT_EQ(store.ExportSelection(), c.out) << c.from << ".." << c.to;
  }
  Select(store, 0, 8);
  EXPECT_EQ(store.SelectionAsShown(), "a\nb\nc\nd");
}

TEST(LineStore, TheWidestLineFollowsTheLinesHeld) {
  LineStore store;
  store.SetMeasure([](const LineStore::Line& line) { return static_cast<int>(line.bytes.size()); });
  EXPECT_EQ(store.Widest(), 0);
  store.SetText("ab\nabcdef\nabc");
  EXPECT_EQ(store.Widest(), 6);
  store.Insert("xy");  // at 0: "xyab"
  EXPECT_EQ(store.Widest(), 6);
  Select(store, 0, store.PosOf(2));  // the widest line goes
  store.Insert("");
  EXPECT_EQ(store.Widest(), 3);
  store.SetMeasure(
      [](const LineStore::Line& line) { return 10 * static_cast<int>(line.bytes.size()); });
  store.Remeasure();
  EXPECT_EQ(store.Widest(), 30);
  store.SetText("");
  EXPECT_EQ(store.Widest(), 0);
}

// MemoryTextView keeps its text in a store: a logic test sees a station's charset as the
// session window shows it.
TEST(LineStore, MemoryTextViewShowsACharsetAsTheSessionViewDoes) {
  MemoryTextView view;
  view.InsertAs(
      "Gr\xC3\xBC\xC3\x9F"
      "e\r\n",
      Charset::Utf8);
  view.InsertAs("\xE4", Charset::Latin1);
  view.SetSelection(0, view.Length());
  EXPECT_EQ(view.SelectionAsShown(), "Grüße\nä");
  EXPECT_EQ(view.ExportSelection(),
            "Gr\xC3\xBC\xC3\x9F"
            "e\r\n\xE4");
  EXPECT_EQ(view.Length(), 10);
}

}  // namespace
}  // namespace qvrx
