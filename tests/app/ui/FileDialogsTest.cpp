/*
 * Exercises three modal dialogs: the question about an existing file, the file name entry and the
 * single line entry. Tests of the appearance build a dialog and read its controls without running
 * it. Tests of the result run it through test::ExecWith, where a lambda presses keys or buttons in
 * the open dialog and the dialog's result comes back for comparison. FileExistsDialog ends with
 * the id of the pressed button, the other two with 1 for a confirmed entry and 0 for a cancelled
 * one.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/FileDialogs.h"
#include "core/Prompts.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class FileDialogsTest : public ::testing::Test {
 protected:
  // Qt cannot build a widget without an application object, so it must exist before a test body
  // makes its first dialog.
  void SetUp() override { test::EnsureApp(); }
};

// findChildren searches the whole tree below the widget, so labels nested in inner containers are
// found too.
QStringList LabelTexts(const QWidget& w) {
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
  return texts;
}

void PressEscape(QWidget* w) { test::SendKey(w, Qt::Key_Escape); }

// --- 696 ---------------------------------------------------------------------------------------

TEST_F(FileDialogsTest, FileExistsShowsItsTextsAndButtons) {
  FileExistsDialog d("/tmp/BRIEF.TXT");
  EXPECT_EQ(d.windowTitle(), "/tmp/BRIEF.TXT");
  // The whole list is compared, so an extra label, another order or a lost padding space fails
  // here.
  EXPECT_EQ(LabelTexts(d), (QStringList{" Achtung: ", " Die angegebene Datei existiert bereits ! ",
                                        " Wie soll es jetzt weitergehen ? "}));
  // The ids stand here as plain numbers, so the check notices when a button's id and its named
  // constant change together.
  struct Button {
    int id;
    QString text;
  } buttons[] = {{695, QString::fromUtf8("An&hängen")},
                 {661, QString::fromUtf8("&Überschreiben")},
                 {513, "&Abbrechen"}};
  for (const Button& b : buttons) {
    ASSERT_NE(d.Button(b.id), nullptr) << b.id;
    EXPECT_EQ(d.Button(b.id)->text(), b.text);
  }
  EXPECT_TRUE(d.Button(FileExistsDialog::kAppend)->isDefault());
  EXPECT_FALSE(d.Button(FileExistsDialog::kOverwrite)->isDefault());
  // QtPrompts::FileExists is expected to return the kBtn values, so the dialog's own constants
  // must stay equal to them.
  EXPECT_EQ(FileExistsDialog::kAppend, kBtnAppend);
  EXPECT_EQ(FileExistsDialog::kOverwrite, kBtnOverwrite);
  EXPECT_EQ(FileExistsDialog::kCancel, kBtnCancel);
}

TEST_F(FileDialogsTest, FileExistsEndsWithThePressedButton) {
  for (int id :
       {FileExistsDialog::kAppend, FileExistsDialog::kOverwrite, FileExistsDialog::kCancel}) {
    FileExistsDialog d("X");
    EXPECT_EQ(test::ExecWith(d, [&] { d.Button(id)->click(); }), id);
  }
  // Return presses the default button, which appends and so keeps the file's old contents.
  FileExistsDialog enter("X");
  EXPECT_EQ(test::ExecWith(enter, [&] { test::SendKey(&enter, Qt::Key_Return); }),
            FileExistsDialog::kAppend);
  // Escape must give the Cancel button's id, not the 0 that QDialog uses for a rejected dialog.
  FileExistsDialog esc("X");
  EXPECT_EQ(test::ExecWith(esc, [&] { PressEscape(&esc); }), FileExistsDialog::kCancel);
}

// --- 590 ---------------------------------------------------------------------------------------

TEST_F(FileDialogsTest, FileNameShowsTitleEntryAndCheckBox) {
  FileNameDialog d("Block drucken", "LPT1", true, 1);
  EXPECT_EQ(d.windowTitle(), "Block drucken");
  EXPECT_TRUE(LabelTexts(d).contains("Dateiname "));
  // The lookup by control id and the accessor must lead to the same widget.
  ASSERT_EQ(FindControl<QLineEdit>(&d, FileNameDialog::kEntry), d.Entry());
  EXPECT_EQ(d.Entry()->text(), "LPT1");
  EXPECT_EQ(d.Entry()->maxLength(), 80);
  ASSERT_EQ(FindControl<QCheckBox>(&d, FileNameDialog::kWordWrap), d.WordWrapBox());
  EXPECT_EQ(d.WordWrapBox()->text(), "&Wortumbruch speichern");
  EXPECT_TRUE(d.WordWrapBox()->isChecked());
  EXPECT_TRUE(d.WordWrapBox()->isEnabled());
  EXPECT_EQ(FindControl<QPushButton>(&d, FileNameDialog::kOk), d.OkButton());
  EXPECT_EQ(FindControl<QPushButton>(&d, FileNameDialog::kCancel), d.CancelButton());
  EXPECT_EQ(d.OkButton()->text(), "&Eingabe");
  EXPECT_EQ(d.CancelButton()->text(), "&Abbruch");
  EXPECT_TRUE(d.OkButton()->isDefault());

  // An empty title selects the default one. The third argument enables the check box, the fourth
  // gives its starting state.
  FileNameDialog plain("", "", false, 0);
  EXPECT_EQ(plain.windowTitle(), "ASCII-Datei speichern");
  EXPECT_FALSE(plain.WordWrapBox()->isEnabled());
  EXPECT_FALSE(plain.WordWrapBox()->isChecked());
}

TEST_F(FileDialogsTest, FileNameEingabeOnlyWithAName) {
  FileNameDialog d("Textblock drucken", "", true, 0);
  EXPECT_FALSE(d.OkButton()->isEnabled());
  test::TypeText(d.Entry(), "a");
  EXPECT_TRUE(d.OkButton()->isEnabled());
  // The button has to follow changes made by code as well as typed ones: clear() sends no key
  // event.
  d.Entry()->clear();
  EXPECT_FALSE(d.OkButton()->isEnabled());

  // QLineEdit cuts text set by code to maxLength too: of 100 characters 80 remain.
  d.Entry()->setText(QString(100, u'x'));
  EXPECT_EQ(d.Entry()->text().size(), 80);
}

TEST_F(FileDialogsTest, FileNameResults) {
  FileNameDialog empty("T", "", true, 1);
  // Enter with an empty entry does not confirm; Escape then cancels.
  EXPECT_EQ(test::ExecWith(empty,
                           [&] {
                             test::SendKey(empty.Entry(), Qt::Key_Return);
                             EXPECT_TRUE(empty.isVisible());
                             PressEscape(&empty);
                           }),
            0);

  FileNameDialog d("T", "ALT.TXT", true, 1);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             // The umlaut checks that a name outside ASCII survives the way from
                             // the entry to Name().
                             d.Entry()->setText(QString::fromUtf8("GRÜSSE.TXT"));
                             // The box started checked (1), so a single click clears it and
                             // SaveWordWrap() gives 0.
                             d.WordWrapBox()->click();
                             d.OkButton()->click();
                           }),
            1);
  EXPECT_EQ(d.Name(), "GRÜSSE.TXT");
  EXPECT_EQ(d.SaveWordWrap(), 0);

  FileNameDialog cancel("T", "ALT.TXT", true, 1);
  EXPECT_EQ(test::ExecWith(cancel, [&] { cancel.CancelButton()->click(); }), 0);
}

// --- 619 ---------------------------------------------------------------------------------------

TEST_F(FileDialogsTest, LineInputShowsTitleTextAndLimit) {
  LineInputDialog d("MYCALL eingeben", "DL1ABC");
  EXPECT_EQ(d.windowTitle(), "MYCALL eingeben");
  EXPECT_TRUE(LabelTexts(d).contains(" Rufzeichen "));
  ASSERT_EQ(FindControl<QLineEdit>(&d, LineInputDialog::kEntry), d.Entry());
  EXPECT_EQ(d.Entry()->text(), "DL1ABC");
  EXPECT_EQ(d.Entry()->maxLength(), 32);
  EXPECT_EQ(FindControl<QPushButton>(&d, LineInputDialog::kOk), d.OkButton());
  EXPECT_EQ(FindControl<QPushButton>(&d, LineInputDialog::kCancel), d.CancelButton());
  EXPECT_EQ(d.OkButton()->text(), "&Eingabe");
  EXPECT_EQ(d.CancelButton()->text(), "&Abbruch");
  EXPECT_TRUE(d.OkButton()->isDefault());
  EXPECT_TRUE(d.OkButton()->isEnabled());
  // As with the file name dialog, an empty title is replaced by a default.
  EXPECT_EQ(LineInputDialog("", "").windowTitle(), "Rufzeichen suchen");
}

TEST_F(FileDialogsTest, LineInputCannotBeConfirmedEmpty) {
  LineInputDialog d("Rufzeichen suchen", "");
  EXPECT_FALSE(d.OkButton()->isEnabled());
  // One run covers the refusal and the success: Return and accept() leave the empty dialog open,
  // then the typed text enables the button and the second Return ends it with 1.
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             test::SendKey(d.Entry(), Qt::Key_Return);
                             d.accept();  // even a direct accept is refused
                             EXPECT_TRUE(d.isVisible());
                             test::TypeText(d.Entry(), "dl1abc");
                             EXPECT_TRUE(d.OkButton()->isEnabled());
                             test::SendKey(d.Entry(), Qt::Key_Return);
                           }),
            1);
  // The call comes back as typed; the dialog does not turn it into capitals.
  EXPECT_EQ(d.Text(), "dl1abc");
}

TEST_F(FileDialogsTest, LineInputEscapeAndAbbruch) {
  LineInputDialog esc("X", "DL1ABC");
  EXPECT_EQ(test::ExecWith(esc, [&] { PressEscape(&esc); }), 0);
  LineInputDialog cancel("X", "DL1ABC");
  EXPECT_EQ(test::ExecWith(cancel, [&] { cancel.CancelButton()->click(); }), 0);
  LineInputDialog longText("X", "");
  // The limit holds for text set by code as well: 40 characters become 32.
  longText.Entry()->setText(QString(40, u'A'));
  EXPECT_EQ(longText.Entry()->text().size(), 32);
}

}  // namespace
}  // namespace qvrx
