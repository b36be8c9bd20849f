// The control window's main menu (resource 10) and its accelerator table 10. Every item and
// key hands its command id to one function; the control window does the rest.
//
//   BuildMainMenu(window->menuBar(), onCommand, [&] { ApplyMenuStates(bar, ...); });
//   new AcceleratorTable(window, ControlAccelerators(), onCommand);
#pragma once

#include <QList>
#include <QMenuBar>
#include <functional>
#include <vector>

#include "control/ui/AcceleratorTable.h"
#include "core/Commands.h"
#include "session/MenuStates.h"

class QAction;

namespace qvrx {

// Fills `bar` with the menus and items of the control window. `onCommand` gets the id of each
// chosen item; `onMenuOpening` runs whenever one of the menus is about to open, so that the
// item states can be refreshed first.
void BuildMainMenu(QMenuBar* bar, std::function<void(int)> onCommand,
                   std::function<void()> onMenuOpening = {});

// The accelerator table of the control window: exactly its 19 keys.
const std::vector<Accelerator>& ControlAccelerators();

// The command id an action carries (0 for separators and unnumbered submenus).
int CommandId(const QAction* action);
// Every action below `root` (a menu bar or a menu) with the id, submenus included.
QList<QAction*> MenuActions(const QWidget* root, int id);

// Enables, disables and checks the actions below `root` as `states` has them; items the
// states do not name are left alone.
void ApplyMenuStates(QWidget* root, const MenuStates& states);

}  // namespace qvrx
