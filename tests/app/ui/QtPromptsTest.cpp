/*
 * Exercises QtPrompts, whose calls open a modal dialog and hand the user's answer back as a return
 * value or through reference arguments. Such a call blocks until its dialog ends, so a test first
 * registers a handler with test::WhenModal and then makes the call; the handler receives the open
 * dialog, checks it and closes it. Answers must reach the caller's variables only when the dialog
 * was confirmed. The remaining tests cover the file filters, the preparation of a file dialog, and
 * the busy pointer, which is state of the whole application.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <fstream>

#include "app/ui/FileDialogs.h"
#include "app/ui/QtPrompts.h"
#include "core/PortButtons.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "hostlink/ui/PortDialog.h"
#include "session/ui/InfoDialog.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class QtPromptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory.
    ASSERT_TRUE(dir.isValid());
  }
  QTemporaryDir dir;
  QtPrompts prompts;
};

// Casts the modal widget to the expected dialog class. A wrong class is recorded as a failure and
// gives null, which the handlers test before they use it. EXPECT is needed here because ASSERT
// only works in functions returning void.
template <class T>
T* As(QWidget* w) {
  T* t = qobject_cast<T*>(w);
  EXPECT_NE(t, nullptr) << "the modal widget is a " << w->metaObject()->className();
  return t;
}

TEST_F(QtPromptsTest, MessageShowsTitleTextAndIcon) {
  struct Case {
    BoxIcon icon;
    QMessageBox::Icon qt;
  } cases[] = {{BoxIcon::Error, QMessageBox::Critical},
               {BoxIcon::Information, QMessageBox::Information},
               {BoxIcon::Warning, QMessageBox::Warning},
               {BoxIcon::Question, QMessageBox::Question}};
  for (const Case& c : cases) {
    // Shows that the handler really ran on a message box; without it, skipped checks would go
    // unnoticed.
    bool seen = false;
    test::WhenModal([&](QWidget* w) {
      auto* box = As<QMessageBox>(w);
      if (!box) return;
      seen = true;
      EXPECT_EQ(box->windowTitle(), "QVRX.INI");
      EXPECT_EQ(box->text(), QString::fromUtf8("Sorry - <diese> Datei\n\n"));
      EXPECT_EQ(box->icon(), c.qt);
      // With automatic format detection Qt could take <diese> for a markup tag and hide it, so the
      // box must be set to plain text.
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
      box->button(QMessageBox::Ok)->click();
    });
    prompts.Message("QVRX.INI", "Sorry - <diese> Datei\n\n", c.icon);
    EXPECT_TRUE(seen);
  }
}

// A short text under a long title: the box is made as wide as the title bar needs.
TEST_F(QtPromptsTest, MessageAndQuestionBoxesShowTheirWholeTitle) {
  const std::string title = "Quorvex/2: Problem beim Initialisieren von COM2";
  for (bool question : {false, true}) {
    int width = 0, need = 0;
    test::WhenModal([&](QWidget* w) {
      auto* box = As<QMessageBox>(w);
      if (!box) return;
      // Lets pending show and layout events take effect before the width is read.
      QApplication::processEvents();
      width = box->width();
      need = TitleBarWidth(box->windowTitle(), TitleFont(box));
      box->button(question ? QMessageBox::Yes : QMessageBox::Ok)->click();
    });
    if (question)
      prompts.YesNo(title, "Ja?");
    else
      prompts.Message(title, "Kurz.", BoxIcon::Error);
    // Both widths start at 0, so the comparison below would hold even if the handler had never
    // measured anything. This line rules that out.
    EXPECT_GT(need, 300);
    EXPECT_GE(width, need) << (question ? "question" : "message");
  }
}

TEST_F(QtPromptsTest, YesNoAnswers) {
  for (auto [button, answer] : {std::pair{QMessageBox::Yes, true}, {QMessageBox::No, false}}) {
    // The init capture copies the value, as C++17 lambdas cannot capture a structured binding
    // directly.
    test::WhenModal([button = button](QWidget* w) {
      if (auto* box = As<QMessageBox>(w)) box->button(button)->click();
    });
    EXPECT_EQ(prompts.YesNo("Beenden", "Wirklich beenden ?\n\n"), answer);
  }
  // Escape counts as No, so dismissing the question never confirms it.
  test::WhenModal([](QWidget* w) { test::SendKey(w, Qt::Key_Escape); });
  EXPECT_FALSE(prompts.YesNo("Beenden", "?"));
}

TEST_F(QtPromptsTest, InformationUsesTheDialogTimeoutSetting) {
  Settings s;
  s.DialogTimeoutSec = 1;
  // The settings are handed over by address, so s has to stay alive until the Information call
  // below has returned.
  prompts.SetSettings(&s);
  test::WhenModal([](QWidget* w) {
    auto* d = As<InfoDialog>(w);
    if (!d) return;
    EXPECT_EQ(d->windowTitle(), "BRIEF.TXT");
    EXPECT_EQ(d->FirstLine()->text(), QString::fromUtf8("Der ASCII-Filetransfer wurde beendet."));
    EXPECT_EQ(d->SecondLine()->text(), "Es wurden 12 Bytes an Kanal 1 verschickt.");
    // The test calls Tick() itself. With a timeout of 1 the first tick leaves the dialog open, as
    // 1 is not more than 1; the second goes past the limit and lets Information return.
    d->Tick();
    EXPECT_TRUE(d->isVisible());
    d->Tick();  // more than one second
  });
  prompts.Information("BRIEF.TXT", "Der ASCII-Filetransfer wurde beendet.",
                      "Es wurden 12 Bytes an Kanal 1 verschickt.");
}

TEST_F(QtPromptsTest, FileExistsReturnsTheButton) {
  for (int id : {kBtnAppend, kBtnOverwrite, kBtnCancel}) {
    test::WhenModal([id](QWidget* w) {
      auto* d = As<FileExistsDialog>(w);
      if (!d) return;
      EXPECT_EQ(d->windowTitle(), "SESSION1.LOG");
      d->Button(id)->click();
    });
    EXPECT_EQ(prompts.FileExists("SESSION1.LOG"), id);
  }
  // Escape is the same answer as the Cancel button, so a caller needs no extra case for it.
  test::WhenModal([](QWidget* w) { test::SendKey(w, Qt::Key_Escape); });
  EXPECT_EQ(prompts.FileExists("SESSION1.LOG"), kBtnCancel);
}

TEST_F(QtPromptsTest, FileNameHandsBackNameAndCheckBox) {
  // Both variables go in as the dialog's starting values and come back as its result.
  std::string name = "LPT1";
  int wrap = 1;
  test::WhenModal([](QWidget* w) {
    auto* d = As<FileNameDialog>(w);
    if (!d) return;
    EXPECT_EQ(d->windowTitle(), "Block drucken");
    EXPECT_EQ(d->Entry()->text(), "LPT1");
    EXPECT_FALSE(d->WordWrapBox()->isEnabled());
    d->Entry()->setText("BLOCK.TXT");
    d->OkButton()->click();
  });
  EXPECT_TRUE(prompts.FileName("Block drucken", name, false, wrap));
  EXPECT_EQ(name, "BLOCK.TXT");
  // The check box was disabled, so the value passed in comes back unchanged.
  EXPECT_EQ(wrap, 1);

  // The name and the check box are both changed before Cancel, and the box is enabled this time,
  // so the checks below prove that edits are dropped and not merely absent.
  test::WhenModal([](QWidget* w) {
    auto* d = As<FileNameDialog>(w);
    if (!d) return;
    d->Entry()->setText("ANDERS.TXT");
    d->WordWrapBox()->click();
    d->CancelButton()->click();
  });
  EXPECT_FALSE(prompts.FileName("Block drucken", name, true, wrap));
  EXPECT_EQ(name, "BLOCK.TXT");
  EXPECT_EQ(wrap, 1);
}

TEST_F(QtPromptsTest, LineInputHandsBackTheEntry) {
  std::string text = "DL1";
  test::WhenModal([](QWidget* w) {
    auto* d = As<LineInputDialog>(w);
    if (!d) return;
    EXPECT_EQ(d->windowTitle(), "MYCALL eingeben");
    EXPECT_EQ(d->Entry()->text(), "DL1");
    // Without this key the typed letters would replace the selection and the result would be ABC,
    // not DL1ABC.
    test::SendKey(d->Entry(), Qt::Key_End);  // the start text comes selected
    test::TypeText(d->Entry(), "ABC");
    d->OkButton()->click();
  });
  EXPECT_TRUE(prompts.LineInput("MYCALL eingeben", text));
  EXPECT_EQ(text, "DL1ABC");

  // After Escape the variable keeps the value from the confirmed run.
  test::WhenModal([](QWidget* w) { test::SendKey(w, Qt::Key_Escape); });
  EXPECT_FALSE(prompts.LineInput("MYCALL eingeben", text));
  EXPECT_EQ(text, "DL1ABC");
}

TEST_F(QtPromptsTest, PortParametersWithDevices) {
  Settings s;
  ComNames names;
  names.Set(2, "/dev/pts/7");
  prompts.SetComNames(&names);
  test::WhenModal([](QWidget* w) {
    auto* d = As<PortDialog>(w);
    if (!d) return;
    // With device names set, the port group is expected to contain labels.
    EXPECT_FALSE(d->PortGroup()->findChildren<QLabel*>().isEmpty());
    d->Radio(portbtn::kCom3)->click();
    d->OkButton()->click();
  });
  EXPECT_TRUE(prompts.PortParameters(s));
  EXPECT_EQ(s.PortButton, portbtn::kCom3);

  // The second run picks another port but cancels, so the settings must keep the port confirmed in
  // the first.
  test::WhenModal([](QWidget* w) {
    auto* d = As<PortDialog>(w);
    if (!d) return;
    d->Radio(portbtn::kCom1)->click();
    d->CancelButton()->click();
  });
  EXPECT_FALSE(prompts.PortParameters(s));
  EXPECT_EQ(s.PortButton, portbtn::kCom3);
}

// A filter lists the pattern as given, then in lower case and in capitals, leaving out repeats:
// *.TXT gives two forms, *.Blk three. File names on Linux are case-sensitive, so one form would
// miss files. An empty pattern or a bare * leaves only the entry for all files.
TEST_F(QtPromptsTest, FileFiltersMatchBothCases) {
  EXPECT_EQ(FileFiltersForPattern("*.TXT"),
            (QStringList{"*.TXT (*.TXT *.txt)", "Alle Dateien (*)"}));
  EXPECT_EQ(FileFiltersForPattern("*.log"),
            (QStringList{"*.log (*.log *.LOG)", "Alle Dateien (*)"}));
  EXPECT_EQ(FileFiltersForPattern("*.Blk"),
            (QStringList{"*.Blk (*.Blk *.blk *.BLK)", "Alle Dateien (*)"}));
  EXPECT_EQ(FileFiltersForPattern("*"), (QStringList{"Alle Dateien (*)"}));
  EXPECT_EQ(FileFiltersForPattern(""), (QStringList{"Alle Dateien (*)"}));
}

TEST_F(QtPromptsTest, FileDialogStartsInTheMasksDirectory) {
  QFileDialog d;
  // Qt's own widget dialog keeps its directory and filter readable here, independent of any
  // platform dialog.
  d.setOption(QFileDialog::DontUseNativeDialog);
  PrepareFileDialog(d, (dir.path() + "/*.TXT").toStdString());
  EXPECT_EQ(d.directory().absolutePath(), QDir(dir.path()).absolutePath());
  EXPECT_EQ(d.selectedNameFilter(), "*.TXT (*.TXT *.txt)");

  // A last part without a wildcard is no pattern: the directory is still used, but the filter for
  // all files is selected.
  QFileDialog plain;
  plain.setOption(QFileDialog::DontUseNativeDialog);
  PrepareFileDialog(plain, (dir.path() + "/README").toStdString());
  EXPECT_EQ(plain.directory().absolutePath(), QDir(dir.path()).absolutePath());
  EXPECT_EQ(plain.selectedNameFilter(), "Alle Dateien (*)");
}

TEST_F(QtPromptsTest, OpenAndSaveAsReturnTheFullPath) {
  // The name is in small letters while the mask is *.TXT, so the file matches only through the
  // filter's second form.
  const QString file = dir.path() + "/brief.txt";
  std::ofstream(file.toStdString()) << "Hallo\n";
  for (bool save : {false, true}) {
    test::WhenModal([&](QWidget* w) {
      auto* d = As<QFileDialog>(w);
      if (!d) return;
      EXPECT_EQ(d->windowTitle(), save ? "Datei speichern" : QString::fromUtf8("Datei öffnen"));
      EXPECT_EQ(d->acceptMode(), save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      // When saving, the file already exists. Without this option Qt would ask about overwriting
      // it in a further modal box during accept().
      EXPECT_EQ(d->testOption(QFileDialog::DontConfirmOverwrite), save);
      EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
      // selectFile leaves a focused name field alone, as it would while the user types.
      if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
      d->selectFile(file);
      // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
      // cast still reaches the file dialog's version.
      static_cast<QDialog*>(d)->accept();  // QFileDialog::accept checks the selection
    });
    std::string result;
    const std::string mask = (dir.path() + "/*.TXT").toStdString();
    const bool ok = save ? prompts.SaveAsFile("Datei speichern", mask, result)
                         : prompts.OpenFile("Datei öffnen", mask, result);
    EXPECT_TRUE(ok) << "save " << save;
    EXPECT_EQ(result, file.toStdString());
  }
  test::WhenModal([](QWidget* w) {
    if (auto* d = As<QFileDialog>(w)) d->reject();
  });
  // A rejected dialog must leave the caller's string as it was.
  std::string result = "unchanged";
  EXPECT_FALSE(prompts.OpenFile("Datei öffnen", "*.TXT", result));
  EXPECT_EQ(result, "unchanged");
}

// Qt keeps override cursors on a stack shared by the whole application. BusyPointer may have at
// most one entry there: two calls with true are undone by one with false, and a false without a
// true before it removes nothing.
TEST_F(QtPromptsTest, BusyPointerIsAStateNotAStack) {
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  prompts.BusyPointer(true);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  prompts.BusyPointer(true);
  prompts.BusyPointer(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  prompts.BusyPointer(false);  // an extra arrow takes away nobody else's cursor
  QApplication::setOverrideCursor(Qt::CrossCursor);
  prompts.BusyPointer(false);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
  // Takes the test's own cursor off again, so that it does not carry over into later tests in the
  // same process.
  QApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace qvrx
