/*
 * Checks the German texts of the arrange dialog, which of its controls are enabled, the results it
 * closes with and its pictures. The fixture sets up a temporary directory and a path to QVRX.INI
 * in it without creating the file, so a test decides through WriteIni whether a dialog finds one.
 * Dialogs are built on that path, then inspected directly or run through test::ExecWith, whose
 * return value is compared with the pressed button's id.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <fstream>

#include "control/ArrangeCommand.h"
#include "control/ui/ArrangeDialog.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class ArrangeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApp();
    ASSERT_TRUE(dir.isValid());
    ini = (dir.path() + "/QVRX.INI").toStdString();
  }
  void WriteIni() { std::ofstream(ini) << "100\n"; }
  QTemporaryDir dir;
  std::string ini;
};

TEST_F(ArrangeDialogTest, TextsIdsAndDisabledWindowChoice) {
  WriteIni();
  ArrangeDialog d(ini);
  EXPECT_EQ(d.windowTitle(), "Fenster anordnen");
  QStringList headings;
  // The comparison takes in every label of the dialog, so an additional QLabel or another creation
  // order fails it as well as a changed text.
  for (const QLabel* l : d.findChildren<QLabel*>()) headings << l->text();
  EXPECT_EQ(headings,
            (QStringList{"Nebeneinander", "Untereinander", QString::fromUtf8("Überlappend")}));
  for (int id : {arrange::kSideBySide, arrange::kOverlapping, arrange::kOneBelowOther}) {
    ASSERT_NE(d.Button(id), nullptr) << id;
    EXPECT_FALSE(d.Button(id)->icon().isNull()) << id;
  }
  EXPECT_EQ(d.Button(arrange::kSideBySide)->toolTip(), "Nebeneinander");
  EXPECT_EQ(d.Button(arrange::kOneBelowOther)->toolTip(), "Untereinander");
  EXPECT_EQ(d.Button(arrange::kOverlapping)->toolTip(), QString::fromUtf8("Überlappend"));
  EXPECT_EQ(d.Button(arrange::kFromIni)->text(), " &Pos. aus INI-Datei ");
  EXPECT_TRUE(d.Button(arrange::kFromIni)->isEnabled());
  EXPECT_EQ(d.Button(ArrangeDialog::kCancel)->text(), "&Abbruch");

  ASSERT_NE(d.Radio(ArrangeDialog::kAll), nullptr);
  ASSERT_NE(d.Radio(ArrangeDialog::kConnectedOnly), nullptr);
  EXPECT_EQ(d.Radio(ArrangeDialog::kAll)->text(), "a&lle");
  EXPECT_EQ(d.Radio(ArrangeDialog::kConnectedOnly)->text(), "nur &connected");
  EXPECT_TRUE(d.Radio(ArrangeDialog::kAll)->isChecked());
  EXPECT_FALSE(d.Radio(ArrangeDialog::kAll)->isEnabled());
  EXPECT_FALSE(d.Radio(ArrangeDialog::kConnectedOnly)->isEnabled());
  // The group box has to be the direct parent of the radio button; a container in between would
  // turn the cast into nullptr.
  auto* group = qobject_cast<QGroupBox*>(d.Radio(ArrangeDialog::kAll)->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "Fenster");
}

TEST_F(ArrangeDialogTest, FromIniDisabledWithoutAReadableFile) {
  ArrangeDialog missing(ini);
  EXPECT_FALSE(missing.Button(arrange::kFromIni)->isEnabled());
  ArrangeDialog folder(dir.path().toStdString());  // a directory cannot be read as the file
  EXPECT_FALSE(folder.Button(arrange::kFromIni)->isEnabled());
  // The file appears only now, after the checks on the missing file and on the directory, so the
  // same path gives both outcomes.
  WriteIni();
  ArrangeDialog present(ini);
  EXPECT_TRUE(present.Button(arrange::kFromIni)->isEnabled());
}

TEST_F(ArrangeDialogTest, ResultIsThePressedButton) {
  WriteIni();
  for (int id :
       {arrange::kFromIni, arrange::kSideBySide, arrange::kOverlapping, arrange::kOneBelowOther}) {
    ArrangeDialog d(ini);
    EXPECT_EQ(test::ExecWith(d, [&] { d.Button(id)->click(); }), id);
  }
  ArrangeDialog cancel(ini);
  // Cancel and Escape both give 0, which keeps them apart from the arrangement ids above.
  EXPECT_EQ(test::ExecWith(cancel, [&] { cancel.Button(ArrangeDialog::kCancel)->click(); }), 0);
  ArrangeDialog esc(ini);
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), 0);
}

TEST_F(ArrangeDialogTest, ThreeDifferentPictures) {
  const QImage a = ArrangeDialog::ArrangementPicture(1).toImage();
  const QImage b = ArrangeDialog::ArrangementPicture(2).toImage();
  const QImage c = ArrangeDialog::ArrangementPicture(3).toImage();
  EXPECT_EQ(a.size(), QSize(72, 54));
  // Inequality is not transitive, so all three pairs are compared; a and c could match although
  // both differ from b.
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
}

}  // namespace
}  // namespace qvrx
