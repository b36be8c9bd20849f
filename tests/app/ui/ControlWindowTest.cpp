// The control window's timer at creation: refused, the program still starts, without buttons
// and ticks.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/ProgramFrame.h"
#include "app/ui/ControlWindow.h"
#include "app/ui/QtFrameHost.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "support/GuiTestSupport.h"
#include "support/Pty.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// The fixture runs a complete program frame against a pseudo-terminal, so that the timer is the
// only thing left that can raise a message box. The constructor prepares the start, StartAndEnd()
// runs the program once and copies what it saw into the fields, and the tests judge those copies.
class ControlWindowTest : public ::testing::Test {
 protected:
  // The port is mapped and the settings and data files are written before startup: a port that
  // does not open or a missing data file would add a box of its own and upset the tests' message
  // counts.
  ControlWindowTest() : port(state, names) {
    test::EnsureApp();
    names.Set(2, pty.SlavePath());
    for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
      std::ofstream(f) << "x\r\n";
    }
    Settings s;
    SetDefaults(s, 1024, 768);
    s.MyCall = "DL1ABC";
    EXPECT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  }

  void Worker() {
    // The flag goes up before the wait and down as the last use of the state, because the shutdown
    // reads it to tell whether this thread is still running.
    state.V24Alive = true;
    while (state.LinkRunning) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.V24Alive = false;
  }
  // Start-up, then the exit through the control window's close.
  void StartAndEnd(QtFrameHost& host) {
    ProgramFrame frame(state, prompts, host, port, [this] { Worker(); });
    ASSERT_TRUE(frame.Startup());
    ASSERT_NE(host.Control(), nullptr);
    EXPECT_TRUE(host.Control()->isVisible());
    // The values are copied while the window is still up, before the close queued below ends it.
    timerActive = host.Control()->Timer().isActive();
    interval = host.Control()->Timer().interval();
    buttons = host.Control()->Area()->findChildren<QPushButton*>().size();
    // A zero-delay shot fires only from an event loop, so the close arrives inside Run() and not
    // before it.
    QTimer::singleShot(0, [&] { host.Control()->close(); });
    frame.Run();
    EXPECT_EQ(frame.Shutdown(), 0);
  }

  test::ScopedTempDir dir;
  test::PtyPair pty;
  ProgramState state;
  ScriptedPrompts prompts;
  ComNames names;
  Port port;
  bool timerActive = false;
  int interval = 0;
  // A child count is never -1, so if StartAndEnd() returns early on a failed assertion, the
  // expected 0 buttons cannot match by accident.
  qsizetype buttons = -1;
};

TEST_F(ControlWindowTest, ARefusedTimerIsReportedAndTheWindowHasNoButtons) {
  QtFrameHost host(state, &prompts);
  // A start the platform refuses leaves the timer inactive.
  host.startTimer = [](QTimer&) {};
  // The replaced hook must be in place by now, since the timer is started during the startup in
  // here.
  StartAndEnd(host);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Message");
  EXPECT_EQ(prompts.shown[0].title, "Auweia - Interner Programmfehler");
  EXPECT_EQ(prompts.shown[0].text, "Timer kann nicht gestartet werden.");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_FALSE(timerActive);
  EXPECT_EQ(buttons, 0);
}

TEST_F(ControlWindowTest, AStartedTimerTicksEvery25MsAndTheButtonsExist) {
  QtFrameHost host(state, &prompts);
  StartAndEnd(host);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(timerActive);
  EXPECT_EQ(interval, kTickMs);
  EXPECT_EQ(buttons, 6);
}

}  // namespace
}  // namespace qvrx
