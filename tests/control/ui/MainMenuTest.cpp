/*
 * Checks the main menu and the accelerator table against lists written out here. The fixture
 * builds the menu bar on a real QMainWindow and records what comes back: the ids handed to the
 * command callback, in order, and the number of menu openings. Menu tests look up actions by id or
 * title and trigger them or apply states to them. Key tests add an AcceleratorTable that reports
 * into the same list of commands, so one vector shows both what arrived and that nothing else did.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "control/ui/MainMenu.h"
#include "core/Commands.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

// Every numbered item of the menu with its text as the resource has it ("&" for "~").
const std::map<int, QString> kItems = {
    {cmd::kLoadEditorFile, "Editorfile &laden\tAlt-L"},
    {cmd::kCallsignList, "&Rufzeichenliste\tAlt-R"},
    {cmd::kLogExtract, "Logbuch&auszug lesen"},
    {cmd::kSaveBuffers, "&Sessionbuffer sichern"},
    {cmd::kSaveSettings, "&Einstellungen sichern"},
    {cmd::kExit, "E&xit\tAlt-X"},
    {cmd::kArrange, "An&ordnen"},
    {cmd::kShowSession1, "&Anzeigen\tF1"},
    {cmd::kShowSession2, "&Anzeigen\tF2"},
    {cmd::kShowSession3, "&Anzeigen\tF3"},
    {cmd::kShowSession4, "&Anzeigen\tF4"},
    {cmd::kHideSession1, "&Verdecken"},
    {cmd::kHideSession2, "&Verdecken"},
    {cmd::kHideSession3, "&Verdecken"},
    {cmd::kHideSession4, "&Verdecken"},
    {cmd::kClearSession1, QString::fromUtf8("Buffer &löschen")},
    {cmd::kClearSession2, QString::fromUtf8("Buffer &löschen")},
    {cmd::kClearSession3, QString::fromUtf8("Buffer &löschen")},
    {cmd::kClearSession4, QString::fromUtf8("Buffer &löschen")},
    {cmd::kShowMonitor, "&Anzeigen\tF7"},
    {cmd::kHideMonitor, "&Verdecken"},
    {cmd::kClearMonitor, QString::fromUtf8("Buffer &löschen")},
    {cmd::kShowEditor, "&Anzeigen\tF8"},
    {cmd::kHideEditor, "&Verdecken"},
    {cmd::kMenuEditorWindow, "&Editor"},
    {cmd::kTncAnswer, "&TNC-Antwort"},
    {cmd::kMenuTnc, "&TNC"},
    {cmd::kResynchronise, "&Resynchronisieren"},
    {cmd::kInitialiseTnc, "&Initialisieren"},
    {cmd::kMonitorOn, "&Monitor an"},
    {cmd::kMonitorOff, "M&onitor aus"},
    {cmd::kLinkStatusLine, "&Link-Statuszeile"},
    {cmd::kNoScrollInMenu, QString::fromUtf8("&NoScroll im Popupmenü")},
    {cmd::kKeepCursor, "&Cursor nicht wegscrollen"},
    {cmd::kSessionTiming, "&Session-Timing\tAlt-G"},
    {cmd::kQrvMonitor, "&QRV-Monitor\tAlt-Q"},
    {cmd::kConnectText, "Connect-&Text\tAlt-T"},
    {cmd::kStandardFont, "MLE-Standard&font\tAlt-F"},
    {cmd::kInputSettings, "Texteingabe-&Dialog"},
    {cmd::kSetMyCall, "&MYCALL setzen"},
    {cmd::kSevenPlusParameters, "GoText- / &7plus-Parameter"},
    {cmd::kPortParameters, "Schnittstellen&parameter"},
    {cmd::kPortReset, "Schnittstellen-&Reset"},
    {cmd::kMenuInfo, "&Info"},
    {cmd::kProgramStatus, "&Programmstatus\tAlt-P"},
    {cmd::kHostModeHelp, "&Hostmode-Befehle\tAlt-H"},
    {cmd::kLicenceInfo, "&Lizenzinfo"},
    {cmd::kProductInfo, "Produkt&info"},
};

// Finds a top-level menu by its exact title, including the "&" of the mnemonic, and gives nullptr
// if the bar has none of that title.
QMenu* TopMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

// Lists the texts in menu order without separators, so the comparisons and counts below concern
// real entries, submenus included.
QStringList Texts(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions())
    if (!a->isSeparator()) out << a->text();
  return out;
}

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::EnsureApp();
    window = std::make_unique<QMainWindow>();
    // Both callbacks write into the fixture: a command appends its id, and a menu about to open
    // adds to openings.
    BuildMainMenu(
        window->menuBar(), [this](int id) { commands.push_back(id); }, [this] { ++openings; });
    bar = window->menuBar();
  }
  std::unique_ptr<QMainWindow> window;
  QMenuBar* bar = nullptr;
  std::vector<int> commands;
  int openings = 0;
};

TEST_F(MainMenuTest, EveryItemWithItsIdAndText) {
  for (const auto& [id, text] : kItems) {
    const QList<QAction*> found = MenuActions(bar, id);
    // Requires exactly one action per id, so an item entered twice fails as much as a missing one.
    // The shared cmd::kMenuFile cannot meet this and is therefore checked separately below.
    ASSERT_EQ(found.size(), 1) << id;
    EXPECT_EQ(found[0]->text(), text) << id;
  }
  // Three top-level menus share cmd::kMenuFile.
  QStringList shared;
  for (QAction* a : MenuActions(bar, cmd::kMenuFile)) shared << a->text();
  EXPECT_EQ(shared, (QStringList{"&Datei", "&Fenster", "&Einstellung"}));
}

TEST_F(MainMenuTest, MenusHoldTheirItemsInOrder) {
  QStringList top;
  for (QAction* a : bar->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"&Datei", "&Fenster", "&TNC", "&Einstellung", "&Info"}));

  // Hides the fixture's window of the same name for the rest of this test.
  QMenu* window = TopMenu(bar, "&Fenster");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Texts(window), (QStringList{"An&ordnen", "Session &1", "Session &2", "Session &3",
                                        "Session &4", "&Monitor", "&Editor", "&TNC-Antwort"}));
  for (QAction* a : window->actions()) {
    // Skips the other entries, and separators too, whose text is empty.
    if (!a->text().startsWith("Session")) continue;
    ASSERT_NE(a->menu(), nullptr);
    EXPECT_EQ(Texts(a->menu()).size(), 3) << a->text().toStdString();
  }
  // Each session submenu holds its own three commands.
  auto* session3 = qobject_cast<QMenu*>(MenuActions(bar, cmd::kShowSession3)[0]->parent());
  ASSERT_NE(session3, nullptr);
  EXPECT_EQ(session3->title(), "Session &3");
  std::vector<int> ids;
  // Separators are not filtered out here, so the comparison also demands that the submenu has
  // none.
  for (QAction* a : session3->actions()) ids.push_back(CommandId(a));
  EXPECT_EQ(ids, (std::vector<int>{cmd::kShowSession3, cmd::kHideSession3, cmd::kClearSession3}));

  EXPECT_EQ(Texts(TopMenu(bar, "&TNC")),
            (QStringList{"&Resynchronisieren", "&Initialisieren", "&Monitor an", "M&onitor aus"}));
  EXPECT_EQ(Texts(TopMenu(bar, "&Info")).size(), 4);
  EXPECT_EQ(Texts(TopMenu(bar, "&Datei")),
            (QStringList{"Editorfile &laden\tAlt-L", "&Rufzeichenliste\tAlt-R",
                         "Logbuch&auszug lesen", "A&DIF-Logbuch schreiben",
                         "&Sessionbuffer sichern", "&Einstellungen sichern", "E&xit\tAlt-X"}));
  // The ADIF item is not in kItems; its text is covered by the list above and its being checkable
  // here.
  EXPECT_TRUE(MenuActions(bar, cmd::kAdifLog)[0]->isCheckable());
  EXPECT_EQ(Texts(TopMenu(bar, "&Einstellung")).size(), 12);
}

TEST_F(MainMenuTest, ItemsHandTheirIdOverAndMenusAnnounceOpening) {
  // A sample from different menus. cmd::kLinkStatusLine is a checkable item, and triggering it
  // still has to hand over its id like the plain ones.
  for (int id : {cmd::kLoadEditorFile, cmd::kExit, cmd::kShowSession1, cmd::kClearSession4,
                 cmd::kHideEditor, cmd::kTncAnswer, cmd::kResynchronise, cmd::kLinkStatusLine,
                 cmd::kSetMyCall, cmd::kProductInfo}) {
    MenuActions(bar, id)[0]->trigger();
  }
  EXPECT_EQ(commands, (std::vector<int>{cmd::kLoadEditorFile, cmd::kExit, cmd::kShowSession1,
                                        cmd::kClearSession4, cmd::kHideEditor, cmd::kTncAnswer,
                                        cmd::kResynchronise, cmd::kLinkStatusLine, cmd::kSetMyCall,
                                        cmd::kProductInfo}));
  // Emitting the signal stands for opening the menu, without a popup on the screen. The count of 1
  // also shows that the triggers above did not pass for openings.
  emit TopMenu(bar, "&TNC")->aboutToShow();
  EXPECT_EQ(openings, 1);
}

TEST_F(MainMenuTest, StatesEnableAndCheckTheItems) {
  for (int id : {cmd::kLinkStatusLine, cmd::kNoScrollInMenu, cmd::kKeepCursor})
    EXPECT_TRUE(MenuActions(bar, id)[0]->isCheckable()) << id;
  EXPECT_FALSE(MenuActions(bar, cmd::kSetMyCall)[0]->isCheckable());

  // Each entry holds whether the item is enabled, then whether it is checked: {true, true} leaves
  // the link status line checked, {false, false} disables the TNC menu.
  MenuStates states;
  states[cmd::kMenuTnc] = {false, false};
  states[cmd::kTncAnswer] = {false, false};
  states[cmd::kLinkStatusLine] = {true, true};
  states[cmd::kKeepCursor] = {true, false};
  states[cmd::kStandardFont] = {false, false};
  // Checked beforehand, so that the state {true, false} has to clear the mark and does not merely
  // find it clear already.
  MenuActions(bar, cmd::kKeepCursor)[0]->setChecked(true);
  ApplyMenuStates(bar, states);
  EXPECT_FALSE(MenuActions(bar, cmd::kMenuTnc)[0]->isEnabled());
  EXPECT_FALSE(MenuActions(bar, cmd::kTncAnswer)[0]->isEnabled());
  EXPECT_FALSE(MenuActions(bar, cmd::kStandardFont)[0]->isEnabled());
  EXPECT_TRUE(MenuActions(bar, cmd::kLinkStatusLine)[0]->isChecked());
  EXPECT_FALSE(MenuActions(bar, cmd::kKeepCursor)[0]->isChecked());
  // Items the states do not name stay as they were.
  EXPECT_TRUE(MenuActions(bar, cmd::kSetMyCall)[0]->isEnabled());
  EXPECT_TRUE(MenuActions(bar, cmd::kMenuFile)[0]->isEnabled());

  // Applying the states again must also bring a disabled menu back, not just switch menus off.
  states[cmd::kMenuTnc] = {true, false};
  ApplyMenuStates(bar, states);
  EXPECT_TRUE(MenuActions(bar, cmd::kMenuTnc)[0]->isEnabled());
}

// The accelerator table as the resource has it.
const std::vector<std::tuple<int, Qt::KeyboardModifiers, int>> kKeys = {
    {Qt::Key_F1, Qt::NoModifier, cmd::kShowSession1},
    {Qt::Key_F2, Qt::NoModifier, cmd::kShowSession2},
    {Qt::Key_F3, Qt::NoModifier, cmd::kShowSession3},
    {Qt::Key_F4, Qt::NoModifier, cmd::kShowSession4},
    {Qt::Key_F7, Qt::NoModifier, cmd::kShowMonitor},
    {Qt::Key_F8, Qt::NoModifier, cmd::kShowEditor},
    {Qt::Key_Delete, Qt::NoModifier, cmd::kBlockToClipboard},
    {Qt::Key_Backspace, Qt::NoModifier, cmd::kBackspace},
    {Qt::Key_Tab, Qt::NoModifier, cmd::kCurrentChannel},
    {Qt::Key_L, Qt::AltModifier, cmd::kLoadEditorFile},
    {Qt::Key_C, Qt::AltModifier, cmd::kPortDiagnostic},
    {Qt::Key_R, Qt::AltModifier, cmd::kCallsignList},
    {Qt::Key_Q, Qt::AltModifier, cmd::kQrvMonitor},
    {Qt::Key_F, Qt::AltModifier, cmd::kStandardFont},
    {Qt::Key_H, Qt::AltModifier, cmd::kHostModeHelp},
    {Qt::Key_G, Qt::AltModifier, cmd::kSessionTiming},
    {Qt::Key_T, Qt::AltModifier, cmd::kConnectText},
    {Qt::Key_P, Qt::AltModifier, cmd::kProgramStatus},
    {Qt::Key_X, Qt::AltModifier, cmd::kExit},
};

// Three checks together prove the table equal to kKeys: it has 19 entries, no key combination
// occurs twice, and each of the 19 combinations in kKeys is found with its command. An additional
// or replaced entry would break one of them.
TEST_F(MainMenuTest, AcceleratorTableHasExactlyItsNineteenKeys) {
  const std::vector<Accelerator>& table = ControlAccelerators();
  ASSERT_EQ(table.size(), 19u);
  std::set<std::pair<int, int>> seen;
  for (const Accelerator& a : table) seen.insert({a.key, static_cast<int>(a.modifiers)});
  EXPECT_EQ(seen.size(), 19u);  // no key twice
  for (const auto& [key, mods, id] : kKeys) {
    bool found = false;
    // Key, modifiers and command must agree in the same entry; a right key with a wrong command
    // does not count. The order of the table is left open.
    for (const Accelerator& a : table)
      found = found || (a.key == key && a.modifiers == mods && a.command == id);
    EXPECT_TRUE(found) << id;
  }
}

TEST_F(MainMenuTest, KeysGiveTheirCommandsBeforeMnemonicsAndFocus) {
  auto* edit = new QLineEdit(window.get());  // something that would take Tab and Backspace
  window->setCentralWidget(edit);
  new AcceleratorTable(window.get(), ControlAccelerators(),
                       [this](int id) { commands.push_back(id); });
  window->show();
  // The window must be active and the line edit focused for the keys to take their normal route;
  // processEvents lets both take effect.
  window->activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  edit->setText("abc");

  std::vector<int> expected;
  for (const auto& [key, mods, id] : kKeys) {
    // Sent to the line edit, not to the window, so the table has to claim the key before the
    // focused widget or a menu mnemonic gets it.
    test::SendKey(edit, key, {}, mods);
    expected.push_back(id);
  }
  // Lets pending events run before the comparison, which then fails on a lost command, a repeated
  // one or a changed order.
  QApplication::processEvents();
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(edit->text(), "abc");  // Backspace and Delete were the window's
  EXPECT_EQ(openings, 0);          // Alt+F and Alt+T did not open "~Fenster" or "~TNC"
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // Keys outside the table, and shifted variants, are not commands.
  commands.clear();
  // Modifiers have to match exactly: F1 and Alt+X are in the table, but Shift+F1 and Ctrl+Alt+X
  // must not count as them.
  test::SendKey(edit, Qt::Key_F5);
  test::SendKey(edit, Qt::Key_Z, {}, Qt::AltModifier);
  test::SendKey(edit, Qt::Key_F1, {}, Qt::ShiftModifier);
  test::SendKey(edit, Qt::Key_X, {}, Qt::AltModifier | Qt::ControlModifier);
  EXPECT_TRUE(commands.empty());
  window->hide();
}

TEST_F(MainMenuTest, KeysOfAnotherWindowAreNotCommands) {
  new AcceleratorTable(window.get(), ControlAccelerators(),
                       [this](int id) { commands.push_back(id); });
  // The dialog is a child of the main window, so this covers the close case: even there the keys
  // belong to the window they are typed in.
  QDialog other(window.get());
  auto* edit = new QLineEdit(&other);
  other.show();
  other.activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  edit->setText("xy");
  test::SendKey(edit, Qt::Key_Backspace);
  test::SendKey(edit, Qt::Key_X, {}, Qt::AltModifier);
  EXPECT_TRUE(commands.empty());
  // Backspace did its ordinary work in the dialog and took the "y" from "xy", while Alt+X left the
  // text alone.
  EXPECT_EQ(edit->text(), "x");
  other.hide();
}

}  // namespace
}  // namespace qvrx
