// A session and the monitor window on the offscreen platform: typing into them, the input
// dialogs, the popup menus, the accelerators, the status line and the popup of a hidden window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "core/ui/UiText.h"
#include "platform/Tones.h"
#include "session/TextInput.h"
#include "session/ui/AnswerDialog.h"
#include "session/ui/ChannelWindow.h"
#include "session/ui/InfoDialog.h"
#include "session/ui/InputDialogs.h"
#include "support/FakeWindows.h"
#include "support/GuiTestSupport.h"
#include "support/QueueProbe.h"
#include "support/RecordingTones.h"
#include "support/ScriptedFetchTaps.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

class ChannelWindowTest : public ::testing::Test {
 protected:
  // The context is built from the members declared before it and shared by the windows a test
  // opens; moving it above them would use them before they exist.
  ChannelWindowTest() : context{state, tones, prompts, &windows, dialogs, taps} {
    test::EnsureApp();
    state.TncSynced = true;
    state.TxQueue.FullWaitMs = 1;
    // Marks the windows as present, because commands such as F3 or F8 are expected to reach them
    // through the fake.
    for (int w = 0; w < kWindows; ++w) windows.exists[w] = true;
    // Commands meant for the control window are collected in `posted` instead of being run.
    dialogs.postToControl = [this](int c) { posted.push_back(c); };
  }

  ChannelWindow& Open(int channel) {
    auto w = std::make_unique<ChannelWindow>(state, channel);
    // Attach comes before the window is shown, so the context is there when the first events
    // arrive.
    w->Attach(&context);
    w->View().SetFont(FontAttrs{});  // the fixed-pitch font of the settings' default
    w->resize(900, 480);
    w->show();
    w->activateWindow();
    w->View().setFocus();
    // Lets the show, activation and focus requests take effect; keys sent by a test then go to a
    // view that has the focus.
    QApplication::processEvents();
    state.CurrentChannel = channel;
    // The vector holds pointers, so the returned reference stays valid when a test opens further
    // windows.
    owned.push_back(std::move(w));
    return *owned.back();
  }

  // What was queued for the TNC, as text: the channel, then 0 for text or 1 for a command, then
  // the data. "2 1 l" is the command "l" on channel 2.
  std::vector<std::string> Frames() { return test::TakeFrames(state); }

  // The channel's receive ring as text, with the mark of a character right behind it: "x1y1" is x
  // and y, both with mark 1.
  std::string Ring(int channel) { return test::RingContents(state, channel); }

  // Runs `action` on the input dialog that the key opens.
  template <class Dialog>
  void WithDialog(ChannelWindow& w, int key, const QString& text,
                  std::function<void(Dialog*)> action) {
    // The callback is registered before the key is sent, because SendKey returns only when the
    // dialog has been closed. The action therefore has to close it. `seen` fails the test if the
    // dialog that came up was of another type.
    bool seen = false;
    test::WhenModal([&](QWidget* modal) {
      auto* d = qobject_cast<Dialog*>(modal);
      ASSERT_NE(d, nullptr);
      seen = true;
      action(d);
    });
    test::SendKey(&w.View(), key, text);
    EXPECT_TRUE(seen);
  }

  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
  RecordingTones tones;
  test::FakeWindows windows;
  test::ScriptedChannelDialogs dialogs;
  test::ScriptedFetchTaps taps{state};
  ChannelContext context;
  std::vector<int> posted;
  // Declared last and so destroyed first: the windows go before the context and the state they
  // refer to.
  std::vector<std::unique_ptr<ChannelWindow>> owned;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Watches through an event filter, so the widget needs no subclass and paints as usual.
  explicit PaintCounter(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~PaintCounter() override {
    // The widget may be gone before the counter; the QPointer is null then and there is nothing to
    // remove.
    if (w_) w_->removeEventFilter(this);
  }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on. Returning true would swallow the paint that is being
    // counted.
    return false;
  }

 private:
  QPointer<QWidget> w_;
};

// Pixels of `w` as it paints now that differ clearly from its background colour.
int InkPixels(QWidget* w, QPalette::ColorRole background) {
  // Draws the widget into an image in one known pixel format, independent of what is on the
  // screen.
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QColor base = w->palette().color(background);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Lightness runs from 0 to 255. A difference above 96 keeps faint shades, such as the soft
      // edges of letters, out of the count.
      if (std::abs(c.lightness() - base.lightness()) > 96) ++ink;
    }
  }
  return ink;
}

// True once `w` has received a paint event after an update was asked for.
bool Repaints(QWidget* w) {
  // The counter has to be in place before update(), which merely schedules the paint. qWaitFor
  // then runs the event loop until the paint arrives or three seconds have passed.
  PaintCounter counter(w);
  w->update();
  return QTest::qWaitFor([&] { return counter.paints > 0; }, 3000);
}

// While a modal dialog of the program is up, the channel window that opened it takes received
// text and paints it, and its status line too.
TEST_F(ChannelWindowTest, TheWindowKeepsPaintingWhileAModalDialogIsUp) {
  struct Case {
    const char* name;
    std::function<void(ChannelWindow&)> open;
  };
  // The table's third entry needs a window that is created further down. The lambda captures this
  // pointer by reference and uses it after it has been set.
  AnswerWindow* answers = nullptr;
  const Case cases[] = {
      {"command dialog",
       [](ChannelWindow& w) { test::SendKey(&w.View(), Qt::Key_Escape, "\x1b"); }},
      {"text dialog", [](ChannelWindow& w) { test::SendKey(&w.View(), Qt::Key_A, "a"); }},
      {"answer window", [&](ChannelWindow&) { answers->Show(); }},
      {"information",
       [](ChannelWindow& w) {
         InfoDialog d("Information", "eins", "zwei", 10, &w);
         d.exec();
       }},
  };
  ChannelWindow& w = Open(1);
  w.ShowStatusLine(true);
  QWidget control;  // the answer window's parent, as the control window is
  control.show();
  AnswerWindow answerWindow(state, &control);
  answers = &answerWindow;
  state.AnswerText.Set("\n0 0 0 0 0 4");
  QWidget* viewport = w.View().viewport();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.View().SetText("");
    w.SetStatusLine("");
    QApplication::processEvents();
    // An empty view must give no ink at all; otherwise the count taken with the dialog open would
    // prove nothing about the received text.
    ASSERT_EQ(InkPixels(viewport, QPalette::Base), 0);
    bool checked = false;
    test::WhenModal([&](QWidget* modal) {
      for (const char ch : std::string("Hallo, hier ist Dieter.\r"))
        WriteRBuf(state, 1, ch, kMarkReceived);
      // Moves the characters from the ring into the view, as happens when the TNC delivers text
      // while the dialog is open.
      w.FetchText();
      w.SetStatusLine("UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    InfoTransfer");
      // If opening a dialog had switched updates off for the window, the view or its viewport, the
      // text would be stored but not drawn.
      EXPECT_TRUE(w.updatesEnabled());
      EXPECT_TRUE(w.View().updatesEnabled());
      EXPECT_TRUE(viewport->updatesEnabled());
      EXPECT_TRUE(Repaints(viewport));
      EXPECT_TRUE(Repaints(w.findChild<QLabel*>("LinkStatus1")));
      EXPECT_GT(InkPixels(viewport, QPalette::Base), 50) << "the received text shows";
      EXPECT_GT(InkPixels(w.findChild<QLabel*>("LinkStatus1"), QPalette::Window), 50)
          << "the status line shows";
      checked = true;
      // Ends the modal loop, so that the open call below returns and the next case can start.
      qobject_cast<QDialog*>(modal)->reject();
    });
    c.open(w);
    EXPECT_TRUE(checked);
    // The carriage return of the received line is kept by the view as a line feed.
    EXPECT_EQ(w.View().Text(), "Hallo, hier ist Dieter.\n");
  }
}

// The view has the cursor the fetch leaves (at the end of the new text, or the user's
// selection kept beyond a trim) before the answers of remote commands go out.
TEST_F(ChannelWindowTest, TheViewHasTheFetchedCursorWhenTheAnswersGoOut) {
  struct Case {
    const char* name;
    int keepCursor;
    int anchor, cursor;          // the selection before the fetch
    int wantAnchor, wantCursor;  // after it; -1: the end of the text
  };
  // The trim takes 3000 characters off the front, so a kept selection from 5000 to 5100 has to
  // move to 2000 to 2100 to stay on the same text.
  const Case cases[] = {
      {"following the end", 0, 5000, 5100, -1, -1},
      {"keeping the selection", 1, 5000, 5100, 2000, 2100},
  };
  ChannelWindow& w = Open(1);
  std::string old;  // near the limit, so that the fetch trims
  // A line is 8 characters long, so the loop ends at 19504, the first multiple of 8 that is not
  // below 19500.
  for (int i = 0; old.size() < 19500; ++i) old += "Zeile " + std::to_string(i % 10) + "\r";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.settings.KeepCursor = static_cast<std::uint16_t>(c.keepCursor);
    w.View().SetText(old);
    w.View().SetSelection(c.anchor, c.cursor);
    QApplication::processEvents();
    std::vector<int> seen;  // the view's anchor and cursor, and the length, when answers go out
    // Called between the fetch and the remote answers. It records what the view holds at that
    // moment; checking after FetchText alone would miss a cursor that is put right too late.
    taps.afterDrain = [&](int) {
      int anchor = 0, cursor = 0;
      w.View().GetSelection(anchor, cursor);
      seen = {anchor, cursor, w.View().Length()};
    };
    for (char ch : std::string("Hallo, hier ist Dieter.\r")) WriteRBuf(state, 1, ch, kMarkReceived);
    w.FetchText();
    // The hook refers to `seen`, which belongs to this pass of the loop, so it is removed before
    // the pass ends.
    taps.afterDrain = nullptr;
    // 19504 less the 3000 trimmed plus the 24 received characters gives 16528.
    const int length = static_cast<int>(old.size()) - 3000 + 24;
    ASSERT_EQ(w.View().Length(), length);
    const std::vector<int> want{c.wantAnchor < 0 ? length : c.wantAnchor,
                                c.wantCursor < 0 ? length : c.wantCursor, length};
    EXPECT_EQ(seen, want);
    // The answers must not move the cursor afterwards either.
    int anchor = 0, cursor = 0;
    w.View().GetSelection(anchor, cursor);
    EXPECT_EQ(anchor, want[0]);
    EXPECT_EQ(cursor, want[1]);
  }
}

TEST_F(ChannelWindowTest, ALetterOpensTheTextDialogAndTheTextGoesOutWithItsEcho) {
  ChannelWindow& w = Open(2);
  // The key that opens the dialog is not lost: it becomes the first character of the input, and
  // typing goes on behind it.
  WithDialog<TextInputDialog>(w, Qt::Key_X, "x", [&](TextInputDialog* d) {
    EXPECT_EQ(d->Input()->toPlainText(), "x");
    EXPECT_TRUE(d->EchoBox()->isChecked());
    EXPECT_EQ(d->AcceleratorTable(), 29);
    EXPECT_TRUE(state.InputActive);
    test::TypeText(d->Input(), "yz Tsch\u00fc\u00df");
    // Ten characters including the blank; the umlaut and the ß count as one each, although they
    // take two bytes in UTF-8.
    EXPECT_EQ(d->StatusText()->text(), "(2) Txt: 10");
    test::SendKey(d->Input(), Qt::Key_Return, "\r");  // table 29: Return accepts
  });
  EXPECT_FALSE(state.InputActive);
  // The text leaves in code page 850, where ü is 81 and ß is E1 in hex, and gets a closing
  // carriage return.
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 xyz Tsch\x81\xe1\r"});
  // The echo puts the sent text into the channel's own ring, closing carriage return included. The
  // literals are split because a "1" right after \x81 would be read as another hex digit.
  EXPECT_EQ(Ring(2),
            "x1y1z1 1T1s1c1h1\x81"
            "1\xe1"
            "1\r1");
  // The history holds the input as typed, without the carriage return added for sending.
  EXPECT_EQ(state.TextHistory[2], "\nxyz Tsch\x81\xe1");
}

TEST_F(ChannelWindowTest, EnterOpensTheTextDialogEmptyAndCancelSendsNothing) {
  ChannelWindow& w = Open(1);
  // Unlike a letter, the Enter key that opens the dialog is not taken over into the field.
  WithDialog<TextInputDialog>(w, Qt::Key_Return, "\r", [&](TextInputDialog* d) {
    EXPECT_EQ(d->Input()->toPlainText(), "");
    d->CancelButton()->click();
  });
  EXPECT_TRUE(Frames().empty());
  EXPECT_FALSE(state.InputActive);
}

TEST_F(ChannelWindowTest, ALineWrappedByTheFieldIsSentAsTwoLines) {
  // Limits the field to 80 characters, which makes the wrap in this test independent of the
  // window's width of 900.
  state.settings.Max80Columns = 1;
  ChannelWindow& w = Open(3);
  WithDialog<TextInputDialog>(w, Qt::Key_A, "a", [&](TextInputDialog* d) {
    d->Input()->setPlainText(QString(100, u'a') + "\nzwei");
    // The wrapping is worked out while events are handled, so this comes before the displayed
    // lines are read.
    QApplication::processEvents();
    // The number is one less than the 80 characters that fit, as in the placement rules.
    EXPECT_EQ(d->Columns()->text(), "[79]");
    const std::vector<std::string> lines = d->DisplayedLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string(80, 'a'));
    d->EnterButton()->click();
  });
  // The break made by the field is sent like a typed one: 80 characters, 20 characters and "zwei",
  // with a carriage return after each.
  EXPECT_EQ(Frames(), std::vector<std::string>{"3 0 " + std::string(80, 'a') + "\r" +
                                               std::string(20, 'a') + "\rzwei\r"});
}

TEST_F(ChannelWindowTest, TheTextFieldTakes250CharactersAndControlKeysInsertTheirCodes) {
  state.settings.MleAccelFlag = 0;  // table 28: Return makes a new line, Ctrl+Return accepts
  ChannelWindow& w = Open(2);
  WithDialog<TextInputDialog>(w, Qt::Key_B, "b", [&](TextInputDialog* d) {
    EXPECT_EQ(d->AcceleratorTable(), 28);
    d->Input()->moveCursor(QTextCursor::End);
    // The field already holds the "b", so of the 260 characters 249 still fit.
    d->Input()->insertPlainText(QString(260, u'c'));
    // Qt counts the end of the last paragraph as a character, hence the minus one.
    EXPECT_EQ(d->Input()->document()->characterCount() - 1, 250);
    d->Input()->setPlainText("x");
    d->Input()->moveCursor(QTextCursor::End);
    // Control keys put their code into the text as an ordinary character: Ctrl+G gives 7 and
    // Ctrl+Z gives 26, which must not act as undo here.
    test::SendKey(d->Input(), Qt::Key_G, "\x07", Qt::ControlModifier);
    test::SendKey(d->Input(), Qt::Key_Z, "\x1a", Qt::ControlModifier);
    test::SendKey(d->Input(), Qt::Key_Return, "\r");
    test::SendKey(d->Input(), Qt::Key_Y, "y");
    EXPECT_TRUE(d->isVisible());
    // The plain Return above added a line break and left the dialog open; with Ctrl it accepts,
    // and that line break goes out as a carriage return.
    test::SendKey(d->Input(), Qt::Key_Return, "\r", Qt::ControlModifier);
  });
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 0 x\x07\x1a\ry\r"});
}

TEST_F(ChannelWindowTest, WithAutoResizeTheFieldGrowsAndShrinksWithItsLines) {
  // Without the history the dialog's height depends on the field alone.
  state.settings.TextHistoryOn = 0;
  for (int autoResize : {1, 0}) {
    state.settings.MleAutoResize = static_cast<std::uint16_t>(autoResize);
    ChannelWindow& w = Open(2);
    WithDialog<TextInputDialog>(w, Qt::Key_A, "a", [&](TextInputDialog* d) {
      // Measured with one line of text, as the base for both comparisons.
      const int oneLine = d->Input()->height();
      d->Input()->setPlainText("a\nb\nc\nd");
      QApplication::processEvents();
      const int fourLines = d->Input()->height();
      d->Input()->setPlainText("a");
      QApplication::processEvents();
      if (autoResize) {
        EXPECT_GT(fourLines, oneLine);
        EXPECT_GT(d->height(), d->Input()->height());
      } else {
        EXPECT_EQ(fourLines, oneLine);
      }
      // Holds for both settings: the field either never grew or is back at its first height.
      EXPECT_EQ(d->Input()->height(), oneLine);
      // After shrinking the text has to start at the top again; a scroll position left from the
      // four lines would hide it.
      EXPECT_EQ(d->Input()->verticalScrollBar()->value(), 0);
      d->reject();
    });
  }
}

TEST_F(ChannelWindowTest, AltRInTheTextDialogAsksForTheCallsignList) {
  ChannelWindow& w = Open(2);
  WithDialog<TextInputDialog>(w, Qt::Key_Q, "q", [&](TextInputDialog* d) {
    // The key is passed on as a command to the control window. The dialog stays open and its text
    // gains no "r".
    test::SendKey(d->Input(), Qt::Key_R, "r", Qt::AltModifier);
    EXPECT_EQ(posted, std::vector<int>{cmd::kCallsignList});
    EXPECT_EQ(d->Input()->toPlainText(), "q");
    d->reject();
  });
}

TEST_F(ChannelWindowTest, TheTextHistoryShowsAndAPickReplacesTheInput) {
  state.settings.TextHistoryOn = 1;
  state.TextHistory[2] = "\nerste Zeile\nzweite\rmit Umbruch";
  ChannelWindow& w = Open(2);
  WithDialog<TextInputDialog>(w, Qt::Key_Z, "z", [&](TextInputDialog* d) {
    EXPECT_TRUE(d->History()->isVisible());
    // The leading line feed makes an empty first block, and the carriage return breaks a line like
    // the line feeds do: empty, "erste Zeile", "zweite", "mit Umbruch".
    EXPECT_EQ(d->History()->document()->blockCount(), 4);
    QTextCursor c = d->History()->textCursor();
    // Position 0 is the leading line feed, so 1 to 6 marks "erste".
    c.setPosition(1);
    c.setPosition(6, QTextCursor::KeepAnchor);
    d->History()->setTextCursor(c);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    // A scrolling field receives its mouse events through the viewport, so the release is sent
    // there. It puts the marked text in place of the "z".
    QApplication::sendEvent(d->History()->viewport(), &release);
    EXPECT_EQ(d->Input()->toPlainText(), "erste");
    d->reject();
  });
  // Without the history the dialog is the input line and its buttons.
  state.settings.TextHistoryOn = 0;
  WithDialog<TextInputDialog>(w, Qt::Key_Z, "z", [&](TextInputDialog* d) {
    EXPECT_FALSE(d->History()->isVisible());
    // 120 is the least height with a history, so a lower dialog shows that its space was given up
    // and not just left blank.
    EXPECT_LT(d->height(), 120);
    EXPECT_EQ(d->geometry().top(), w.geometry().top());
    EXPECT_EQ(d->geometry().left(), w.geometry().left());
    EXPECT_EQ(d->width(), w.geometry().width());
    d->reject();
  });
}

TEST_F(ChannelWindowTest, EscapeOpensTheCommandDialogAndLGoesOutAsACommand) {
  ChannelWindow& w = Open(2);
  WithDialog<CommandInputDialog>(w, Qt::Key_Escape, "\x1b", [&](CommandInputDialog* d) {
    EXPECT_FALSE(d->EchoBox()->isChecked());
    // Until something is typed the status text is a fixed start value that does not depend on the
    // channel; the first character replaces it with the real channel and count.
    EXPECT_EQ(d->StatusText()->text(), "(1) Txt: 000");
    test::TypeText(d->Entry(), "l");
    EXPECT_EQ(d->StatusText()->text(), "(2) Cmd: 1");
    test::SendKey(d->Entry(), Qt::Key_Return, "\r");
  });
  // A command goes out as typed, without the carriage return that text gets.
  EXPECT_EQ(Frames(), std::vector<std::string>{"2 1 l"});
  // Records that the user asked for the link status with "l", apart from the program's own
  // polling.
  EXPECT_TRUE(state.channels[2].UserAskedStatus.load());
  EXPECT_EQ(state.CmdHistory[1], "l");
}

TEST_F(ChannelWindowTest, AnEmptyCommandIsNotSent) {
  ChannelWindow& w = Open(2);
  WithDialog<CommandInputDialog>(w, Qt::Key_Escape, "\x1b",
                                 [&](CommandInputDialog* d) { d->EnterButton()->click(); });
  // Neither a frame nor a history entry comes from an empty command.
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(state.CmdHistory[1], "");
}

TEST_F(ChannelWindowTest, TheCommandHistoryListsOldestFirstAndARowIsCopiedNotSent) {
  state.settings.CmdHistoryOn = 1;
  state.CmdHistory[1] = "c DB0ABC";
  state.CmdHistory[2] = "l";
  ChannelWindow& w = Open(4);
  WithDialog<CommandInputDialog>(w, Qt::Key_Escape, "\x1b", [&](CommandInputDialog* d) {
    // All fifteen slots have a row, even the empty ones, in reverse order: slot 1 is row 14 and
    // slot 2 is row 13.
    ASSERT_EQ(d->History()->count(), 15);
    EXPECT_TRUE(d->History()->isVisible());
    EXPECT_EQ(d->History()->item(13)->text(), "l");
    EXPECT_EQ(d->History()->item(14)->text(), "c DB0ABC");
    d->History()->setCurrentRow(13);
    // Return in the list copies the row into the entry. The dialog stays open, so the command can
    // still be changed before it is sent.
    test::SendKey(d->History(), Qt::Key_Return, "\r");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Entry()->text(), "l");
    EXPECT_TRUE(Frames().empty());
    d->EnterButton()->click();
  });
  EXPECT_EQ(Frames(), std::vector<std::string>{"4 1 l"});
  // Sending the picked command stores it again as the newest one, and "c DB0ABC" moves on to slot
  // 2.
  EXPECT_EQ(state.CmdHistory[1], "l");
  EXPECT_EQ(state.CmdHistory[2], "c DB0ABC");
}

TEST_F(ChannelWindowTest, TncLostWhileTheDialogIsOpenKeepsTheInput) {
  ChannelWindow& w = Open(2);
  WithDialog<TextInputDialog>(w, Qt::Key_H, "h", [&](TextInputDialog* d) {
    // The dialog was opened while the TNC was in step, so the refusal comes from the check made on
    // accepting.
    state.TncSynced = false;
    d->EnterButton()->click();
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->Input()->toPlainText(), "h");
    // back() on an empty list is undefined, so the test stops here if no box was shown.
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().title, "TNC ist nicht synchronisiert");
    d->reject();
  });
  EXPECT_TRUE(Frames().empty());
}

TEST_F(ChannelWindowTest, KeysAreRefusedWithTheirBoxes) {
  ChannelWindow& w = Open(2);
  // A running file transfer would be mixed with typed text, so the key brings a box and no dialog.
  state.channels[2].SendActive = true;
  test::SendKey(&w.View(), Qt::Key_X, "x");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "ASCII-Transfer ist aktiv");
  // The loss of the TNC has its own box when a key is pressed; its title differs from the one
  // shown by an open input dialog.
  state.TncSynced = false;
  test::SendKey(&w.View(), Qt::Key_Escape, "\x1b");
  EXPECT_EQ(prompts.shown.back().title, "Verbindung zum TNC momentan unterbrochen");
  // Keys without a character (cursor keys) ask nothing.
  test::SendKey(&w.View(), Qt::Key_Up);
  // Still the two boxes from above, so the cursor key added none.
  EXPECT_EQ(prompts.shown.size(), 2u);
}

TEST_F(ChannelWindowTest, WithCrSendsAtOnceTheTextCommandSendsACarriageReturn) {
  state.settings.CrSendsAtOnce = 1;
  ChannelWindow& w = Open(1);
  // No dialog opens with this setting; the command queues a frame that holds just the carriage
  // return.
  w.RunCommand(cmd::kTextInput);
  EXPECT_EQ(Frames(), std::vector<std::string>{"1 0 \r"});
}

TEST_F(ChannelWindowTest, AcceleratorTables31And32) {
  ChannelWindow& session = Open(1);
  const std::pair<QKeySequence, int> keys[] = {
      {QKeySequence(Qt::Key_F1), cmd::kShowSession1},
      {QKeySequence(Qt::Key_F4), cmd::kShowSession4},
      {QKeySequence(Qt::Key_F7), cmd::kShowMonitor},
      {QKeySequence(Qt::Key_F8), cmd::kShowEditor},
      {QKeySequence(Qt::ALT | Qt::Key_P), cmd::kProgramStatus},
      {QKeySequence(Qt::ALT | Qt::Key_X), cmd::kExit},
      {QKeySequence(Qt::ALT | Qt::Key_C), cmd::kConnect},
      {QKeySequence(Qt::ALT | Qt::Key_S), cmd::kLogCreate},
      {QKeySequence(Qt::Key_Tab), cmd::kPopup},
  };
  // Collects the window's actions by their shortcut, with the command number each action carries
  // as data.
  auto commandsOf = [](QWidget& w) {
    std::map<QKeySequence, int> out;
    for (QAction* a : w.actions())
      if (!a->shortcut().isEmpty()) out[a->shortcut()] = a->data().toInt();
    return out;
  };
  const auto s = commandsOf(session);
  // The exact count also catches shortcuts that are not in the list above. The monitor has two
  // fewer, Alt+C and Alt+S, because those belong to a session.
  EXPECT_EQ(s.size(), 18u);
  for (const auto& [key, command] : keys)
    EXPECT_EQ(s.at(key), command) << key.toString().toStdString();
  ChannelWindow& monitor = Open(0);
  const auto m = commandsOf(monitor);
  EXPECT_EQ(m.size(), 16u);
  EXPECT_EQ(m.count(QKeySequence(Qt::ALT | Qt::Key_C)), 0u);
  EXPECT_EQ(m.count(QKeySequence(Qt::ALT | Qt::Key_S)), 0u);

  // Pressed in the window: the show keys bring their windows forward, Alt keys go to the
  // control window, Tab opens the popup menu.
  session.activateWindow();
  session.View().setFocus();
  QApplication::processEvents();
  test::SendKey(&session.View(), Qt::Key_F3);
  test::SendKey(&session.View(), Qt::Key_F8);
  test::SendKey(&session.View(), Qt::Key_R, "r", Qt::AltModifier);
  // F3 leads to window 3 and F8, the editor, to window 6.
  EXPECT_EQ(windows.log, (std::vector<std::string>{"Activate 3", "Activate 6"}));
  // Alt+R goes to the control window and so appears here and not in the window log.
  EXPECT_EQ(posted, std::vector<int>{cmd::kCallsignList});
  test::SendKey(&session.View(), Qt::Key_Tab, "\t");
  EXPECT_TRUE(session.PopupMenu()->isVisible());
  session.PopupMenu()->close();
  EXPECT_TRUE(prompts.shown.empty());  // none of them asked for input
}

std::vector<std::string> MenuTexts(const QMenu* menu, const std::string& indent = "") {
  std::vector<std::string> out;
  // Goes through submenus by calling itself, two blanks deeper per level, so the flat list still
  // shows the nesting. Separators carry no text and are skipped.
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    out.push_back(indent + a->text().toStdString());
    if (a->menu()) {
      for (const std::string& s : MenuTexts(a->menu(), indent + "  ")) out.push_back(s);
    }
  }
  return out;
}

TEST_F(ChannelWindowTest, PopupMenusCarryTheirItemsAndTheWindowMenu) {
  ChannelWindow& session = Open(2);
  const std::vector<std::string> texts = MenuTexts(session.PopupMenu());
  const std::vector<std::string> expected{"Session-&Info",
                                          "&Verbindung aufbauen",
                                          "&Text eingeben",
                                          "Befe&hl eingeben",
                                          "&Logfile",
                                          "  &Anlegen",
                                          "  Ab &Cursor anlegen",
                                          "  &Schließen",
                                          "&Filetransfer",
                                          "  &Asciifile versenden",
                                          "  &Parameter ändern",
                                          "Ein&stellungen",
                                          "  &Textfont",
                                          "  &Geräusche",
                                          "  &Fernsteuern möglich",
                                          "  &Zeichensatz",
                                          "    &Auto",
                                          "    CP&850",
                                          "    CP&437",
                                          "    &Latin-1",
                                          "    &UTF-8",
                                          "&Blockbefehle",
                                          "  Block \u25BA &Clipboard",
                                          "  Block &speichern",
                                          "  Block &drucken",
                                          "B&ufferbefehle",
                                          "  Buffer \u25BA Clipboard",
                                          "  Buffer &löschen",
                                          "&Fenster",
                                          "  &Größe ändern",
                                          "  &Versetzen",
                                          "  Ma&ximieren",
                                          "  &Ausblenden",
                                          "  &Steuerfenster"};
  // Compared as one list, so the order of the items, their nesting and their shortcut letters are
  // checked as well.
  EXPECT_EQ(texts, expected);
  ChannelWindow& monitor = Open(0);
  const std::vector<std::string> m = MenuTexts(monitor.PopupMenu());
  EXPECT_EQ(m[1], "&Monitor an");
  EXPECT_EQ(m[2], "M&onitor aus");
  // Eighteen entries plus two groups of six make 30 lines.
  EXPECT_EQ(m.size(), 18u + 6u + 6u);
}

TEST_F(ChannelWindowTest, ThePopupOpensOnItsDefaultItemWithTheItemStates) {
  ChannelWindow& w = Open(2);
  state.channels[2].LinkState = TncLinkState::kDisconnected;
  QMenu* menu = w.OpenPopupMenu();
  EXPECT_TRUE(menu->isVisible());
  // With the link down and nothing marked, connecting is the item offered first.
  EXPECT_EQ(menu->defaultAction(), w.PopupAction(cmd::kConnect));
  // The flag follows the menu: set while it is open, cleared once it closes.
  EXPECT_TRUE(state.channels[2].MenuOpen);
  menu->close();
  EXPECT_FALSE(state.channels[2].MenuOpen);

  // Connected with a marked block: the block commands; without the TNC no connect, no input.
  state.channels[2].LinkState = TncLinkState::kInfoTransfer;
  state.TncSynced = false;
  w.View().SetText("markiert");
  // Marks the first four characters, which is what turns the default from connecting to the block
  // commands.
  w.View().SetSelection(0, 4);
  menu = w.OpenPopupMenu();
  EXPECT_EQ(menu->defaultAction(), w.PopupAction(cmd::kBlockMenu));
  // Connecting and text input need the TNC and are greyed out, while copying a block works on the
  // view's own text and stays enabled.
  EXPECT_FALSE(w.PopupAction(cmd::kConnect)->isEnabled());
  EXPECT_FALSE(w.PopupAction(cmd::kTextInput)->isEnabled());
  EXPECT_TRUE(w.PopupAction(cmd::kBlockToClipboard)->isEnabled());
  EXPECT_TRUE(w.PopupAction(cmd::kRemoteAllowed)->isChecked());
  menu->close();

  // A right click opens it too.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  // Sent to the viewport, which receives the mouse events of the text area.
  QApplication::sendEvent(w.View().viewport(), &release);
  EXPECT_TRUE(w.PopupMenu()->isVisible());
  w.PopupMenu()->close();
}

TEST_F(ChannelWindowTest, MenuItemsRunTheirCommands) {
  ChannelWindow& w = Open(3);
  w.View().SetText("Zeile eins\r\nZeile zwei");
  // Opening the menu first brings its items up to date, so that the triggered ones are enabled.
  w.OpenPopupMenu();
  w.PopupAction(cmd::kBufferToClipboard)->trigger();  // buffer to the clipboard
  w.PopupAction(cmd::kRemoteAllowed)->trigger();      // remote off
  QApplication::processEvents();
  // The CR LF in the buffer becomes a single line break in the clipboard.
  EXPECT_EQ(QApplication::clipboard()->text(), "Zeile eins\nZeile zwei");
  // Triggering the item flips the switch, which was on for a new channel.
  EXPECT_FALSE(state.channels[3].RemoteAllowed.load());
  bool steered = false;
  for (QAction* a : w.PopupMenu()->findChild<QMenu*>("WindowMenu")->actions())
    if (a->data().toInt() == cmd::kControlWindow) {
      a->trigger();
      steered = true;
    }
  QApplication::processEvents();
  // The loop passes silently if the item is missing from the submenu; this check turns that into a
  // failure.
  EXPECT_TRUE(steered);
  EXPECT_EQ(windows.log, std::vector<std::string>{"Activate 5"});
}

TEST_F(ChannelWindowTest, DeleteCopiesTheBlockAndReportsItsSize) {
  ChannelWindow& w = Open(2);
  w.View().SetText(
      "Gr\x81\xE1"
      "e\rvon DL1ABC");
  // Nine characters: five for "Grüße", the line break and "von".
  w.View().SetSelection(0, 9);
  test::SendKey(&w.View(), Qt::Key_Delete);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("Grüße\nvon"));
  ASSERT_EQ(prompts.shown.size(), 1u);
  // The size counts the view's one-byte characters. As UTF-8 the same block would have two bytes
  // more, one each for ü and ß.
  EXPECT_EQ(prompts.shown[0].text,
            "Der markierte Textabschnitt wurde ins Clipboard kopiert.\nBlockgröße: 9 Bytes");
}

TEST_F(ChannelWindowTest, TextForAHiddenWindowShowsItBehindWithoutTakingTheFocus) {
  ChannelWindow& other = Open(1);
  ChannelWindow& hidden = Open(2);
  hidden.hide();
  other.activateWindow();
  other.View().setFocus();
  QApplication::processEvents();
  // The rest means something only if the other window is active beforehand, hence the hard stop.
  ASSERT_EQ(QApplication::activeWindow(), &other);
  // Beep on and click off, so the two tones expected at the end come from the popup and nothing
  // else.
  state.channels[2].PopupBeep = 1;
  state.channels[2].ClickOnRx = 0;
  for (char c : std::string("Hallo\r")) WriteRBuf(state, 2, c, kMarkReceived);
  hidden.FetchText();
  QApplication::processEvents();
  EXPECT_TRUE(hidden.isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &other);
  // Being active is not enough: the user's typing has to keep going to the same view as before.
  EXPECT_EQ(QApplication::focusWidget(), &other.View());
  EXPECT_EQ(hidden.View().Text(), "Hallo\n");
  EXPECT_EQ(tones.Played(), (std::vector<std::pair<int, int>>{{2000, 60}, {2100, 60}}));
}

TEST_F(ChannelWindowTest, StatusLineAndTheFirstPaint) {
  state.settings.LinkStatusLine = 1;
  std::vector<int> attached;
  dialogs.attachStatusLine = [&](int ch) { attached.push_back(ch); };
  ChannelState& c = state.channels[2];
  // Built directly and not with Open, which handles events after showing; the first paint would be
  // over before the test could look.
  ChannelWindow w(state, 2);
  w.Attach(&context);
  EXPECT_TRUE(c.FirstPaint);
  w.show();
  w.View().SetText("gespeichert");  // the saved buffer, restored right after showing
  QApplication::processEvents();
  EXPECT_FALSE(c.FirstPaint);
  // The text has 11 characters, so the first paint leaves the cursor at its end. The text was set
  // after show() but before events were handled, and thus before that paint.
  EXPECT_EQ(w.View().InsertionPoint(), 11);
  EXPECT_EQ(attached, std::vector<int>{2});
  // The hook here records the request and adds nothing, so the line is still hidden until
  // ShowStatusLine is called.
  EXPECT_FALSE(w.StatusLineShown());
  w.SetStatusLine("UnDisp: 0  UnSent: 0  UnAckd: 0  Retry: 0    Disconnected  ");
  w.ShowStatusLine(true);
  QApplication::processEvents();
  EXPECT_TRUE(w.StatusLineShown());
  EXPECT_EQ(w.StatusLineText().left(7), "UnDisp:");
  w.ShowStatusLine(false);
  EXPECT_FALSE(w.StatusLineShown());
  w.hide();
  w.show();
  EXPECT_EQ(attached.size(), 1u);  // only the first paint
  // The channel's state points at this window's view.
  EXPECT_EQ(c.TextCtl, &w.View());
}

TEST_F(ChannelWindowTest, InputSettingsDialogShowsAndStoresTheSevenSettings) {
  Settings s;
  // On and off are mixed, so that most boxes wired to a wrong setting show the wrong state.
  s.RememberEcho = 1;
  s.MleAutoResize = 0;
  s.CrSendsAtOnce = 1;
  s.TextHistoryOn = 0;
  s.CmdHistoryOn = 1;
  s.Max80Columns = 0;
  s.MleAccelFlag = 0;
  InputSettingsDialog d(s);
  EXPECT_EQ(d.windowTitle(), "Session-Eingabefenster");
  EXPECT_TRUE(d.Box(input::kRememberEcho)->isChecked());
  EXPECT_FALSE(d.Box(input::kAutoResize)->isChecked());
  EXPECT_TRUE(d.Box(input::kCrSendsAtOnce)->isChecked());
  EXPECT_FALSE(d.Box(input::kTextHistoryOn)->isChecked());
  EXPECT_TRUE(d.Box(input::kCmdHistoryOn)->isChecked());
  EXPECT_FALSE(d.Box(input::kMax80Columns)->isChecked());
  // MleAccelFlag 0 selects Ctrl+Enter to end the input, and 1 selects Return, as the last part of
  // the test stores it.
  EXPECT_TRUE(d.Radio(input::kEndWithCtrlEnter)->isChecked());
  EXPECT_EQ(d.Box(input::kCrSendsAtOnce)->text(), MenuText("CR s~ofort senden "));
  // Cancelled: nothing changes.
  const Settings before = s;
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Box(input::kRememberEcho)->setChecked(false);
                             d.Radio(input::kEndWithReturn)->setChecked(true);
                             d.reject();
                           }),
            QDialog::Rejected);
  EXPECT_EQ(s, before);
  // A new dialog, because the cancelled one still holds its changed controls.
  InputSettingsDialog again(s);
  test::ExecWith(again, [&] {
    again.Box(input::kAutoResize)->setChecked(true);
    again.Box(input::kMax80Columns)->setChecked(true);
    again.Radio(input::kEndWithReturn)->setChecked(true);
    FindControl<QPushButton>(&again, input::kEnter)->click();
  });
  EXPECT_EQ(s.MleAutoResize, 1);
  EXPECT_EQ(s.Max80Columns, 1);
  EXPECT_EQ(s.MleAccelFlag, 1);
  // Still 1, though the cancelled dialog had this box unticked, so none of its changes reached the
  // settings.
  EXPECT_EQ(s.RememberEcho, 1);
}

}  // namespace
}  // namespace qvrx
