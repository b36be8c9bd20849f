// The log extract dialog (589): the last 100 lines of QVRX.LOG, the dialog font, and the boxes
// for a logbook that is not there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/ProgramState.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "files/ui/LogExtractDialog.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Puts a logbook of known lines in the current directory, builds the dialog on it and compares the
// text shown, the font, the caret and the result of closing it. The second test leaves the logbook
// out and counts the boxes recorded by the scripted prompts, first for the run function and then
// for the dialog built directly.
constexpr const char* kCannotOpen = "Tut mir leid, diese Datei kann nicht geöffnet werden.";

class LogExtractDialogTest : public ::testing::Test {
 protected:
  LogExtractDialogTest() { test::EnsureApp(); }
  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
};

TEST_F(LogExtractDialogTest, ShowsTheLastHundredLinesInTheDialogFont) {
  std::string file;
  // The line end goes in front of each line, so substr(2) below removes the first one and the file
  // ends without a line end.
  for (int n = 1; n <= 1000; ++n) file += "\r\n DL1ABC     -       Zeile " + std::to_string(n);
  // The bytes 0x84, 0x94 and 0x81 are "äöü" in code page 850, expected as Unicode in the last line
  // shown.
  file += "\r\n DL1ABC     -       (1) CONNECTED to DL1\x84\x94\x81";  // line 1001
  test::WriteBytes("QVRX.LOG", file.substr(2));
  state.settings.DialogFont.szFacename = "DejaVu Sans Mono";
  state.settings.DialogFont.lMaxBaselineExt = 18;

  LogExtractDialog d(state, prompts);
  EXPECT_EQ(d.windowTitle(), "Logbuchauszug lesen (letzte 100 Zeilen)");
  ASSERT_EQ(FindControl<QPlainTextEdit>(&d, TextPageDialog::kText), d.TextField());
  EXPECT_TRUE(d.TextField()->isReadOnly());
  EXPECT_EQ(d.View().Font(), state.settings.DialogFont);
  const QStringList lines = d.TextField()->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 100);
  // Of 1001 lines the last 100 are 902 to 1001, so 901 are skipped.
  EXPECT_EQ(lines.first(), " DL1ABC     -       Zeile 902");
  EXPECT_EQ(lines.last(), QString::fromUtf8(" DL1ABC     -       (1) CONNECTED to DL1äöü"));
  EXPECT_EQ(d.TextField()->textCursor().position(), 1);
  EXPECT_EQ(d.ContinueButton()->text(), "&Weiter");
  EXPECT_TRUE(prompts.shown.empty());
  // Escape must end the dialog with 1 like the button does, where a plain QDialog would give 0.
  // The button gets a second dialog, as this one is finished.
  EXPECT_EQ(test::ExecWith(d, [&] { test::SendKey(&d, Qt::Key_Escape); }), 1);
  LogExtractDialog again(state, prompts);
  EXPECT_EQ(test::ExecWith(again, [&] { again.ContinueButton()->click(); }), 1);
}

TEST_F(LogExtractDialogTest, AMissingLogbookGivesTheBoxAndNoDialog) {
  RunLogExtract(state, prompts, nullptr);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.LOG");
  EXPECT_EQ(prompts.shown[0].text, kCannotOpen);
  // The dialog itself says so too when the file went in the meantime, and stays empty.
  LogExtractDialog d(state, prompts);
  // One box came from RunLogExtract and the second from the constructor above.
  EXPECT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[1].text, kCannotOpen);
  EXPECT_TRUE(d.TextField()->toPlainText().isEmpty());
}

}  // namespace
}  // namespace qvrx
