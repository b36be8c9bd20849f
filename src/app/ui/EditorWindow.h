// The editor window: a frame holding the edited text.
#pragma once

#include <QPlainTextEdit>
#include <memory>

#include "core/ui/FrameWindow.h"
#include "core/ui/QtTextView.h"

namespace qvrx {

struct ProgramState;

inline constexpr int kEditorTextLimit = 63500;

class EditorWindow : public FrameWindow {
  Q_OBJECT
 public:
  explicit EditorWindow(ProgramState& state);

  QtTextView& View() { return *view_; }
  QPlainTextEdit* Edit() const { return edit_; }

 private:
  ProgramState& state_;
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
};

}  // namespace qvrx
