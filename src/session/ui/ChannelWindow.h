// A channel window: the monitor (channel 0) or a session (1..4), a frame with its read-only
// text view, the session buffer.
#pragma once

#include <QPlainTextEdit>

#include <memory>

#include "app/ui/FrameWindow.h"
#include "app/ui/QtTextView.h"

namespace qvrx {

struct ProgramState;

class ChannelWindow : public FrameWindow {
  Q_OBJECT
public:
  ChannelWindow(ProgramState& state, int channel);
  ~ChannelWindow() override;

  int Channel() const { return channel_; }
  QtTextView& View() { return *view_; }
  QPlainTextEdit* Edit() const { return edit_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  ProgramState& state_;
  const int channel_;
  QPlainTextEdit* edit_;
  std::unique_ptr<QtTextView> view_;
};

}  // namespace qvrx
