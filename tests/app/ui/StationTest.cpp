// The whole program end to end: the Station with its real windows and its serial worker against
// the TNC simulator over a pty. Monitor traffic, a station connecting to session 2, text and
// commands typed in the session, the TNC's answer window, the menus, MYCALL and both ways out
// of the exit sequence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include "app/ui/ControlWindow.h"
#include "app/ui/Station.h"
#include "control/ExtSettings.h"
#include "control/PollClock.h"
#include "control/SettingsFile.h"
#include "control/SettingsStore.h"
#include "control/ui/AsciiSendDialogs.h"
#include "control/ui/ExitDialog.h"
#include "control/ui/MainMenu.h"
#include "control/ui/ProgramStatusDialog.h"
#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "files/AdifLog.h"
#include "files/EditorCommands.h"
#include "files/ui/ConnectListDialog.h"
#include "files/ui/ConnectTextDialog.h"
#include "files/ui/EditorWindow.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/InitDialog.h"
#include "platform/Tones.h"
#include "session/SessionBuffers.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/ChannelWindow.h"
#include "session/ui/InputDialogs.h"
#include "support/AdiReader.h"
#include "support/GuiTestSupport.h"
#include "support/Pty.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/StationFixture.h"
#include "support/TempDir.h"
#include "tnc/Text.h"
#include "tncsim/Simulator.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using tncsim::EntryKind;
using tncsim::TranscriptEntry;

constexpr int kDeadlineMs = 10000;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Calls `seen` once for every modal widget that comes up while the watch lives.
class ModalWatch {
 public:
  explicit ModalWatch(std::function<void(QWidget*)> seen) : seen_(std::move(seen)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal && modal != last_) {
        last_ = modal;
        seen_(modal);
      }
    });
    timer_.start(5);
  }

 private:
  std::function<void(QWidget*)> seen_;
  QTimer timer_;
  QPointer<QWidget> last_;
};

// One observation of the wait dialog 621, taken right after each of its ticks.
struct WaitTick {
  int ticks;
  bool hostModeLeft;
  bool stillOpen;
};

class StationTest : public test::StationFixture {
 protected:
  StationTest() {
    // Two commands and a comment, so that the order and the skipped comment show.
    std::ofstream("TNC.EXI", std::ios::binary | std::ios::trunc)
        << "# beim Beenden\r\nM N\r\nY 2\r\n";
  }
  // The control window's tick reaches `ticks` and `afterTick`: the program goes down before
  // they do.
  ~StationTest() override { ShutdownIfRunning(); }

  void WriteSettings(const std::string& device) { ASSERT_TRUE(WriteStationSettings(device)); }

  // Starts the whole program; the initialisation dialog runs inside and closes itself (or is
  // aborted should it hang).
  bool Start() {
    MakeStation();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] { station->state.InitAbort = true; });
    guard.start(kDeadlineMs);
    if (!station->Startup()) return false;
    guard.stop();
    // The poll clock's tick number after each tick the control window runs (the clock sleeps
    // through the ticks without work and counts them when it wakes).
    ControlWindow* control = station->host.Control();
    auto tick = control->onTick;
    control->onTick = [this, tick] {
      tick();
      ticks = static_cast<int>(station->commands.Clock().TicksDone());
      if (afterTick) afterTick();
    };
    return true;
  }

  bool StartOnSimulator() {
    if (!StartSimulator()) return false;
    WriteSettings(sim.SlavePath());
    return Start() && station->state.TncSynced;
  }

  std::vector<TranscriptEntry> FramesFrom(std::size_t from) const {
    const auto all = sim.Frames();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  static int Count(const std::vector<TranscriptEntry>& frames, EntryKind kind, int channel,
                   const std::string& payload) {
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [&](const auto& e) {
      return e.kind == kind && e.channel == channel && e.payload == payload;
    }));
  }

  QMenuBar* MenuBar() const { return station->host.Control()->menuBar(); }
  QAction* MenuItem(int id) const {
    const QList<QAction*> found = MenuActions(MenuBar(), id);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Opens and closes a top-level menu of the control window, as a click would: its items get
  // their states on the way.
  void OpenMenu(int menuId, const QString& title) {
    for (QAction* a : MenuActions(MenuBar(), menuId)) {
      if (QMenu* m = a->menu(); m && m->title().remove('&') == title) {
        m->popup(QPoint(0, 0));
        QApplication::processEvents();
        m->hide();
        return;
      }
    }
    ADD_FAILURE() << "no menu " << title.toStdString();
  }
  // The enabled states of popup items of a channel window as it opens its popup menu.
  std::map<int, bool> PopupStates(int ch, std::initializer_list<int> ids) {
    ChannelWindow* w = station->host.ChannelWin(ch);
    QMenu* menu = w->OpenPopupMenu();
    QApplication::processEvents();
    std::map<int, bool> out;
    for (int id : ids) {
      QAction* a = w->PopupAction(id);
      EXPECT_NE(a, nullptr) << id;
      if (a) out[id] = a->isEnabled();
    }
    menu->hide();
    QApplication::processEvents();
    return out;
  }
  // Alt+X as the keyboard gives it to the control window.
  void PressAltX() {
    ControlWindow* control = station->host.Control();
    QWidget* target = control->focusWidget() ? control->focusWidget() : control;
    test::SendKey(target, Qt::Key_X, "x", Qt::AltModifier);
  }

  void IdleStation(bool extPoll);

  int ticks = 0;
  std::function<void()> afterTick;
};

// QVRX.CTX of data/station as a station receives it: each line ends with a CR.
std::string ConnectTextAsSent() {
  std::string text = test::ReadBytes("QVRX.CTX");
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

TEST_F(StationTest, MonitorConnectTypedTextAndCommandsGoThroughTheWholeProgram) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ChannelWindow* session = st.host.ChannelWin(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->windowTitle() == "(2) CHANNEL NOT CONNECTED"; },
                              kDeadlineMs))
      << session->windowTitle().toStdString();

  // --- Monitor: a frame with information and a header-only frame.
  const tncsim::MonitorFrame ui{"DL1AAA", "CQ", {}, "UI^", "F0", "Hallo Welt\r", true};
  const tncsim::MonitorFrame sabm{"DB0XYZ", "DL3CCC", {"DB0AAA"}, "SABM+", "", "", false};
  ASSERT_EQ(sim.Monitor(ui), "");
  ASSERT_EQ(sim.Monitor(sabm), "");
  const std::string uiBlock = "\n\n" + tncsim::MonitorHeaderText(ui) + "\nHallo Welt\r\n";
  const std::string sabmBlock = "\n\n" + tncsim::MonitorHeaderText(sabm) + "\n";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(0), sabmBlock); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(0));
  {
    const std::string m = ViewText(0);
    const std::size_t uiAt = m.find(uiBlock);
    const std::size_t sabmAt = m.find(sabmBlock);
    ASSERT_NE(uiAt, std::string::npos) << tncsim::QuoteBytes(m);
    EXPECT_LT(uiAt, sabmAt);
    // The header-only frame has nothing after its line feed but the next frame.
    const std::string after = m.substr(sabmAt + sabmBlock.size());
    EXPECT_TRUE(after.empty() || after.rfind("\n\n", 0) == 0) << tncsim::QuoteBytes(after);
  }

  // --- Menu states with the TNC up and every session idle.
  OpenMenu(cmd::kMenuTnc, "TNC");
  EXPECT_TRUE(MenuItem(cmd::kMonitorOn)->isEnabled());   // "~Monitor an"
  EXPECT_TRUE(MenuItem(cmd::kMonitorOff)->isEnabled());  // "M~onitor aus"
  OpenMenu(cmd::kMenuFile, "Fenster");
  EXPECT_FALSE(MenuItem(cmd::kTncAnswer)->isEnabled());  // "~TNC-Antwort": no answer yet
  EXPECT_EQ(PopupStates(2, {cmd::kConnect, cmd::kSendAscii, cmd::kFileTransferMenu, cmd::kTextInput,
                            cmd::kCommandInput}),
            (std::map<int, bool>{{cmd::kConnect, true},
                                 {cmd::kSendAscii, false},
                                 {cmd::kFileTransferMenu, false},
                                 {cmd::kTextInput, true},
                                 {cmd::kCommandInput, true}}));

  // --- A station connects on channel 2. Watch the passive-notice countdown tick by tick.
  int changeTick = -1, noticeTick = -1, noticeShownAt = -1;
  afterTick = [&] {
    const int count = st.state.channels[2].PassiveNoticeCount;
    if (count > 0 && changeTick < 0) changeTick = ticks;
    if (count == 0 && changeTick >= 0 && noticeTick < 0) noticeTick = ticks;
  };
  prompts.onShown = [&](const ScriptedPrompts::Shown& s) {
    if (s.kind == "Information" && noticeShownAt < 0) noticeShownAt = ticks;
  };
  const std::size_t tonesBefore = tones.Played().size();
  ASSERT_EQ(sim.Connect(2, "DL2BBB"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->windowTitle() == "(2) CONNECTED to DL2BBB"; },
                              kDeadlineMs))
      << session->windowTitle().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->StatusLineText().contains("InfoTransfer"); },
                              kDeadlineMs))
      << session->StatusLineText().toStdString();
  EXPECT_TRUE(session->StatusLineShown());
  ASSERT_TRUE(QTest::qWaitFor([&] { return noticeShownAt >= 0; }, kDeadlineMs));
  afterTick = nullptr;
  prompts.onShown = nullptr;

  // The connect bell: 500 and 1000 Hz three times.
  {
    const auto played = tones.Played();
    const std::vector<std::pair<int, int>> bell{{500, 30},  {1000, 30}, {500, 30},
                                                {1000, 30}, {500, 30},  {1000, 30}};
    EXPECT_NE(std::search(played.begin() + static_cast<std::ptrdiff_t>(tonesBefore), played.end(),
                          bell.begin(), bell.end()),
              played.end());
  }
  // The notice: counted down on 50 ticks, the tick that saw the change being the first, and
  // shown after the tick that reached 0 (not from inside it).
  EXPECT_GT(changeTick, 0);
  EXPECT_EQ(noticeTick - changeTick + 1, 50) << changeTick << " " << noticeTick;
  EXPECT_GE(noticeShownAt, noticeTick);
  {
    const auto notices = std::count_if(prompts.shown.begin(), prompts.shown.end(),
                                       [](const auto& s) { return s.kind == "Information"; });
    EXPECT_EQ(notices, 1);
    const auto& shown = prompts.shown.back();
    EXPECT_EQ(shown.kind, "Information");
    EXPECT_EQ(shown.title, "Passiver Verbindungsaufbau");
    EXPECT_EQ(shown.text, "(2) CONNECTED to DL2BBB\n");
  }
  // The logbook got the connect, in a new file with its header.
  EXPECT_TRUE(
      test::ReadBytes("QVRX.LOG")
          .ends_with(std::string(77, '-') + "\r\n DL1ABC     -       (2) CONNECTED to DL2BBB"))
      << test::ReadBytes("QVRX.LOG");

  // The station got the connect text (data/station/QVRX.CTX), sent quietly: no notice at its
  // end. Typed text waits until it is through.
  const std::string ctx = ConnectTextAsSent();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sim.StationReceived(2) == ctx && !st.state.channels[2].SendActive; },
      3 * kDeadlineMs))
      << tncsim::QuoteBytes(sim.StationReceived(2));
  EXPECT_EQ(std::count_if(prompts.shown.begin(), prompts.shown.end(),
                          [](const auto& s) { return s.kind == "Information"; }),
            1);

  // Menu states of a connected session beside an idle one.
  EXPECT_EQ(PopupStates(2, {cmd::kConnect, cmd::kSendAscii, cmd::kFileTransferMenu}),
            (std::map<int, bool>{
                {cmd::kConnect, false}, {cmd::kSendAscii, true}, {cmd::kFileTransferMenu, true}}));
  EXPECT_EQ(PopupStates(3, {cmd::kConnect, cmd::kSendAscii, cmd::kFileTransferMenu}),
            (std::map<int, bool>{
                {cmd::kConnect, true}, {cmd::kSendAscii, false}, {cmd::kFileTransferMenu, false}}));

  // --- Session 2 in front; a letter typed there opens the text dialog with that letter.
  st.commands.Dispatch(cmd::kShowSession2);  // F2
  ASSERT_TRUE(QTest::qWaitFor([&] { return st.state.CurrentChannel == 2; }, kDeadlineMs));
  std::size_t framesBefore = sim.Frames().size();
  bool textDialog = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<TextInputDialog*>(modal);
    ASSERT_NE(d, nullptr);
    textDialog = true;
    EXPECT_EQ(d->Input()->toPlainText(), "H");
    test::TypeText(d->Input(), "allo Bob");
    test::SendKey(d->Input(), Qt::Key_Return, "\r");
  });
  test::SendKey(&session->View(), Qt::Key_H, "H");
  EXPECT_TRUE(textDialog);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return sim.StationReceived(2) == ctx + "Hallo Bob\r"; }, kDeadlineMs))
      << tncsim::QuoteBytes(sim.StationReceived(2));
  {
    const auto frames = FramesFrom(framesBefore);
    const auto info = std::count_if(frames.begin(), frames.end(),
                                    [](const auto& e) { return e.kind == EntryKind::kInfo; });
    EXPECT_EQ(info, 1);
    EXPECT_EQ(Count(frames, EntryKind::kInfo, 2, "Hallo Bob\r"), 1);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(2), "Hallo Bob"); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(2));

  // --- Escape opens the command dialog; "l" goes out, its answer comes in the answer window.
  framesBefore = sim.Frames().size();
  bool commandDialog = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<CommandInputDialog*>(modal);
    ASSERT_NE(d, nullptr);
    commandDialog = true;
    d->EchoBox()->setChecked(true);  // the echo marks the command as the user's own
    test::TypeText(d->Entry(), "l");
    d->EnterButton()->click();
  });
  test::SendKey(&session->View(), Qt::Key_Escape);
  EXPECT_TRUE(commandDialog);
  std::string answerShown;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<AnswerDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    answerShown = ToCp850(d->TextField()->toPlainText());
    d->ContinueButton()->click();
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !answerShown.empty(); }, kDeadlineMs));
  EXPECT_GE(Count(FramesFrom(framesBefore), EntryKind::kCommand, 2, "l"), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(2), "* l\n"); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(2));
  // Six numbers, the last the link state 4 (connected).
  EXPECT_TRUE(std::regex_search(answerShown, std::regex(R"((^|\n)\d+ \d+ \d+ \d+ \d+ 4$)")))
      << tncsim::QuoteBytes(answerShown);
  EXPECT_EQ(st.state.AnswerText.Get(), "\n" + answerShown.substr(answerShown.rfind('\n') + 1));
  // The status line still shows the formatted link status, not the answer.
  EXPECT_TRUE(session->StatusLineText().startsWith("UnDisp: "))
      << session->StatusLineText().toStdString();
  EXPECT_TRUE(session->StatusLineText().contains("InfoTransfer"));
  OpenMenu(cmd::kMenuFile, "Fenster");
  EXPECT_TRUE(MenuItem(cmd::kTncAnswer)->isEnabled());

  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
}

// An idle station against the simulator: the clock keeps time while its timer fires only in
// the ticks that send something. `extPoll` is what QVRX.EXT says of "Sammelabfrage".
void StationTest::IdleStation(bool extPoll) {
  std::ofstream(kExtSettingsFile, std::ios::binary) << "extpoll=" << (extPoll ? 1 : 0) << "\n";
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ControlWindow* control = st.host.Control();
  const PollClock& clock = st.commands.Clock();
  EXPECT_EQ(st.state.ExtPollOk.load(), extPoll ? 1 : 0);
  // Let the start settle: the windows' first fetches and link-status answers.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return clock.TicksDone() > 2 * kTicksPerSecond; }, kDeadlineMs));
  const std::size_t framesBefore = sim.Frames().size();
  const std::int64_t ticksBefore = clock.TicksDone();
  const std::uint64_t wakeupsBefore = control->TimerWakeups();
  QElapsedTimer elapsed;
  elapsed.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock.TicksDone() >= ticksBefore + 160; }, kDeadlineMs));
  const std::int64_t ticks = clock.TicksDone() - ticksBefore;
  const std::uint64_t wakeups = control->TimerWakeups() - wakeupsBefore;
  const auto frames = FramesFrom(framesBefore);
  // The clock keeps time: one tick per 25 ms.
  EXPECT_NEAR(static_cast<double>(ticks), elapsed.elapsed() / double(kTickMs), 4.0);
  // The monitor is still polled every 17 ticks; the sessions at their own rates, or with the
  // extended poll only at its safety interval, the G on 255 going with the monitor's polls.
  const int perMonitorPoll = static_cast<int>(ticks / 17) - 1;
  EXPECT_GE(Count(frames, EntryKind::kCommand, 0, "g"), perMonitorPoll);
  const int session1 = Count(frames, EntryKind::kCommand, 1, "g");
  const int extended = Count(frames, EntryKind::kCommand, 255, "G");
  if (extPoll) {
    EXPECT_LE(session1, static_cast<int>(ticks / kExtSafetyIdleTicks) + 1);
    EXPECT_GE(extended, perMonitorPoll);
  } else {
    EXPECT_GE(session1, static_cast<int>(ticks / 32) - 1);
    EXPECT_EQ(extended, 0);
  }
  // The timer fired about as often as a tick had a poll or a link-status request to send,
  // far less than once a tick.
  EXPECT_LE(wakeups, frames.size() + 8) << ticks << " ticks, " << frames.size() << " frames";
  EXPECT_LT(wakeups, static_cast<std::uint64_t>(ticks) / 2);
}

TEST_F(StationTest, AnIdleStationsTimerFiresOnlyInTicksWithWork) { IdleStation(false); }

TEST_F(StationTest, AnIdleStationWithTheExtendedPollLeavesQuietSessionsAlone) { IdleStation(true); }

TEST_F(StationTest, ConnectFromTheListCarriesItsQrgIntoTheLogbookAndStationsThatConnectGetTheText) {
  test::WriteBytes("QVRX.CON",
                   "# Pfad : QRG Kommentar\r\nDL4DDD : 144.925 Dieter\r\n"
                   "DB0ABC v DB0XYZ : 438.300 Mailbox \x81"
                   "ber den Digi\r\n");
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ASSERT_EQ(sim.Control("answer DB0ABC connect after 0.5"), "");
  ChannelWindow* session = st.host.ChannelWin(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->windowTitle() == "(2) CHANNEL NOT CONNECTED"; },
                              kDeadlineMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return st.state.channels[2].LinkState == TncLinkState::kDisconnected; }, kDeadlineMs));
  // Whether a send ever ran on a session.
  std::array<bool, kChannels> sendSeen{};
  afterTick = [&] {
    for (int ch = 1; ch < kChannels; ++ch)
      if (st.state.channels[ch].SendActive) sendSeen[ch] = true;
  };

  // --- Alt+C in the idle session: the list, the second path picked with Enter and echo.
  const std::size_t framesBefore = sim.Frames().size();
  bool listShown = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<ConnectListDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    listShown = true;
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8("Connect-Pfad für Kanal 2 wählen"));
    EXPECT_TRUE(st.state.session.Dialogs.ConnectListOpen);
    ASSERT_EQ(d->List()->count(), 2);
    d->List()->setCurrentRow(1);
    d->EchoBox()->setChecked(true);
    test::SendKey(d->List(), Qt::Key_Return, "\r");
  });
  // The window is active, as for a user's key: its accelerators apply.
  session->activateWindow();
  session->View().setFocus();
  QApplication::processEvents();
  test::SendKey(&session->View(), Qt::Key_C, "c", Qt::AltModifier);
  ASSERT_TRUE(listShown);
  EXPECT_FALSE(st.state.session.Dialogs.ConnectListOpen);
  EXPECT_EQ(st.state.QrgText.Get(), "438.300");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return Count(FramesFrom(framesBefore), EntryKind::kCommand, 2, "c DB0ABC v DB0XYZ ") == 1;
      },
      kDeadlineMs));
  const std::string title = "(2) CONNECTED to DB0ABC via DB0XYZ";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return session->windowTitle() == QString::fromStdString(title); }, kDeadlineMs))
      << session->windowTitle().toStdString();
  // The echoed command in the session, then the logbook entry with the QRG.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Contains(ViewText(2), "* c DB0ABC v DB0XYZ \n"); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(2));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return test::ReadBytes("QVRX.LOG").ends_with("\r\n DL1ABC    438.300  " + title); },
      kDeadlineMs))
      << test::ReadBytes("QVRX.LOG");
  // Our own connect is no passive one: once the link is seen in InfoTransfer, no connect text.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const ChannelState& c = st.state.channels[2];
        return c.PrevLinkState == TncLinkState::kInfoTransfer && c.CntDisableCTEXT == 0;
      },
      kDeadlineMs));
  const int seenAt = ticks;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > seenAt + 10; }, kDeadlineMs));
  EXPECT_FALSE(sendSeen[2]);
  EXPECT_EQ(st.state.channels[2].PassiveNoticeCount, 0);
  EXPECT_EQ(sim.StationReceived(2), "");

  // --- A station connecting to us on session 3 gets QVRX.CTX, quietly.
  const std::size_t shownBefore = prompts.shown.size();
  ASSERT_EQ(sim.Connect(3, "DL3CCC"), "");
  const std::string ctx = ConnectTextAsSent();
  ASSERT_FALSE(ctx.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.StationReceived(3) == ctx; }, 3 * kDeadlineMs))
      << tncsim::QuoteBytes(sim.StationReceived(3));
  EXPECT_TRUE(sendSeen[3]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !st.state.channels[3].SendActive; }, kDeadlineMs));
  // The passive-connect notice and no notice about the send's end.
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.shown.size() > shownBefore; }, kDeadlineMs));
  for (std::size_t i = shownBefore; i < prompts.shown.size(); ++i)
    EXPECT_EQ(prompts.shown[i].title, "Passiver Verbindungsaufbau");

  // --- Alt+O opens dialog 710; switched off there, a station connecting on 4 gets nothing.
  bool textDialog = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<ConnectTextDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    textDialog = true;
    EXPECT_TRUE(d->ActiveBox()->isChecked());
    EXPECT_EQ(d->FileLabel()->text(), "QVRX.CTX");
    const std::string ctx = test::ReadBytes("QVRX.CTX");
    EXPECT_TRUE(d->Preview()->toPlainText().startsWith(FromCp850(ctx.substr(0, ctx.find('\r')))))
        << d->Preview()->toPlainText().toStdString();
    d->ActiveBox()->setChecked(false);
    d->EnterButton()->click();
  });
  session->activateWindow();
  session->View().setFocus();
  QApplication::processEvents();
  test::SendKey(&session->View(), Qt::Key_O, "o", Qt::AltModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return textDialog; }, kDeadlineMs));
  EXPECT_EQ(st.state.settings.ConnectTextActive, 0);
  ASSERT_EQ(sim.Connect(4, "DL4DDD"), "");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return st.state.channels[4].PrevLinkState == TncLinkState::kInfoTransfer; },
      kDeadlineMs));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return st.state.channels[4].PassiveNoticeCount == 0; }, kDeadlineMs));
  EXPECT_FALSE(sendSeen[4]);
  EXPECT_EQ(sim.StationReceived(4), "");
  afterTick = nullptr;

  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
}

// A UTC time of ADIF's QSO_DATE and TIME_ON form as seconds.
std::time_t AdifTime(const std::string& date, const std::string& time) {
  std::tm tm{};
  if (date.size() != 8 || time.size() != 6) return -1;
  tm.tm_year = std::stoi(date.substr(0, 4)) - 1900;
  tm.tm_mon = std::stoi(date.substr(4, 2)) - 1;
  tm.tm_mday = std::stoi(date.substr(6, 2));
  tm.tm_hour = std::stoi(time.substr(0, 2));
  tm.tm_min = std::stoi(time.substr(2, 2));
  tm.tm_sec = std::stoi(time.substr(4, 2));
  return timegm(&tm);
}

TEST_F(StationTest, ALinkFromTheSimulatorGivesItsAdifRecordWhenItEndsAndLinksUpAtExitTheirs) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ChannelWindow* session = st.host.ChannelWin(2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->windowTitle() == "(2) CHANNEL NOT CONNECTED"; },
                              kDeadlineMs));
  // The QRG of the last connect, as the connect list leaves it.
  st.state.QrgText.Set("438.300");

  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(sim.Connect(2, "DL2BBB", {"DB0XYZ"}), "");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return session->windowTitle() == "(2) CONNECTED to DL2BBB via DB0XYZ"; }, kDeadlineMs))
      << session->windowTitle().toStdString();
  // Nothing is written while the link is up.
  EXPECT_FALSE(fs::exists(kAdifFile));
  ASSERT_EQ(sim.Disconnect(2), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(kAdifFile); }, kDeadlineMs));
  const std::time_t after = std::time(nullptr);

  const test::Adi adi = test::ParseAdi(test::ReadBytes(kAdifFile));
  EXPECT_EQ(adi.header.at("ADIF_VER"), "3.1.4");
  EXPECT_EQ(adi.header.at("PROGRAMID"), "Quorvex/2");
  ASSERT_EQ(adi.records.size(), 1u) << test::ReadBytes(kAdifFile);
  const test::Fields& r = adi.records[0];
  EXPECT_EQ(r.size(), 9u);
  EXPECT_EQ(r.at("CALL"), "DL2BBB");
  EXPECT_EQ(r.at("MODE"), "PKT");
  EXPECT_EQ(r.at("FREQ"), "438.300");
  EXPECT_EQ(r.at("STATION_CALLSIGN"), "DL1ABC");
  EXPECT_EQ(r.at("COMMENT"), "DL2BBB via DB0XYZ");
  const std::time_t on = AdifTime(r.at("QSO_DATE"), r.at("TIME_ON"));
  const std::time_t off = AdifTime(r.at("QSO_DATE_OFF"), r.at("TIME_OFF"));
  EXPECT_GE(on, before);
  EXPECT_LE(on, off);
  EXPECT_LE(off, after);

  // A link still up when the program ends gets its record at the exit.
  ASSERT_EQ(sim.Connect(3, "DL3CCC"), "");
  ChannelWindow* three = st.host.ChannelWin(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return three->windowTitle() == "(3) CONNECTED to DL3CCC"; },
                              kDeadlineMs));
  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
  const test::Adi atExit = test::ParseAdi(test::ReadBytes(kAdifFile));
  ASSERT_EQ(atExit.records.size(), 2u) << test::ReadBytes(kAdifFile);
  EXPECT_EQ(atExit.records[0], r);
  EXPECT_EQ(atExit.records[1].at("CALL"), "DL3CCC");
  EXPECT_EQ(atExit.records[1].at("COMMENT"), "DL3CCC");
}

TEST_F(StationTest, AsciiFileSentFromTheSessionPopupItsParametersAndTheExitQuestion) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ChannelWindow* session = st.host.ChannelWin(2);
  const ChannelState& c = st.state.channels[2];
  ASSERT_EQ(sim.Connect(2, "DL2BBB"), "");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return c.LinkState == TncLinkState::kInfoTransfer; }, kDeadlineMs));
  // The station connected to us: first the connect text goes out.
  const std::string ctx = ConnectTextAsSent();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.StationReceived(2) == ctx && !c.SendActive; },
                              3 * kDeadlineMs))
      << tncsim::QuoteBytes(sim.StationReceived(2));
  std::string file;
  for (int i = 0; i < 12; ++i) file += "Zeile " + std::to_string(i) + " \x84\x94\x81\r\n";
  test::WriteBytes("BAKE.TXT", file);
  std::string sent;
  for (int i = 0; i < 12; ++i) sent += "Zeile " + std::to_string(i) + " \x84\x94\x81\r";

  // The editor's font as a "~Textfont" leaves it, not yet in the settings: the preview shows it.
  FontAttrs editorFont = st.state.settings.EditorFont;
  editorFont.lMaxBaselineExt += 9;
  editorFont.fsSelection |= 0x0020;  // bold
  st.host.Editor()->View().SetFont(editorFont);
  ASSERT_NE(st.state.settings.EditorFont, editorFont);

  // cmd::kSendAscii: the file dialog, then dialog 576, accepted at 255 characters per second.
  prompts.files = {"BAKE.TXT"};
  bool sendDialog = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<AsciiSendDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    sendDialog = true;
    EXPECT_EQ(st.state.session.Dialogs.AsciiDlgChannel, 2);
    EXPECT_TRUE(d->Preview()->toPlainText().startsWith(QString::fromUtf8("Zeile 0 äöü\nZeile 1")));
    EXPECT_EQ(d->Preview()->font(), FontFromAttrs(editorFont));
    d->RateSpin()->setValue(255);
    d->SendButton()->click();
  });
  session->RunCommand(cmd::kSendAscii);
  EXPECT_TRUE(sendDialog);
  EXPECT_EQ(st.state.session.Dialogs.AsciiDlgChannel, 0);
  EXPECT_EQ(st.state.settings.Channel[2].AsciiRate, 255);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sim.StationReceived(2) == ctx + sent; }, kDeadlineMs))
      << tncsim::QuoteBytes(sim.StationReceived(2));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return !prompts.shown.empty() && prompts.shown.back().kind == "Information" &&
               prompts.shown.back().title == "BAKE.TXT";
      },
      kDeadlineMs));
  EXPECT_EQ(prompts.shown.back().text, "Der ASCII-Filetransfer wurde beendet.\nEs wurden " +
                                           std::to_string(sent.size()) +
                                           " Bytes an Kanal 2 verschickt.");
  EXPECT_FALSE(c.SendActive);

  // A slow send: the popup follows it, cmd::kSendParameters opens its dialog and "Versand
  // abbrechen" ends it after the frame that is due.
  std::string big;
  for (int i = 0; i < 40; ++i) big += std::string(100, static_cast<char>('a' + i)) + "\n";
  test::WriteBytes("LANG.TXT", big);
  st.state.settings.Channel[2].AsciiRate = 20;
  prompts.files = {"LANG.TXT"};
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<AsciiSendDialog*>(modal);
    ASSERT_NE(d, nullptr);
    d->SendButton()->click();
  });
  session->RunCommand(cmd::kSendAscii);
  ASSERT_TRUE(c.SendActive);
  EXPECT_EQ(
      PopupStates(2, {cmd::kSendAscii, cmd::kSendParameters, cmd::kTextInput, cmd::kCommandInput}),
      (std::map<int, bool>{{cmd::kSendAscii, false},
                           {cmd::kSendParameters, true},
                           {cmd::kTextInput, false},
                           {cmd::kCommandInput, true}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return c.SentBytes == 202; }, kDeadlineMs));
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<AsciiParameterDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    EXPECT_EQ(d->SentText()->text(), QString("202 von %1").arg(big.size()));
    d->AbortSendButton()->click();
  });
  session->RunCommand(cmd::kSendParameters);
  EXPECT_TRUE(c.SendAbort);
  // The abort acts at the next frame time, 401 ticks after the first frame.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.SendActive; }, 3 * kDeadlineMs));
  EXPECT_EQ(c.SentBytes, 404);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return sim.StationReceived(2).size() == ctx.size() + sent.size() + 404; },
      kDeadlineMs));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return prompts.shown.back().title == "LANG.TXT"; }, kDeadlineMs));
  EXPECT_EQ(prompts.shown.back().text,
            "Der ASCII-Filetransfer wurde abgebrochen.\nEs wurden 404 Bytes an Kanal 2 "
            "verschickt.");

  // The exit question about a running send: yes marks it aborted; the exit dialog is then
  // cancelled, and the send ends at its next frame.
  prompts.files = {"LANG.TXT"};
  test::WhenModal(
      [&](QWidget* modal) { qobject_cast<AsciiSendDialog*>(modal)->SendButton()->click(); });
  session->RunCommand(cmd::kSendAscii);
  ASSERT_TRUE(c.SendActive);
  prompts.yesNo = {true};
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<ExitDialog*>(modal);
    ASSERT_NE(d, nullptr) << modal->metaObject()->className();
    d->reject();
  });
  st.commands.RequestExit(false);
  EXPECT_TRUE(c.SendAbort);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !c.SendActive; }, kDeadlineMs));
  EXPECT_EQ(c.SentBytes, 202);  // the one frame that was due at the first frame time

  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
}

// Received text as the view's Text() gives it: a lone CR as LF.
std::string AsShown(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool loneCr = text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    out += loneCr ? '\n' : text[i];
  }
  return out;
}

TEST_F(StationTest, AStationsTextLandsInTheSessionLogfileUntilItIsClosed) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;
  ChannelWindow* session = st.host.ChannelWin(2);
  ASSERT_EQ(sim.Connect(2, "DL2BBB"), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return session->windowTitle() == "(2) CONNECTED to DL2BBB"; },
                              kDeadlineMs));
  // The connect message and the echo of the connect text in the view come before the logfile.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Contains(ViewText(2), "CONNECTED to DL2BBB\n"); }, kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(2));
  const std::string ctx = ConnectTextAsSent();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return sim.StationReceived(2) == ctx && !st.state.channels[2].SendActive &&
               Contains(ViewText(2), AsShown(ctx));
      },
      3 * kDeadlineMs))
      << tncsim::QuoteBytes(ViewText(2));
  EXPECT_EQ(
      PopupStates(2, {cmd::kLogCreate, cmd::kLogCreateFromCursor, cmd::kLogClose}),
      (std::map<int, bool>{
          {cmd::kLogCreate, true}, {cmd::kLogCreateFromCursor, true}, {cmd::kLogClose, false}}));

  // "~Logfile" / "~Anlegen" from the session's popup menu.
  const std::string name = dir.File("DL2BBB.LOG");
  prompts.files = {name};
  session->RunCommand(cmd::kLogCreate);
  ASSERT_TRUE(st.state.channels[2].LogActive) << testing::PrintToString(prompts.Summary());
  EXPECT_EQ(prompts.shown.back().kind, "SaveAsFile");
  EXPECT_EQ(prompts.shown.back().title, "Logfile anlegen für Kanal 2");
  const std::size_t viewBefore = ViewText(2).size();
  EXPECT_EQ(
      PopupStates(2, {cmd::kLogCreate, cmd::kLogCreateFromCursor, cmd::kLogClose}),
      (std::map<int, bool>{
          {cmd::kLogCreate, false}, {cmd::kLogCreateFromCursor, false}, {cmd::kLogClose, true}}));

  const std::string text = "Guten Tag,\rhier ist Bob.\r\x84\x94\x81 und \x07 Ende\r";
  ASSERT_EQ(sim.Send(2, text), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(test::ReadBytes(name), text); }, kDeadlineMs))
      << tncsim::QuoteBytes(test::ReadBytes(name));
  // The file holds exactly what the view got since the open, as it was received.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return ViewText(2).size() >= viewBefore + text.size(); }, kDeadlineMs));
  EXPECT_EQ(ViewText(2).substr(viewBefore), AsShown(text));
  EXPECT_EQ(test::ReadBytes(name), text);
  const std::int32_t bytes = st.state.channels[2].LogBytes;
  EXPECT_EQ(bytes, static_cast<std::int32_t>(text.size()));

  // "~Schließen": the notice with the name and the count, the slot free again.
  prompts.shown.clear();
  session->RunCommand(cmd::kLogClose);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Information");
  EXPECT_EQ(prompts.shown[0].title, name);
  EXPECT_EQ(prompts.shown[0].text,
            "Das Logfile für Session 2 wurde erfolgreich angelegt.\nEs wurden " +
                std::to_string(bytes) + " Bytes gespeichert.");
  EXPECT_FALSE(st.state.channels[2].LogActive);
  EXPECT_EQ(
      PopupStates(2, {cmd::kLogCreate, cmd::kLogCreateFromCursor, cmd::kLogClose}),
      (std::map<int, bool>{
          {cmd::kLogCreate, true}, {cmd::kLogCreateFromCursor, true}, {cmd::kLogClose, false}}));
  const std::string closed = test::ReadBytes(name);
  ASSERT_EQ(sim.SendLine(2, "nicht mehr im Log"), "");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return Contains(ViewText(2), "nicht mehr im Log"); }, kDeadlineMs));
  EXPECT_EQ(test::ReadBytes(name), closed);

  station->host.ConfirmExit();
  EXPECT_EQ(RunAndShutdown(), 0);
}

TEST_F(StationTest, MyCallFromTheMenuThenExitWithTncResetAgainstTheSimulator) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  Station& st = *station;

  // Something in the monitor for its saved buffer.
  ASSERT_EQ(sim.Monitor({"DL1AAA", "QST", {}, "UI^", "F0", "Rundspruch\r", true}), "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Contains(ViewText(0), "Rundspruch"); }, kDeadlineMs));

  // MYCALL (cmd::kSetMyCall) from the menu: three characters are refused, thirteen cut to twelve.
  prompts.lineInputs = {"DL1"};
  MenuItem(cmd::kSetMyCall)->trigger();
  ASSERT_FALSE(prompts.shown.empty());
  EXPECT_EQ(prompts.shown.back().kind, "Message");
  EXPECT_EQ(prompts.shown.back().title, "Ach nee");
  EXPECT_EQ(st.state.settings.MyCall, "DL1ABC");
  prompts.lineInputs = {"DL1ABCDEFGHIJ"};
  MenuItem(cmd::kSetMyCall)->trigger();
  EXPECT_EQ(st.state.settings.MyCall, "DL1ABCDEFGHI");
  ASSERT_TRUE(sim.WaitForCommand("I DL1ABCDEFGHI", std::chrono::milliseconds(kDeadlineMs)));
  const std::size_t shownBeforeExit = prompts.shown.size();

  // Alt+X from inside the main loop; the exit dialog with the TNC box checked.
  bool exitDialog = false;
  std::vector<std::string> modals;
  std::vector<WaitTick> waitTicks;
  ModalWatch watch([&](QWidget* modal) {
    modals.push_back(modal->metaObject()->className());
    if (auto* d = qobject_cast<ExitDialog*>(modal)) {
      exitDialog = true;
      EXPECT_TRUE(d->Box(ExitDialog::kResetTnc)->isEnabled());
      EXPECT_TRUE(d->Box(ExitDialog::kResetTnc)->isChecked());
      EXPECT_TRUE(d->Box(ExitDialog::kSaveSettings)->isChecked());
      EXPECT_TRUE(d->Box(ExitDialog::kSaveBuffers)->isChecked());
      d->Button(ExitDialog::kQuit)->click();
    } else if (auto* w = qobject_cast<ExitWaitDialog*>(modal)) {
      // Ticks ten times as fast; the dialog's own 1 s tick is checked in ExitWaitTest.
      w->Timer().setInterval(100);
      // Connected after the dialog's own tick: what that tick saw, or a moment later.
      QObject::connect(&w->Timer(), &QTimer::timeout, w, [&st, w, &waitTicks] {
        waitTicks.push_back({w->Ticks(), st.state.HostModeLeft, w->isVisible()});
      });
    }
  });
  QTimer::singleShot(0, [this] { PressAltX(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_TRUE(exitDialog);
  EXPECT_EQ(modals, (std::vector<std::string>{"qvrx::ExitDialog", "qvrx::ExitWaitDialog"}));

  // TNC.EXI without its comment, then the leave frame, and nothing after it.
  const auto frames = sim.Frames();
  std::vector<std::string> tail;
  auto call = std::find_if(frames.begin(), frames.end(),
                           [](const auto& e) { return e.payload == "I DL1ABCDEFGHI"; });
  ASSERT_NE(call, frames.end());
  for (auto it = call + 1; it != frames.end(); ++it) {
    if (it->payload == "g" || it->payload == "l") continue;  // polls before the exit
    tail.push_back(std::to_string(it->channel) + ":" + it->payload);
  }
  EXPECT_EQ(tail, (std::vector<std::string>{"0:M N", "0:Y 2", "0:JHOST 0"}));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().raw, std::string("\x00\x01\x06JHOST 0", 10));
  EXPECT_TRUE(sim.WaitForHostMode(false, std::chrono::milliseconds(kDeadlineMs)));

  // The wait dialog closed at its first tick after the leave frame, well before its limit.
  ASSERT_FALSE(waitTicks.empty());
  const WaitTick last = waitTicks.back();
  EXPECT_FALSE(last.stillOpen);
  EXPECT_TRUE(last.hostModeLeft);
  EXPECT_LE(last.ticks, ExitWaitDialog::kMaxTicks);
  for (const WaitTick& t : waitTicks) {
    if (t.ticks >= last.ticks) continue;
    EXPECT_TRUE(t.stillOpen);
    // Seen left only by a tick that looked just before the worker wrote the frame.
    if (t.hostModeLeft) {
      EXPECT_EQ(t.ticks, last.ticks - 1);
    }
  }
  // The TNC has left host mode: no notice about it.
  EXPECT_EQ(prompts.shown.size(), shownBeforeExit) << testing::PrintToString(prompts.Summary());

  // The settings and the five buffers were written.
  Settings saved;
  EXPECT_EQ(ReadSettingsFile(kSettingsFile, saved, nullptr), 204);
  EXPECT_EQ(saved.MyCall, "DL1ABCDEFGHI");
  for (int ch = 0; ch < kChannels; ++ch) {
    EXPECT_TRUE(fs::exists(SessionBufferFileName(ch))) << SessionBufferFileName(ch);
  }
  std::ifstream in(SessionBufferFileName(0), std::ios::binary);
  const std::string monitorSaved((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(Contains(monitorSaved, "Rundspruch")) << tncsim::QuoteBytes(monitorSaved);
}

TEST_F(StationTest, ExitWithoutASynchronisedTncSendsNoTncExiAndShowsNoWait) {
  // A line with no TNC behind it: the initialisation is aborted from its dialog.
  test::PtyPair pty;
  ASSERT_FALSE(pty.SlavePath().empty());
  ::fcntl(pty.Master(), F_SETFL, ::fcntl(pty.Master(), F_GETFL) | O_NONBLOCK);
  WriteSettings(pty.SlavePath());
  bool aborted = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<InitDialog*>(modal);
    ASSERT_NE(d, nullptr);
    aborted = true;
    d->AbortButton()->click();
  });
  ASSERT_TRUE(Start());
  EXPECT_TRUE(aborted);
  Station& st = *station;
  ASSERT_FALSE(st.state.TncSynced);

  // Menus with the TNC down.
  OpenMenu(cmd::kMenuTnc, "TNC");
  EXPECT_TRUE(MenuItem(cmd::kMenuTnc)->isEnabled());  // the port is open
  EXPECT_FALSE(MenuItem(cmd::kMonitorOn)->isEnabled());
  EXPECT_FALSE(MenuItem(cmd::kMonitorOff)->isEnabled());
  EXPECT_EQ(PopupStates(2, {cmd::kConnect, cmd::kCommandInput, cmd::kTextInput}),
            (std::map<int, bool>{
                {cmd::kConnect, false}, {cmd::kCommandInput, false}, {cmd::kTextInput, false}}));
  EXPECT_EQ(PopupStates(0, {cmd::kMonitorOn, cmd::kMonitorOff, cmd::kCommandInput}),
            (std::map<int, bool>{
                {cmd::kMonitorOn, false}, {cmd::kMonitorOff, false}, {cmd::kCommandInput, false}}));

  std::vector<std::string> modals;
  ModalWatch watch([&](QWidget* modal) {
    modals.push_back(modal->metaObject()->className());
    if (auto* d = qobject_cast<ExitDialog*>(modal)) {
      EXPECT_FALSE(d->Box(ExitDialog::kResetTnc)->isEnabled());
      EXPECT_FALSE(d->Box(ExitDialog::kResetTnc)->isChecked());
      d->Box(ExitDialog::kResetTnc)->setChecked(true);  // a disabled box still counts as off
      d->Button(ExitDialog::kQuit)->click();
    }
  });
  QTimer::singleShot(0, [this] { PressAltX(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_EQ(modals, std::vector<std::string>{"qvrx::ExitDialog"});
  EXPECT_TRUE(st.state.HostModeLeft);

  std::string wire;
  char buf[4096];
  for (ssize_t n; (n = ::read(pty.Master(), buf, sizeof buf)) > 0;) wire.append(buf, n);
  EXPECT_FALSE(Contains(wire, "JHOST 0")) << tncsim::QuoteBytes(wire);
  EXPECT_FALSE(Contains(wire, "M N")) << tncsim::QuoteBytes(wire);
  EXPECT_FALSE(Contains(wire, "Y 2")) << tncsim::QuoteBytes(wire);
  for (const auto& s : prompts.shown) EXPECT_NE(s.kind, "Message") << s.title;
  Settings saved;
  EXPECT_EQ(ReadSettingsFile(kSettingsFile, saved, nullptr), 204);
  for (int ch = 0; ch < kChannels; ++ch) EXPECT_TRUE(fs::exists(SessionBufferFileName(ch)));
}

// An exit asked for by a signal may have nobody at the station: no box waits for an answer,
// its text goes to the status line (and standard error), and the exit goes on.
TEST_F(StationTest, ASignalExitShowsNoBoxAndStillEnds) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  // The wait while TNC.EXI goes out closes by itself; any other dialog would wait.
  std::vector<std::string> modals;
  ModalWatch watch([&](QWidget* modal) {
    if (qobject_cast<ExitWaitDialog*>(modal)) return;
    modals.push_back(modal->metaObject()->className());
    if (auto* d = qobject_cast<QDialog*>(modal)) d->done(0);
  });
  // QVRX.INI cannot be written at the exit: a directory stands in its place.
  fs::remove(kSettingsFile);
  fs::create_directory(kSettingsFile);
  const std::size_t shownBefore = prompts.shown.size();
  QTimer::singleShot(0, [this] { station->EndOnSignal(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_TRUE(modals.empty()) << testing::PrintToString(modals);
  EXPECT_EQ(prompts.shown.size(), shownBefore) << testing::PrintToString(prompts.Summary());
  EXPECT_TRUE(Contains(station->state.status.Text(), "Konfigurationsdatei kann nicht angelegt"))
      << station->state.status.Text();
}

TEST_F(StationTest, ALostSyncReportedAsTheProgramEndsOpensNoDialog) {
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  // Any dialog that comes up is closed at once, so that the test cannot hang on one.
  std::vector<std::string> modals;
  ModalWatch watch([&](QWidget* modal) {
    modals.push_back(modal->metaObject()->className());
    if (auto* d = qobject_cast<QDialog*>(modal)) d->done(0);
  });
  station->host.ConfirmExit();
  // What the worker posts when the port closes under a read at shutdown, or when the TNC fell
  // silent just before: the resynchronisation. Its dialog would wait for a worker that is
  // ending, and the program would never end.
  station->linkEvents.PostCommand(cmd::kResynchronise);
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_TRUE(modals.empty()) << testing::PrintToString(modals);
}

}  // namespace
}  // namespace qvrx

namespace qvrx {
namespace {

// The editor in the whole program: the poll clock refreshes its title once a second, and the
// exit asks about its unsaved text and stops when the save is not completed.
TEST_F(StationTest, AChangedEditorRetitlesItselfAndIsAskedAboutAtTheExit) {
  ASSERT_TRUE(StartOnSimulator());
  Station& st = *station;
  EditorWindow* editor = st.host.Editor();
  ASSERT_NE(editor, nullptr);
  editor->show();
  QTest::keyClicks(editor->Edit(), "Noch nicht gesichert");
  const QString changed = QString::fromUtf8("NONAME.TXT (geändert)");
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->windowTitle() == changed; }, kDeadlineMs))
      << editor->windowTitle().toStdString();

  // Save asked for, the save dialog cancelled: the program keeps running, no exit dialog.
  std::vector<std::string> modals;
  ModalWatch watch([&](QWidget* modal) {
    modals.push_back(modal->metaObject()->className());
    if (auto* d = qobject_cast<ExitDialog*>(modal)) d->Button(ExitDialog::kQuit)->click();
  });
  prompts.yesNo = {true};
  prompts.files = {""};
  st.commands.RequestExit(false);
  EXPECT_TRUE(st.state.KeepRunning);
  ASSERT_GE(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].kind, "YesNo");
  EXPECT_EQ(prompts.shown[0].title, "NONAME.TXT");
  EXPECT_EQ(prompts.shown[0].text, kAskSaveText);
  EXPECT_EQ(prompts.shown[1].kind, "SaveAsFile");
  EXPECT_TRUE(modals.empty());

  // Saved under a name: the exit goes on to its dialog and ends the program.
  prompts.yesNo = {true};
  prompts.files = {(fs::current_path() / "ENDE.TXT").string()};
  QTimer::singleShot(0, [this] { PressAltX(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  ASSERT_FALSE(modals.empty());
  EXPECT_EQ(modals.front(), "qvrx::ExitDialog");
  std::ifstream in("ENDE.TXT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Noch nicht gesichert");
}

TEST_F(StationTest, TheProgramStatusShowsTheEditorsFileAndItsChangedFlag) {
  std::ofstream("BRIEF.TXT", std::ios::binary) << "Lieber OM,\r\n";
  ASSERT_TRUE(StartOnSimulator());
  Station& st = *station;
  EditorWindow* editor = st.host.Editor();
  ASSERT_NE(editor, nullptr);
  // What the dialog shows as it opens: the editor line 583 and the check box 661.
  auto status = [&] {
    std::pair<std::string, bool> seen{"?", false};
    test::WhenModal([&](QWidget* modal) {
      if (auto* d = qobject_cast<ProgramStatusDialog*>(modal)) {
        seen = {d->Line(ProgramStatusDialog::kEditorLine)->text().toStdString(),
                d->Box(ProgramStatusDialog::kChangedBox)->isChecked()};
        d->done(1);
      }
    });
    st.commands.Dispatch(cmd::kProgramStatus);
    return seen;
  };
  EXPECT_EQ(status(), std::make_pair(std::string("-"), false));  // no file loaded yet

  LoadEditorFile(*editor->Logic(), "BRIEF.TXT");
  const auto loaded = status();
  EXPECT_NE(loaded.first.find("BRIEF.TXT"), std::string::npos) << loaded.first;
  EXPECT_FALSE(loaded.second);

  editor->show();
  QTest::keyClicks(editor->Edit(), "Danke");
  EXPECT_TRUE(status().second);
}

// The session buffers saved at the last exit come back in the charsets of QVRX.EXT, and the
// exit saves the same bytes again.
TEST_F(StationTest, RestoredBuffersShowInTheWindowsCharsetsAfterARestart) {
  const std::string utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e aus K\xC3\xB6ln \xE2\x82\xAC\r\n";
  const std::string latin1 =
      "Gr\xFC\xDF"
      "e\r\n";
  test::WriteBytes("QVRX.EXT", "charset1=utf8\ncharset3=latin1\n");
  test::WriteBytes(SessionBufferFileName(1), utf8);
  test::WriteBytes(SessionBufferFileName(3), latin1);
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  auto shown = [&](int ch) {
    SessionTextView& view = station->host.ChannelWin(ch)->View();
    view.SetSelection(0, view.Length());
    return view.SelectionAsShown();
  };
  EXPECT_EQ(shown(1), "Grüße aus Köln €\n");
  EXPECT_EQ(shown(3), "Grüße\n");
  EXPECT_EQ(ViewText(1),
            "Gr\xC3\xBC\xC3\x9F"
            "e aus K\xC3\xB6ln \xE2\x82\xAC\n");

  ModalWatch watch([&](QWidget* modal) {
    if (auto* d = qobject_cast<ExitDialog*>(modal)) d->Button(ExitDialog::kQuit)->click();
  });
  QTimer::singleShot(0, [this] { PressAltX(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_EQ(test::ReadBytes(SessionBufferFileName(1)), utf8);
  EXPECT_EQ(test::ReadBytes(SessionBufferFileName(3)), latin1);
}

// The station hands its QVRX.EXT to both saves of the settings: the command "Einstellungen
// speichern" and the exit.
TEST_F(StationTest, BothSavesOfTheSettingsWriteTheStationsQvrxExt) {
  test::WriteBytes("QVRX.EXT", "charset1=utf8\n");
  ASSERT_TRUE(StartOnSimulator()) << testing::PrintToString(prompts.Summary());
  ASSERT_EQ(station->state.channels[1].StationCharset, Charset::Utf8);

  station->state.channels[2].StationCharset = Charset::Latin1;
  station->commands.Dispatch(cmd::kSaveSettings);
  EXPECT_EQ(test::ReadBytes("QVRX.EXT"), "charset1=utf8\ncharset2=latin1\n");

  station->state.channels[4].StationCharset = Charset::Cp437;
  ModalWatch watch([&](QWidget* modal) {
    if (auto* d = qobject_cast<ExitDialog*>(modal)) {
      d->Box(ExitDialog::kSaveSettings)->setChecked(true);
      d->Button(ExitDialog::kQuit)->click();
    }
  });
  QTimer::singleShot(0, [this] { PressAltX(); });
  EXPECT_EQ(RunAndShutdown(), 0);
  EXPECT_EQ(test::ReadBytes("QVRX.EXT"), "charset1=utf8\ncharset2=latin1\ncharset4=cp437\n");
}

}  // namespace
}  // namespace qvrx
