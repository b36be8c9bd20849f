#include "core/ui/QtTextView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "core/MemoryTextView.h"
#include "core/ui/UiText.h"
#include "platform/Cp850.h"

namespace qvrx {

namespace {

// Marks the format of the control characters that a terminal does not print.
constexpr int kUnprintedProperty = QTextFormat::UserProperty + 1;
// The received byte of a position shown other than as its code page 850 character.
constexpr int kByteProperty = QTextFormat::UserProperty + 2;
// The two bytes (first << 8 | second) of a surrogate pair's two positions: the pair takes one
// format, so that it stays one glyph.
constexpr int kPairProperty = QTextFormat::UserProperty + 3;

}  // namespace

QtTextView::QtTextView(QPlainTextEdit* edit) : QtTextView(edit, false) {}

QtTextView::QtTextView(QPlainTextEdit* edit, bool owned)
    : edit_(edit), owned_(owned), limit_(kDefaultTextLimit) {
  const QPalette pal = edit_->palette();
  defaultText_ = pal.color(QPalette::Text);
  defaultBase_ = pal.color(QPalette::Base);
  font_ = AttrsFromFont(edit_->font(), FontAttrs{});
  // What is typed next to a hidden control character is written in the plain format.
  QObject::connect(edit_, &QPlainTextEdit::cursorPositionChanged, edit_, [e = edit_.data()] {
    if (e->currentCharFormat().hasProperty(kUnprintedProperty))
      e->setCurrentCharFormat(QTextCharFormat());
  });
}

std::unique_ptr<QtTextView> QtTextView::Create(QWidget* parent) {
  return std::unique_ptr<QtTextView>(new QtTextView(new QPlainTextEdit(parent), parent == nullptr));
}

QtTextView::~QtTextView() {
  if (owned_ && edit_ && edit_->parent() == nullptr) delete edit_.data();
}

int QtTextView::Clamp(int pos) const { return std::clamp(pos, 0, Length()); }

void QtTextView::SetTextLimit(int limit) { limit_ = std::max(0, limit); }

int QtTextView::Length() const { return edit_->document()->characterCount() - 1; }

int QtTextView::InsertionPoint() const { return edit_->textCursor().position(); }

void QtTextView::SetInsertionPoint(int pos) {
  QTextCursor c = edit_->textCursor();
  c.setPosition(Clamp(pos));
  edit_->setTextCursor(c);
}

void QtTextView::GetSelection(int& anchor, int& cursor) const {
  const QTextCursor c = edit_->textCursor();
  anchor = c.anchor();
  cursor = c.position();
}

void QtTextView::SetSelection(int anchor, int cursor) {
  QTextCursor c = edit_->textCursor();
  c.setPosition(Clamp(anchor));
  c.setPosition(Clamp(cursor), QTextCursor::KeepAnchor);
  edit_->setTextCursor(c);
}

int QtTextView::FirstVisibleChar() const {
  return edit_->cursorForPosition(QPoint(0, 0)).position();
}

void QtTextView::SetFirstVisibleChar(int pos) {
  pos = Clamp(pos);
  const QTextBlock block = edit_->document()->findBlock(pos);
  if (!block.isValid()) return;
  int line = block.firstLineNumber();
  QTextLine inBlock;
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
    inBlock = layout->lineForTextPosition(pos - block.position());
    if (inBlock.isValid()) line += inBlock.lineNumber();
  }
  edit_->verticalScrollBar()->setValue(line);
  // A line scrolled sideways: the character stands at the left edge again, where showing a
  // selection or the end meanwhile moved the view by a part of a character.
  if (inBlock.isValid() && FirstVisibleChar() != pos) {
    const qreal x = inBlock.cursorToX(pos - block.position()) + edit_->document()->documentMargin();
    edit_->horizontalScrollBar()->setValue(qRound(x));
  }
}

namespace {

// The LF of a CR LF pair: a position of its own that shows nothing.
constexpr char16_t kZeroWidthLf = 0x200B;

// BEL, NUL and the other control bytes without a line end or tab meaning, and DEL.
bool Unprinted(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
}

// The control byte stays in the document as its own character, so that positions, Text() and
// the export are those of the bytes received; only its pen is transparent, so that it takes
// its place in the line without showing a glyph of the fallback font (a box).
void HideUnprinted(QTextDocument* doc, int from, std::string_view bytes) {
  QTextCharFormat hidden;
  hidden.setForeground(Qt::transparent);
  hidden.setProperty(kUnprintedProperty, true);
  for (std::size_t i = 0; i < bytes.size();) {
    if (!Unprinted(bytes[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < bytes.size() && Unprinted(bytes[end])) ++end;
    QTextCursor c(doc);
    c.setPosition(from + static_cast<int>(i));
    c.setPosition(from + static_cast<int>(end), QTextCursor::KeepAnchor);
    c.mergeCharFormat(hidden);
    i = end;
  }
}

bool HasUnprinted(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(), Unprinted);
}

// The view's characters for `bytes`; `ends` gets the kind of each line end in order
// (QtTextView::kEndsWithCr or 0). `afterCr`: the character before is a CR line end.
QString ViewChars(std::string_view bytes, bool afterCr, std::vector<int>& ends) {
  QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* dst = out.data();
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b == '\r') {
      *dst++ = QChar(u'\n');
      ends.push_back(QtTextView::kEndsWithCr);
      afterCr = true;
      continue;
    }
    if (b == '\n') {
      if (afterCr) {
        *dst++ = QChar(kZeroWidthLf);
      } else {
        *dst++ = QChar(u'\n');
        ends.push_back(0);
      }
    } else {
      *dst++ = QChar(Cp850ToUnicode(b));
    }
    afterCr = false;
  }
  return out;
}

// Keeps the shaped glyphs of the block's layout for painting: without this the layout drops
// them once it has broken the lines, and every repaint shapes the visible text again.
void CacheGlyphs(const QTextBlock& block) { block.layout()->setCacheEnabled(true); }

// Marks `ends.size()` blocks from `block` on with the kinds of their line ends.
QTextBlock MarkLineEnds(QTextBlock block, const std::vector<int>& ends) {
  for (int kind : ends) {
    if (!block.isValid()) break;
    block.setUserState(kind);
    CacheGlyphs(block);
    block = block.next();
  }
  return block;
}

char ByteOf(QChar c) {
  const char16_t u = c.unicode();
  if (u == kZeroWidthLf || u == QChar::ParagraphSeparator || u == QChar::LineSeparator) return '\n';
  const int b = c.isSurrogate() ? -1 : UnicodeToCp850(u);
  return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

bool QtTextView::CrLineEndBefore(int pos) const {
  if (pos <= 0) return false;
  const QTextBlock block = edit_->document()->findBlock(pos - 1);
  return block.isValid() && block.position() + block.length() - 1 == pos - 1 &&
         block.next().isValid() && block.userState() == kEndsWithCr;
}

void QtTextView::InsertBytes(QTextCursor& cursor, std::string_view bytes) {
  const int from = cursor.position();
  std::vector<int> ends;
  const QString chars = ViewChars(bytes, CrLineEndBefore(from), ends);
  QTextDocument* doc = edit_->document();
  const QTextBlock first = doc->findBlock(from);
  const int firstNumber = first.blockNumber();
  const int lastEnd = first.userState();
  // In the plain format: text after a hidden control character must not take over its pen.
  cursor.insertText(chars, QTextCharFormat());
  if (HasUnprinted(bytes)) HideUnprinted(doc, from, bytes);
  CacheGlyphs(first);
  if (ends.empty()) return;
  // The inserted line ends split the block: its own line end now ends the last piece.
  QTextBlock last = MarkLineEnds(doc->findBlockByNumber(firstNumber), ends);
  if (last.isValid()) {
    last.setUserState(lastEnd);
    CacheGlyphs(last);
  }
}

bool QtTextView::FitToLimit(std::string_view& text, int selected) const {
  const int room = std::max(0, limit_ - (Length() - selected));
  if (static_cast<int>(text.size()) > room) text = text.substr(0, static_cast<std::size_t>(room));
  return !text.empty() || selected != 0;
}

void QtTextView::Insert(std::string_view text) {
  QTextCursor c = edit_->textCursor();
  const int selected = c.selectionEnd() - c.selectionStart();
  if (!FitToLimit(text, selected)) return;
  c.beginEditBlock();
  if (selected > 0) c.removeSelectedText();
  InsertBytes(c, text);
  c.endEditBlock();
  edit_->setTextCursor(c);
  edit_->document()->setModified(true);
}

void QtTextView::SetText(std::string_view text) {
  if (static_cast<int>(text.size()) > limit_)
    text = text.substr(0, static_cast<std::size_t>(limit_));
  std::vector<int> ends;
  // The new text would take over the format at the cursor, a kept byte's among them.
  edit_->setCurrentCharFormat(QTextCharFormat());
  edit_->setPlainText(ViewChars(text, false, ends));
  keptBytes_ = false;
  if (HasUnprinted(text)) HideUnprinted(edit_->document(), 0, text);
  const QTextBlock last = MarkLineEnds(edit_->document()->begin(), ends);
  if (last.isValid()) CacheGlyphs(last);
  edit_->document()->setModified(true);
}

std::string QtTextView::Text() const {
  std::string out;
  out.reserve(static_cast<std::size_t>(std::max(0, Length())));
  const QTextDocument* doc = edit_->document();
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    const QString chars = b.text();
    for (QChar c : chars) out += ByteOf(c);
    const QTextBlock next = b.next();
    if (!next.isValid()) break;
    const bool pair = b.userState() == kEndsWithCr && next.text().startsWith(QChar(kZeroWidthLf));
    out += pair ? '\r' : '\n';
  }
  // Each position is one byte of the text, so a kept byte replaces the one at its position.
  if (keptBytes_) {
    ForEachKeptByte(0, static_cast<int>(out.size()),
                    [&](int pos, char byte) { out[static_cast<std::size_t>(pos)] = byte; });
  }
  return out;
}

std::string QtTextView::ExportSelection() const {
  const QTextCursor selection = edit_->textCursor();
  const QString chars = selection.selectedText();
  std::vector<int> kept;  // the kept byte of each selected position, or -1
  if (keptBytes_) {
    const int start = selection.selectionStart();
    kept.assign(static_cast<std::size_t>(chars.size()), -1);
    ForEachKeptByte(start, selection.selectionEnd(), [&](int pos, char byte) {
      kept[static_cast<std::size_t>(pos - start)] = static_cast<unsigned char>(byte);
    });
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(chars.size()) + static_cast<std::size_t>(chars.size()) / 16);
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QChar c = chars[i];
    if (!kept.empty() && kept[static_cast<std::size_t>(i)] >= 0) {
      out += static_cast<char>(kept[static_cast<std::size_t>(i)]);
      continue;
    }
    const char16_t u = c.unicode();
    if (u == kZeroWidthLf) continue;
    if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator) {
      out += "\r\n";
    } else {
      out += ByteOf(c);
    }
  }
  return out;
}

std::string QtTextView::SelectionAsShown() const {
  if (!keptBytes_) return TextView::SelectionAsShown();
  const QTextCursor selection = edit_->textCursor();
  const QString chars = selection.selectedText();
  const int start = selection.selectionStart();
  std::vector<bool> kept(static_cast<std::size_t>(chars.size()), false);
  ForEachKeptByte(start, selection.selectionEnd(),
                  [&](int pos, char) { kept[static_cast<std::size_t>(pos - start)] = true; });
  QString out;
  out.reserve(chars.size());
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QChar c = chars[i];
    const char16_t u = c.unicode();
    // The LF of CR LF and the later bytes of a UTF-8 character show nothing.
    if (u == kZeroWidthLf) continue;
    if (kept[static_cast<std::size_t>(i)]) {
      // Half of a pair whose other half is not selected shows no character of its own.
      const bool pairStart =
          c.isHighSurrogate() && i + 1 < chars.size() && chars[i + 1].isLowSurrogate();
      if (pairStart) {
        out += c;
        out += chars[++i];
      } else if (!c.isSurrogate()) {
        out += c;
      }
    } else if (u == QChar::ParagraphSeparator || u == QChar::LineSeparator) {
      out += QChar(u'\n');
    } else {
      out += QChar(Cp850ToUnicode(static_cast<unsigned char>(ByteOf(c))));
    }
  }
  return out.toStdString();
}

int QtTextView::RawByteAt(int pos) const {
  QTextCursor c(edit_->document());
  c.setPosition(pos + 1);  // the format of the character before the cursor
  const QTextCharFormat format = c.charFormat();
  if (format.hasProperty(kByteProperty)) return format.intProperty(kByteProperty);
  if (format.hasProperty(kPairProperty)) {
    const int pair = format.intProperty(kPairProperty);
    return edit_->document()->characterAt(pos).isHighSurrogate() ? pair >> 8 : pair & 0xFF;
  }
  return static_cast<unsigned char>(ByteOf(edit_->document()->characterAt(pos)));
}

int QtTextView::OpenUtf8Before(int pos, std::string_view next) const {
  const QTextBlock block = edit_->document()->findBlock(pos);
  std::string tail;
  for (int p = std::max(block.position(), pos - 3); p < pos; ++p)
    tail += static_cast<char>(RawByteAt(p));
  const std::size_t open = IncompleteUtf8Tail(tail);
  if (open == 0) return 0;
  const std::string joined = tail.substr(tail.size() - open) + std::string(next.substr(0, 3));
  return Utf8SequenceAt(joined, 0) != 0 ? static_cast<int>(open) : 0;
}

void QtTextView::ShowAs(int from, std::string_view bytes, Charset charset) {
  const std::u32string shown = ShownChars(bytes, charset);
  QTextDocument* doc = edit_->document();
  // Replaces the character at `pos` by `glyph`, keeping `byte` in its format.
  auto show = [&](int pos, const QString& glyphs, int property, int value, bool control) {
    QTextCharFormat format;
    format.setProperty(property, value);
    if (control) format.setForeground(Qt::transparent);
    QTextCursor c(doc);
    c.setPosition(pos);
    c.setPosition(pos + static_cast<int>(glyphs.size()), QTextCursor::KeepAnchor);
    c.insertText(glyphs, format);
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    const char32_t ch = shown[i];
    if (byte == '\r' || byte == '\n' || ch == Cp850ToUnicode(byte)) continue;
    const int pos = from + static_cast<int>(i);
    keptBytes_ = true;
    if (ch == kShowsNothing) {
      show(pos, QString(QChar(kZeroWidthLf)), kByteProperty, byte, false);
    } else if (ch > 0xFFFF && i + 1 < bytes.size()) {
      // The two halves of the pair on this position and the next, which shows nothing anyway.
      const QChar pair[2] = {QChar(QChar::highSurrogate(ch)), QChar(QChar::lowSurrogate(ch))};
      ++i;
      show(pos, QString(pair, 2), kPairProperty, byte << 8 | static_cast<unsigned char>(bytes[i]),
           false);
    } else {
      // C1 control characters (Latin-1 0x80..0x9F) are not printed, as the C0 ones are not.
      show(pos, QString(QChar(static_cast<char16_t>(ch))), kByteProperty, byte,
           ch >= 0x80 && ch < 0xA0);
    }
  }
}

void QtTextView::ForEachKeptByte(int from, int to,
                                 const std::function<void(int pos, char byte)>& f) const {
  const QTextDocument* doc = edit_->document();
  for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      const int end = std::min(to, fragment.position() + fragment.length());
      if (format.hasProperty(kByteProperty)) {
        // Neighbours with the same format have the same byte: the fragment holds one value.
        const char byte = static_cast<char>(format.intProperty(kByteProperty));
        for (int p = std::max(from, fragment.position()); p < end; ++p) f(p, byte);
      } else if (format.hasProperty(kPairProperty)) {
        // Equal pairs in a row: high and low halves alternate (a trim may have left a low one
        // first).
        const int pair = format.intProperty(kPairProperty);
        const QString text = fragment.text();
        for (int p = std::max(from, fragment.position()); p < end; ++p) {
          const bool high = text[p - fragment.position()].isHighSurrogate();
          f(p, static_cast<char>(high ? pair >> 8 : pair & 0xFF));
        }
      }
    }
  }
}

void QtTextView::InsertAs(std::string_view text, Charset charset) {
  if (charset == Charset::Cp850 || charset == Charset::Auto) {
    Insert(text);
    return;
  }
  QTextCursor c = edit_->textCursor();
  const int selected = c.selectionEnd() - c.selectionStart();
  if (!FitToLimit(text, selected)) return;
  c.beginEditBlock();
  if (selected > 0) c.removeSelectedText();
  std::string bytes;
  if (charset == Charset::Utf8) {
    // The first bytes of a character that came in the last piece are shown again with the rest.
    const int open = OpenUtf8Before(c.position(), text);
    for (int p = c.position() - open; p < c.position(); ++p)
      bytes += static_cast<char>(RawByteAt(p));
    if (open > 0) {
      c.setPosition(c.position() - open, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    }
  }
  bytes.append(text);
  const int from = c.position();
  InsertBytes(c, bytes);
  ShowAs(from, bytes, charset);
  c.setPosition(from + static_cast<int>(bytes.size()));
  c.endEditBlock();
  edit_->setTextCursor(c);
  edit_->document()->setModified(true);
}

bool QtTextView::Changed() const { return edit_->document()->isModified(); }

void QtTextView::SetChanged(bool changed) { edit_->document()->setModified(changed); }

bool QtTextView::ReadOnly() const { return edit_->isReadOnly(); }

void QtTextView::SetReadOnly(bool readOnly) { edit_->setReadOnly(readOnly); }

void QtTextView::SetFont(const FontAttrs& font) {
  font_ = font;
  edit_->setFont(FontFromAttrs(font));
}

void QtTextView::SetColors(std::int32_t textColor, std::int32_t backColor) {
  textColor_ = textColor;
  backColor_ = backColor;
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Text, ColorForIndex(textColor, false, defaultText_));
  if (backColor != 7) pal.setColor(QPalette::Base, ColorForIndex(backColor, true, defaultBase_));
  edit_->setPalette(pal);
}

}  // namespace qvrx
