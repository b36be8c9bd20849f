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
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

// Every numbered item of the menu with its text as the resource has it ("&" for "~").
const std::map<int, QString> kItems = {
    {110, "Editorfile &laden\tAlt-L"},
    {111, "&Rufzeichenliste\tAlt-R"},
    {114, "Logbuch&auszug lesen"},
    {102, "&Sessionbuffer sichern"},
    {113, "&Einstellungen sichern"},
    {103, "E&xit\tAlt-X"},
    {119, "An&ordnen"},
    {126, "&Anzeigen\tF1"},
    {129, "&Anzeigen\tF2"},
    {131, "&Anzeigen\tF3"},
    {133, "&Anzeigen\tF4"},
    {127, "&Verdecken"},
    {130, "&Verdecken"},
    {132, "&Verdecken"},
    {134, "&Verdecken"},
    {161, QString::fromUtf8("Buffer &löschen")},
    {162, QString::fromUtf8("Buffer &löschen")},
    {163, QString::fromUtf8("Buffer &löschen")},
    {164, QString::fromUtf8("Buffer &löschen")},
    {124, "&Anzeigen\tF7"},
    {125, "&Verdecken"},
    {160, QString::fromUtf8("Buffer &löschen")},
    {121, "&Anzeigen\tF8"},
    {122, "&Verdecken"},
    {120, "&Editor"},
    {187, "&TNC-Antwort"},
    {190, "&TNC"},
    {195, "&Resynchronisieren"},
    {197, "&Initialisieren"},
    {191, "&Monitor an"},
    {192, "M&onitor aus"},
    {200, "&Link-Statuszeile"},
    {173, QString::fromUtf8("&NoScroll im Popupmenü")},
    {174, "&Cursor nicht wegscrollen"},
    {199, "&Session-Timing\tAlt-G"},
    {188, "&QRV-Monitor\tAlt-Q"},
    {189, "Connect-&Text\tAlt-T"},
    {175, "MLE-Standard&font\tAlt-F"},
    {176, "Texteingabe-&Dialog"},
    {186, "&MYCALL setzen"},
    {202, "GoText- / &7plus-Parameter"},
    {181, "Schnittstellen&parameter"},
    {182, "Schnittstellen-&Reset"},
    {210, "&Info"},
    {212, "&Programmstatus\tAlt-P"},
    {213, "&Hostmode-Befehle\tAlt-H"},
    {214, "&Lizenzinfo"},
    {211, "Produkt&info"},
};

QMenu* TopMenu(QMenuBar* bar, const QString& title) {
  for (QAction* a : bar->actions())
    if (a->text() == title) return a->menu();
  return nullptr;
}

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
    ASSERT_EQ(found.size(), 1) << id;
    EXPECT_EQ(found[0]->text(), text) << id;
  }
  // Three top-level menus share 101.
  QStringList shared;
  for (QAction* a : MenuActions(bar, 101)) shared << a->text();
  EXPECT_EQ(shared, (QStringList{"&Datei", "&Fenster", "&Einstellung"}));
}

TEST_F(MainMenuTest, MenusHoldTheirItemsInOrder) {
  QStringList top;
  for (QAction* a : bar->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"&Datei", "&Fenster", "&TNC", "&Einstellung", "&Info"}));

  QMenu* window = TopMenu(bar, "&Fenster");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Texts(window), (QStringList{"An&ordnen", "Session &1", "Session &2", "Session &3",
                                        "Session &4", "&Monitor", "&Editor", "&TNC-Antwort"}));
  for (QAction* a : window->actions()) {
    if (!a->text().startsWith("Session")) continue;
    ASSERT_NE(a->menu(), nullptr);
    EXPECT_EQ(Texts(a->menu()).size(), 3) << a->text().toStdString();
  }
  // Each session submenu holds its own three commands.
  auto* session3 = qobject_cast<QMenu*>(MenuActions(bar, 131)[0]->parent());
  ASSERT_NE(session3, nullptr);
  EXPECT_EQ(session3->title(), "Session &3");
  std::vector<int> ids;
  for (QAction* a : session3->actions()) ids.push_back(CommandId(a));
  EXPECT_EQ(ids, (std::vector<int>{131, 132, 163}));

  EXPECT_EQ(Texts(TopMenu(bar, "&TNC")),
            (QStringList{"&Resynchronisieren", "&Initialisieren", "&Monitor an", "M&onitor aus"}));
  EXPECT_EQ(Texts(TopMenu(bar, "&Info")).size(), 4);
  EXPECT_EQ(Texts(TopMenu(bar, "&Datei")),
            (QStringList{"Editorfile &laden\tAlt-L", "&Rufzeichenliste\tAlt-R",
                         "Logbuch&auszug lesen", "A&DIF-Logbuch schreiben",
                         "&Sessionbuffer sichern", "&Einstellungen sichern", "E&xit\tAlt-X"}));
  EXPECT_TRUE(MenuActions(bar, 116)[0]->isCheckable());
  EXPECT_EQ(Texts(TopMenu(bar, "&Einstellung")).size(), 12);
}

TEST_F(MainMenuTest, ItemsHandTheirIdOverAndMenusAnnounceOpening) {
  for (int id : {110, 103, 126, 164, 122, 187, 195, 200, 186, 211}) {
    MenuActions(bar, id)[0]->trigger();
  }
  EXPECT_EQ(commands, (std::vector<int>{110, 103, 126, 164, 122, 187, 195, 200, 186, 211}));
  emit TopMenu(bar, "&TNC")->aboutToShow();
  EXPECT_EQ(openings, 1);
}

TEST_F(MainMenuTest, StatesEnableAndCheckTheItems) {
  for (int id : {200, 173, 174}) EXPECT_TRUE(MenuActions(bar, id)[0]->isCheckable()) << id;
  EXPECT_FALSE(MenuActions(bar, 186)[0]->isCheckable());

  MenuStates states;
  states[190] = {false, false};
  states[187] = {false, false};
  states[200] = {true, true};
  states[174] = {true, false};
  states[175] = {false, false};
  MenuActions(bar, 174)[0]->setChecked(true);
  ApplyMenuStates(bar, states);
  EXPECT_FALSE(MenuActions(bar, 190)[0]->isEnabled());
  EXPECT_FALSE(MenuActions(bar, 187)[0]->isEnabled());
  EXPECT_FALSE(MenuActions(bar, 175)[0]->isEnabled());
  EXPECT_TRUE(MenuActions(bar, 200)[0]->isChecked());
  EXPECT_FALSE(MenuActions(bar, 174)[0]->isChecked());
  // Items the states do not name stay as they were.
  EXPECT_TRUE(MenuActions(bar, 186)[0]->isEnabled());
  EXPECT_TRUE(MenuActions(bar, 101)[0]->isEnabled());

  states[190] = {true, false};
  ApplyMenuStates(bar, states);
  EXPECT_TRUE(MenuActions(bar, 190)[0]->isEnabled());
}

// The accelerator table as the resource has it.
const std::vector<std::tuple<int, Qt::KeyboardModifiers, int>> kKeys = {
    {Qt::Key_F1, Qt::NoModifier, 126},     {Qt::Key_F2, Qt::NoModifier, 129},
    {Qt::Key_F3, Qt::NoModifier, 131},     {Qt::Key_F4, Qt::NoModifier, 133},
    {Qt::Key_F7, Qt::NoModifier, 124},     {Qt::Key_F8, Qt::NoModifier, 121},
    {Qt::Key_Delete, Qt::NoModifier, 145}, {Qt::Key_Backspace, Qt::NoModifier, 400},
    {Qt::Key_Tab, Qt::NoModifier, 140},    {Qt::Key_L, Qt::AltModifier, 110},
    {Qt::Key_C, Qt::AltModifier, 150},     {Qt::Key_R, Qt::AltModifier, 111},
    {Qt::Key_Q, Qt::AltModifier, 188},     {Qt::Key_F, Qt::AltModifier, 175},
    {Qt::Key_H, Qt::AltModifier, 213},     {Qt::Key_G, Qt::AltModifier, 199},
    {Qt::Key_T, Qt::AltModifier, 189},     {Qt::Key_P, Qt::AltModifier, 212},
    {Qt::Key_X, Qt::AltModifier, 103},
};

TEST_F(MainMenuTest, AcceleratorTableHasExactlyItsNineteenKeys) {
  const std::vector<Accelerator>& table = ControlAccelerators();
  ASSERT_EQ(table.size(), 19u);
  std::set<std::pair<int, int>> seen;
  for (const Accelerator& a : table) seen.insert({a.key, static_cast<int>(a.modifiers)});
  EXPECT_EQ(seen.size(), 19u);  // no key twice
  for (const auto& [key, mods, id] : kKeys) {
    bool found = false;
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
  window->activateWindow();
  edit->setFocus();
  QApplication::processEvents();
  edit->setText("abc");

  std::vector<int> expected;
  for (const auto& [key, mods, id] : kKeys) {
    test::SendKey(edit, key, {}, mods);
    expected.push_back(id);
  }
  QApplication::processEvents();
  EXPECT_EQ(commands, expected);
  EXPECT_EQ(edit->text(), "abc");  // Backspace and Delete were the window's
  EXPECT_EQ(openings, 0);          // Alt+F and Alt+T did not open "~Fenster" or "~TNC"
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // Keys outside the table, and shifted variants, are not commands.
  commands.clear();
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
  EXPECT_EQ(edit->text(), "x");
  other.hide();
}

}  // namespace
}  // namespace qvrx
