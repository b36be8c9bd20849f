/*
 * Checks the window that shows the TNC's answers, both the dialog alone and the AnswerWindow that
 * opens it. Answers are appended to the shared state's AnswerText; the dialog shows them when it
 * is built and again on Refresh, which puts the cursor on the last line and restarts the
 * countdown. The tests call Tick themselves, so no test waits for real seconds. Dialogs that have
 * to be closed run in a modal loop, with the steps passed in as a callback.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "session/ui/AnswerDialog.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class AnswerDialogTest : public ::testing::Test {
 protected:
  // Qt widgets need an application object, so it is set up before a test body builds a dialog.
  AnswerDialogTest() { test::EnsureApp(); }
  // As the worker appends an answer: a line feed, then the answer.
  void AddAnswer(const std::string& text) {
    // With the line feed in front, the shown text begins with an empty line and positions are one
    // higher than the answer alone suggests.
    state.AnswerText.Append("\n");
    state.AnswerText.Append(text);
  }
  static int Cursor(const AnswerDialog& d) { return d.TextField()->textCursor().position(); }

  ProgramState state;
};

// The result is the place after the last line feed, except that a line feed at position 0 does not
// count: "\nabc" gives 0, not 1. A closing line feed starts an empty last line, so "\nabc\n" gives
// 5, the end of the text.
TEST(AnswerLastLineTest, StartOfTheLastLine) {
  struct Case {
    const char* text;
    int start;
  };
  const Case cases[] = {
      {"", 0},        {"\n", 0},     {"\nabc", 0}, {"\nabc\ndef", 5},
      {"\nabc\n", 5}, {"ab\n\n", 4}, {"a\nb", 2},  {"abc", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerDialog::LastLineStart(c.text), c.start) << c.text;
}

TEST_F(AnswerDialogTest, ShowsTheAnswersWithTheCursorAtTheStartOfTheLastLine) {
  state.settings.DialogFont.szFacename = "DejaVu Sans Mono";
  state.settings.DialogFont.lMaxBaselineExt = 20;
  AddAnswer("1");
  AddAnswer("CHANNEL NOT CONNECTED");
  AnswerDialog d(state.AnswerText, state.settings);
  EXPECT_EQ(d.windowTitle(), "Antwort vom TNC");
  ASSERT_EQ(FindControl<QPlainTextEdit>(&d, AnswerDialog::kText), d.TextField());
  EXPECT_TRUE(d.TextField()->isReadOnly());
  EXPECT_EQ(d.TextField()->lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_EQ(d.TextField()->toPlainText(), "\n1\nCHANNEL NOT CONNECTED");
  // The last line feed is at position 2, after "\n1", so the last line starts at 3.
  EXPECT_EQ(Cursor(d), 3);
  EXPECT_EQ(d.TextField()->font().family(), FontFromAttrs(state.settings.DialogFont).family());
  ASSERT_EQ(FindControl<QPushButton>(&d, AnswerDialog::kContinue), d.ContinueButton());
  EXPECT_EQ(d.ContinueButton()->text(), " &Weiter ");
  EXPECT_TRUE(d.ContinueButton()->isDefault());
  ASSERT_EQ(FindControl<QCheckBox>(&d, AnswerDialog::kTimeoutBox), d.TimeoutBox());
  EXPECT_EQ(d.TimeoutBox()->text(), "Dialog-&Timeout ");
  EXPECT_TRUE(d.TimeoutBox()->isChecked());
  EXPECT_EQ(d.Countdown(), 0);

  // Code page 850 and the TNC's CR LF, which ends a line as well.
  AddAnswer(
      "DL1\x8E"
      "BC\r\nzweite Zeile");
  // Appending to AnswerText does not change the window; the new answer shows after the refresh.
  d.Refresh();
  const QString shown = d.TextField()->toPlainText();
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("\n1\nCHANNEL NOT CONNECTED\nDL1ÄBC\n")))
      << shown.toStdString();
  // The place is looked up because it depends on how the CR LF in front of it is converted.
  EXPECT_EQ(Cursor(d), shown.indexOf("zweite"));
  EXPECT_EQ(d.TextField()->textCursor().blockNumber(), d.TextField()->blockCount() - 1);
}

TEST_F(AnswerDialogTest, ClosesItselfAfterTheTimeoutCountedFromTheLastRefresh) {
  AddAnswer("a");
  AnswerDialog d(state.AnswerText, state.settings);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             // Four ticks before the refresh and five after it are nine in all.
                             // The dialog would be gone by then if the count went on instead of
                             // starting again.
                             for (int i = 0; i < 4; ++i) d.Tick();
                             // A new answer arrives: the window shows it and counts anew.
                             AddAnswer("b");
                             d.Refresh();
                             EXPECT_EQ(d.Countdown(), 0);
                             EXPECT_EQ(Cursor(d), 3);
                             for (int i = 0; i < 5; ++i) d.Tick();
                             EXPECT_TRUE(d.isVisible()) << "closed within the timeout";
                             d.Tick();  // the sixth second after the refresh
                             EXPECT_FALSE(d.isVisible());
                           }),
            QDialog::Accepted);

  // The dialog closes on the tick after the count has reached the limit, so a limit of 0 closes it
  // on the first tick.
  state.settings.DialogTimeoutSec = 0;
  AnswerDialog quick(state.AnswerText, state.settings);
  EXPECT_EQ(test::ExecWith(quick, [&] { quick.Tick(); }), QDialog::Accepted);
}

TEST_F(AnswerDialogTest, UntickedStaysUntilWeiterAndTouchingAControlRestarts) {
  AddAnswer("a");
  // Enough lines that the field has something to scroll. With the cursor on the last line the bar
  // is away from the top, so setting it to 0 further down is a real movement.
  for (int i = 0; i < 80; ++i) AddAnswer("Zeile " + std::to_string(i));
  state.settings.DialogTimeoutSec = 2;
  AnswerDialog d(state.AnswerText, state.settings);
  test::ExecWith(d, [&] {
    d.TimeoutBox()->click();  // off
    // -1 means that the timeout is off; ticks then have no effect, though twenty are far beyond
    // the limit of 2.
    EXPECT_EQ(d.Countdown(), -1);
    for (int i = 0; i < 20; ++i) d.Tick();
    AddAnswer("neu");
    d.Refresh();
    EXPECT_EQ(d.Countdown(), -1) << "a refresh does not switch the timeout on";
    d.Tick();
    EXPECT_TRUE(d.isVisible());

    d.TimeoutBox()->click();  // on again: a full new countdown
    EXPECT_EQ(d.Countdown(), 0);
    d.Tick();
    d.Tick();
    EXPECT_EQ(d.Countdown(), 2);
    // Scrolling through the answers counts as touching the field.
    d.TextField()->verticalScrollBar()->setValue(0);
    EXPECT_EQ(d.Countdown(), 0);
    // These two ticks reach the limit without passing it. Had the scrolling not restarted the
    // count, it would stand at 4 and the dialog would be closed.
    d.Tick();
    d.Tick();
    EXPECT_TRUE(d.isVisible());
    d.TimeoutBox()->click();
    d.ContinueButton()->click();
  });
  EXPECT_FALSE(d.isVisible());

  AnswerDialog esc(state.AnswerText, state.settings);
  // Escape ends the dialog as rejected, whereas the timeout ends it as accepted.
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), QDialog::Rejected);
}

TEST_F(AnswerDialogTest, AnswerWindowOpensOnceAndRefreshesTheOpenOne) {
  QWidget frame;
  // Gives the focus a definite place to return to after the dialog closes.
  auto* field = new QLineEdit(&frame);
  frame.show();
  frame.activateWindow();
  field->setFocus();
  QApplication::processEvents();

  AnswerWindow window(state, &frame);
  AddAnswer("erste");
  bool checked = false;
  // This has to be registered before Show below, which does not return until the dialog is closed.
  // The callback then works on the open dialog.
  test::WhenModal([&](QWidget* modal) {
    auto* d = qobject_cast<AnswerDialog*>(modal);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(window.Dialog(), d);
    // Moves the countdown off 0, so that the 0 after the second Show proves a restart.
    for (int i = 0; i < 3; ++i) d->Tick();
    AddAnswer("zweite");
    window.Show();  // returns at once: the open dialog is refreshed
    EXPECT_EQ(d->Countdown(), 0);
    EXPECT_EQ(d->TextField()->toPlainText(), "\nerste\nzweite");
    EXPECT_EQ(Cursor(*d), 7);
    checked = true;
    d->ContinueButton()->click();
  });
  window.Show();
  // A failed assertion inside the callback leaves just the callback, so this flag shows that it
  // ran to its end.
  EXPECT_TRUE(checked);
  EXPECT_FALSE(window.IsOpen());
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), field) << "the focus went back";
}

}  // namespace
}  // namespace qvrx
