// The connect list (577) and the connect text (710): what the list shows, how a pick is made
// (button, Enter, double click) and what it gives; the connect text's preview, its file dialog,
// "~Eingabe" and "~Abbruch".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/ProgramState.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "files/ui/ConnectListDialog.h"
#include "files/ui/ConnectTextDialog.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Follows a pick from a line of the connect list to a connect command and a QRG, and a connect
// text file to its preview and the stored settings. Dialogs made here are mostly worked through
// ExecWith(); RunConnectList() makes its own, so a WhenModal() callback has to be set up before
// that call. The echo, the QRG and the text settings change only when a dialog is accepted, while
// the file dialog's mask changes with the choice itself. In kList the literal ends after \x81, as
// the letters b and e that follow would count as further hex digits.
const std::string kList =
    "# Pfad : QRG Kommentar\r\n"
    "DB0ABC v DB0XYZ : 438.300 Mailbox \x81"
    "ber den Digi\r\n"
    "\r\n"
    "DL4DDD\r\n"
    "DL6FFF :   144.92500000 zu lang\n"  // LF alone, an 11-character QRG
    "DK0TST : 145.2";                    // no line end

class ConnectDialogsTest : public ::testing::Test {
 protected:
  ConnectDialogsTest() {
    test::EnsureApp();
    // Written by its bare name into the directory that dir, already built by now, has made the
    // current one.
    test::WriteBytes("QVRX.CON", kList);
  }
  test::ScopedTempDir dir;
  // The tests rely on its start values without setting them: echo off, QVRX.CTX as the connect
  // text file and the text active.
  ProgramState state;
  ScriptedPrompts prompts;
};

QStringList Entries(const ConnectListDialog& d) {
  QStringList out;
  for (int i = 0; i < d.List()->count(); ++i) out << d.List()->item(i)->text();
  return out;
}

TEST_F(ConnectDialogsTest, TheListShowsTheEntriesAndConnectIsEnabledOnlyWithOneSelected) {
  ConnectListDialog d(3, 1, "QVRX.CON");
  EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Connect-Pfad für Kanal 3 wählen"));
  EXPECT_EQ(FindControl<QListWidget>(&d, ConnectListDialog::kList), d.List());
  EXPECT_EQ(FindControl<QCheckBox>(&d, ConnectListDialog::kEcho), d.EchoBox());
  // The # line and the empty line give no row, so row numbers count the four entries only.
  EXPECT_EQ(Entries(d),
            (QStringList{QString::fromUtf8("DB0ABC v DB0XYZ : 438.300 Mailbox über den Digi"),
                         "DL4DDD", "DL6FFF :   144.92500000 zu lang", "DK0TST : 145.2"}));
  EXPECT_TRUE(d.EchoBox()->isChecked());
  EXPECT_FALSE(d.ConnectButton()->isEnabled());
  d.List()->setCurrentRow(1);
  EXPECT_TRUE(d.ConnectButton()->isEnabled());
  // This drops the selection but not the current row, so the button must follow the selection.
  d.List()->clearSelection();
  EXPECT_FALSE(d.ConnectButton()->isEnabled());
  // "~Connect" without a selection closes with 0.
  EXPECT_EQ(test::ExecWith(d, [&] { d.Connect(); }), 0);
  ConnectListDialog again(1, 0, "QVRX.CON");
  EXPECT_FALSE(again.EchoBox()->isChecked());
  EXPECT_EQ(test::ExecWith(again, [&] { test::SendKey(again.List(), Qt::Key_Escape); }), 0);
}

TEST_F(ConnectDialogsTest, EnterADoubleClickOrTheButtonPickTheEntry) {
  struct Case {
    int row;
    const char* how;
    const char* command;
    const char* qrg;
  };
  // The command is "c " and the text before the colon with its last space, or the whole line where
  // there is no colon. The QRG skips the spaces after the colon and ends at the next space or
  // after eight characters: 144.92500000 gives 144.9250.
  const Case cases[] = {
      {0, "button", "c DB0ABC v DB0XYZ ", "438.300"},
      {1, "enter", "c DL4DDD", ""},
      {2, "double", "c DL6FFF ", "144.9250"},
      {3, "enter", "c DK0TST ", "145.2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.how);
    ConnectListDialog d(2, 0, "QVRX.CON");
    const int result = test::ExecWith(d, [&] {
      d.List()->setCurrentRow(k.row);
      // Rows 1 and 3 tick the box, rows 0 and 2 clear it, so both values are carried through to
      // Echo().
      d.EchoBox()->setChecked(k.row % 2 == 1);
      QListWidgetItem* item = d.List()->item(k.row);
      if (std::string(k.how) == "button") {
        d.ConnectButton()->click();
      } else if (std::string(k.how) == "enter") {
        test::SendKey(d.List(), Qt::Key_Return, "\r");
      } else {
        // visualItemRect() is in viewport coordinates, so the clicks below go to the viewport and
        // not to the list itself.
        const QPoint at = d.List()->visualItemRect(item).center();
        // A real double click: a click, then the second press that makes it double.
        QTest::mouseClick(d.List()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(d.List()->viewport(), Qt::LeftButton, {}, at);
      }
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(d.Command(), k.command);
    EXPECT_EQ(d.Qrg(), k.qrg);
    EXPECT_EQ(d.Echo(), k.row % 2);
  }
}

TEST_F(ConnectDialogsTest, APickKeepsTheEchoAndTakesTheQrgACancelChangesNothing) {
  state.QrgText.Set("145.300");
  std::string command;
  // Neither 0 nor 1, so a value that was never written would show.
  int echo = -1;
  // The entry without a QRG leaves the previous one.
  test::WhenModal([](QWidget* modal) {
    auto* d = qobject_cast<ConnectListDialog*>(modal);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->EchoBox()->isChecked());
    d->List()->setCurrentRow(1);
    d->EchoBox()->setChecked(true);
    d->ConnectButton()->click();
  });
  EXPECT_TRUE(RunConnectList(state, 2, command, echo, nullptr));
  EXPECT_EQ(command, "c DL4DDD");
  EXPECT_EQ(echo, 1);
  EXPECT_TRUE(state.ConnectEcho);
  EXPECT_EQ(state.QrgText.Get(), "145.300");
  // A shorter QRG replaces the whole previous one.
  test::WhenModal([](QWidget* modal) {
    auto* d = qobject_cast<ConnectListDialog*>(modal);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->EchoBox()->isChecked());  // kept from the last pick
    d->List()->setCurrentRow(3);
    d->ConnectButton()->click();
  });
  EXPECT_TRUE(RunConnectList(state, 2, command, echo, nullptr));
  EXPECT_EQ(command, "c DK0TST ");
  // Writing the five characters over 145.300 without ending the text there would have left
  // 145.200.
  EXPECT_EQ(state.QrgText.Get(), "145.2");
  // Cancelled after changing the box: nothing taken.
  command.clear();
  test::WhenModal([](QWidget* modal) {
    auto* d = qobject_cast<ConnectListDialog*>(modal);
    ASSERT_NE(d, nullptr);
    // Row 0 has a QRG of its own, 438.300, so taking it by mistake would change the text checked
    // below.
    d->List()->setCurrentRow(0);
    d->EchoBox()->setChecked(false);
    d->CancelButton()->click();
  });
  EXPECT_FALSE(RunConnectList(state, 2, command, echo, nullptr));
  EXPECT_TRUE(command.empty());
  EXPECT_TRUE(state.ConnectEcho);
  EXPECT_EQ(state.QrgText.Get(), "145.2");
}

// Numbers the lines from 1 and ends each with CR LF: Lines(2, "z") is z1 CR LF z2 CR LF.
std::string Lines(int count, const char* tag) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += std::string(tag) + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(ConnectDialogsTest, ThePreviewShowsAtMost100LinesInTheDialogFont) {
  // One line more than the limit, the smallest file that is cut.
  test::WriteBytes("QVRX.CTX", Lines(101, "Zeile \x84 "));
  // Set before the dialog is made, which takes its font from the settings.
  state.settings.DialogFont.szFacename = "DejaVu Sans Mono";
  state.settings.DialogFont.lMaxBaselineExt = 18;
  ConnectTextDialog d(state, prompts);
  EXPECT_EQ(FindControl<QPlainTextEdit>(&d, ConnectTextDialog::kPreview), d.Preview());
  EXPECT_TRUE(d.Preview()->isReadOnly());
  EXPECT_EQ(d.PreviewView().Font(), state.settings.DialogFont);
  EXPECT_EQ(FindControl<QLabel>(&d, ConnectTextDialog::kFileName)->text(), "QVRX.CTX");
  EXPECT_TRUE(d.ActiveBox()->isChecked());
  const QStringList lines = d.Preview()->toPlainText().split('\n');
  // The 100 lines and the note make 101 parts; the note has no line end, or split() would add an
  // empty one.
  ASSERT_EQ(lines.size(), 101);
  EXPECT_EQ(lines[0], QString::fromUtf8("Zeile ä 1"));
  EXPECT_EQ(lines[99], QString::fromUtf8("Zeile ä 100"));
  EXPECT_EQ(lines[100], "***** Abgeschnitten nach 100 Zeilen von Quorvex/2 *****");
  EXPECT_EQ(d.Preview()->textCursor().position(), 1);

  // 100 lines: whole, no note.
  test::WriteBytes("HUNDERT.CTX", Lines(100, "z"));
  prompts.files = {"HUNDERT.CTX"};
  d.ChooseFile();
  EXPECT_EQ(d.Preview()->toPlainText().toStdString(), [] {
    std::string s;
    for (int i = 1; i <= 100; ++i) s += "z" + std::to_string(i) + "\n";
    return s;
  }());
  EXPECT_EQ(d.FileLabel()->text(), "HUNDERT.CTX");
}

TEST_F(ConnectDialogsTest, ChoosingAFileAndEnterStoreTheSettingsCancelDropsThem) {
  test::WriteBytes("QVRX.CTX", "Hallo\r\n");
  const std::string other = dir.File("texte/ANDERS.CTX");
  std::filesystem::create_directory(dir.File("texte"));
  test::WriteBytes(other, "Moin\n");
  {
    ConnectTextDialog d(state, prompts);
    EXPECT_EQ(d.Preview()->toPlainText(), "Hallo\n");
    // The file dialog starts from *.CTX and afterwards from the directory of the last choice.
    prompts.files = {other};
    d.ChooseFile();
    ASSERT_FALSE(prompts.shown.empty());
    EXPECT_EQ(prompts.shown.back().kind, "OpenFile");
    EXPECT_EQ(prompts.shown.back().title, "Connecttext wählen");
    EXPECT_EQ(prompts.shown.back().text, "*.CTX");
    // The mask becomes the directory of the chosen file with *.CTX, at once and without waiting
    // for the dialog to be accepted.
    EXPECT_EQ(state.ConnectTextMask, dir.File("texte/*.CTX"));
    EXPECT_EQ(d.Preview()->toPlainText(), "Moin\n");
    EXPECT_EQ(d.FileLabel()->text(), QString::fromStdString(other));
    // A file that cannot be read: the name is shown, the preview stays.
    prompts.files = {dir.File("FEHLT.CTX")};
    d.ChooseFile();
    EXPECT_EQ(prompts.shown.back().text, dir.File("texte/*.CTX"));
    EXPECT_EQ(d.Preview()->toPlainText(), "Moin\n");
    EXPECT_EQ(d.WorkingName(), dir.File("FEHLT.CTX"));
    // A cancelled file dialog keeps the working name.
    prompts.files = {""};
    d.ChooseFile();
    EXPECT_EQ(d.WorkingName(), dir.File("FEHLT.CTX"));
    // "~Abbruch": the settings stay as they were.
    EXPECT_EQ(test::ExecWith(d, [&] { d.CancelButton()->click(); }), 0);
    EXPECT_EQ(state.settings.ConnectTextFile, "QVRX.CTX");
    EXPECT_EQ(state.settings.ConnectTextActive, 1);
  }
  {
    ConnectTextDialog d(state, prompts);
    EXPECT_EQ(d.WorkingName(), "QVRX.CTX");
    prompts.files = {other};
    d.ChooseFile();
    d.ActiveBox()->setChecked(false);
    EXPECT_EQ(test::ExecWith(d, [&] { d.EnterButton()->click(); }), 1);
    EXPECT_EQ(state.settings.ConnectTextFile, other);
    EXPECT_EQ(state.settings.ConnectTextActive, 0);
  }
  {
    // The stored name and switch come back; Escape is "~Abbruch".
    ConnectTextDialog d(state, prompts);
    EXPECT_EQ(d.FileLabel()->text(), QString::fromStdString(other));
    EXPECT_FALSE(d.ActiveBox()->isChecked());
    EXPECT_EQ(d.Preview()->toPlainText(), "Moin\n");
    // Sent to the preview, so the read-only text box has to let Escape through to the dialog.
    EXPECT_EQ(test::ExecWith(d, [&] { test::SendKey(d.Preview(), Qt::Key_Escape); }), 0);
  }
}

}  // namespace
}  // namespace qvrx
