/*
 * Implements a text view on top of a QPlainTextEdit, whose document is the only store of the text.
 * Text is converted on its way in and out, and line ends are normalised before the length limit is
 * applied. Positions are document positions, and those given by a caller are clamped to the text.
 * Cursor changes are made on a copy of the widget's cursor and take effect only when it is set
 * back.
 */
#include "app/ui/QtTextView.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

#include "app/MemoryTextView.h"
#include "app/ui/UiText.h"

namespace qvrx {

QtTextView::QtTextView(QPlainTextEdit* edit) : QtTextView(edit, false) {}

QtTextView::QtTextView(QPlainTextEdit* edit, bool owned)
    : edit_(edit), owned_(owned), limit_(kDefaultTextLimit) {
  // The widget's own colours are noted before SetColors can change them, as it needs them later.
  const QPalette pal = edit_->palette();
  defaultText_ = pal.color(QPalette::Text);
  defaultBase_ = pal.color(QPalette::Base);
  font_ = AttrsFromFont(edit_->font(), FontAttrs{});
}

std::unique_ptr<QtTextView> QtTextView::Create(QWidget* parent) {
  // Without a parent the view owns the widget; with one, Qt's parent deletes it.
  return std::unique_ptr<QtTextView>(new QtTextView(new QPlainTextEdit(parent), parent == nullptr));
}

QtTextView::~QtTextView() {
  // The widget may already be gone, or may have been given a parent since, which then deletes it.
  if (owned_ && edit_ && edit_->parent() == nullptr) delete edit_.data();
}

int QtTextView::Clamp(int pos) const { return std::clamp(pos, 0, Length()); }

// Text already present is not cut; the limit counts from the next Insert or SetText.
void QtTextView::SetTextLimit(int limit) { limit_ = std::max(0, limit); }

// Qt counts the final block separator too, so an empty document has a count of 1 and a length of
// 0.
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
  // Only the cursor end moves here, so the anchor may lie behind it: 5 and 2 select characters 2
  // to 4 with the cursor at 2.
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

void QtTextView::Insert(std::string_view text) {
  std::string add = NormalizeLineEnds(text);
  QTextCursor c = edit_->textCursor();
  const int selected = c.selectionEnd() - c.selectionStart();
  // The selection is replaced, so its length counts as free: limit 100, length 98 and 5 selected
  // leave room for 7. What does not fit is dropped from the end.
  const int room = std::max(0, limit_ - (Length() - selected));
  if (static_cast<int>(add.size()) > room) add.resize(static_cast<std::size_t>(room));
  // Empty text with a selection goes on, because the insertion then deletes the selection.
  if (add.empty() && selected == 0) return;
  c.insertText(FromCp850(add));
  edit_->setTextCursor(c);
  edit_->document()->setModified(true);
}

void QtTextView::SetText(std::string_view text) {
  std::string all = NormalizeLineEnds(text);
  if (static_cast<int>(all.size()) > limit_) all.resize(static_cast<std::size_t>(limit_));
  edit_->setPlainText(FromCp850(all));
  // Set after the text, since setPlainText leaves the document unmodified; a caller that wants it
  // to count as unchanged must call SetChanged(false) afterwards.
  edit_->document()->setModified(true);
}

std::string QtTextView::Text() const {
  // toRawText keeps every character as stored (toPlainText would turn no-break spaces into
  // blanks); block separators come back as line feeds from ToCp850.
  return ToCp850(edit_->document()->toRawText());
}

std::string QtTextView::ExportSelection() const {
  // Qt separates selected blocks by paragraph separators; they become line feeds first and CR LF
  // pairs after that.
  return ToCrLf(ToCp850(edit_->textCursor().selectedText()));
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
