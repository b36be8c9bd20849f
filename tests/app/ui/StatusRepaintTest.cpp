// The control window's status area over ticks of the poll clock: the byte counters move with
// every poll while the texts the area shows stay the same, and only a changed text repaints it.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "app/ui/ControlWindow.h"
#include "app/ui/QtFrameHost.h"
#include "control/Layout.h"
#include "control/PollClock.h"
#include "core/ProgramState.h"
#include "session/LinkStatusLine.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"

namespace qvrx {
namespace {

// Counts the paint events of every widget of one window, and keeps the region of the last
// paint of the window's client area.
class WindowPaints : public QObject {
 public:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint && window && object->isWidgetType() &&
        static_cast<QWidget*>(object)->window() == window) {
      ++paints;
      if (object == area) lastAreaRegion = static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
  QPointer<QWidget> window, area;
  int paints = 0;
  QRegion lastAreaRegion;
};

class StatusRepaintTest : public ::testing::Test {
 protected:
  StatusRepaintTest()
      : host(state, &prompts),
        links(state, tones, linkWindows),
        clock(state, tones, prompts, links, clockWindows) {
    test::EnsureApp();
    clockWindows.redrawStatus = [this] { host.RedrawStatus(); };
    host.CreateControlWindow();
    control = host.Control();
    control->resize(640, 120);
    counter.window = control;
    counter.area = control->Area();
    qApp->installEventFilter(&counter);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(control));
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 3000));
    QCoreApplication::processEvents();
    counter.paints = 0;
  }
  ~StatusRepaintTest() override { qApp->removeEventFilter(&counter); }

  // Ticks through `checks` once-a-second checks; every tick moves the byte counters, as the
  // polls and their answers do.
  void TickChecks(int checks) {
    for (int i = 0; i < checks * (kCheckTicks + 1); ++i) {
      state.TxByteTotal += 3;
      state.RxByteTotal += 2;
      clock.PollClockTick();
    }
  }
  QRect StatusRect() const {
    return {kStatusAreaLeft, 0, control->Area()->width() - kStatusAreaLeft,
            control->Area()->height()};
  }

  ProgramState state;
  ScriptedPrompts prompts;
  RecordingTones tones;
  QtFrameHost host;
  test::ScriptedSessionWindows linkWindows;
  test::ScriptedClockWindows clockWindows;
  LinkStatusLine links;
  PollClock clock;
  ControlWindow* control = nullptr;
  WindowPaints counter;
};

TEST_F(StatusRepaintTest, MovingByteCountersAloneRepaintNothing) {
  TickChecks(3);
  QCoreApplication::processEvents();
  // A changed text afterwards is the one paint.
  state.ReadAttempts = 4;
  TickChecks(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 3000));
  QCoreApplication::processEvents();
  EXPECT_EQ(counter.paints, 1);
}

TEST_F(StatusRepaintTest, EachTextTheAreaShowsRepaintsTheWholeAreaWhenItChanges) {
  struct Case {
    const char* what;
    std::function<void(ProgramState&)> change;
  };
  const Case cases[] = {
      {"Read-Retry", [](ProgramState& s) { s.ReadAttempts = s.ReadAttempts.load() + 1; }},
      {"status text", [](ProgramState& s) { s.status.SetText("Settings gespeichert"); }},
      {"rates", [](ProgramState& s) { s.status.SetRates(12, 3, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    counter.paints = 0;
    c.change(state);
    TickChecks(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 3000));
    EXPECT_TRUE((QRegion(StatusRect()) - counter.lastAreaRegion).isEmpty());
  }
  EXPECT_EQ(control->Area()->toolTip(), "Settings gespeichert");
}

TEST_F(StatusRepaintTest, APaintOfPartOfTheAreaLeavesTheNextChangeToRepaintAllOfIt) {
  state.ReadAttempts = 9;
  // A menu closing over the area repaints a strip of it with the new count.
  control->Area()->repaint(QRect(kStatusAreaLeft, 0, 20, 10));
  counter.paints = 0;
  TickChecks(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 3000));
  EXPECT_TRUE((QRegion(StatusRect()) - counter.lastAreaRegion).isEmpty());
}

}  // namespace
}  // namespace qvrx
