#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app/ProgramFrame.h"
#include "control/SettingsDefaults.h"
#include "control/SettingsFile.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/FakeLine.h"
#include "hostlink/Port.h"
#include "hostlink/V24Thread.h"
#include "platform/ComNames.h"
#include "platform/Thread.h"
#include "session/Capture.h"
#include "session/Logfile.h"
#include "support/FakeWindows.h"
#include "support/FastSleeper.h"
#include "support/Pty.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

using test::RecordingHost;

// A serial worker as the frame expects it: alive while the run flag is set.
struct IdleWorker {
  ProgramState& state;
  std::atomic<int> ran{0};
  void operator()() {
    state.V24Alive = true;
    ran = 1;
    while (state.LinkRunning) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.V24Alive = false;
  }
};

class ProgramFrameTest : public ::testing::Test {
 protected:
  ProgramFrameTest() : host(state), port(state, names) { names.Set(2, "/nonexistent/qvrx-tty"); }

  ProgramFrame MakeFrame(ProgramFrame::WorkerEntry entry = nullptr) {
    if (!entry) entry = [this] { worker(); };
    return ProgramFrame(state, prompts, host, port, entry, sleeper);
  }

  void WriteValidSettings() {
    Settings s;
    SetDefaults(s, 1024, 768);
    s.MyCall = "DL1ABC";
    ASSERT_TRUE(WriteSettingsFile("QVRX.INI", s, nullptr));
    for (const char* f : {"QVRX.CON", "QVRX.USR", "HOSTMODE.HLP", "QVRX.RMI", "QVRX.RMH"}) {
      std::ofstream(f) << "x\r\n";
    }
  }

  test::ScopedTempDir dir;
  // The shutdown's wait for the threads runs a thousand times faster.
  test::FastSleeper sleeper{1000};
  ProgramState state;
  ScriptedPrompts prompts;
  RecordingHost host;
  ComNames names;
  Port port;
  IdleWorker worker{state};
};

TEST_F(ProgramFrameTest, FirstRunAsksForThePortAndACallsignOfAtLeastFourCharacters) {
  prompts.lineInputs = {"DL1", "", "DL1ABCDEFGHIJK"};
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());

  const auto summary = prompts.Summary();
  ASSERT_GE(summary.size(), 6u);
  EXPECT_EQ(summary[0], "Message:Installation von Quorvex/2 - Version: 24.4.1994  (ß-V 0.206)");
  EXPECT_EQ(summary[1], "FirstRunPortParameters:Schnittstellenparameter einstellen");
  EXPECT_EQ(summary[2], "LineInput:MYCALL eingeben");  // 3 characters: asked again
  EXPECT_EQ(summary[3], "LineInput:MYCALL eingeben");  // cancelled: asked again
  EXPECT_EQ(summary[4], "LineInput:MYCALL eingeben");
  EXPECT_EQ(summary[5], "Message:Quorvex/2: Problem beim Initialisieren von COM2");
  EXPECT_EQ(state.settings.MyCall, "DL1ABCDEFGHI");
  // Every question started with an empty entry field.
  for (int i = 2; i <= 4; ++i) EXPECT_EQ(prompts.shown[i].text, "");
  EXPECT_EQ(frame.Shutdown(), 0);
}

TEST_F(ProgramFrameTest, TheCallsignQuestionStopsWhenTheProgramIsEndedMeanwhile) {
  prompts.lineInputs = {"", ""};
  prompts.onShown = [this](const ScriptedPrompts::Shown& shown) {
    if (shown.kind == "LineInput") state.KeepRunning = false;  // e.g. the session logs out
  };
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_EQ(prompts.lineInputs.size(), 1u);  // asked once, not again
  EXPECT_EQ(state.settings.MyCall, "");
  frame.Run();  // the exit is confirmed already: no loop
  EXPECT_EQ(frame.Shutdown(), 0);
}

TEST_F(ProgramFrameTest, StartupStepsRunInTheirOrder) {
  WriteValidSettings();
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_EQ(host.steps, (std::vector<std::string>{"InitWindowSystem", "CreateControlWindow",
                                                  "CreateEditorWindow", "CreateSessionWindows",
                                                  "CreateMonitorWindow", "ShowCurrentChannel 1",
                                                  "SetMenuBarStates"}));
  // The settings came from the file: no first-run dialogs, only the port problem.
  EXPECT_EQ(prompts.Summary(),
            (std::vector<std::string>{"Message:Quorvex/2: Problem beim Initialisieren von COM2"}));
  EXPECT_FALSE(state.PortOpen);
  EXPECT_EQ(prompts.busyDepth, 0);
  EXPECT_TRUE(state.LinkRunning);
  // The port did not open: the worker stays suspended, and the shutdown does not wait for it.
  ASSERT_NE(frame.Worker(), nullptr);
  EXPECT_FALSE(frame.Worker()->Started());
  EXPECT_EQ(frame.Shutdown(), 0);
  EXPECT_EQ(worker.ran, 0);
  EXPECT_EQ(host.steps.back(), "DestroyControlWindow");
}

TEST_F(ProgramFrameTest, AnOpenPortResumesTheWorkerAndStartsTheInitialisation) {
  WriteValidSettings();
  test::PtyPair pty;
  ASSERT_FALSE(pty.SlavePath().empty());
  names.Set(2, pty.SlavePath());
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_TRUE(state.PortOpen);
  EXPECT_TRUE(prompts.shown.empty());
  const auto& steps = host.steps;
  const auto init = std::find(steps.begin(), steps.end(), "StartTncInitialisation");
  ASSERT_NE(init, steps.end());
  EXPECT_LT(std::find(steps.begin(), steps.end(), "CreateMonitorWindow"), init);
  EXPECT_LT(init, std::find(steps.begin(), steps.end(), "ShowCurrentChannel 1"));
  EXPECT_TRUE(test::WaitFor([&] { return worker.ran != 0; }));

  frame.Run();
  EXPECT_EQ(frame.Shutdown(), 0);
  EXPECT_FALSE(state.V24Alive);  // it ended on the run flag
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(prompts.shown.empty());  // every thread ended in time: no notice
}

TEST_F(ProgramFrameTest, MissingDataFilesAreReportedInTheirOrder) {
  Settings s;
  SetDefaults(s, 1024, 768);
  ASSERT_TRUE(WriteSettingsFile("QVRX.INI", s, nullptr));
  std::ofstream("QVRX.USR") << "x\r\n";
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_EQ(prompts.Summary(),
            (std::vector<std::string>{"Message:Quorvex/2: Problem beim Initialisieren von COM2",
                                      "Message:QVRX.CON", "Message:HOSTMODE.HLP",
                                      "Message:QVRX.RMI", "Message:QVRX.RMH"}));
  EXPECT_EQ(prompts.shown[1].text, "HINWEIS:\nDie Connectliste ist nicht verfügbar!\n\n");
  EXPECT_EQ(prompts.shown[4].text,
            "HINWEIS:\nDie Hilfedatei (Fernsteuerbefehl //H) ist nicht verfügbar!\n\n");
  frame.Shutdown();
}

// A port number from the file that names no port no longer wraps into one that names nothing:
// the default port is tried, and a failure names the port that was tried.
TEST_F(ProgramFrameTest, APortNumberOutOfRangeTriesTheDefaultPort) {
  WriteValidSettings();
  std::ifstream in("QVRX.INI", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::size_t pos = 0;
  for (int i = 1; i < 146; ++i) pos = text.find("\r\n", pos) + 2;
  text.replace(pos, text.find("\r\n", pos) - pos, "1099511627776");
  std::ofstream("QVRX.INI", std::ios::binary) << text;
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_EQ(state.settings.PortButton, 510);
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.Summary()[0], "Message:Quorvex/2: Problem beim Initialisieren von COM2");
  frame.Shutdown();
}

TEST_F(ProgramFrameTest, TheNewListOfAnInterruptedInsertGoesAtTheStartAndTheCopyStays) {
  WriteValidSettings();
  std::ofstream("QVRXUSR.NEW") << "halb geschrieben";
  std::ofstream("QVRXUSR.$$$") << "Kopie";
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  EXPECT_FALSE(std::filesystem::exists("QVRXUSR.NEW"));
  EXPECT_TRUE(std::filesystem::exists("QVRXUSR.$$$"));
  EXPECT_EQ(test::ReadBytes("QVRX.USR"), "x\r\n");
  frame.Shutdown();
}

TEST_F(ProgramFrameTest, AFailedControlWindowEndsTheStartup) {
  host.failControl = true;
  ProgramFrame frame = MakeFrame();
  EXPECT_FALSE(frame.Startup());
  EXPECT_EQ(state.status.Text(), "WinCreateStdWindow failed. (0)");
  EXPECT_EQ(prompts.busyDepth, 0);
}

TEST_F(ProgramFrameTest, ShutdownRunsInOrderAndReportsAWindowThreadThatHangs) {
  WriteValidSettings();
  host.monitorHangs = true;
  ProgramFrame frame = MakeFrame();
  ASSERT_TRUE(frame.Startup());
  prompts.shown.clear();
  host.steps.clear();
  sleeper.Clear();
  EXPECT_EQ(frame.Shutdown(), 0);
  // Fifty steps of 100 ms before the hanging thread is reported.
  EXPECT_EQ(sleeper.Pauses(), std::vector<int>(50, 100));
  EXPECT_EQ(host.steps, (std::vector<std::string>{"CloseChannelWindows", "DestroyControlWindow"}));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Hinweis: Thread-Infoflags z.T. noch aktiv !");
  EXPECT_EQ(prompts.shown[0].text, "V24-Thread: 0,  Monitor: 1,  Sessions: 0");
  EXPECT_FALSE(state.LinkRunning);
}

// A capture that failed in the last moments before the exit still gets its box; after a signal
// the unattended prompts turn it into a status line and a line on standard error.
TEST_F(ProgramFrameTest, ShutdownShowsTheWriteFailuresNoTickShowedYet) {
  WriteValidSettings();
  ProgramFrame frame = MakeFrame();
  frame.SetShutdownWait(3, 1);
  ASSERT_TRUE(frame.Startup());
  prompts.shown.clear();
  state.WriteFailures.Add("cap/REPORT.TXT", ENOSPC);
  EXPECT_EQ(frame.Shutdown(), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "cap/REPORT.TXT");
  EXPECT_EQ(prompts.shown[0].text,
            "Sorry - diese Datei konnte nicht geschrieben werden.\nGrund: No space left on "
            "device\n\n");
  EXPECT_TRUE(state.WriteFailures.Take().empty());
}

TEST_F(ProgramFrameTest, ShutdownClosesEveryOpenLogfileAndCaptureWithItsText) {
  WriteValidSettings();
  ProgramFrame frame = MakeFrame();
  frame.SetShutdownWait(3, 1);
  ASSERT_TRUE(frame.Startup());
  state.channels[1].LogName = "S1.LOG";
  ASSERT_EQ(OpenLogSlot(state, 1, false), 1);
  WriteReceivedToLog(state, 1, "bis zuletzt\n");
  state.settings.SevenPlusAutoSave = 1;
  state.settings.SevenPlusDir = ".";
  for (char ch : std::string(" go_7+. 001 of 001 OFFEN.7PL 0000 (7PLUS)\rzeile\r"))
    ScanReceivedChar(state, 3, ch);
  ASSERT_TRUE(state.channels[3].SevenPlusActive);

  EXPECT_EQ(frame.Shutdown(), 0);
  for (int ch : {1, 3}) {
    SCOPED_TRACE(ch);
    const ChannelState& c = state.channels[ch];
    EXPECT_FALSE(c.LogActive);
    EXPECT_EQ(c.LogFile, nullptr);
    EXPECT_FALSE(c.SevenPlusActive);
    EXPECT_EQ(c.LogBytes, 0);
  }
  EXPECT_EQ(test::ReadBytes("S1.LOG"), "bis zuletzt\r\n");
  EXPECT_EQ(test::ReadBytes("OFFEN.P01"), " go_7+. 001 of 001 OFFEN.7PL 0000 (7PLUS)\r\nzeile\r\n");
}

TEST_F(ProgramFrameTest, AWorkerSlowerThanTheWaitIsReportedAndThenWaitedFor) {
  WriteValidSettings();
  test::PtyPair pty;
  names.Set(2, pty.SlavePath());
  std::atomic<bool> noticeShown{false}, sawNotice{false}, ended{false};
  prompts.onShown = [&](const ScriptedPrompts::Shown& shown) {
    if (shown.title == "Hinweis: Thread-Infoflags z.T. noch aktiv !") noticeShown = true;
  };
  ProgramFrame frame = MakeFrame([&] {
    state.V24Alive = true;
    while (state.LinkRunning) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Still busy when the wait is over: it ends only after the notice, and a while later.
    sawNotice = test::WaitFor([&] { return noticeShown.load(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ended = true;
    state.V24Alive = false;  // its last use of the state
  });
  frame.SetShutdownWait(3, 1);
  ASSERT_TRUE(frame.Startup());
  EXPECT_TRUE(test::WaitFor([&] { return state.V24Alive.load(); }));
  EXPECT_EQ(frame.Shutdown(), 0);
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().text, "V24-Thread: 1,  Monitor: 0,  Sessions: 0");
  // The worker had ended when the shutdown returned: nothing it uses can go while it runs.
  EXPECT_TRUE(sawNotice);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(state.V24Alive);
  EXPECT_EQ(host.steps.back(), "DestroyControlWindow");
}

TEST_F(ProgramFrameTest, AWorkerStillSearchingForTheTncEndsWithTheShutdown) {
  WriteValidSettings();
  // A line on which no TNC answers: the synchronisation started below never succeeds.
  auto tnc = std::make_shared<test::FakeTnc>();
  test::UseFakeLines(port, tnc);
  RecordingTones tones;
  RecordingLinkEvents events;
  state.InitDlgReady = true;
  state.InitDlgShowing = true;
  // The shutdown waits its fifty steps at a tenth of their length (0.5 s in all), long enough
  // for a loaded machine; the worker runs on the fast sleeper.
  test::FastSleeper shutdownSleeper{10};
  ProgramFrame frame(
      state, prompts, host, port, [&] { V24thread(state, port, tones, events, sleeper); },
      shutdownSleeper);
  ASSERT_TRUE(frame.Startup());
  ASSERT_TRUE(state.PortOpen);
  TxFrame request;
  request.Kind = kKindHostModeOn;
  ASSERT_TRUE(state.TxQueue.TryStore(request));
  ASSERT_TRUE(test::WaitFor([&] { return state.SyncBusy.load(); }, std::chrono::seconds(5)));

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(frame.Shutdown(), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  // It ended within the wait: no notice, and well before the 5 s were over.
  EXPECT_TRUE(prompts.shown.empty()) << prompts.shown.front().title;
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_FALSE(state.V24Alive);
  EXPECT_FALSE(state.SyncBusy);
  EXPECT_FALSE(port.IsOpen());
  // Should the worker have been left searching, it is ended before the fixture goes.
  state.InitAbort = true;
  EXPECT_TRUE(test::WaitFor([&] { return !state.V24Alive; }));
}

TEST(ChooseCurrentChannel, TheLowestVisibleSessionWinsElseTheMonitor) {
  struct Case {
    std::array<int, 5> shown;
    int expected;
  } cases[] = {
      {{8, 0, 8, 8, 0}, 2}, {{8, 8, 8, 8, 8}, 1}, {{8, 0, 0, 0, 8}, 4},
      {{8, 0, 0, 0, 0}, 0}, {{0, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    Settings s;
    for (int ch = 0; ch < 5; ++ch) s.Channel[ch].FrameShown = c.shown[ch];
    EXPECT_EQ(ChooseCurrentChannel(s), c.expected);
  }
}

}  // namespace
}  // namespace qvrx
