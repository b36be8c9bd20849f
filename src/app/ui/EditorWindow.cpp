/*
 * Sets up the editor's frame around one unwrapped plain text field, which the view wraps; the
 * field must therefore exist before the view.
 */
#include "app/ui/EditorWindow.h"

#include "app/ProgramFrame.h"

namespace qvrx {

EditorWindow::EditorWindow(ProgramState& state) : state_(state), edit_(new QPlainTextEdit(this)) {
  setObjectName("Editor");
  edit_->setObjectName("editText");
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setFrameShape(QFrame::NoFrame);
  setCentralWidget(edit_);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetTextLimit(kEditorTextLimit);
  setWindowTitle(kEditorTitle);
}

}  // namespace qvrx
