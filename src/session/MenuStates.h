// Which menu items are enabled and checked at this moment: the popup menus of the monitor and
// session windows, the menu bars of the control window and the editor, and the editor's popup
// menu. Each routine gives the state of every item it decides; items it does not name keep the
// state of the menu as built (enabled, unchecked). The windows apply the result when a menu is
// about to open.
#pragma once

#include <map>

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

// Command ids of the items decided here.
namespace menu {
// Popup menus of the channel windows.
inline constexpr int kLogCreate = 105;
inline constexpr int kLogCreateFromCursor = 106;
inline constexpr int kLogClose = 109;
inline constexpr int kConnect = 198;
inline constexpr int kMonitorOn = 191;
inline constexpr int kMonitorOff = 192;
inline constexpr int kCommandInput = 194;
inline constexpr int kTextInput = 196;
inline constexpr int kFileTransfer = 215;
inline constexpr int kSendAscii = 107;
inline constexpr int kSendParameters = 108;
inline constexpr int kBlockToClipboard = 145;
inline constexpr int kBlockSave = 170;
inline constexpr int kBlockPrint = 171;
inline constexpr int kSounds = 183;
inline constexpr int kTextFont = 184;
inline constexpr int kChannelInfo = 112;
inline constexpr int kRemoteAllowed = 203;
// Control window menu bar.
inline constexpr int kTncMenu = 190;
inline constexpr int kTncAnswer = 187;
inline constexpr int kStandardFont = 175;
inline constexpr int kLinkStatusLine = 200;
inline constexpr int kNoScrollInMenu = 173;
inline constexpr int kKeepCursor = 174;
inline constexpr int kAdifLog = 116;  // "A~DIF-Logbuch schreiben" beside the log extract
// Editor menu bar and popup menu.
inline constexpr int kEditorWordWrap = 306;
inline constexpr int kEditorSave = 301;
inline constexpr int kEditorSaveAs = 302;
inline constexpr int kEditorSendBuffer = 308;
inline constexpr int kEditorSendBlock = 313;
inline constexpr int kEditorPrintBlock = 305;
inline constexpr int kEditorSaveBlock = 312;
inline constexpr int kEditorBlockToClipboard = 309;
inline constexpr int kEditorPaste = 310;
}  // namespace menu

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
