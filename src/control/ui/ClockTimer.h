// The Qt timer of the sleeping poll clock: it fires only for the tick the clock planned, the
// ticks between are counted when it fires or the clock is woken. The plan is made again
// whenever the GUI thread has handled its events (the event dispatcher is about to sleep), so
// a command of the user, a closed dialog or a posted answer of the worker is taken into
// account before the thread sleeps.
//   ClockTimer driver(timer, clock, [&] { clock.PollClockTick(); });
//   driver.Start();
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace qvrx {

class PollClock;

class ClockTimer : public QObject {
  Q_OBJECT
 public:
  // `runTick` runs one tick of `clock` (PollClockTick, with whatever goes around it). The
  // timer becomes single-shot; its timeout is for this object to handle.
  ClockTimer(QTimer& timer, PollClock& clock, std::function<void()> runTick);

  // Tick 1 is due 25 ms from now (counted from the ticks the clock has done).
  void Start();
  void Stop();
  // The worker stored what the schedule reads (GUI thread).
  void Wake() { Settle(false); }
  // Timer wake-ups so far.
  std::uint64_t Wakeups() const { return wakeups_; }

 private:
  void Settle(bool fired);
  // The last tick whose time has passed by more than `graceNs`.
  std::int64_t NowTick(std::int64_t graceNs = 0) const;
  bool eventFilter(QObject* watched, QEvent* event) override;

  QTimer& timer_;
  PollClock& clock_;
  std::function<void()> runTick_;
  QElapsedTimer elapsed_;  // tick n is due n * 25 ms after Start, less the ticks lost
  std::int64_t tickOffset_ = 0;
  std::int64_t armedFor_ = -1;
  bool running_ = false;
  bool settling_ = false;
  std::uint64_t wakeups_ = 0;
};

}  // namespace qvrx
