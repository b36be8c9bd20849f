/*
 * Checks the dialog for the 7plus and GoText folders and their switches. The constructor fills the
 * controls from Settings; "Eingabe" writes them back, then tests the two folders, 7plus first, and
 * closes the dialog when both are usable. A refused folder brings one error box and leaves the
 * dialog open, with the entered values already stored. Message boxes go to the scripted prompts,
 * where the tests read them, and the folders are real ones on disk.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "core/Settings.h"
#include "core/ui/UiText.h"
#include "session/ui/CaptureSettingsDialog.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

namespace fs = std::filesystem;
using D = CaptureSettingsDialog;

// The expected messages in full; the comparison includes the two line feeds at the end.
const char* const kSevenPlusMissing =
    "Das angegebene Verzeichnis für 7plus-Dateien existiert nicht. Bitte geben Sie ein "
    "existierendes Verzeichnis oder \".\" fürs aktuelle Verzeichnis ein.\n\n";
const char* const kGoTextMissing =
    "Das angegebene Verzeichnis für GoText-Dateien existiert nicht. Bitte geben Sie ein "
    "existierendes Verzeichnis oder \".\" fürs aktuelle Verzeichnis ein.\n\n";

class CaptureSettingsDialogTest : public ::testing::Test {
 protected:
  CaptureSettingsDialogTest() {
    test::EnsureApp();
    // Members are built before this body runs, so the ScopedTempDir is already in place when the
    // two relative folders are made.
    fs::create_directory("sieben");
    fs::create_directory("text");
    settings.SevenPlusDir = "sieben";
    settings.GoTextDir = "text";
    // Distinct switches, so that a box wired to the wrong setting shows.
    settings.SevenPlusBackup = 1;
    settings.GoTextBackup = 0;
    settings.SevenPlusAutoSave = 0;
    settings.GoTextAutoSave = 1;
  }
  // Sets both entries and presses "Eingabe"; returns the dialog's result (-1 while still open).
  int Enter(D& d, const QString& seven, const QString& go) {
    // Stays -1 unless the dialog finishes, which tells "refused" from "closed with 0 or 1".
    int result = -1;
    // The handler writes to a local variable. It is disconnected before the return, since a dialog
    // that stays open may finish later, when that variable no longer exists.
    const QMetaObject::Connection seen =
        QObject::connect(&d, &QDialog::finished, [&](int r) { result = r; });
    d.Entry(D::kSevenPlusDir)->setText(seven);
    d.Entry(D::kGoTextDir)->setText(go);
    // The click is handled before this call returns, so the result is known on the next line.
    FindControl<QPushButton>(&d, D::kEnter)->click();
    QObject::disconnect(seen);
    return result;
  }

  test::ScopedTempDir dir;
  Settings settings;
  ScriptedPrompts prompts;
};

TEST_F(CaptureSettingsDialogTest, ShowsItsTextsAndTheSettings) {
  D d(settings, prompts);
  EXPECT_EQ(d.windowTitle(), "GoText und 7plus-Einstellungen");
  QStringList labels;
  for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("Verzeichnis für 7plus-Files"));
  EXPECT_TRUE(labels.contains("Verzeichnis für GoText-Files"));
  ASSERT_NE(d.Entry(D::kSevenPlusDir), nullptr);
  ASSERT_NE(d.Entry(D::kGoTextDir), nullptr);
  EXPECT_EQ(d.Entry(D::kSevenPlusDir)->text(), "sieben");
  EXPECT_EQ(d.Entry(D::kGoTextDir)->text(), "text");
  // The two backup texts differ in their shortcut letter alone, so text and state together show
  // that a box is wired to its own setting.
  const struct {
    int id;
    const char* text;
    bool checked;
  } boxes[] = {{D::kSevenPlusBackup, "Bac&kup, falls Datei vorhanden", true},
               {D::kGoTextBackup, "&Backup, falls Datei vorhanden", false},
               {D::kSevenPlusAutoSave, "&7plus", false},
               {D::kGoTextAutoSave, "&GoText", true}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.id);
    ASSERT_NE(d.Box(b.id), nullptr);
    EXPECT_EQ(d.Box(b.id)->text(), b.text);
    EXPECT_EQ(d.Box(b.id)->isChecked(), b.checked);
    EXPECT_TRUE(d.Box(b.id)->isEnabled());
  }
  QStringList groups;
  for (QGroupBox* g : d.findChildren<QGroupBox*>()) groups << g->title();
  EXPECT_TRUE(groups.contains("Auto-Save"));
  // Asks for the title as a Qt property, which works on the parent without casting it to a group
  // box.
  EXPECT_EQ(d.Box(D::kSevenPlusAutoSave)->parentWidget()->property("title").toString(),
            "Auto-Save");
  auto* enter = FindControl<QPushButton>(&d, D::kEnter);
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->text(), "&Eingabe");
  EXPECT_TRUE(enter->isDefault());
  EXPECT_EQ(FindControl<QPushButton>(&d, D::kCancel)->text(), "&Abbruch");
}

TEST_F(CaptureSettingsDialogTest, TheDecoderGroupStaysDisabled) {
  D d(settings, prompts);
  d.show();
  QLineEdit* program = d.Entry(D::kDecoderProgram);
  QCheckBox* decode = d.Box(D::kAutoDecode);
  ASSERT_NE(program, nullptr);
  ASSERT_NE(decode, nullptr);
  EXPECT_EQ(decode->text(), "automatisch &decodieren");
  auto* group = qobject_cast<QGroupBox*>(decode->parentWidget());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->title(), "7plus-Decodierprogramm");
  EXPECT_FALSE(program->isEnabled());
  EXPECT_FALSE(decode->isEnabled());
  decode->click();  // a disabled box does not take the click
  EXPECT_FALSE(decode->isChecked());
  // Entering the dialog leaves them as they are.
  EXPECT_EQ(Enter(d, "sieben", "text"), 1);
  // The decoder group is checked again after "Eingabe", because storing the other settings must
  // not enable it.
  EXPECT_FALSE(program->isEnabled());
  EXPECT_FALSE(decode->isEnabled());
}

TEST_F(CaptureSettingsDialogTest, EingabeStoresTestsBothDirectoriesAndClosesWhenUsable) {
  D d(settings, prompts);
  // The switches are set to the opposite of what the fixture stored, so a switch that is not
  // written back fails below.
  d.Box(D::kSevenPlusBackup)->setChecked(false);
  d.Box(D::kGoTextBackup)->setChecked(true);
  d.Box(D::kSevenPlusAutoSave)->setChecked(true);
  d.Box(D::kGoTextAutoSave)->setChecked(false);
  // Covers both conversions at once: "text/" loses its slash and the empty entry becomes ".".
  EXPECT_EQ(Enter(d, "text/", ""), 1);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_EQ(settings.SevenPlusDir, "text");  // one trailing slash goes
  EXPECT_EQ(settings.GoTextDir, ".");        // empty is the current directory
  EXPECT_EQ(settings.SevenPlusBackup, 0);
  EXPECT_EQ(settings.GoTextBackup, 1);
  EXPECT_EQ(settings.SevenPlusAutoSave, 1);
  EXPECT_EQ(settings.GoTextAutoSave, 0);
  // The test file is gone again.
  EXPECT_FALSE(fs::exists("text/XPTHTEST.$$$"));
  // The GoText folder is "." here, so its test file would lie in the current directory.
  EXPECT_FALSE(fs::exists("XPTHTEST.$$$"));
}

TEST_F(CaptureSettingsDialogTest, AnUnusableDirectoryKeepsTheDialogOpenWithItsMessage) {
  struct Case {
    const char* seven;
    const char* go;
    const char* title;  // "" when the dialog closes
    const char* text;
  };
  // The title of the box is the folder as stored, after the slash has been removed: "nirgends/" is
  // reported as "nirgends". When both are missing there is one box, for the 7plus folder.
  const Case cases[] = {
      {"fehlt", "text", "fehlt", kSevenPlusMissing},
      {"fehlt", "auch/fehlt", "fehlt", kSevenPlusMissing},  // the 7plus one is tested first
      {"sieben", "nirgends/", "nirgends", kGoTextMissing},
      {"sieben", "text", "", ""},
  };
  // One dialog serves the whole table. After three refusals the last row corrects the entries, and
  // the same dialog then closes.
  D d(settings, prompts);
  d.show();
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.seven) + " " + k.go);
    // Drops the box of the row before, so that the size check counts this attempt alone.
    prompts.shown.clear();
    const int result = Enter(d, k.seven, k.go);
    if (*k.title) {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(d.isVisible());
      ASSERT_EQ(prompts.shown.size(), 1u);
      EXPECT_EQ(prompts.shown[0].kind, "Message");
      EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
      EXPECT_EQ(prompts.shown[0].title, k.title);
      EXPECT_EQ(prompts.shown[0].text, k.text);
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(prompts.shown.empty());
    }
  }
  // What a failed "Eingabe" stored stays stored after "Abbruch".
  D e(settings, prompts);
  e.Box(D::kGoTextAutoSave)->setChecked(false);
  EXPECT_EQ(Enter(e, "sieben", "weg"), -1);
  // Cancelling ends with 0, but it does not take back what the refused attempt stored: the values
  // are written before the folders are tested.
  EXPECT_EQ(test::ExecWith(e, [&] { FindControl<QPushButton>(&e, D::kCancel)->click(); }), 0);
  EXPECT_EQ(settings.GoTextDir, "weg");
  EXPECT_EQ(settings.GoTextAutoSave, 0);
}

TEST_F(CaptureSettingsDialogTest, ANewStationsDefaultFoldersAreMadeWhenConfirmed) {
  // Default settings name their folders without those existing yet; the dialog has to make them,
  // or the first "Eingabe" of a new station would be refused.
  Settings fresh;  // a station without QVRX.INI
  D d(fresh, prompts);
  EXPECT_EQ(d.Entry(D::kSevenPlusDir)->text(), kDefaultSevenPlusDir);
  EXPECT_EQ(d.Entry(D::kGoTextDir)->text(), kDefaultGoTextDir);
  EXPECT_EQ(Enter(d, kDefaultSevenPlusDir, kDefaultGoTextDir), 1);
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(fs::is_directory(kDefaultSevenPlusDir));
  EXPECT_TRUE(fs::is_directory(kDefaultGoTextDir));
  // Another missing folder is still refused, and not made.
  D e(fresh, prompts);
  // The GoText folder exists by now, so the refusal comes from "sieben2", which is not a default
  // name.
  EXPECT_EQ(Enter(e, "sieben2", kDefaultGoTextDir), -1);
  EXPECT_FALSE(fs::exists("sieben2"));
}

TEST_F(CaptureSettingsDialogTest, AbbruchChangesNothing) {
  // A full copy, so that the comparison at the end also notices a change to a setting this dialog
  // does not show.
  const Settings before = settings;
  D d(settings, prompts);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Entry(D::kSevenPlusDir)->setText("anders");
                             d.Box(D::kGoTextAutoSave)->setChecked(false);
                             FindControl<QPushButton>(&d, D::kCancel)->click();
                           }),
            0);
  EXPECT_EQ(settings, before);
}

}  // namespace
}  // namespace qvrx
