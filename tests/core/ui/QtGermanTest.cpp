/*
 * Checks that LoadQtGerman gives Qt's own file and font dialogs German texts and passes over
 * folders without a usable catalogue. The tests build both dialogs afresh, collect their label
 * texts and look for known German or English ones. A translator acts on the whole application, so
 * the fixture holds the loaded one and takes it out after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QTranslator>

#include "core/ui/QtGerman.h"
#include "support/GuiTestSupport.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

QStringList Labels(const QWidget& w) {
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
  return texts;
}

// The labels of Qt's own file and font dialogs, as the program opens them.
QStringList DialogLabels() {
  QFileDialog files;
  // A native dialog would have no QLabel children to search.
  files.setOption(QFileDialog::DontUseNativeDialog);
  QFontDialog fonts;
  fonts.setOption(QFontDialog::DontUseNativeDialog);
  return Labels(files) + Labels(fonts);
}

// Installed for one test and taken out again, so the other tests see Qt's own texts.
class QtGermanTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
  void TearDown() override { Remove(); }
  // Clearing the pointer lets a test call this itself and TearDown call it again without a second
  // delete.
  void Remove() {
    if (!loaded) return;
    QCoreApplication::removeTranslator(loaded);
    delete loaded;
    loaded = nullptr;
  }
  QTranslator* loaded = nullptr;
};

// QLabel::text() keeps the & of a shortcut letter, so these strings need it too.
const QStringList kGerman{"Suchen in:", "Datei&name:", "&Schriftart", "&Größe"};
const QStringList kEnglish{"Look in:", "File &name:", "&Font", "&Size"};

TEST_F(QtGermanTest, TheFileAndFontDialogsSpeakGermanFromEitherQtsTranslations) {
  int found = 0;
  for (const QString& folder : QtTranslationFolders()) {
    if (!QFileInfo::exists(folder + "/qtbase_de.qm")) continue;
    ++found;
    // One folder at a time, so a failing catalogue cannot hide behind a good one.
    loaded = LoadQtGerman(*QCoreApplication::instance(), {folder});
    ASSERT_NE(loaded, nullptr) << folder.toStdString();
    const QStringList labels = DialogLabels();
    for (const QString& text : kGerman)
      EXPECT_TRUE(labels.contains(text)) << folder.toStdString() << ": no \"" << text.toStdString()
                                         << "\" in " << labels.join(" | ").toStdString();
    Remove();
  }
  // Qt 6's own translations are part of what the build installs.
  EXPECT_GE(found, 1);
  EXPECT_TRUE(DialogLabels().contains("Look in:"));
}

TEST_F(QtGermanTest, AMissingOrBrokenCatalogueIsPassedOver) {
  const test::TempDir empty, broken;
  {
    // The inner block closes the file, so its bytes are written before LoadQtGerman reads it.
    QFile bad(QString::fromStdString(broken.Path().string()) + "/qtbase_de.qm");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a catalogue");
  }
  const QString emptyDir = QString::fromStdString(empty.Path().string());
  const QString brokenDir = QString::fromStdString(broken.Path().string());
  EXPECT_EQ(LoadQtGerman(*QCoreApplication::instance(), {emptyDir, brokenDir}), nullptr);
  const QStringList labels = DialogLabels();
  for (const QString& text : kEnglish) EXPECT_TRUE(labels.contains(text)) << text.toStdString();

  // The next folder that has one is used.
  QStringList folders{emptyDir, brokenDir};
  for (const QString& f : QtTranslationFolders())
    if (QFileInfo::exists(f + "/qtbase_de.qm")) folders << f;
  // The two bad folders already make 2; a third entry means a real catalogue follows them.
  ASSERT_GT(folders.size(), 2);
  loaded = LoadQtGerman(*QCoreApplication::instance(), folders);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(DialogLabels().contains("Suchen in:"));
}

}  // namespace
}  // namespace qvrx
