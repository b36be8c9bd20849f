#include "app/ui/ChannelWindow.h"

#include <QEvent>

#include "app/ProgramState.h"
#include "app/ui/UiText.h"

namespace qvrx {

ChannelWindow::ChannelWindow(ProgramState& state, int channel)
    : state_(state), channel_(channel), edit_(new QPlainTextEdit(this)) {
  ChannelState& c = state_.channels[channel];
  setObjectName(channel == 0 ? "Monitor" : QString("Session%1").arg(channel));
  edit_->setObjectName(QString("TextCtl%1").arg(c.TextCtlId));
  edit_->setReadOnly(true);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->installEventFilter(this);
  setCentralWidget(edit_);
  view_ = std::make_unique<QtTextView>(edit_);
  view_->SetTextLimit(c.TextLimit);
  c.TextCtl = view_.get();
  setWindowTitle(channel == 0 ? QStringLiteral("Monitor") : FromCp850(c.ConnectStatusText.Get()));
}

ChannelWindow::~ChannelWindow() { state_.channels[channel_].TextCtl = nullptr; }

bool ChannelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusIn) state_.CurrentChannel = channel_;
  return FrameWindow::eventFilter(watched, event);
}

}  // namespace qvrx
