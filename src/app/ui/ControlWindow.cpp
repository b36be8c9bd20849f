#include "app/ui/ControlWindow.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/ProgramFrame.h"
#include "control/Layout.h"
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

void ControlArea::paintEvent(QPaintEvent*) {
  // Changing a button only when it differs keeps a paint from asking for the next one.
  LabelSessionButtons();
  QPainter p(this);
  p.fillRect(rect(), kPaleGrey);
  p.setPen(Qt::black);
  const QRect status(kStatusAreaLeft, 0, std::max(0, width() - kStatusAreaLeft), height());
  // The poll clock samples the rates; until its first sample the display shows dashes.
  p.drawText(status, Qt::AlignRight | Qt::AlignTop,
             QString::fromStdString(state_.status.RatesText()));
  p.drawText(status, Qt::AlignRight | Qt::AlignBottom,
             QString("Read-Retry: %1 ").arg(state_.ReadAttempts.load()));
  // A long status text (a device path, a system error) is cut at its end; the whole text
  // stays readable as the area's tool tip.
  const QString text = QString::fromUtf8(state_.status.Text());
  p.drawText(status, Qt::AlignRight | Qt::AlignVCenter,
             p.fontMetrics().elidedText(text, Qt::ElideRight, status.width() - 4));
  if (toolTip() != text) setToolTip(text);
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
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
  // QTimer::start reports nothing; a timer the platform refused is not active afterwards.
  if (startTimer) {
    startTimer(timer_);
  } else {
    timer_.start();
  }
  timerStarted_ = timer_.isActive();
  if (timerStarted_) area_->CreateButtons();
}

void ControlWindow::Tick() {
  if (onTick) onTick();
  if (state_.status.TakeRefresh()) area_->update();
}

}  // namespace qvrx
