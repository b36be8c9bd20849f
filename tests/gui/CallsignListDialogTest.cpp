// Dialog 609 "Rufzeichenliste" on the demo station's QVRX.USR: browsing, copying, searching and
// the new-entry mode, with the list file in a fresh current directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <filesystem>

#include "GuiTestSupport.h"
#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "files/CallsignList.h"
#include "files/ui/CallsignListDialog.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Each test gets its own copy of the demo list in a fresh current directory, so the tests can add
// records or delete the file without disturbing each other. The members are built before the
// constructor body runs, which is why dir is ready to take the copy there.
class CallsignListDialogTest : public ::testing::Test {
 protected:
  CallsignListDialogTest() {
    // Qt needs an application object before the first widget is created, so this must precede any
    // dialog a test builds.
    test::EnsureApp();
    std::filesystem::copy_file(std::string(QVRX_SOURCE_DIR) + "/data/demo/QVRX.USR",
                               dir.File(kCallsignFile));
  }
  // Gives the texts in row order, so an index found in the result is also the row to pass to
  // setCurrentRow().
  static QStringList Entries(const CallsignListDialog& d) {
    QStringList out;
    for (int i = 0; i < d.List()->count(); ++i) out << d.List()->item(i)->text();
    return out;
  }

  test::ScopedTempDir dir;
  ProgramState state;
  ScriptedPrompts prompts;
};

TEST_F(CallsignListDialogTest, OpensWithTheListAndNothingSelected) {
  CallsignListDialog d(state, prompts);
  EXPECT_EQ(d.windowTitle(), "Rufzeichenliste");
  QStringList expected;
  // The entries come in code page 850 and the widget holds Unicode, so they are converted before
  // the comparison.
  for (const std::string& e : CallsignEntries()) expected << FromCp850(e);
  // Without this minimum, an empty list compared with an empty expectation would pass and prove
  // nothing.
  ASSERT_GE(expected.size(), 5);
  EXPECT_EQ(Entries(d), expected);
  EXPECT_EQ(FindControl<QListWidget>(&d, 578), d.List());
  EXPECT_TRUE(d.List()->selectedItems().isEmpty());
  EXPECT_FALSE(d.Button(501)->isEnabled());
  EXPECT_FALSE(d.Button(504)->isEnabled());
  EXPECT_TRUE(d.Button(513)->isDefault());
  EXPECT_TRUE(d.NewEntryLabel()->isHidden());
  EXPECT_EQ(d.NewEntryLabel()->text(), " -- Neueingabe aktiv -- ");
  // Pairs of control id and greatest text length: four fields take 132 characters, the other three
  // 32.
  const std::pair<int, int> limits[] = {{610, 132}, {551, 132}, {612, 132}, {614, 132},
                                        {615, 32},  {616, 32},  {613, 32}};
  for (auto [id, limit] : limits) {
    ASSERT_NE(FindControl<QLineEdit>(&d, id), nullptr) << id;
    EXPECT_EQ(d.Field(id)->maxLength(), limit) << id;
  }
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListDialogTest, SelectingShowsTheRecordAndCopyPutsTheCallsignOnTheClipboard) {
  CallsignListDialog d(state, prompts);
  // The row is looked up by its text, not fixed, so the order of the demo file does not matter.
  // indexOf() gives -1 when the entry is missing, and the assertion then stops the test before
  // that is used as a row.
  const int dieter = Entries(d).indexOf("DL4DDD @ DB0BOX");
  ASSERT_GE(dieter, 0);
  d.List()->setCurrentRow(dieter);
  EXPECT_EQ(d.Field(610)->text(), "DL4DDD @ DB0BOX");
  EXPECT_EQ(d.Field(551)->text(), "Dieter");
  EXPECT_EQ(d.Field(612)->text(), QString::fromUtf8("Hauptstraße 2, 12346 Beispielhausen"));
  EXPECT_EQ(d.Field(616)->text(), "Z98");
  EXPECT_TRUE(d.Button(501)->isEnabled());
  // Cleared first, so that a callsign left by another test cannot satisfy the check below.
  QApplication::clipboard()->clear();
  EXPECT_EQ(test::ExecWith(d, [&] { d.Button(501)->click(); }), 1);
  EXPECT_EQ(QApplication::clipboard()->text(), "DL4DDD @ DB0BOX");
}

TEST_F(CallsignListDialogTest, EnterOnAnEntryCopiesAndEscapeCloses) {
  CallsignListDialog d(state, prompts);
  QApplication::clipboard()->clear();
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.List()->setCurrentRow(1);
                             // Return has to act from within the list, so the list gets the focus
                             // before the key is sent. The result 1 is the same as for a click on
                             // button 501.
                             d.List()->setFocus();
                             test::SendKey(d.List(), Qt::Key_Return);
                           }),
            1);
  EXPECT_EQ(QApplication::clipboard()->text(), d.List()->item(1)->text());
  // A second dialog is needed because Return has already ended the first one. Escape gives 0, the
  // result of leaving without a copy.
  CallsignListDialog esc(state, prompts);
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), 0);
}

TEST_F(CallsignListDialogTest, SearchSelectsTheFoundRecordOrSaysItIsNotThere) {
  CallsignListDialog d(state, prompts);
  // The two answers are used up in order, one for each Search(). The first is lower case and only
  // the start of a callsign, yet it has to find DL3CCC.
  prompts.lineInputs = {"dl3", "xy9zz"};
  d.Search();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "LineInput");
  EXPECT_EQ(prompts.shown[0].title, "Rufzeichen suchen");
  EXPECT_EQ(prompts.shown[0].text, "");  // the entry starts empty
  EXPECT_EQ(d.List()->currentItem()->text(), "DL3CCC @ DB0BOX");
  EXPECT_EQ(d.Field(551)->text(), "Claudia");
  d.Search();
  // One prompt from the first search plus two from this one, the input and then the message, makes
  // three.
  ASSERT_EQ(prompts.shown.size(), 3u);
  EXPECT_EQ(prompts.shown[2].title, "xy9zz");
  EXPECT_EQ(prompts.shown[2].text, "Sorry - dieses Rufzeichen konnte nicht gefunden werden.");
  // A failed search leaves the earlier selection where it was.
  EXPECT_EQ(d.List()->currentItem()->text(), "DL3CCC @ DB0BOX");
}

TEST_F(CallsignListDialogTest, NewEntryModeAddsTheRecordAndSelectsTheSecondEntry) {
  CallsignListDialog d(state, prompts);
  d.List()->setCurrentRow(0);
  const int before = d.List()->count();
  // Button 661 has two roles: in list mode it opens the new entry, in new-entry mode, relabelled
  // "Eingabe", it stores the record.
  d.Button(661)->click();
  EXPECT_TRUE(d.NewEntryMode());
  EXPECT_EQ(d.Button(661)->text(), "Eingabe");
  EXPECT_TRUE(d.List()->isHidden());
  EXPECT_FALSE(d.NewEntryLabel()->isHidden());
  for (int id : {501, 618, 661}) EXPECT_FALSE(d.Button(id)->isEnabled()) << id;
  for (int id : CallsignListDialog::kFields) EXPECT_EQ(d.Field(id)->text(), "") << id;

  // Typing adds to what the field already holds: "dl9z" has four characters and keeps 661
  // disabled, the fifth enables it, and the sixth gives "dl9zzz". The lower-case input shows up in
  // the list as "DL9ZZZ".
  test::TypeText(d.Field(610), "dl9z");
  EXPECT_FALSE(d.Button(661)->isEnabled());  // four characters
  test::TypeText(d.Field(610), "z");
  EXPECT_TRUE(d.Button(661)->isEnabled());
  test::TypeText(d.Field(610), "z");
  d.Field(551)->setText(QString::fromUtf8("Jürgen"));
  d.Field(613)->setText(QString::fromUtf8("Ω-Feld"));  // no code page 850 character: "?"
  d.Button(661)->click();

  EXPECT_FALSE(d.NewEntryMode());
  EXPECT_EQ(d.Button(661)->text(), "Neu");
  EXPECT_FALSE(d.List()->isHidden());
  EXPECT_TRUE(d.NewEntryLabel()->isHidden());
  EXPECT_EQ(d.List()->count(), before + 1);
  EXPECT_EQ(Entries(d).last(), "DL9ZZZ");
  // The new record is the last row, but the selection goes to row 1, and the fields have to show
  // that row and not the record just added.
  EXPECT_EQ(d.List()->currentRow(), 1);
  EXPECT_EQ(d.Field(610)->text(), d.List()->item(1)->text());
  EXPECT_TRUE(d.Button(501)->isEnabled());
  CallsignRecord added;
  // Records count from 0, so the old number of entries is the index of the added one. Reading it
  // back checks the file and not only the widget.
  ASSERT_TRUE(ReadCallsignRecord(prompts, before, added));
  EXPECT_EQ(FromCp850(added.name), QString::fromUtf8("Jürgen"));
  EXPECT_EQ(added.ohmField, "?-Feld");
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListDialogTest, CancelInNewEntryModeWritesNothing) {
  // The bytes are taken before the dialog exists, so a write at any point from opening to
  // cancelling would show.
  const std::string before = test::ReadBytes(kCallsignFile);
  CallsignListDialog d(state, prompts);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Button(661)->click();
                             // The callsign is long enough for 661 to store it, so it is the
                             // cancel alone that keeps the record out of the file. Button 513 ends
                             // the whole dialog here; it does not go back to the list.
                             d.Field(610)->setText("DL9ZZZ");
                             d.Button(513)->click();
                           }),
            0);
  EXPECT_EQ(test::ReadBytes(kCallsignFile), before);
}

TEST_F(CallsignListDialogTest, WithoutTheListFileTheCommandOnlySaysSo) {
  std::filesystem::remove(kCallsignFile);
  // The call returns 0 after the one message, without a dialog that would wait for input.
  EXPECT_EQ(RunCallsignList(state, prompts, nullptr), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.USR");
  EXPECT_EQ(prompts.shown[0].text, "Sorry - die Rufzeichen-Datei kann nicht geöffnet werden");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace qvrx
