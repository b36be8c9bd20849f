// The text of a view kept as a list of lines, without a window: the session view paints it and
// MemoryTextView keeps its text in one, so both follow the same rules.
//
// Every byte stays one position: a line holds its bytes and the kind of its line end (CR, LF,
// CR LF, or none for the last line). Lines keep their number while lines before them are cut,
// so a view that shows them by number moves nothing when the oldest text goes. Bytes inserted by
// InsertAs keep what the station's charset shows for each of them.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Charsets.h"

namespace qvrx {

// The text limit of a new view, for either kind: callers set their own.
inline constexpr int kDefaultTextLimit = 65535;

// Line ends in a text view. Every byte given to a view stays one character position: a CR, a
// LF or the pair CR LF each end one line, and the LF of a pair is kept as a position of its own
// that shows nothing. Text() gives the bytes back with LF line ends, keeping the CR of a pair
// (so StripCR leaves one LF per line); ExportSelection() gives CR LF once per line end.
std::string ViewText(std::string_view stored);
std::string ExportLineEnds(std::string_view stored, bool afterCr);

class LineStore {
 public:
  enum class LineEnd : std::uint8_t { None, Cr, Lf, CrLf };
  // What a view keeps for a line beside its text (the shaped glyphs, say); it goes with the line.
  struct LineCache {
    virtual ~LineCache() = default;
  };
  struct Line {
    std::string bytes;   // without the line end
    std::int64_t start;  // position of the first byte plus the store's origin
    LineEnd end;
    int width;  // as the store's measure gives it; 0 without one
    mutable std::unique_ptr<LineCache> cache;
    // What each byte shows (as ShownChars gives it) when some byte of the line does not show its
    // code page 850 character; empty when all do.
    std::u32string forms{};
  };
  // What an insert did: whether it changed anything, and the numbers of the lines it made
  // anew, first and last (first > last when none).
  struct Edit {
    bool done;
    std::int64_t first;
    std::int64_t last;
  };
  // Measures a line for the widest width held (a view's pixels, say).
  using Measure = std::function<int(const Line&)>;

  LineStore();

  // Set before the first text: lines held are measured again by Remeasure.
  void SetMeasure(Measure measure) { measure_ = std::move(measure); }
  // Measures every line again, e.g. for another font.
  void Remeasure();
  // The widest line's width; 0 for an empty text.
  int Widest() const { return widths_.empty() ? 0 : widths_.rbegin()->first; }

  int TextLimit() const { return limit_; }
  void SetTextLimit(int limit);
  int Length() const { return length_; }
  int Clamp(int pos) const { return pos < 0 ? 0 : pos > length_ ? length_ : pos; }

  int Anchor() const { return anchor_; }
  int Cursor() const { return cursor_; }
  void SetSelection(int anchor, int cursor);
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  // Inserts at the cursor, replacing the selection, cut to the limit; the cursor goes after the
  // new bytes. The bytes show as `charset` reads them; the first bytes of a UTF-8 character that
  // came with the last insert are shown again with the rest, as one character. The lines made
  // anew, and all below them when their count changed in the middle.
  Edit InsertAs(std::string_view text, Charset charset);
  void Insert(std::string_view text) { InsertAs(text, Charset::Cp850); }
  // Replaces everything, cut to the limit; cursor at 0, the first line numbered 0.
  void SetText(std::string_view text);
  std::string Text() const;
  std::string ExportSelection() const;
  // The selection as it is shown, in UTF-8 with LF line ends.
  std::string SelectionAsShown() const;

  int LineCount() const { return static_cast<int>(lines_.size()); }
  // The number of the first line held.
  std::int64_t LineOrigin() const { return lineOrigin_; }
  const Line& LineAt(std::size_t index) const { return lines_[index]; }
  int PosOf(std::size_t index) const { return static_cast<int>(lines_[index].start - origin_); }
  // The position after a line's end: the start of the next line, or the end of the text.
  int PosAfter(std::size_t index) const {
    return index + 1 < lines_.size() ? PosOf(index + 1) : length_;
  }
  // The line whose bytes or line end hold `pos`; the end of the text is in the last line.
  std::size_t IndexAt(int pos) const;
  // The number of the line holding `pos`.
  std::int64_t LineOf(int pos) const {
    return lineOrigin_ + static_cast<std::int64_t>(IndexAt(pos));
  }

  static int EndLength(LineEnd end) {
    return end == LineEnd::CrLf ? 2 : end == LineEnd::None ? 0 : 1;
  }
  // What byte `column` of a line shows.
  static char32_t ShownAt(const Line& line, std::size_t column);
  // Byte column of a line <-> index into the line as shown in UTF-16 units. A byte that shows
  // nothing maps to the character after it; an index inside a character of several bytes to its
  // first byte.
  static int ShownIndexOf(const Line& line, int byteColumn);
  static int ByteColumnOf(const Line& line, int shownIndex);

 private:
  // The bytes of lines [first, last] with their line ends.
  std::string RawLines(std::size_t first, std::size_t last) const;
  // Splits `raw` into lines; the piece after the last line end is a line only if `tail`.
  // `forms`, if not empty, says what each byte of `raw` shows.
  std::vector<Line> Parse(std::string_view raw, bool tail, std::u32string_view forms = {}) const;
  // Replaces the positions [from, to) by `bytes` (already cut to the limit); `forms`, if not
  // empty, says what each of them shows.
  Edit Replace(int from, int to, std::string_view bytes, std::u32string_view forms = {});
  // What the bytes of lines [first, last] show, line ends included, as Line::forms.
  std::u32string RawForms(std::size_t first, std::size_t last) const;
  // Gives the lines made from `raw` their part of `forms` (none for a line shown as code page 850).
  static void SplitForms(std::vector<Line>& lines, std::u32string_view forms);
  // The number of bytes before `pos` in its line that begin a UTF-8 character `next` goes on.
  int OpenUtf8Before(int pos, std::string_view next) const;
  int WidthOf(const Line& line) const { return measure_ ? measure_(line) : 0; }
  // Counts a line of `width` in (by 1) or out (by -1) of the widths held.
  void CountWidth(int width, int by);

  std::deque<Line> lines_;
  std::int64_t origin_ = 0;      // subtracted from Line::start to give a position
  std::int64_t lineOrigin_ = 0;  // the number of lines_[0]
  int length_ = 0;
  int limit_ = kDefaultTextLimit;
  int anchor_ = 0;
  int cursor_ = 0;
  bool changed_ = false;
  Measure measure_;
  std::map<int, int> widths_;  // the number of lines of each width held; the last is the widest
};

}  // namespace qvrx
