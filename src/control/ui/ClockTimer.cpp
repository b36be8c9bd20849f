#include "control/ui/ClockTimer.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <algorithm>

#include "control/PollClock.h"
#include "core/PollState.h"

namespace qvrx {

namespace {
constexpr std::int64_t kWakeGraceNs = 3'000'000;
}  // namespace

ClockTimer::ClockTimer(QTimer& timer, PollClock& clock, std::function<void()> runTick)
    : timer_(timer), clock_(clock), runTick_(std::move(runTick)) {
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    ++wakeups_;
    Settle(true);
  });
}

void ClockTimer::Start() {
  timer_.setSingleShot(true);
  elapsed_.start();
  tickOffset_ = clock_.TicksDone();
  armedFor_ = -1;
  running_ = true;
  if (auto* dispatcher = QAbstractEventDispatcher::instance(thread())) {
    connect(
        dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Settle(false); },
        Qt::DirectConnection);
  }
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
  Settle(false);
}

void ClockTimer::Stop() {
  running_ = false;
  timer_.stop();
}

std::int64_t ClockTimer::NowTick(std::int64_t graceNs) const {
  return std::max<std::int64_t>(0, elapsed_.nsecsElapsed() - graceNs) /
             (std::int64_t{kTickMs} * 1000000) +
         tickOffset_;
}

void ClockTimer::Settle(bool fired) {
  if (!running_ || settling_) return;
  settling_ = true;
  // A wake-up within a few ms of a tick's time still finds that tick to come, as a timer of
  // fixed interval, which fires a little late, would have found it: an answer that arrives
  // just then is taken by that tick, not by the next.
  std::int64_t now = NowTick(fired ? 0 : kWakeGraceNs);
  // A timer fires for its tick, never before it. A GUI thread that was busy for longer than a
  // tick (a window being dragged, a slow disk) loses the ticks it missed, as a timer of fixed
  // interval loses them: they are not made up in a burst of polls.
  if (fired) now = std::max(now, clock_.NextDue());
  if (now > clock_.NextDue() + 1) {
    tickOffset_ -= now - clock_.NextDue();
    now = clock_.NextDue();
  }
  clock_.CatchUp(now, runTick_);
  clock_.Replan();
  const std::int64_t due = clock_.NextDue();
  if (running_ && (due != armedFor_ || !timer_.isActive())) {
    const std::int64_t dueNs = (due - tickOffset_) * std::int64_t{kTickMs} * 1000000;
    const std::int64_t waitMs =
        std::max<std::int64_t>(0, (dueNs - elapsed_.nsecsElapsed() + 999999) / 1000000);
    timer_.start(static_cast<int>(waitMs));
    armedFor_ = due;
  }
  settling_ = false;
}

bool ClockTimer::eventFilter(QObject* watched, QEvent* event) {
  // The editor's title follows what the user does: the next check refreshes it.
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonRelease)
    clock_.UserActed();
  return QObject::eventFilter(watched, event);
}

}  // namespace qvrx
