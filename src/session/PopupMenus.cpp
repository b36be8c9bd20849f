/*
 * Holds the item trees of the session and monitor popups and picks the item each opens on. Small
 * builders supply the submenus both trees share, so a change there reaches both menus. The trees
 * are fixed; what is grey or checked is decided separately, by command id.
 */
#include "session/PopupMenus.h"

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "session/ChannelCommands.h"

namespace qvrx {

namespace {

std::vector<PopupItem> LogfileItems() {
  return {{cmd::kLogCreate, "~Anlegen", {}},
          {cmd::kLogCreateFromCursor, "Ab ~Cursor anlegen", {}},
          {cmd::kLogClose, "~Schließen", {}}};
}

std::vector<PopupItem> BlockItems() {
  return {{cmd::kBlockToClipboard, "Block \x10 ~Clipboard", {}},
          {cmd::kBlockSave, "Block ~speichern", {}},
          {cmd::kBlockPrint, "Block ~drucken", {}}};
}

// "Zeichensatz": the station's charset, the chosen one checked.
PopupItem CharsetItem() {
  return {0,
          "~Zeichensatz",
          {{cmd::kCharsetAuto, "~Auto", {}},
           {cmd::kCharsetCp850, "CP~850", {}},
           {cmd::kCharsetCp437, "CP~437", {}},
           {cmd::kCharsetLatin1, "~Latin-1", {}},
           {cmd::kCharsetUtf8, "~UTF-8", {}}}};
}

std::vector<PopupItem> BufferItems() {
  // The blank after \x10 also ends the escape: C is a hex digit, so without it the compiler would
  // read \x10C, which does not fit a char.
  return {{cmd::kBufferToClipboard, "Buffer \x10 Clipboard", {}},
          {cmd::kClearBuffer, "Buffer ~löschen", {}}};
}

}  // namespace

// Both trees are built on the first call and live until the program ends, so callers may keep the
// reference.
const std::vector<PopupItem>& PopupMenuItems(int channel) {
  static const std::vector<PopupItem> session{
      {cmd::kChannelInfo, "Session-~Info", {}},
      {cmd::kConnect, "~Verbindung aufbauen", {}},
      {cmd::kTextInput, "~Text eingeben", {}},
      {cmd::kCommandInput, "Befe~hl eingeben", {}},
      {0, "~Logfile", LogfileItems()},
      {cmd::kFileTransferMenu,
       "~Filetransfer",
       {{cmd::kSendAscii, "~Asciifile versenden", {}},
        {cmd::kSendParameters, "~Parameter ändern", {}}}},
      {0,
       "Ein~stellungen",
       {{cmd::kTextFont, "~Textfont", {}},
        {cmd::kSounds, "~Geräusche", {}},
        {cmd::kRemoteAllowed, "~Fernsteuern möglich", {}},
        CharsetItem()}},
      {cmd::kBlockMenu, "~Blockbefehle", BlockItems()},
      {0, "B~ufferbefehle", BufferItems()},
  };
  static const std::vector<PopupItem> monitor{
      {cmd::kChannelInfo, "Session-~Info", {}},
      {cmd::kMonitorOn, "~Monitor an", {}},
      {cmd::kMonitorOff, "M~onitor aus", {}},
      {cmd::kCommandInput, "Befe~hl eingeben", {}},
      {0, "~Logfile", LogfileItems()},
      {0,
       "Ein~stellungen",
       {{cmd::kTextFont, "~Textfont", {}}, {cmd::kSounds, "~Geräusche", {}}, CharsetItem()}},
      {cmd::kBlockMenu, "~Blockbefehle", BlockItems()},
      {0, "B~ufferbefehle", BufferItems()},
  };
  return channel == 0 ? monitor : session;
}

int DefaultPopupItem(const ProgramState& state, int channel, bool hasSelection) {
  if (channel == 0) return state.MonitorOn ? cmd::kMonitorOff : cmd::kMonitorOn;
  // Being disconnected outranks a selection: marked text in a disconnected session still opens on
  // kConnect. kBlockMenu names a submenu, which is why that one carries an id where others have 0.
  // Only channel 0 is handled before this indexing, so the caller must pass a valid channel.
  if (state.channels[channel].LinkState.load() == TncLinkState::kDisconnected) return cmd::kConnect;
  return hasSelection ? cmd::kBlockMenu : cmd::kChannelInfo;
}

}  // namespace qvrx
