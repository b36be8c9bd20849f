#include "app/ui/ControlWindow.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "app/ProgramFrame.h"
#include "control/Layout.h"
#include "control/PollClock.h"
#include "control/ui/ClockTimer.h"
#include "core/Commands.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "session/ChannelCommands.h"

namespace qvrx {

namespace {
const QColor kPaleGrey(0xCC, 0xCC, 0xCC);
constexpr std::array<const char*, 6> kButtonLabels{"S1", "S2", "S3", "S4", "Monitor", "Editor"};
}  // namespace

int CommandForButton(int buttonId) {
  switch (buttonId) {
    case kButtonSession1:
      return cmd::kShowSession1;
    case kButtonSession1 + 1:
      return cmd::kShowSession2;
    case kButtonSession1 + 2:
      return cmd::kShowSession3;
    case kButtonSession1 + 3:
      return cmd::kShowSession4;
    case kButtonMonitor:
      return cmd::kShowMonitor;
    case kButtonEditor:
      return cmd::kShowEditor;
    default:
      return 0;
  }
}

ControlArea::ControlArea(ProgramState& state, QWidget* parent) : QWidget(parent), state_(state) {
  setAutoFillBackground(false);
  // The paint fills all of the area: nothing behind it needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ControlArea::CreateButtons() {
  for (int i = 0; i < 6; ++i) {
    const int id = kButtonSession1 + i;
    auto* b = new QPushButton(MenuText(kButtonLabels[i]), this);
    b->setObjectName(QString("Button%1").arg(id));
    b->setGeometry(0, 0, 10, 10);
    b->setFocusPolicy(Qt::NoFocus);
    b->hide();
    connect(b, &QPushButton::clicked, this, [this, id] {
      if (onButton) onButton(id);
    });
    buttons_[i] = b;
  }
}

QPushButton* ControlArea::Button(int id) const {
  return id >= kButtonSession1 && id <= kButtonEditor ? buttons_[id - kButtonSession1] : nullptr;
}

void ControlArea::LayoutButtons() {
  for (const ButtonPlace& p : ControlButtonLayout(height())) {
    QPushButton* b = Button(p.id);
    if (!b) continue;
    // The layout counts from the bottom edge of the client area.
    const QRect place(p.x, height() - p.y - p.h, p.w, p.h);
    if (b->geometry() != place) b->setGeometry(place);
    if (b->isHidden()) b->show();
  }
  LabelSessionButtons();
}

void ControlArea::LabelSessionButtons() {
  for (int s = 1; s <= 4; ++s) {
    const QString label = MenuText(SessionButtonLabel(s, state_.channels[s].LinkState.load()));
    QPushButton* b = Button(kButtonSession1 - 1 + s);
    if (b && b->text() != label) b->setText(label);
  }
}

void ControlArea::resizeEvent(QResizeEvent*) { LayoutButtons(); }

void ControlArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton && onButton) onButton(-cmd::kProgramStatus);
}

ControlArea::StatusTexts ControlArea::CurrentStatus() const {
  // The poll clock samples the rates; until its first sample the display shows dashes.
  return {QString::fromStdString(state_.status.RatesText()),
          QString("Read-Retry: %1 ").arg(state_.ReadAttempts.load()),
          QString::fromUtf8(state_.status.Text())};
}

QRect ControlArea::StatusRect() const {
  return {kStatusAreaLeft, 0, std::max(0, width() - kStatusAreaLeft), height()};
}

void ControlArea::RefreshStatus() {
  if (CurrentStatus() != painted_) update(StatusRect());
}

void ControlArea::paintEvent(QPaintEvent* event) {
  // Changing a button only when it differs keeps a paint from asking for the next one.
  LabelSessionButtons();
  QPainter p(this);
  p.fillRect(rect(), kPaleGrey);
  p.setPen(Qt::black);
  const QRect status = StatusRect();
  const StatusTexts texts = CurrentStatus();
  p.drawText(status, Qt::AlignRight | Qt::AlignTop, texts.rates);
  p.drawText(status, Qt::AlignRight | Qt::AlignBottom, texts.retries);
  // A long status text (a device path, a system error) is cut at its end; the whole text
  // stays readable as the area's tool tip.
  p.drawText(status, Qt::AlignRight | Qt::AlignVCenter,
             p.fontMetrics().elidedText(texts.text, Qt::ElideRight, status.width() - 4));
  if (toolTip() != texts.text) setToolTip(texts.text);
  // A paint of only a part of the status area (behind a button, under a menu) leaves older
  // texts beside the new ones: the next refresh then repaints the whole area.
  if ((QRegion(status) - event->region()).isEmpty()) {
    painted_ = texts;
  } else if (event->region().intersects(status)) {
    painted_.reset();
  }
}

ControlWindow::ControlWindow(ProgramState& state, const TimerStart& startTimer) : state_(state) {
  setObjectName("ControlWindow");
  setWindowTitle(kControlTitle);
  area_ = new ControlArea(state, this);
  setCentralWidget(area_);
  area_->onButton = [this](int id) {
    const int cmd = id < 0 ? -id : CommandForButton(id);
    if (onCommand && cmd) onCommand(cmd);
  };
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, [this] { TimerFired(); });
  // QTimer::start reports nothing; a timer the platform refused is not active afterwards.
  if (startTimer) {
    startTimer(timer_);
  } else {
    timer_.start();
  }
  timerStarted_ = timer_.isActive();
  if (timerStarted_) area_->CreateButtons();
}

ControlWindow::~ControlWindow() = default;

void ControlWindow::Tick() {
  if (onTick) onTick();
  if (state_.status.TakeRefresh()) area_->RefreshStatus();
}

void ControlWindow::StopTimer() {
  if (clockTimer_) clockTimer_->Stop();
  timer_.stop();
}

void ControlWindow::TimerFired() {
  if (!clockTimer_) Tick();
}

void ControlWindow::DriveClock(PollClock& clock) {
  if (!timerStarted_ || clockTimer_) return;
  clockTimer_ = std::make_unique<ClockTimer>(timer_, clock, [this] { Tick(); });
  clockTimer_->Start();
}

void ControlWindow::WakeClock() {
  if (clockTimer_) clockTimer_->Wake();
}

std::uint64_t ControlWindow::TimerWakeups() const {
  return clockTimer_ ? clockTimer_->Wakeups() : 0;
}

}  // namespace qvrx
