/*
 * Builds the editor's menus and its key table from lists of command ids and texts. Each menu
 * action carries its id as data, which is how other code finds an action or learns what was
 * chosen. The menu bar connects its actions to the given function itself, whereas the popup only
 * gets its items and leaves the connection to its owner. The key table is plain data for an
 * accelerator object.
 */
#include "files/ui/EditorMenus.h"

#include <QAction>

#include "control/ControlCommands.h"
#include "core/Commands.h"
#include "core/ui/UiText.h"
#include "files/EditorCommands.h"

namespace qvrx {

namespace {

// For a separator the text is null and never read.
struct Item {
  int id;  // 0: a separator
  const char* text;
};

// A separator is returned without data, so a search by id must not take it for an item.
QAction* AddItem(QMenu* menu, const Item& item) {
  if (item.id == 0) return menu->addSeparator();
  QAction* action = menu->addAction(MenuText(item.text));
  action->setData(item.id);
  return action;
}

}  // namespace

// Both functions are copied into the connections, because those outlive this call. Either may be
// empty: it is tested before use, since calling an empty std::function throws.
void BuildEditorMenuBar(QMenuBar* bar, std::function<void(int)> onCommand,
                        std::function<void()> onMenuOpening) {
  bar->setObjectName(QString("Menu%1").arg(kEditorMenuBar));
  const std::vector<std::pair<const char*, std::vector<Item>>> menus = {
      {"~Datei",
       {{cmd::kEditorNew, "~Neu"},
        {cmd::kLoadEditorFile, "~Laden"},
        {cmd::kEditorSave, "~Speichern"},
        {cmd::kEditorSaveAs, "S~peichern als"},
        {0, nullptr},
        {cmd::kEditorInfo, "~Info"}}},
      {"~Edit",
       {{cmd::kEditorSendBuffer, "Buffer versenden"},
        {cmd::kEditorSendBlock, "~Block versenden"},
        {0, nullptr},
        {cmd::kEditorBlockToClipboard, "Block \x10 ~Clipboard"},
        {cmd::kEditorPaste, "Block ~einfügen"},
        {0, nullptr},
        {cmd::kEditorSaveBlock, "Block ~speichern"},
        {cmd::kEditorPrintBlock, "Block ~drucken"}}},
      {"~Einstellungen",
       {{cmd::kEditorWordWrap, "~Wordwrap"},
        {cmd::kEditorStatusLine, "~Statuszeile"},
        {cmd::kTextFont, "~Textfont"}}},
  };
  for (const auto& [title, items] : menus) {
    QMenu* menu = bar->addMenu(MenuText(title));
    // With the menu itself as context, the connection ends when the menu is destroyed.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [onMenuOpening] {
      if (onMenuOpening) onMenuOpening();
    });
    for (const Item& item : items) {
      QAction* action = AddItem(menu, item);
      // Separators get no connection, as 0 is not a command.
      if (item.id == 0) continue;
      // Qt flips the mark of a checkable action by itself when it is chosen, before the command
      // runs. The mark is thus only a display, to be set again from the real state when a menu
      // opens.
      if (item.id == cmd::kEditorWordWrap) action->setCheckable(true);
      // "~Statuszeile" has no function and stays disabled.
      if (item.id == cmd::kEditorStatusLine) action->setEnabled(false);
      // The id is captured by value, because `item` belongs to the local table, which is gone when
      // the user picks something.
      QObject::connect(action, &QAction::triggered, action, [onCommand, id = item.id] {
        if (onCommand) onCommand(id);
      });
    }
  }
}

// The returned actions are not needed here: QMenu reports a choice among them through its one
// triggered signal.
void BuildEditorPopupMenu(QMenu* menu) {
  menu->setObjectName(QString("PopupMenu%1").arg(kEditorPopupMenu));
  const Item items[] = {{cmd::kLoadEditorFile, "Datei ~laden"},
                        {cmd::kEditorSave, "Datei ~speichern"},
                        {cmd::kEditorInfo, "Datei-~Info"},
                        {0, nullptr},
                        {cmd::kEditorSendBuffer, "Buffer versenden"},
                        {cmd::kEditorSendBlock, "~Block versenden"},
                        {0, nullptr},
                        {cmd::kEditorBlockToClipboard, "Block \x10 ~Clipboard"},
                        {cmd::kEditorPaste, "Block ~einfügen"}};
  for (const Item& item : items) AddItem(menu, item);
}

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference. The function keys and Alt combinations include commands that have no item in the
// editor's menus, such as showing a session.
const std::vector<Accelerator>& EditorAccelerators() {
  static const std::vector<Accelerator> table = {
      {Qt::Key_F1, Qt::NoModifier, cmd::kShowSession1},
      {Qt::Key_F2, Qt::NoModifier, cmd::kShowSession2},
      {Qt::Key_F3, Qt::NoModifier, cmd::kShowSession3},
      {Qt::Key_F4, Qt::NoModifier, cmd::kShowSession4},
      {Qt::Key_F7, Qt::NoModifier, cmd::kShowMonitor},
      {Qt::Key_L, Qt::AltModifier, cmd::kLoadEditorFile},
      {Qt::Key_P, Qt::AltModifier, cmd::kProgramStatus},
      {Qt::Key_Q, Qt::AltModifier, cmd::kQrvMonitor},
      {Qt::Key_R, Qt::AltModifier, cmd::kCallsignList},
      {Qt::Key_H, Qt::AltModifier, cmd::kHostModeHelp},
      {Qt::Key_G, Qt::AltModifier, cmd::kSessionTiming},
      {Qt::Key_O, Qt::AltModifier, cmd::kConnectText},
      {Qt::Key_X, Qt::AltModifier, cmd::kExit},
      {Qt::Key_C, Qt::AltModifier, cmd::kConnect},
  };
  return table;
}

}  // namespace qvrx
