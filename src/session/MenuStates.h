// Which menu items are enabled and checked at this moment: the popup menus of the monitor and
// session windows, the menu bars of the control window and the editor, and the editor's popup
// menu. Each routine gives the state of every item it decides; items it does not name keep the
// state of the menu as built (enabled, unchecked). The windows apply the result when a menu is
// about to open.
#pragma once

#include <map>

#include "core/Commands.h"
#include "core/SessionState.h"

namespace qvrx {

struct ProgramState;

struct MenuItemState {
  bool enabled = true;
  bool checked = false;
  bool operator==(const MenuItemState&) const = default;
};

// Command id -> state.
using MenuStates = std::map<int, MenuItemState>;

// What the editor's items depend on.
struct EditorFacts {
  bool wordWrap = false;
  bool hasText = false;
  bool hasSelection = false;
  bool clipboardHasText = false;
};

// The popup menu of channel 0..4, just before it pops up. `hasSelection`: the window's text
// view has a selection.
MenuStates SetPopupMenuStates(const ProgramState& state, int channel, const DialogFlags& dialogs,
                              bool hasSelection);

struct MenuBarStates {
  MenuStates control;  // the control window's menu bar
  MenuStates editor;   // the editor's menu bar
};
// Both menu bars together.
MenuBarStates SetMenuBarStates(const ProgramState& state, const DialogFlags& dialogs,
                               const EditorFacts& editor);

// The editor's popup menu, for the items it has.
MenuStates SetEditorPopupStates(const ProgramState& state, const DialogFlags& dialogs,
                                const EditorFacts& editor);

}  // namespace qvrx
