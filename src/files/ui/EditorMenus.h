// The editor's menu bar (resource 33), its popup menu (34) and its accelerator table (33). Every
// item and key hands its command id to one function; the editor window does the rest.
#pragma once

#include <QMenu>
#include <QMenuBar>
#include <functional>
#include <vector>

#include "control/ui/AcceleratorTable.h"

namespace qvrx {

inline constexpr int kEditorMenuBar = 33;
inline constexpr int kEditorPopupMenu = 34;

// Fills `bar` with "~Datei", "~Edit" and "~Einstellungen". `onMenuOpening` runs before one of
// them opens, so that the item states can be set first.
void BuildEditorMenuBar(QMenuBar* bar, std::function<void(int)> onCommand,
                        std::function<void()> onMenuOpening);
// Fills `menu` with the popup's items; its triggered signal carries the id in each action's data.
void BuildEditorPopupMenu(QMenu* menu);
// Accelerator table 33.
const std::vector<Accelerator>& EditorAccelerators();

}  // namespace qvrx
