// The program frame with its real windows on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/ProgramFrame.h"
#include "app/ui/ControlWindow.h"
#include "app/ui/QtFrameHost.h"
#include "control/Layout.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "core/ProgramState.h"
#include "files/ui/EditorWindow.h"
#include "hostlink/Port.h"
#include "platform/ComNames.h"
#include "session/ui/ChannelWindow.h"
#include "support/GuiTestSupport.h"
#include "support/Pty.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

class ProgramWindowsTest : public ::testing::Test {
 protected:
  ProgramWindowsTest() : port(state, names) {
    test::EnsureApp();
    names.Set(2, pty.SlavePath());
    for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
      std::ofstream(f) << "x\r\n";
    }
  }

  void Worker() {
    state.V24Alive = true;
    while (state.LinkRunning) QThreadSleep();
    state.V24Alive = false;
  }
  static void QThreadSleep() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

  test::ScopedTempDir dir;
  test::PtyPair pty;
  ProgramState state;
  ScriptedPrompts prompts;
  ComNames names;
  Port port;
};

TEST_F(ProgramWindowsTest, StartsWithItsSevenWindowsAndEndsCleanly) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  s.Channel[3].FrameShown = 0;
  s.Channel[1].FrameShown = 0;
  s.Channel[2].FramePos = {200, 150, 500, 300};
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));

  QtFrameHost host(state);
  ProgramFrame frame(state, prompts, host, port, [this] { Worker(); });
  ASSERT_TRUE(frame.Startup());
  EXPECT_TRUE(prompts.shown.empty());

  ASSERT_NE(host.Control(), nullptr);
  EXPECT_EQ(host.Control()->windowTitle(), "Quorvex/2 - Steuerfenster");
  EXPECT_TRUE(host.Control()->isVisible());
  EXPECT_EQ(host.Editor()->windowTitle(), "Edit-Window");
  EXPECT_EQ(host.ChannelWin(0)->windowTitle(), "Monitor");
  for (int ch = 1; ch <= 4; ++ch) {
    EXPECT_EQ(host.ChannelWin(ch)->windowTitle(), QString("(%1) UNKNOWN").arg(ch));
    EXPECT_TRUE(host.ChannelWin(ch)->View().ReadOnly());
  }
  EXPECT_FALSE(host.ChannelWin(1)->isVisible());
  EXPECT_FALSE(host.ChannelWin(3)->isVisible());
  EXPECT_TRUE(host.ChannelWin(2)->isVisible());
  EXPECT_EQ(state.CurrentChannel, 2);  // the lowest visible session
  EXPECT_TRUE(state.MonitorAlive);
  EXPECT_TRUE(state.SessionsAlive);
  // The geometry of the file, converted at the edge: top = screen height - (150 + 300).
  const int h = host.QtWindows().ScreenHeight();
  EXPECT_EQ(host.ChannelWin(2)->frameGeometry(), QRect(200, h - 450, 500, 300));
  EXPECT_EQ(host.QtWindows().Geometry(2), (FrameRect{200, 150, 500, 300}));
  EXPECT_EQ(host.QtWindows().Geometry(kWinControl), s.ControlPos);
  EXPECT_EQ(state.channels[2].TextCtl, &host.ChannelWin(2)->View());
  EXPECT_EQ(state.channels[2].TextCtl->TextLimit(), 20000);
  EXPECT_EQ(state.channels[0].TextCtl->TextLimit(), 6000);

  // Closing the control window ends the loop; the windows go, the flags drop.
  QTimer::singleShot(0, [&] { host.Control()->close(); });
  frame.Run();
  EXPECT_FALSE(state.KeepRunning);
  EXPECT_EQ(frame.Shutdown(), 0);
  EXPECT_FALSE(state.MonitorAlive);
  EXPECT_FALSE(state.SessionsAlive);
  EXPECT_FALSE(state.V24Alive);
  EXPECT_EQ(host.Control(), nullptr);
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ProgramWindowsTest, AQuitBeforeTheExitWasConfirmedDoesNotEndTheProgram) {
  prompts.lineInputs = {"DL1ABC"};
  QtFrameHost host(state);
  ProgramFrame frame(state, prompts, host, port, [this] { Worker(); });
  ASSERT_TRUE(frame.Startup());
  bool closedAfterQuit = false;
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });  // a quit message
  QTimer::singleShot(100, [&] {
    closedAfterQuit = true;  // the loop is still running after the quit
    host.Control()->close();
  });
  frame.Run();
  EXPECT_TRUE(closedAfterQuit);
  EXPECT_EQ(frame.Shutdown(), 0);
}

TEST_F(ProgramWindowsTest, ALayoutLoadedAndSavedComesBackWithTheSameNumbers) {
  Settings s;
  SetDefaults(s, 1024, 768);
  s.MyCall = "DL1ABC";
  s.Channel[4].FrameShown = 0;
  ASSERT_TRUE(WriteSettingsFile(kSettingsFile, s, nullptr));
  QtFrameHost host(state);
  ProgramFrame frame(state, prompts, host, port, [this] { Worker(); });
  ASSERT_TRUE(frame.Startup());
  ASSERT_TRUE(SaveSettings(state, prompts, host.Windows()));
  Settings again;
  ASSERT_EQ(ReadSettingsFile(kSettingsFile, again, nullptr), kSettingsLines);
  EXPECT_EQ(again, s);
  QTimer::singleShot(0, [&] { host.Control()->close(); });
  frame.Run();
  frame.Shutdown();
}

// A first run fits its windows to the screen it starts on: every title bar (the top of a frame)
// lies on the screen and under no other window; only the cascade of the sessions puts each one
// behind the bodies of those before it, its title bar above them (session 1 is in front). CTest
// runs this at 1366x768, 1280x800 and 1920x1080 too (QVRX_TEST_SCREEN names the screen the run must
// have).
TEST_F(ProgramWindowsTest, AFirstRunPlacesEveryTitleBarOnTheScreenAndUnderNoOtherWindow) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  if (const QByteArray wanted = qgetenv("QVRX_TEST_SCREEN"); !wanted.isEmpty()) {
    ASSERT_EQ(QString("%1x%2").arg(screen.width()).arg(screen.height()), QString(wanted));
  }
  prompts.lineInputs = {"DL1ABC"};
  QtFrameHost host(state);
  ProgramFrame frame(state, prompts, host, port, [this] { Worker(); });
  ASSERT_TRUE(frame.Startup());
  ASSERT_EQ(prompts.Summary().at(0).rfind("Message:", 0), 0u);  // the welcome: a first run

  struct Shown {
    std::string name;
    QRect frame;
    int session;  // 1..4, 0 for the other windows
  };
  std::vector<Shown> windows{{"control", host.Control()->frameGeometry(), 0},
                             {"editor", host.Editor()->frameGeometry(), 0}};
  for (int ch = 0; ch <= 4; ++ch) {
    ASSERT_TRUE(host.ChannelWin(ch)->isVisible()) << ch;
    windows.push_back({"channel " + std::to_string(ch), host.ChannelWin(ch)->frameGeometry(), ch});
  }
  for (const Shown& w : windows) {
    const QRect titleBar(w.frame.left(), w.frame.top(), w.frame.width(), kTitleBarHeight);
    EXPECT_TRUE(screen.contains(titleBar)) << w.name;
    EXPECT_GE(w.frame.height(), 3 * kTitleBarHeight) << w.name;
    for (const Shown& other : windows) {
      if (&other == &w) continue;
      // The sessions after it lie behind it.
      if (w.session > 0 && other.session > 0 && other.session > w.session) continue;
      EXPECT_FALSE(titleBar.intersects(other.frame))
          << w.name << "'s title bar under " << other.name << " on " << screen.width() << "x"
          << screen.height();
    }
  }
  QTimer::singleShot(0, [&] { host.Control()->close(); });
  frame.Run();
  frame.Shutdown();
}

}  // namespace
}  // namespace qvrx
