/*
 * Keeps a view's text as a deque of lines and turns positions into lines and back. An insert goes
 * through InsertAs to Replace, which joins the lines it touches into raw bytes, splices in the new
 * ones and lets Parse split the result again, so line ends that meet or part are paired afresh.
 * SetText rebuilds the whole list instead. Line starts are 64-bit and count from origin_, and
 * widths_ counts how many lines have each width, so both must be kept in step with lines_. The
 * export methods read the selection without changing it.
 */
#include "core/LineStore.h"

#include <algorithm>
#include <iterator>

#include "platform/Cp850.h"

namespace qvrx {

namespace {

// The UTF-16 units a byte's form adds to the shown text.
int ShownLength(char32_t ch) { return ch == kShowsNothing ? 0 : ch > 0xFFFF ? 2 : 1; }

// The cast matters where char is signed: bytes from 0x80 up would otherwise reach the conversion
// as negative values.
char32_t Cp850Char(char byte) { return Cp850ToUnicode(static_cast<unsigned char>(byte)); }

}  // namespace

// Turns each lone CR into LF and leaves CR LF alone, so the length and all positions stay the
// same: "a\rb\r\n" becomes "a\nb\r\n".
std::string ViewText(std::string_view stored) {
  std::string out(stored);
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == '\r' && (i + 1 == out.size() || out[i + 1] != '\n')) out[i] = '\n';
  return out;
}

// `afterCr` tells whether the byte before `stored` was a CR. A leading LF then belongs to a line
// end already counted and is dropped: "\nA" gives "A" with it and "\r\nA" without.
std::string ExportLineEnds(std::string_view stored, bool afterCr) {
  std::string out;
  out.reserve(stored.size() + stored.size() / 16);
  for (char c : stored) {
    if (c == '\r') {
      out += "\r\n";
    } else if (c == '\n') {
      if (!afterCr) out += "\r\n";
    } else {
      out += c;
    }
    afterCr = c == '\r';
  }
  return out;
}

// The store holds at least one line even when empty; IndexAt relies on it.
LineStore::LineStore() { lines_.push_back(Line{{}, 0, LineEnd::None, 0, nullptr}); }

// Text already held is not cut when the limit drops below its length; only later inserts are.
void LineStore::SetTextLimit(int limit) { limit_ = std::max(0, limit); }

// The anchor may lie after the cursor, so code that needs a range takes the min and max of the
// two.
void LineStore::SetSelection(int anchor, int cursor) {
  anchor_ = Clamp(anchor);
  cursor_ = Clamp(cursor);
}

void LineStore::Remeasure() {
  widths_.clear();
  for (Line& line : lines_) {
    line.width = WidthOf(line);
    CountWidth(line.width, 1);
  }
}

// A width whose count falls to 0 is erased, because Widest takes the last key of the map as a
// width still held.
void LineStore::CountWidth(int width, int by) {
  auto it = widths_.try_emplace(width, 0).first;
  it->second += by;
  if (it->second <= 0) widths_.erase(it);
}

std::size_t LineStore::IndexAt(int pos) const {
  const std::int64_t at = static_cast<std::int64_t>(Clamp(pos)) + origin_;
  auto it = std::upper_bound(lines_.begin(), lines_.end(), at,
                             [](std::int64_t p, const Line& line) { return p < line.start; });
  return static_cast<std::size_t>(it - lines_.begin()) - 1;
}

std::string LineStore::RawLines(std::size_t first, std::size_t last) const {
  std::string raw;
  for (std::size_t i = first; i <= last; ++i) {
    const Line& line = lines_[i];
    raw += line.bytes;
    if (line.end == LineEnd::Cr || line.end == LineEnd::CrLf) raw += '\r';
    if (line.end == LineEnd::Lf || line.end == LineEnd::CrLf) raw += '\n';
  }
  return raw;
}

std::vector<LineStore::Line> LineStore::Parse(std::string_view raw, bool tail,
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
    // The loop's own increment then lands on `next`, so the LF of a pair is not taken as a second
    // line end.
    i = next - 1;
  }
  if (tail) out.push_back(Line{std::string(raw.substr(begin)), 0, LineEnd::None, 0, nullptr});
  if (!forms.empty()) SplitForms(out, forms);
  // Measured after the forms are set, since the measure gets the whole line and may use them. The
  // starts stay 0 here; the caller fills them in.
  for (Line& line : out) line.width = WidthOf(line);
  return out;
}

// Gives exactly one entry per byte of RawLines, line ends included, so Replace can splice both
// with the same offset and count.
std::u32string LineStore::RawForms(std::size_t first, std::size_t last) const {
  std::u32string forms;
  for (std::size_t i = first; i <= last; ++i) {
    const Line& line = lines_[i];
    if (line.forms.empty()) {
      for (char c : line.bytes) forms += Cp850Char(c);
    } else {
      forms += line.forms;
    }
    if (line.end == LineEnd::Cr || line.end == LineEnd::CrLf) forms += U'\r';
    if (line.end == LineEnd::Lf || line.end == LineEnd::CrLf) forms += U'\n';
  }
  return forms;
}

// A line whose bytes all show their code page 850 character keeps `forms` empty, which the other
// methods take as the plain case. The offset also steps over line ends: in "ab\r\ncd" the second
// line's part begins at 4.
void LineStore::SplitForms(std::vector<Line>& lines, std::u32string_view forms) {
  std::size_t at = 0;
  for (Line& line : lines) {
    const std::u32string_view part = forms.substr(at, line.bytes.size());
    at += line.bytes.size() + static_cast<std::size_t>(EndLength(line.end));
    bool plain = true;
    for (std::size_t i = 0; plain && i < part.size(); ++i)
      plain = part[i] == Cp850Char(line.bytes[i]);
    if (!plain) line.forms.assign(part);
  }
}

// Expects 0 <= from <= to <= length_. Whole lines are taken out and parsed again, because an edit
// can join lines, split them, or make or break a CR LF pair.
LineStore::Edit LineStore::Replace(int from, int to, std::string_view bytes,
                                   std::u32string_view forms) {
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
    // Plain new bytes next to specially shown ones need entries too, or the forms would no longer
    // match the bytes. `plain` is declared outside this block because `forms` goes on viewing it.
    if (forms.empty()) {
      for (char c : bytes) plain += Cp850Char(c);
      forms = plain;
    }
    rawForms.replace(at, cut, forms);
  }
  // Only when the last line is part of the edit may Parse add an unterminated piece. Otherwise the
  // raw bytes still end with the last touched line's own line end, and a tail would add a false
  // empty line.
  const bool atEnd = last + 1 == lines_.size();
  std::vector<Line> fresh = Parse(raw, atEnd, rawForms);

  const int delta = static_cast<int>(bytes.size()) - (to - from);
  const auto oldCount = static_cast<std::int64_t>(last - first + 1);
  const auto newCount = static_cast<std::int64_t>(fresh.size());
  std::int64_t start = lines_[first].start;
  // Cutting "ab\n" from "ab\ncd\ne" gives delta -3, two old lines and one new. origin_ becomes 3
  // and lineOrigin_ 1, so "cd" keeps start 3 and number 1 but is now at position 0.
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
  // Taken after lineOrigin_ has moved, so it is the number the first new line really has.
  const std::int64_t firstNumber = lineOrigin_ + static_cast<std::int64_t>(first);
  // The old widths must be counted out before the erase, while the lines are still there.
  for (std::size_t i = first; i <= last; ++i) CountWidth(lines_[i].width, -1);
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(first),
               lines_.begin() + static_cast<std::ptrdiff_t>(last + 1));
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first),
                std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  length_ += delta;
  // `fresh` has been moved from, but the width is a plain int and still holds its value.
  for (const Line& line : fresh) CountWidth(line.width, 1);
  changed_ = true;

  // The new lines change; when the count changed in the middle, so do all lines below them.
  const bool shifted = first != 0 && newCount != oldCount && !atEnd;
  return Edit{true, firstNumber, shifted ? lineOrigin_ + LineCount() : firstNumber + newCount - 1};
}

int LineStore::OpenUtf8Before(int pos, std::string_view next) const {
  const std::size_t index = IndexAt(pos);
  const std::string& bytes = lines_[index].bytes;
  const int column = pos - PosOf(index);
  if (column > static_cast<int>(bytes.size())) return 0;  // after the CR of CR LF
  // A UTF-8 character has at most 4 bytes, so at most 3 can be waiting before `pos`, and at most 3
  // more are needed from `next`.
  const int begin = std::max(0, column - 3);
  const std::string_view tail = std::string_view(bytes).substr(
      static_cast<std::size_t>(begin), static_cast<std::size_t>(column - begin));
  const std::size_t open = IncompleteUtf8Tail(tail);
  if (open == 0) return 0;
  const std::string joined =
      std::string(tail.substr(tail.size() - open)) + std::string(next.substr(0, 3));
  return Utf8SequenceAt(joined, 0) != 0 ? static_cast<int>(open) : 0;
}

LineStore::Edit LineStore::InsertAs(std::string_view text, Charset charset) {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  // The selected bytes count as free, since they are replaced: limit 10, length 8 and 3 selected
  // leave room for 5. If no room is left, a selection is still deleted.
  const int room = std::max(0, limit_ - (length_ - (to - from)));
  if (static_cast<int>(text.size()) > room) text = text.substr(0, static_cast<std::size_t>(room));
  if (text.empty() && from == to) return Edit{false, 0, -1};
  Edit edit;
  if (charset == Charset::Cp850 || charset == Charset::Auto) {
    edit = Replace(from, to, text);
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
    // The open bytes are replaced by themselves plus the new text, so the length grows no more
    // than the room allows.
    edit = Replace(from - open, to, bytes, ShownChars(bytes, charset));
  }
  // Counted from `from`, not from the open bytes, which were already before the cursor.
  anchor_ = cursor_ = from + static_cast<int>(text.size());
  return edit;
}

void LineStore::SetText(std::string_view text) {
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
}

// A lone CR comes out as LF, so the result has exactly length_ bytes and positions in it match the
// store's.
std::string LineStore::Text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(length_));
  for (const Line& line : lines_) {
    out += line.bytes;
    if (line.end == LineEnd::CrLf) out += "\r\n";
    if (line.end == LineEnd::Cr || line.end == LineEnd::Lf) out += '\n';
  }
  return out;
}

// A selection that starts between CR and LF does not export that line end: positions 2 to 4 of
// "a\r\nb" give just "b".
std::string LineStore::ExportSelection() const {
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

std::string LineStore::SelectionAsShown() const {
  const int from = std::min(anchor_, cursor_);
  const int to = std::max(anchor_, cursor_);
  if (from == to) return {};
  std::string out;
  const std::size_t last = IndexAt(to);
  for (std::size_t i = IndexAt(from); i <= last; ++i) {
    const Line& line = lines_[i];
    const int pos = PosOf(i);
    const int size = static_cast<int>(line.bytes.size());
    // Stops at the line's bytes; the line end is handled after the loop, and only if its first
    // position is selected.
    const int end = std::min(to, pos + size) - pos;
    for (int k = std::max(from, pos) - pos; k < end; ++k) {
      const char32_t ch = ShownAt(line, static_cast<std::size_t>(k));
      if (ch == kShowsNothing) continue;
      // Beyond the BMP: given only with its second byte, as the Qt view keeps its pair.
      if (ch > 0xFFFF && k + 1 >= end) continue;
      AppendUtf8(out, ch);
    }
    // One LF for each line end: the CR of CR LF or the lone CR or LF.
    if (line.end != LineEnd::None && pos + size >= from && pos + size < to) out += '\n';
  }
  return out;
}

char32_t LineStore::ShownAt(const Line& line, std::size_t column) {
  return line.forms.empty() ? Cp850Char(line.bytes[column]) : line.forms[column];
}

// Columns past the line's bytes, in its line end, count one unit each. If the forms are a
// character beyond the BMP, three that show nothing and "a", column 4 gives index 2.
int LineStore::ShownIndexOf(const Line& line, int byteColumn) {
  if (line.forms.empty() || byteColumn <= 0) return byteColumn;
  const int size = static_cast<int>(line.forms.size());
  int index = 0;
  for (int k = 0; k < std::min(byteColumn, size); ++k)
    index += ShownLength(line.forms[static_cast<std::size_t>(k)]);
  return index + std::max(0, byteColumn - size);
}

// The strict comparison steps over bytes that show nothing. With the same forms, index 1 gives
// column 0, and index 2 gives column 4, the "a".
int LineStore::ByteColumnOf(const Line& line, int shownIndex) {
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

}  // namespace qvrx
