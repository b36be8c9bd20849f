// The control window ("Quorvex/2 - Steuerfenster"): six buttons that bring the channel
// windows and the editor forward, the status display, and the 25 ms timer.
#pragma once

#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/ui/FrameWindow.h"

namespace qvrx {

struct ProgramState;
class ClockTimer;
class PollClock;
class WindowSystem;

// The client area: buttons on the left, the status display from x = 160 on.
class ControlArea : public QWidget {
  Q_OBJECT
 public:
  ControlArea(ProgramState& state, QWidget* parent);
  // The six buttons, hidden until the first layout.
  void CreateButtons();
  // Places the buttons for the current height and relabels the session buttons.
  void LayoutButtons();
  // "S1".."S4", or "~S1".. (underlined) while the session is connected.
  void LabelSessionButtons();
  QPushButton* Button(int id) const;
  // User message 1: repaints the status area when a text it shows differs from the one it
  // painted last; the same texts cost nothing.
  void RefreshStatus();
  std::function<void(int)> onButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The rates, the read retries and the status text, as the status area shows them.
  struct StatusTexts {
    QString rates, retries, text;
    bool operator==(const StatusTexts&) const = default;
  };
  StatusTexts CurrentStatus() const;
  QRect StatusRect() const;

  ProgramState& state_;
  std::array<QPushButton*, 6> buttons_{};
  // What the status area shows since its last whole paint; empty after a paint of a part.
  std::optional<StatusTexts> painted_;
};

// "Auweia - Interner Programmfehler": the platform refused the control window's timer.
inline constexpr const char* kTimerRefusedTitle = "Auweia - Interner Programmfehler";
inline constexpr const char* kTimerRefusedText = "Timer kann nicht gestartet werden.";

class ControlWindow : public FrameWindow {
  Q_OBJECT
 public:
  // Starts the tick timer; without one the timer is started as it is. A test hands in one
  // that refuses.
  using TimerStart = std::function<void(QTimer& timer)>;
  // Starts the timer first; only when it runs are the buttons created.
  explicit ControlWindow(ProgramState& state, const TimerStart& startTimer = {});

  ControlArea* Area() const { return area_; }
  QTimer& Timer() { return timer_; }
  // False when the timer was refused at creation: the window has no buttons and no ticks.
  bool TimerStarted() const { return timerStarted_; }
  // The poll clock's tick (the station sets it; the timer sleeps between ticks with work).
  std::function<void()> onTick;
  // Commands of the buttons and keys (ids as in the menu).
  std::function<void(int)> onCommand;
  void StopTimer();

  // From now on the timer fires only for the ticks `clock` plans (onTick runs the clock's
  // tick): control/ui/ClockTimer.
  void DriveClock(PollClock& clock);
  // The worker stored what the schedule reads: the ticks passed are counted, the plan made
  // again (GUI thread).
  void WakeClock();
  // Timer wake-ups so far, for the figures.
  std::uint64_t TimerWakeups() const;
  ~ControlWindow() override;

 private:
  void Tick();
  void TimerFired();

  ProgramState& state_;
  ControlArea* area_;
  QTimer timer_;
  bool timerStarted_ = false;
  std::unique_ptr<ClockTimer> clockTimer_;  // declared after the timer it drives
};

// The command a button (51..56) stands for: the show commands of cmd (session/ChannelCommands.h).
int CommandForButton(int buttonId);

}  // namespace qvrx
