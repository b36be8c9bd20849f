// Dialog 609 "Rufzeichenliste" on the demo station's QVRX.USR: browsing, copying, searching and
// the new-entry mode, with the list file in a fresh current directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <filesystem>

#include "core/ui/UiText.h"
#include "files/CallsignList.h"
#include "files/ui/CallsignListDialog.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Works CallsignListDialog through its buttons, fields and search, and checks what it shows
// against the list file on disk and the functions that read it. The fixture puts a copy of the
// demo list in place before the test body runs, and a test that needs other contents overwrites or
// removes that file before it opens the list. Answers for Search() are queued in
// prompts.lineInputs beforehand. Line inputs and message boxes add entries to prompts.shown, which
// is not cleared, so the sizes checked grow through a test.
class CallsignListDialogTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the temporary directory exists when the list
  // is copied into it.
  CallsignListDialogTest() {
    test::EnsureApp();
    std::filesystem::copy_file(std::string(QVRX_SOURCE_DIR) + "/data/demo/QVRX.USR",
                               dir.File(kCallsignFile));
  }
  static QStringList Entries(const CallsignListDialog& d) {
    QStringList out;
    for (int i = 0; i < d.Count(); ++i) out << d.EntryText(i);
    return out;
  }

  // Tests name the list by kCallsignFile alone, which finds this directory's copy because the
  // object makes its directory the current one.
  test::ScopedTempDir dir;
  ScriptedPrompts prompts;
};

TEST_F(CallsignListDialogTest, OpensWithTheListAndNothingSelected) {
  CallsignListDialog d(prompts);
  EXPECT_EQ(d.windowTitle(), "Rufzeichenliste");
  QStringList expected;
  for (const std::string& e : CallsignEntries()) expected << FromCp850(e);
  // Without this floor an empty list would equal an equally empty dialog and the test would show
  // nothing.
  ASSERT_GE(expected.size(), 5);
  EXPECT_EQ(Entries(d), expected);
  EXPECT_EQ(FindControl<QListView>(&d, CallsignListDialog::kList), d.List());
  EXPECT_FALSE(d.HasSelection());
  EXPECT_EQ(d.CurrentRow(), -1);
  EXPECT_FALSE(d.Button(CallsignListDialog::kCopy)->isEnabled());
  EXPECT_FALSE(d.Button(CallsignListDialog::kChange)->isEnabled());
  EXPECT_TRUE(d.Button(CallsignListDialog::kCancel)->isDefault());
  // The dialog has not been shown, so isVisible() would be false for every child; isHidden() tells
  // whether the label itself was hidden.
  EXPECT_TRUE(d.NewEntryLabel()->isHidden());
  EXPECT_EQ(d.NewEntryLabel()->text(), " -- Neueingabe aktiv -- ");
  const std::pair<int, int> limits[] = {
      {CallsignListDialog::kCallField, 132},    {CallsignListDialog::kNameField, 132},
      {CallsignListDialog::kAddressField, 132}, {CallsignListDialog::kNoteField, 132},
      {CallsignListDialog::kLocatorField, 32},  {CallsignListDialog::kDokField, 32},
      {CallsignListDialog::kFreeField, 32}};
  for (auto [id, limit] : limits) {
    ASSERT_NE(FindControl<QLineEdit>(&d, id), nullptr) << id;
    EXPECT_EQ(d.Field(id)->maxLength(), limit) << id;
  }
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListDialogTest, SelectingShowsTheRecordAndCopyPutsTheCallsignOnTheClipboard) {
  CallsignListDialog d(prompts);
  // The row is looked up by its text, so the record may move in the demo file; indexOf() gives -1
  // when it is gone.
  const int dieter = Entries(d).indexOf("DL4DDD @ DB0BOX");
  ASSERT_GE(dieter, 0);
  d.SetCurrentRow(dieter);
  EXPECT_EQ(d.Field(CallsignListDialog::kCallField)->text(), "DL4DDD @ DB0BOX");
  EXPECT_EQ(d.Field(CallsignListDialog::kNameField)->text(), "Dieter");
  EXPECT_EQ(d.Field(CallsignListDialog::kAddressField)->text(),
            QString::fromUtf8("Hauptstraße 2, 12346 Beispielhausen"));
  EXPECT_EQ(d.Field(CallsignListDialog::kDokField)->text(), "Z98");
  EXPECT_TRUE(d.Button(CallsignListDialog::kCopy)->isEnabled());
  // Emptied first, so that the text found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  // The result tells how the dialog ended: 1 after a copy, 0 after Escape or Cancel.
  EXPECT_EQ(test::ExecWith(d, [&] { d.Button(CallsignListDialog::kCopy)->click(); }), 1);
  EXPECT_EQ(QApplication::clipboard()->text(), "DL4DDD @ DB0BOX");
}

TEST_F(CallsignListDialogTest, EnterOnAnEntryCopiesAndEscapeCloses) {
  CallsignListDialog d(prompts);
  QApplication::clipboard()->clear();
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.SetCurrentRow(1);
                             d.List()->setFocus();
                             // Cancel is the default button: if the list let this Return through
                             // to the dialog, the result would be 0 and the clipboard would stay
                             // empty.
                             test::SendKey(d.List(), Qt::Key_Return);
                           }),
            1);
  EXPECT_EQ(QApplication::clipboard()->text(), d.EntryText(1));
  CallsignListDialog esc(prompts);
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), 0);
}

TEST_F(CallsignListDialogTest, SearchSelectsTheFoundRecordOrSaysItIsNotThere) {
  CallsignListDialog d(prompts);
  // Each Search() takes the next answer. The first is lower case and only the start of a callsign,
  // yet finds DL3CCC @ DB0BOX.
  prompts.lineInputs = {"dl3", "xy9zz"};
  d.Search();
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "LineInput");
  EXPECT_EQ(prompts.shown[0].title, "Rufzeichen suchen");
  EXPECT_EQ(prompts.shown[0].text, "");  // the entry starts empty
  EXPECT_EQ(d.EntryText(d.CurrentRow()), "DL3CCC @ DB0BOX");
  EXPECT_EQ(d.Field(CallsignListDialog::kNameField)->text(), "Claudia");
  d.Search();
  // One line input from the first search, then a line input and the message from the second.
  ASSERT_EQ(prompts.shown.size(), 3u);
  EXPECT_EQ(prompts.shown[2].title, "xy9zz");
  EXPECT_EQ(prompts.shown[2].text, "Sorry - dieses Rufzeichen konnte nicht gefunden werden.");
  EXPECT_EQ(d.EntryText(d.CurrentRow()), "DL3CCC @ DB0BOX");
}

TEST_F(CallsignListDialogTest, NewEntryModeAddsTheRecordAndSelectsTheSecondEntry) {
  CallsignListDialog d(prompts);
  d.SetCurrentRow(0);
  // Rows count from 0, so the old count is also the row of a record added at the end, as
  // ReadCallsignRecord() uses it below.
  const int before = d.Count();
  // The same button has two jobs: this click opens the mode, and the next one, under the text
  // "Eingabe", writes the record.
  d.Button(CallsignListDialog::kNew)->click();
  EXPECT_TRUE(d.NewEntryMode());
  EXPECT_EQ(d.Button(CallsignListDialog::kNew)->text(), "Eingabe");
  EXPECT_TRUE(d.List()->isHidden());
  EXPECT_FALSE(d.NewEntryLabel()->isHidden());
  for (int id : {CallsignListDialog::kCopy, CallsignListDialog::kSearch, CallsignListDialog::kNew})
    EXPECT_FALSE(d.Button(id)->isEnabled()) << id;
  for (int id : CallsignListDialog::kFields) EXPECT_EQ(d.Field(id)->text(), "") << id;

  // The button waits for five characters: dl9z is too short, dl9zz is enough, and the sixth makes
  // the dl9zzz that is listed in capitals as DL9ZZZ.
  test::TypeText(d.Field(CallsignListDialog::kCallField), "dl9z");
  EXPECT_FALSE(d.Button(CallsignListDialog::kNew)->isEnabled());  // four characters
  test::TypeText(d.Field(CallsignListDialog::kCallField), "z");
  EXPECT_TRUE(d.Button(CallsignListDialog::kNew)->isEnabled());
  test::TypeText(d.Field(CallsignListDialog::kCallField), "z");
  d.Field(CallsignListDialog::kNameField)->setText(QString::fromUtf8("Jürgen"));
  d.Field(CallsignListDialog::kFreeField)
      ->setText(QString::fromUtf8("Ω-Feld"));  // no code page 850 character: "?"
  d.Button(CallsignListDialog::kNew)->click();

  EXPECT_FALSE(d.NewEntryMode());
  EXPECT_EQ(d.Button(CallsignListDialog::kNew)->text(), "Neu");
  EXPECT_FALSE(d.List()->isHidden());
  EXPECT_TRUE(d.NewEntryLabel()->isHidden());
  EXPECT_EQ(d.Count(), before + 1);
  EXPECT_EQ(Entries(d).last(), "DL9ZZZ");
  // The selection goes to the second entry, not to the new one, which is last; the fields
  // therefore show entry 1 and no longer what was typed.
  EXPECT_EQ(d.CurrentRow(), 1);
  EXPECT_EQ(d.Field(CallsignListDialog::kCallField)->text(), d.EntryText(1));
  EXPECT_TRUE(d.Button(CallsignListDialog::kCopy)->isEnabled());
  CallsignRecord added;
  ASSERT_TRUE(ReadCallsignRecord(prompts, before, added));
  EXPECT_EQ(FromCp850(added.name), QString::fromUtf8("Jürgen"));
  EXPECT_EQ(added.ohmField, "?-Feld");
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(CallsignListDialogTest, CancelInNewEntryModeWritesNothing) {
  const std::string before = test::ReadBytes(kCallsignFile);
  CallsignListDialog d(prompts);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Button(CallsignListDialog::kNew)->click();
                             // Six characters are enough for the record to be accepted, so it is
                             // Cancel alone that keeps it out of the file.
                             d.Field(CallsignListDialog::kCallField)->setText("DL9ZZZ");
                             d.Button(CallsignListDialog::kCancel)->click();
                           }),
            0);
  EXPECT_EQ(test::ReadBytes(kCallsignFile), before);
}

// A list much longer than what the view shows: every entry is there in file order, the last
// one is shown and found, and adding a record lists it.
TEST_F(CallsignListDialogTest, ALongListIsBrowsedSearchedAndExtendedWhole) {
  std::string list;
  for (int i = 0; i < 3000; ++i) {
    // Starting at 10000 keeps every number at five digits, so the order of the text is that of the
    // numbers and row i holds DL(10000 + i).
    const std::string n = std::to_string(10000 + i);
    list += "=DL" + n + "\r\n!Name " + n + "\r\n&JO" + n + "\r\n\r\n";
  }
  test::WriteBytes(kCallsignFile, list);
  CallsignListDialog d(prompts);
  d.show();
  ASSERT_EQ(d.Count(), 3000);
  for (int row : {0, 1, 63, 64, 1500, 2998, 2999})
    EXPECT_EQ(d.EntryText(row), QString("DL%1").arg(10000 + row)) << row;
  d.SetCurrentRow(2999);
  EXPECT_EQ(d.Field(CallsignListDialog::kCallField)->text(), "DL12999");
  EXPECT_EQ(d.Field(CallsignListDialog::kNameField)->text(), "Name 12999");
  EXPECT_TRUE(d.Button(CallsignListDialog::kCopy)->isEnabled());
  // DL11500 to DL11509 all start like this; the search takes the first, and 11500 - 10000 is row
  // 1500.
  prompts.lineInputs = {"dl1150"};
  d.Search();
  EXPECT_EQ(d.CurrentRow(), 1500);
  EXPECT_EQ(d.Field(CallsignListDialog::kLocatorField)->text(), "JO11500");
  d.Button(CallsignListDialog::kNew)->click();
  d.Field(CallsignListDialog::kCallField)->setText("DL11499A");
  d.Button(CallsignListDialog::kNew)->click();
  ASSERT_EQ(d.Count(), 3001);
  // The new record goes in by order, not at the end: after DL11499 in row 1499 it takes row 1500
  // and moves DL12999 from 2999 to 3000.
  EXPECT_EQ(d.EntryText(1500), "DL11499A");
  EXPECT_EQ(d.EntryText(3000), "DL12999");
  EXPECT_EQ(d.CurrentRow(), 1);
  EXPECT_EQ(test::ReadBytes(kCallsignCopyFile), list);  // the list before the insertion
  EXPECT_EQ(prompts.shown.size(), 1u);                  // the search's line input only
}

// A list longer than the list box may show: its first entries are shown and the box says so;
// a search that finds a record beyond them says where it is.
TEST_F(CallsignListDialogTest, AListBeyondTheShownLimitShowsItsFirstEntriesAndSaysSo) {
  std::string list;
  for (int i = 0; i < 250; ++i) list += "=DL" + std::to_string(1000 + i) + "\r\n!N\r\n\r\n";
  test::WriteBytes(kCallsignFile, list);
  // The third argument is the limit: of DL1000 to DL1249 the rows 0 to 99 are listed, ending with
  // DL1099.
  CallsignListDialog d(prompts, nullptr, 100);
  EXPECT_EQ(d.Count(), 100);
  EXPECT_EQ(d.EntryText(99), "DL1099");
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.USR");
  EXPECT_EQ(prompts.shown[0].text,
            "Die Rufzeichenliste hat 250 Einträge; angezeigt werden nur die ersten 100.\n\n");
  prompts.lineInputs = {"DL1200", "DL1050"};
  d.Search();
  ASSERT_EQ(prompts.shown.size(), 3u);
  EXPECT_EQ(prompts.shown[2].title, "DL1200");
  // DL1200 is record 200 counted from 0, and the message counts from 1, hence 201.
  EXPECT_EQ(prompts.shown[2].text,
            "Das Rufzeichen steht als Eintrag 201 hinter den angezeigten Einträgen der Liste.\n\n");
  EXPECT_EQ(d.CurrentRow(), -1);
  d.Search();
  EXPECT_EQ(d.CurrentRow(), 50);
  EXPECT_EQ(prompts.shown.size(), 4u);
  // A limit equal to the number of records cuts nothing off, so no box is added to the four.
  CallsignListDialog whole(prompts, nullptr, 250);
  EXPECT_EQ(whole.Count(), 250);
  EXPECT_EQ(prompts.shown.size(), 4u);
}

// The list box is the list as it was when the dialog opened: a record chosen from it is that
// entry's record, even when QVRX.USR has been replaced since.
TEST_F(CallsignListDialogTest, TheRecordShownIsTheOneOfTheEntryChosen) {
  test::WriteBytes(kCallsignFile, "=DL1AAA\r\n!Anna\r\n\r\n=DL2BBB\r\n!Bernd\r\n\r\n");
  CallsignListDialog d(prompts);
  // Renaming a new file over the old one leaves the name leading to other contents, where row 1 is
  // DL1AAA instead of DL2BBB.
  test::WriteBytes("QVRX.NEU", "=DB0XYZ\r\n!Box\r\n\r\n=DL1AAA\r\n!Anna\r\n\r\n");
  std::filesystem::rename("QVRX.NEU", kCallsignFile);
  d.SetCurrentRow(1);
  EXPECT_EQ(d.EntryText(1), "DL2BBB");
  EXPECT_EQ(d.Field(CallsignListDialog::kCallField)->text(), "DL2BBB");
  EXPECT_EQ(d.Field(CallsignListDialog::kNameField)->text(), "Bernd");
  prompts.lineInputs = {"DL1"};
  d.Search();
  // The search too goes by the list as opened: in the new file DL1AAA would be row 1.
  EXPECT_EQ(d.CurrentRow(), 0);
  EXPECT_EQ(d.Field(CallsignListDialog::kNameField)->text(), "Anna");
}

TEST_F(CallsignListDialogTest, WithoutTheListFileTheCommandOnlySaysSo) {
  std::filesystem::remove(kCallsignFile);
  EXPECT_EQ(RunCallsignList(prompts, nullptr), 0);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.USR");
  EXPECT_EQ(prompts.shown[0].text, "Sorry - die Rufzeichen-Datei kann nicht geöffnet werden");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace qvrx
