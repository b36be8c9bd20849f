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
  if (const QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
    const QTextLine inBlock = layout->lineForTextPosition(pos - block.position());
    if (inBlock.isValid()) line += inBlock.lineNumber();
  }
  edit_->verticalScrollBar()->setValue(line);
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

// Marks `ends.size()` blocks from `block` on with the kinds of their line ends.
QTextBlock MarkLineEnds(QTextBlock block, const std::vector<int>& ends) {
  for (int kind : ends) {
    if (!block.isValid()) break;
    block.setUserState(kind);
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
  if (ends.empty()) return;
  // The inserted line ends split the block: its own line end now ends the last piece.
  QTextBlock last = MarkLineEnds(doc->findBlockByNumber(firstNumber), ends);
  if (last.isValid()) last.setUserState(lastEnd);
}

void QtTextView::Insert(std::string_view text) {
  QTextCursor c = edit_->textCursor();
  const int selected = c.selectionEnd() - c.selectionStart();
  const int room = std::max(0, limit_ - (Length() - selected));
  if (static_cast<int>(text.size()) > room) text = text.substr(0, static_cast<std::size_t>(room));
  if (text.empty() && selected == 0) return;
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
  edit_->setPlainText(ViewChars(text, false, ends));
  if (HasUnprinted(text)) HideUnprinted(edit_->document(), 0, text);
  MarkLineEnds(edit_->document()->begin(), ends);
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
  return out;
}

std::string QtTextView::ExportSelection() const {
  const QString chars = edit_->textCursor().selectedText();
  std::string out;
  out.reserve(static_cast<std::size_t>(chars.size()) + static_cast<std::size_t>(chars.size()) / 16);
  for (QChar c : chars) {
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
