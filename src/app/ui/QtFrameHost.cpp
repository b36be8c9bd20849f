#include "app/ui/QtFrameHost.h"

#include <QApplication>
#include <QTimer>

#include "app/ui/ControlWindow.h"
#include "core/Commands.h"
#include "core/FileHelpers.h"
#include "core/ProgramState.h"
#include "files/ui/EditorWindow.h"
#include "session/ChannelCommands.h"
#include "session/ui/ChannelWindow.h"

namespace qvrx {

QtFrameHost::QtFrameHost(ProgramState& state, Prompts* prompts)
    : state_(state), prompts_(prompts) {}

QtFrameHost::~QtFrameHost() {
  for (auto& w : channels_) delete w.data();
  delete editor_.data();
  delete control_.data();
}

bool QtFrameHost::InitWindowSystem() {
  if (!qApp) return false;
  // The program ends through its exit sequence, not when a window closes.
  QApplication::setQuitOnLastWindowClosed(false);
  return true;
}

bool QtFrameHost::CreateControlWindow() {
  control_ = new ControlWindow(state_, startTimer);
  // Without its timer the program runs on without ticks: no polling, statistics or sends,
  // while the menus still work.
  if (!control_->TimerStarted() && prompts_)
    ShowError(*prompts_, kTimerRefusedTitle, kTimerRefusedText);
  windows_.Register(kWinControl, control_, nullptr);
  control_->onCloseRequest = [this] {
    if (onExitRequest) {
      onExitRequest();
    } else {
      ConfirmExit();
    }
  };
  control_->onCommand = [this](int cmd) { ShowWindowCommand(cmd); };
  control_->show();
  if (onControlCreated) onControlCreated();
  return true;
}

void QtFrameHost::ConfirmExit() {
  state_.KeepRunning = false;
  // exit() rather than quit(): quit() first asks every window to close, and the channel
  // windows only hide.
  QCoreApplication::exit(0);
}

void QtFrameHost::CreateEditorWindow() {
  editor_ = new EditorWindow(state_);
  windows_.Register(kWinEditor, editor_, &editor_->View());
  editor_->onCloseRequest = [this] { editor_->hide(); };
  editor_->setWindowState(Qt::WindowMinimized);
  if (onEditorCreated) onEditorCreated();
}

ChannelWindow* QtFrameHost::CreateChannelWindow(int channel) {
  ChannelState& c = state_.channels[channel];
  const ChannelSettings& cs = state_.settings.Channel[channel];
  c.TakeSettings(cs);
  auto* w = new ChannelWindow(state_, channel);
  if (channelContext_) w->Attach(channelContext_);
  channels_[channel] = w;
  windows_.Register(channel, w, &w->View());
  w->onCloseRequest = [w] { w->hide(); };
  w->setWindowState(Qt::WindowMinimized);
  windows_.Place(channel, cs.FramePos);
  if (cs.FrameShown != 0) windows_.Show(channel);
  SessionTextView& view = w->View();
  view.SetColors(c.TextColor, c.BackColor);
  view.SetFont(c.TextFont);
  if (onChannelCreated) onChannelCreated(channel);
  return w;
}

bool QtFrameHost::CreateSessionWindows() {
  // Placed 4, 3, 2, 1 behind the control window, so that session 1 ends up nearest to it.
  for (int ch = 4; ch >= 1; --ch) {
    ChannelWindow* w = CreateChannelWindow(ch);
    QObject::connect(w, &QObject::destroyed, [this] {
      if (--sessionsLeft_ == 0) state_.SessionsAlive = false;
    });
    w->raise();
  }
  sessionsLeft_ = 4;
  if (control_) control_->raise();
  state_.SessionsAlive = true;
  return true;
}

bool QtFrameHost::CreateMonitorWindow() {
  ChannelWindow* w = CreateChannelWindow(0);
  QObject::connect(w, &QObject::destroyed, [this] { state_.MonitorAlive = false; });
  w->raise();
  if (control_) control_->raise();
  state_.MonitorAlive = true;
  return true;
}

void QtFrameHost::StartTncInitialisation() {
  if (onStartTncInitialisation) onStartTncInitialisation();
}

void QtFrameHost::ShowCurrentChannel(int channel) {
  windows_.Activate(channel);
  windows_.Activate(kWinControl);
}

void QtFrameHost::SetMenuBarStates() {
  if (onMenuStates) onMenuStates();
}

void QtFrameHost::ShowWindowCommand(int command) {
  switch (command) {
    case cmd::kShowSession1:
      windows_.Activate(1);
      break;
    case cmd::kShowSession2:
      windows_.Activate(2);
      break;
    case cmd::kShowSession3:
      windows_.Activate(3);
      break;
    case cmd::kShowSession4:
      windows_.Activate(4);
      break;
    case cmd::kShowMonitor:
      windows_.Activate(kWinMonitor);
      break;
    case cmd::kShowEditor:
      windows_.Activate(kWinEditor);
      break;
    default:
      break;
  }
}

void QtFrameHost::RunMessageLoop() {
  const bool ranLoop = state_.KeepRunning;
  // A quit that arrives before the exit was confirmed does not end the program.
  while (state_.KeepRunning) QApplication::exec();
  if (!ranLoop) {
    // The exit was confirmed before the loop ran (a signal during start-up): one short run
    // delivers what is pending and clears the quit state, so that the boxes of the shutdown can
    // still be shown.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QApplication::exec();
  }
}

void QtFrameHost::CloseChannelWindows() {
  // The monitor first, then the sessions; each alive flag drops when its windows are gone.
  if (channels_[0]) delete channels_[0].data();
  for (int ch = 1; ch < 5; ++ch) {
    if (channels_[ch]) delete channels_[ch].data();
  }
}

void QtFrameHost::DestroyControlWindow() {
  if (control_) control_->StopTimer();
  delete editor_.data();
  delete control_.data();
}

QWidget* QtFrameHost::Frame(int win) { return windows_.Window(win); }

void QtFrameHost::LabelSessionButtons() {
  if (control_) control_->Area()->LabelSessionButtons();
}

void QtFrameHost::RedrawStatus() {
  if (control_) control_->Area()->RefreshStatus();
}

void QtFrameHost::ProcessPendingEvents() { QCoreApplication::processEvents(); }

ChannelWindow* QtFrameHost::ChannelWin(int channel) const {
  return channel >= 0 && channel < 5 ? channels_[channel].data() : nullptr;
}

}  // namespace qvrx
