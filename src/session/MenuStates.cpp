/*
 * Turns the program state into enabled and checked flags per command id, for the channel popups,
 * the two menu bars and the editor popup. Each builder fills a fresh map and only reads the state
 * it is given, so a result is a snapshot to be built anew for the next menu. The editor popup
 * copies its flags from the menu bar builder, so one rule serves both.
 */
#include "session/MenuStates.h"

#include "core/ProgramState.h"
#include "session/ChannelCommands.h"

namespace qvrx {

namespace {

using namespace cmd;

MenuItemState Enabled(bool on) { return {on, false}; }

bool TncUp(const ProgramState& state) { return state.TncSynced.load(); }

// A range test on the order of TncLinkState, both ends included: adding or moving an enumerator
// between the two changes which items are offered.
bool Connected(TncLinkState linkState) {
  return linkState >= TncLinkState::kFrameReject && linkState <= TncLinkState::kRejBothBusy;
}

bool SendRuns(const ProgramState& state, int channel) {
  return channel >= 0 && channel < kChannels && state.channels[channel].SendActive;
}

// The editor items that hand text to the ASCII send of the current channel.
bool EditorMaySend(const ProgramState& state, const DialogFlags& dialogs) {
  // Channel 0, the monitor, takes no ASCII send, so both send items stay grey while it is current.
  const int ch = state.CurrentChannel;
  return ch >= 1 && ch < kChannels && TncUp(state) && dialogs.AsciiDlgChannel == 0 &&
         !SendRuns(state, ch);
}

}  // namespace

MenuStates SetPopupMenuStates(const ProgramState& state, int channel, const DialogFlags& dialogs,
                              bool hasSelection) {
  MenuStates m;
  // An unknown channel yields an empty map, which leaves the menu as built; the test must precede
  // the indexing below.
  if (channel < 0 || channel >= kChannels) return m;
  const ChannelState& c = state.channels[channel];
  const bool up = TncUp(state);
  // Read once, because the worker thread may store a new state meanwhile; the items below then all
  // judge the same value.
  const TncLinkState link = c.LinkState.load();
  const bool logActive = c.LogActive;
  const bool inputOpen = state.InputActive;
  const bool asciiDlgClosed = dialogs.AsciiDlgChannel == 0;
  const bool sendRuns = c.SendActive;

  m[kLogCreate] = Enabled(!logActive);
  m[kLogCreateFromCursor] = Enabled(!logActive);
  m[kLogClose] = Enabled(logActive);
  m[kConnect] = Enabled(up && !dialogs.ConnectListOpen && LinkIdle(link));
  m[kMonitorOn] = Enabled(up);
  m[kMonitorOff] = Enabled(up);
  m[kCommandInput] = Enabled(up && !inputOpen);
  m[kTextInput] = Enabled(up && !inputOpen && !sendRuns);
  // A running send does not grey this submenu, because kSendParameters inside it needs one: with
  // sendRuns true and no ASCII dialog open, kSendAscii is off and kSendParameters on.
  m[kFileTransferMenu] = Enabled(up && asciiDlgClosed && Connected(link));
  m[kSendAscii] = Enabled(up && Connected(link) && asciiDlgClosed && !sendRuns);
  m[kSendParameters] = Enabled(asciiDlgClosed && sendRuns);
  m[kBlockToClipboard] = Enabled(hasSelection);
  m[kBlockSave] = Enabled(hasSelection);
  m[kBlockPrint] = Enabled(hasSelection);
  m[kSounds] = Enabled(!dialogs.BellsDlgOpen);
  m[kTextFont] = Enabled(!dialogs.FontDlgOpen);
  m[kChannelInfo] = Enabled(!dialogs.ChannelInfoOpen);
  m[kRemoteAllowed] = {true, c.RemoteAllowed.load()};
  for (int i = 0; i < kCharsetCount; ++i)
    m[CommandForCharset(static_cast<Charset>(i))] = {true,
                                                     c.StationCharset == static_cast<Charset>(i)};
  return m;
}

MenuBarStates SetMenuBarStates(const ProgramState& state, const DialogFlags& dialogs,
                               const EditorFacts& editor) {
  MenuBarStates bars;
  const Settings& s = state.settings;
  MenuStates& c = bars.control;
  // An open port is enough here, while the monitor items ask for TncSynced: with the port open but
  // no sync, kMenuTnc is enabled and both of those are grey.
  c[kMenuTnc] = Enabled(state.PortOpen.load());
  c[kMonitorOn] = Enabled(TncUp(state));
  c[kMonitorOff] = Enabled(TncUp(state));
  c[kTncAnswer] = Enabled(!state.AnswerText.Get().empty());
  c[kStandardFont] = Enabled(!dialogs.FontDlgOpen);
  c[kLinkStatusLine] = {true, s.LinkStatusLine != 0};
  c[kNoScrollInMenu] = {true, s.NoScrollInMenu != 0};
  c[kKeepCursor] = {true, s.KeepCursor != 0};
  c[kAdifLog] = {true, state.WriteAdif};

  MenuStates& e = bars.editor;
  e[kEditorWordWrap] = {true, editor.wordWrap};
  e[kEditorSave] = Enabled(editor.hasText);
  e[kEditorSaveAs] = Enabled(editor.hasText);
  e[kEditorSendBuffer] = Enabled(editor.hasText && EditorMaySend(state, dialogs));
  e[kEditorSendBlock] = Enabled(editor.hasSelection && EditorMaySend(state, dialogs));
  e[kEditorPrintBlock] = Enabled(editor.hasSelection);
  e[kEditorSaveBlock] = Enabled(editor.hasSelection);
  e[kEditorBlockToClipboard] = Enabled(editor.hasSelection);
  e[kEditorPaste] = Enabled(editor.clipboardHasText);
  e[kTextFont] = Enabled(!dialogs.FontDlgOpen);
  return bars;
}

MenuStates SetEditorPopupStates(const ProgramState& state, const DialogFlags& dialogs,
                                const EditorFacts& editor) {
  // The popup has "Datei ~speichern", the two send items and the two clipboard items of the
  // menu bar; they follow the same rules.
  const MenuStates bar = SetMenuBarStates(state, dialogs, editor).editor;
  MenuStates m;
  // at() throws for an id that SetMenuBarStates leaves out of the editor map, so an id added here
  // needs a rule there first.
  for (int id :
       {kEditorSave, kEditorSendBuffer, kEditorSendBlock, kEditorBlockToClipboard, kEditorPaste})
    m[id] = bar.at(id);
  return m;
}

}  // namespace qvrx
