// The popup menus of the channel windows as built from their resources: menu 31 for the
// sessions, 32 for the monitor, and the item each opens on.
#pragma once

#include <vector>

namespace qvrx {

struct ProgramState;

struct PopupItem {
  int id;                        // command id; a submenu without one has 0
  const char* text;              // UTF-8 with "~" for the mnemonic and \x10 for the arrow
  std::vector<PopupItem> items;  // the submenu's items, empty for a command
};

inline constexpr int kSessionPopupMenu = 31;
inline constexpr int kMonitorPopupMenu = 32;

// Menu 32 for the monitor (channel 0), menu 31 for a session.
const std::vector<PopupItem>& PopupMenuItems(int channel);

// The item the popup opens on: the monitor's "M~onitor aus" while MonitorOn is set, else
// "~Monitor an"; a session's "~Verbindung aufbauen" while disconnected, else "~Blockbefehle"
// when its view has a selection, else "Session-~Info".
int DefaultPopupItem(const ProgramState& state, int channel, bool hasSelection);

}  // namespace qvrx
