/*
 * Runs the TNC initialisation dialog, the code that opens it, the worker-to-GUI event bridge and
 * the exit notice, and checks what they leave behind. Progress numbers go in through ShowProgress
 * or, from another thread, through QtLinkEvents::InitProgress; the resulting requests come out of
 * state.TxQueue, which the tests drain with TakeAll. The dialogs are modal, so actions on an open
 * one run in a callback given to ExecWith or WhenModal. ProgramState is shared by the dialog,
 * TncInit and TncInitUi, and its flags show how far a dialog has got.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/Commands.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "hostlink/TncInit.h"
#include "hostlink/ui/ExitWaitDialog.h"
#include "hostlink/ui/InitDialog.h"
#include "hostlink/ui/QtLinkEvents.h"
#include "hostlink/ui/TncInitUi.h"
#include "platform/Tones.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

namespace qvrx {
namespace {

constexpr int kBoundMs = 10000;  // generous: the dialog's own pauses add up to 0.8 s

// The dialog's text with every line end as LF, however the view keeps them.
std::string Lines(const InitDialog& d) { return NormalizeLineEnds(d.TextArea().Text()); }

// Members are built in the order they are declared: the QApplication comes before the owner
// widget, and state, tones and prompts come before init, which is constructed from them. Moving
// init up would hand it unconstructed objects.
class InitDialogTest : public ::testing::Test {
 protected:
  InitDialogTest() {
    state.TxQueue.FullWaitMs = 1;
    state.settings.MyCall = "DL1ABC";
    state.settings.EchoTncCommands = 0;
    owner.setWindowTitle("vorher");
  }

  // The queued requests: "kind ch text" each.
  std::vector<std::string> TakeAll() {
    // Taking removes the frames, so a second call returns only what was queued since the first.
    // Tests use this to tell requests sent before a pause from those sent after it.
    std::vector<std::string> out;
    TxFrame f;
    while (state.TxQueue.Take(f)) {
      // Only kKindFrame gets its bytes printed; another kind leaves the text empty but keeps the
      // blank after the channel, which is why a bare request reads "1 0 " or "5 0 ".
      out.push_back(std::to_string(f.Kind) + " " + std::to_string(f.Channel) + " " +
                    (f.Kind == kKindFrame ? std::string(f.FrameBytes()) : std::string()));
    }
    return out;
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::vector<std::string> StatusRequests(const char* cmd) {
    std::vector<std::string> out;
    for (int ch = 1; ch <= 4; ++ch) out.push_back("2 " + std::to_string(ch) + " " + cmd);
    return out;
  }
  static std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  QApplication* app = test::EnsureApp();  // before any widget
  test::ScopedTempDir dir;
  ProgramState state;
  RecordingTones tones;
  ScriptedPrompts prompts;
  // The clock is fixed at 09:07:03 on 5 March 2004, so the time and date requests are predictable.
  // Each number is padded with a blank to two places and the year keeps its last two digits: "K
  // 9: 7: 3" and "K  5. 3. 4".
  TncInit init{state, tones, prompts, [] { return LocalDateTime{2004, 3, 5, 9, 7, 3}; }};
  QWidget owner;
};

TEST_F(InitDialogTest, ControlsAndTitleByResyncOnly) {
  state.settings.DialogFont.szFacename = "Helv";
  state.settings.DialogFont.lMaxBaselineExt = 20;
  state.ResyncOnly = false;
  InitDialog first(state, init, &owner);
  EXPECT_EQ(first.windowTitle(), "TNC initialisieren");
  auto* area = FindControl<QPlainTextEdit>(&first, InitDialog::kTextArea);
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area, first.TextArea().Edit());
  EXPECT_TRUE(area->isReadOnly());
  EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(area->toPlainText().isEmpty());
  EXPECT_EQ(first.TextArea().Font(), state.settings.DialogFont);
  EXPECT_EQ(area->font(), FontFromAttrs(state.settings.DialogFont));
  EXPECT_EQ(FindControl<QPushButton>(&first, InitDialog::kBackground), first.BackgroundButton());
  EXPECT_EQ(first.BackgroundButton()->text(), "&Weiter im Hintergrund");
  EXPECT_EQ(FindControl<QPushButton>(&first, InitDialog::kAbort), first.AbortButton());
  EXPECT_EQ(first.AbortButton()->text(), "Init &abbrechen");

  state.ResyncOnly = true;
  InitDialog again(state, init, &owner);
  EXPECT_EQ(again.windowTitle(), "TNC resynchronisieren");
}

TEST_F(InitDialogTest, PaintingMarksTheDialogReady) {
  InitDialog d(state, init, &owner);
  test::ExecWith(d, [&] {
    // qWaitFor keeps processing events while it waits, so the paint that sets the flag can happen;
    // blocking this thread would hold the paint back until the time ran out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.InitDlgReady.load(); }, kBoundMs));
    d.BackgroundButton()->click();
  });
  EXPECT_FALSE(state.InitDlgReady);
}

TEST_F(InitDialogTest, SynchronisedRunsTheStepsInOrderAndClosesItself) {
  // The comment line and the blank line must not reach the TNC: of these three lines only "M UISC"
  // turns up in the queue, ahead of the time, the date and the call.
  WriteFile("TNC.INI", "# Parameter\n\nM UISC\n");
  state.ResyncOnly = false;
  InitDialog d(state, init, &owner);
  std::vector<std::string> beforePause;
  const int result = test::ExecWith(d, [&] {
    d.ShowProgress(1);
    d.ShowProgress(4);
    // The link status requests wait for the pause after the connect status requests.
    beforePause = TakeAll();
    // ShowProgress(4) returns with the steps unfinished. The rest runs from the dialog's event
    // loop after this callback has ended, and the dialog then closes itself with the same result
    // as the background button.
    EXPECT_TRUE(d.StepsRunning());
  });
  EXPECT_EQ(result, InitDialog::kBackground);
  EXPECT_EQ(beforePause, Join({{"2 0 M UISC", "2 0 K  9: 7: 3", "2 0 K  5. 3. 4", "2 0 I DL1ABC"},
                               StatusRequests("c")}));
  EXPECT_EQ(TakeAll(), StatusRequests("l"));
  EXPECT_EQ(Lines(d),
            "Auf Hostmode testen...\n"
            "TNC ist synchronisiert !\n"
            "TNC-Parameterdatei schicken...\n"
            "TNC-Datum und Uhrzeit setzen...\n"
            "TNC-MyCall setzen...\n"
            "Connectstatus anfordern...\n"
            "Linkstatus anfordern...\n"
            "\nfertig !\n");
  EXPECT_EQ(owner.windowTitle(), "Quorvex/2 - Steuerfenster");
  EXPECT_EQ(state.status.Text(), "TNC Sync i.O. (0)");
  EXPECT_EQ(tones.Played(),
            (std::vector<std::pair<int, int>>{{400, 50}, {800, 50}, {1200, 50}, {1600, 50}}));
  // A completed full initialisation switches the flag over, so the next run would only
  // resynchronise.
  EXPECT_TRUE(state.ResyncOnly);
  EXPECT_FALSE(state.InitDlgReady);
}

TEST_F(InitDialogTest, EventsDuringTheStepsWaitForThemAndFollowInOrder) {
  state.ResyncOnly = true;
  InitDialog d(state, init, &owner);
  test::ExecWith(d, [&] {
    d.ShowProgress(4);
    d.ShowProgress(3);
    d.BackgroundButton()->click();
    d.ShowProgress(1);  // after the click: the dialog is closed by then
    EXPECT_TRUE(d.isVisible());
  });
  EXPECT_EQ(TakeAll(), Join({StatusRequests("c"), StatusRequests("l")}));
  EXPECT_EQ(Lines(d),
            "TNC ist synchronisiert !\n"
            "Connectstatus anfordern...\n"
            "Linkstatus anfordern...\n"
            "\nfertig !\n"
            "TNC resynchronisieren...\n");
  EXPECT_TRUE(prompts.shown.empty()) << "no TNC.INI while only resynchronising";
}

TEST_F(InitDialogTest, AbortDisablesTheButtonAndTheAbortLineClosesTheDialog) {
  InitDialog d(state, init, &owner);
  test::ExecWith(d, [&] {
    d.ShowProgress(7);
    d.AbortButton()->click();
    EXPECT_TRUE(state.InitAbort);
    EXPECT_FALSE(d.AbortButton()->isEnabled());
    EXPECT_TRUE(d.isVisible());
    d.ShowProgress(6);
  });
  EXPECT_FALSE(d.isVisible());
  // The literal is split after \x81 because a hex escape takes in as many hex digits as follow,
  // and the c of the next part would count as one.
  EXPECT_EQ(Lines(d),
            "Schnittstelle zur\x81"
            "cksetzen...\n\nInitialisierung abgebrochen.\n");
  EXPECT_TRUE(state.TxQueue.IsEmpty());
  EXPECT_EQ(owner.windowTitle(), "vorher");
}

TEST_F(InitDialogTest, WeiterAndEscapeCloseAtOnceWhenIdle) {
  for (bool escape : {false, true}) {
    InitDialog d(state, init, &owner);
    const int result = test::ExecWith(d, [&] {
      ASSERT_TRUE(QTest::qWaitFor([&] { return state.InitDlgReady.load(); }, kBoundMs));
      d.ShowProgress(1);
      if (escape) {
        test::SendKey(&d, Qt::Key_Escape);
      } else {
        d.BackgroundButton()->click();
      }
      EXPECT_FALSE(d.isVisible());
    });
    EXPECT_EQ(result, InitDialog::kBackground);
    EXPECT_FALSE(state.InitDlgReady);
    d.ShowProgress(4);  // a late line after closing does nothing
    EXPECT_TRUE(state.TxQueue.IsEmpty());
  }
}

class TncInitUiTest : public InitDialogTest {
 protected:
  QtLinkEvents events;
  TncInitUi ui{state, init, events};
};

TEST_F(TncInitUiTest, StartUpInitialisationWithAWorkerThatPostsTheProgressLines) {
  WriteFile("TNC.INI", "M UISC\n");
  state.ResyncOnly = false;
  ui.SetOwner(&owner);
  std::atomic<int> showingSeen{-1};
  std::atomic<int> kindSeen{-1};
  // Stands in for the serial worker: takes the request, waits for the painted dialog, posts.
  std::thread worker([&] {
    TxFrame f;
    if (!state.TxQueue.WaitTake(f, kBoundMs)) return;
    kindSeen = f.Kind;
    test::WaitFor([&] { return state.InitDlgReady.load(); }, std::chrono::milliseconds(kBoundMs));
    showingSeen = state.InitDlgShowing.load();
    for (int line : {7, 2, 1, 4}) events.InitProgress(line);
  });
  // Should the dialog never close by itself, it is ended here and the checks below fail.
  QTimer::singleShot(kBoundMs, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(-1);
  });
  ui.Initialize_TNC(kInitModeHostModeOn);
  worker.join();
  EXPECT_EQ(kindSeen, kKindHostModeOn);
  EXPECT_EQ(showingSeen, 1);
  EXPECT_FALSE(state.InitDlgShowing);
  EXPECT_EQ(events.CurrentInitDialog(), nullptr);
  EXPECT_EQ(TakeAll(), Join({{"2 0 M UISC", "2 0 K  9: 7: 3", "2 0 K  5. 3. 4", "2 0 I DL1ABC"},
                             StatusRequests("c"),
                             StatusRequests("l")}));
  EXPECT_EQ(owner.windowTitle(), "Quorvex/2 - Steuerfenster");
}

TEST_F(TncInitUiTest, SecondCallWhileTheDialogIsOpenOnlyQueuesAndReturns) {
  ui.SetOwner(&owner);
  events.onCommand = [&](int cmd) { ui.HandleCommand(cmd); };
  // The callback has to be registered first: Initialize_TNC returns only when the dialog has been
  // closed, and it is the callback that closes it.
  test::WhenModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "TNC initialisieren");
    // The worker reports lost synchronisation while the dialog is up: cmd::kResynchronise.
    std::thread([&] { events.PostCommand(cmd::kResynchronise); }).join();
    // The joined thread has merely posted the command. It is delivered while qWaitFor processes
    // events, and HandleCommand then sets ResyncOnly and returns without a second dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.ResyncOnly.load(); }, kBoundMs));
    EXPECT_TRUE(state.InitDlgShowing);
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"1 0 "})) << "the kind 3 request is replaced";
    FindControl<QPushButton>(modal, InitDialog::kBackground)->click();
  });
  state.ResyncOnly = false;
  ui.Initialize_TNC(kInitModeHostModeOn);
  EXPECT_FALSE(state.InitDlgShowing);
}

TEST_F(TncInitUiTest, WhileSyncBusyTheDialogComesBackWithoutANewRequest) {
  ui.SetOwner(&owner);
  state.SyncBusy = true;
  bool shown = false;
  test::WhenModal([&](QWidget* modal) {
    shown = true;
    FindControl<QPushButton>(modal, InitDialog::kBackground)->click();
  });
  EXPECT_TRUE(ui.HandleCommand(cmd::kInitialiseTnc));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(state.ResyncOnly);
  EXPECT_TRUE(state.TxQueue.IsEmpty());
}

TEST_F(TncInitUiTest, FinishCommandQueuesTheHostModeTest) {
  ui.SetOwner(&owner);
  test::WhenModal([&](QWidget* modal) {
    EXPECT_EQ(TakeAll(), (std::vector<std::string>{"5 0 "}));
    FindControl<QPushButton>(modal, InitDialog::kBackground)->click();
  });
  EXPECT_TRUE(ui.HandleCommand(cmd::kFinishInit));
  EXPECT_FALSE(ui.HandleCommand(cmd::kTncAnswer));
}

TEST(QtLinkEventsTest, WorkerCallsArriveOnTheGuiThreadInOrder) {
  test::EnsureApp();
  QtLinkEvents events;
  std::vector<std::string> got;
  bool onGuiThread = true;
  events.onCommand = [&](int c) {
    // The flag is combined with its old value, so one delivery on a wrong thread keeps it false to
    // the end.
    onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    got.push_back("cmd " + std::to_string(c));
  };
  events.onQrvMatch = [&](int e) {
    onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
    got.push_back("qrv " + std::to_string(e));
  };
  // The thread is joined before anything is checked, so its calls have been made while got is
  // still empty. The handlers run later on this thread, which is why got needs no lock.
  std::thread([&] {
    events.InitProgress(1);  // no dialog open: dropped
    events.PostCommand(cmd::kTncAnswer);
    events.QrvMatch(2);
    events.PostCommand(cmd::kFinishInit);
  }).join();
  EXPECT_TRUE(got.empty()) << "delivered only by the GUI thread's event loop";
  EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() == 3; }, kBoundMs));
  EXPECT_EQ(got, (std::vector<std::string>{"cmd " + std::to_string(cmd::kTncAnswer), "qrv 2",
                                           "cmd " + std::to_string(cmd::kFinishInit)}));
  EXPECT_TRUE(onGuiThread);
}

class ExitWaitTest : public InitDialogTest {};

TEST_F(ExitWaitTest, TextAndNoButtons) {
  ExitWaitDialog d(state);
  EXPECT_EQ(d.windowTitle(), "Information");
  EXPECT_EQ(d.Text()->text(), QString::fromUtf8("  Bitte warten - TNC wird zurückgesetzt...  "));
  EXPECT_TRUE(d.Text()->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(d.findChildren<QPushButton*>().isEmpty());
  EXPECT_TRUE(d.Timer().isActive());
  EXPECT_EQ(d.Timer().interval(), 1000);
}

TEST_F(ExitWaitTest, ClosesAtTheFirstTickOnceTheLeaveFrameIsOut) {
  state.HostModeLeft = true;
  ExitWaitDialog d(state);
  // Tick is called directly to spare the one second the timer would take. HostModeLeft is already
  // set, so the first tick accepts the dialog and stops the timer.
  EXPECT_EQ(test::ExecWith(d, [&] { d.Tick(); }), QDialog::Accepted);
  EXPECT_EQ(d.Ticks(), 1);
  EXPECT_FALSE(d.Timer().isActive());
}

TEST_F(ExitWaitTest, GivesUpAfterElevenTicksAndIgnoresEscape) {
  ExitWaitDialog d(state);
  test::ExecWith(d, [&] {
    test::SendKey(&d, Qt::Key_Escape);
    // Ten ticks leave the notice open and the eleventh closes it, which at the timer's interval is
    // about eleven seconds of real time.
    for (int i = 0; i < 10; ++i) d.Tick();
    EXPECT_TRUE(d.isVisible());
    d.Tick();
  });
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.Ticks(), 11);
}

TEST_F(ExitWaitTest, RunExitWaitShowsTheNoticeOnlyWhenTheTncStayedInHostMode) {
  QtLinkEvents events;
  TncInitUi ui(state, init, events);
  ui.SetOwner(&owner);

  state.HostModeLeft = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<ExitWaitDialog*>(modal);
    ASSERT_NE(d, nullptr);
    state.HostModeLeft = true;  // the worker wrote the frame
    d->Tick();                  // the dialog's next tick (its 1 s timer is checked above)
  });
  ui.RunExitWait();
  EXPECT_TRUE(prompts.shown.empty());

  // In this second round the flag stays false through all eleven ticks, so the notice gives up and
  // RunExitWait follows it with the message. In the first round the flag was set in time and no
  // message appeared.
  state.HostModeLeft = false;
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<ExitWaitDialog*>(modal);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 11; ++i) d->Tick();
  });
  ui.RunExitWait();
  EXPECT_EQ(prompts.Summary(), (std::vector<std::string>{"Message:Hinweis zum Abschluß"}));
}

}  // namespace
}  // namespace qvrx
