/*
 * Checks which menu items are enabled and which carry a check mark for a given program state. Each
 * table row starts from a fresh ProgramState and DialogFlags, lets its setup change them and hands
 * both to SetPopupMenuStates or SetMenuBarStates. The returned maps are reduced to sets of item
 * ids and compared whole, so an item that is added, dropped or switched without a change to the
 * tables fails. Beside the tables, the logfile items are followed through real opens and closes of
 * the file slot, and the editor's popup is compared with the editor's bar.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/ProgramState.h"
#include "session/Capture.h"
#include "session/Logfile.h"
#include "session/MenuStates.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

using Setup = std::function<void(ProgramState&, DialogFlags&)>;

// Every item the popup routine decides, so that each row checks all of them.
const std::vector<int> kPopupItems{
    cmd::kLogCreate,        cmd::kLogCreateFromCursor, cmd::kLogClose,       cmd::kConnect,
    cmd::kMonitorOn,        cmd::kMonitorOff,          cmd::kCommandInput,   cmd::kTextInput,
    cmd::kFileTransferMenu, cmd::kSendAscii,           cmd::kSendParameters, cmd::kBlockToClipboard,
    cmd::kBlockSave,        cmd::kBlockPrint,          cmd::kSounds,         cmd::kTextFont,
    cmd::kChannelInfo,      cmd::kRemoteAllowed,       cmd::kCharsetAuto,    cmd::kCharsetCp850,
    cmd::kCharsetCp437,     cmd::kCharsetLatin1,       cmd::kCharsetUtf8};

// An item missing from the map is missing here too and would pass as enabled; the tables therefore
// compare Keys() as well. With kConnect disabled and kSounds enabled the result is {kConnect}.
std::set<int> Disabled(const MenuStates& m) {
  std::set<int> out;
  for (const auto& [id, st] : m)
    if (!st.enabled) out.insert(id);
  return out;
}

std::set<int> Checked(const MenuStates& m) {
  std::set<int> out;
  for (const auto& [id, st] : m)
    if (st.checked) out.insert(id);
  return out;
}

std::set<int> Keys(const MenuStates& m) {
  std::set<int> out;
  for (const auto& [id, st] : m) out.insert(id);
  return out;
}

// The two sets are complete: an item not named in disabled has to be enabled. kCharsetAuto is the
// one exception in checked, since the loop over the rows adds it. The setup has to change the
// channel the row asks about, unless the row is about the influence of another channel.
struct PopupRow {
  std::string name;
  int channel;
  Setup setup;
  bool hasSelection;
  std::set<int> disabled;
  std::set<int> checked;
};

// Items that need the TNC, whatever else holds.
const std::set<int> kTncDown{cmd::kConnect,      cmd::kMonitorOn, cmd::kMonitorOff,
                             cmd::kCommandInput, cmd::kTextInput, cmd::kFileTransferMenu,
                             cmd::kSendAscii};

// Sets nothing else: the link state stays StatusUnknown, which counts as idle, and PortOpen stays
// false, which makes no difference to the popup's TNC items.
void TncUp(ProgramState& s) { s.TncSynced = true; }

TEST(PopupMenuStates, EveryRowOfTheTable) {
  const std::vector<PopupRow> rows = {
      {"TNC down, session idle",
       1,
       [](ProgramState&, DialogFlags&) {},
       false,
       {cmd::kConnect, cmd::kMonitorOn, cmd::kMonitorOff, cmd::kCommandInput, cmd::kTextInput,
        cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC down, session connected",
       2,
       [](ProgramState& s, DialogFlags&) { s.channels[2].LinkState = TncLinkState::kInfoTransfer; },
       false,
       {cmd::kConnect, cmd::kMonitorOn, cmd::kMonitorOff, cmd::kCommandInput, cmd::kTextInput,
        cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC up, session idle (unknown link state)",
       1,
       [](ProgramState& s, DialogFlags&) { TncUp(s); },
       false,
       {cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC up, session disconnected",
       3,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // Gives the same result as the unknown state above: a connect is possible, file transfer
         // and ASCII send are not.
         s.channels[3].LinkState = TncLinkState::kDisconnected;
       },
       false,
       {cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC up, session connected",
       1,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // Once connected, a further connect is refused, and file transfer and ASCII send are
         // allowed. kSendParameters stays off because no send is running yet.
         s.channels[1].LinkState = TncLinkState::kInfoTransfer;
       },
       false,
       {cmd::kConnect, cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard,
        cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC up, highest connected state",
       1,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // Upper end of the connected range: RejBothBusy is number 15 in the state names and gives
         // the same result as InfoTransfer, number 4, while StatusUnknown, number 16, counts as
         // idle. An upper limit one too low or one too high shows up in one of these rows.
         s.channels[1].LinkState = TncLinkState::kRejBothBusy;
       },
       false,
       {cmd::kConnect, cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard,
        cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"TNC up, link being set up (neither idle nor connected)",
       1,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // The connected range begins above this state, and idle does not include it, so kConnect
         // is off together with file transfer and ASCII send.
         s.channels[1].LinkState = TncLinkState::kLinkSetup;
       },
       false,
       {cmd::kConnect, cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters,
        cmd::kLogClose, cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"a send runs on this channel",
       4,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         s.channels[4].LinkState = TncLinkState::kInfoTransfer;
         // The running send turns kSendParameters on, and kTextInput and kSendAscii off, while the
         // file transfer menu stays enabled.
         s.channels[4].SendActive = true;
       },
       false,
       {cmd::kConnect, cmd::kTextInput, cmd::kSendAscii, cmd::kLogClose, cmd::kBlockToClipboard,
        cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"a send runs on another channel",
       1,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         s.channels[1].LinkState = TncLinkState::kInfoTransfer;
         // Channel 1 is asked about, so the result is that of a connected session without a send.
         s.channels[2].SendActive = true;
       },
       false,
       {cmd::kConnect, cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard,
        cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"an ASCII send dialog is open (other channel)",
       1,
       [](ProgramState& s, DialogFlags& d) {
         TncUp(s);
         s.channels[1].LinkState = TncLinkState::kInfoTransfer;
         // A send on this channel would turn kSendParameters on. It is off here, which shows that
         // the open dialog wins although it belongs to channel 2.
         s.channels[1].SendActive = true;
         d.AsciiDlgChannel = 2;
       },
       false,
       {cmd::kConnect, cmd::kTextInput, cmd::kFileTransferMenu, cmd::kSendAscii,
        cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard, cmd::kBlockSave,
        cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"an input dialog is open",
       2,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // The flag holds for the whole program, not for a channel. Both input items go off;
         // kConnect stays on because the session is idle.
         s.InputActive = true;
       },
       false,
       {cmd::kCommandInput, cmd::kTextInput, cmd::kFileTransferMenu, cmd::kSendAscii,
        cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard, cmd::kBlockSave,
        cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"the connect list is open",
       1,
       [](ProgramState& s, DialogFlags& d) {
         TncUp(s);
         d.ConnectListOpen = true;
       },
       false,
       {cmd::kConnect, cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters,
        cmd::kLogClose, cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"bells, font and information dialogs open",
       1,
       [](ProgramState& s, DialogFlags& d) {
         TncUp(s);
         // The three flags together take away kSounds, kTextFont and kChannelInfo and leave the
         // rest of the idle row as it was.
         d.BellsDlgOpen = d.FontDlgOpen = d.ChannelInfoOpen = true;
       },
       false,
       {cmd::kSounds, cmd::kTextFont, cmd::kChannelInfo, cmd::kFileTransferMenu, cmd::kSendAscii,
        cmd::kSendParameters, cmd::kLogClose, cmd::kBlockToClipboard, cmd::kBlockSave,
        cmd::kBlockPrint},
       {cmd::kRemoteAllowed}},
      {"a logfile is open, text selected",
       2,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // The taken slot swaps the logfile items: both create items go off and kLogClose comes
         // on. The selection of this row enables the three block items.
         s.channels[2].LogActive = true;
       },
       true,
       {cmd::kLogCreate, cmd::kLogCreateFromCursor, cmd::kFileTransferMenu, cmd::kSendAscii,
        cmd::kSendParameters},
       {cmd::kRemoteAllowed}},
      {"remote commands not allowed",
       3,
       [](ProgramState& s, DialogFlags&) {
         TncUp(s);
         // RemoteAllowed starts as true, hence the check mark in the other session rows.
         s.channels[3].RemoteAllowed = false;
       },
       false,
       {cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {}},
      {"monitor, TNC up",
       0,
       [](ProgramState& s, DialogFlags&) { TncUp(s); },
       false,
       {cmd::kFileTransferMenu, cmd::kSendAscii, cmd::kSendParameters, cmd::kLogClose,
        cmd::kBlockToClipboard, cmd::kBlockSave, cmd::kBlockPrint},
       {}},
  };
  for (const PopupRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto state = std::make_unique<ProgramState>();
    DialogFlags dialogs;
    row.setup(*state, dialogs);
    const MenuStates m = SetPopupMenuStates(*state, row.channel, dialogs, row.hasSelection);
    EXPECT_EQ(Keys(m), std::set<int>(kPopupItems.begin(), kPopupItems.end()));
    EXPECT_EQ(Disabled(m), row.disabled);
    std::set<int> checked = row.checked;
    checked.insert(cmd::kCharsetAuto);  // the charset "Auto" of every channel here
    EXPECT_EQ(Checked(m), checked);
  }
}

TEST(PopupMenuStates, TheChosenCharsetAloneIsChecked) {
  auto state = std::make_unique<ProgramState>();
  DialogFlags dialogs;
  const std::pair<Charset, int> choices[] = {{Charset::Cp850, cmd::kCharsetCp850},
                                             {Charset::Cp437, cmd::kCharsetCp437},
                                             {Charset::Latin1, cmd::kCharsetLatin1},
                                             {Charset::Utf8, cmd::kCharsetUtf8},
                                             {Charset::Auto, cmd::kCharsetAuto}};
  for (const auto& [charset, id] : choices) {
    state->channels[0].StationCharset = charset;
    const MenuStates m = SetPopupMenuStates(*state, 0, dialogs, false);
    std::set<int> charsetsChecked;
    // Counts through the command ids, which works as long as the five charset ids are consecutive
    // with kCharsetAuto first and kCharsetUtf8 last. at() throws if one of them is not in the map.
    for (int c = cmd::kCharsetAuto; c <= cmd::kCharsetUtf8; ++c) {
      EXPECT_TRUE(m.at(c).enabled);
      if (m.at(c).checked) charsetsChecked.insert(c);
    }
    EXPECT_EQ(charsetsChecked, std::set<int>{id});
  }
}

TEST(PopupMenuStates, TncDownLeavesOwnConditionsToTheOtherItems) {
  // Logfile, block, sounds, font and information items do not depend on the TNC.
  auto state = std::make_unique<ProgramState>();
  // Logfile open, font dialog open and text selected, with the TNC left down: kLogClose and the
  // block items must be on, kLogCreate and kTextFont off, for reasons of their own.
  state->channels[1].LogActive = true;
  DialogFlags dialogs;
  dialogs.FontDlgOpen = true;
  const std::set<int> disabled = Disabled(SetPopupMenuStates(*state, 1, dialogs, true));
  for (int id : kTncDown) EXPECT_TRUE(disabled.count(id)) << id;
  EXPECT_TRUE(disabled.count(cmd::kLogCreate));
  EXPECT_FALSE(disabled.count(cmd::kLogClose));
  EXPECT_FALSE(disabled.count(cmd::kBlockToClipboard));
  EXPECT_TRUE(disabled.count(cmd::kTextFont));
  EXPECT_FALSE(disabled.count(cmd::kSounds));
}

TEST(PopupMenuStates, TheLogfileItemsFollowTheFileSlotThroughItsLife) {
  // The slot is opened and closed by the routines that do it in the program: a logfile, a
  // failed open, a 7plus part started and ended by its marker lines.
  test::ScopedTempDir dir;
  auto state = std::make_unique<ProgramState>();
  state->settings.SevenPlusAutoSave = 1;
  state->settings.SevenPlusDir = ".";
  auto feed = [&](const std::string& text) {
    for (char ch : text) ScanReceivedChar(*state, 1, ch);
  };
  // slotTaken is what holds after run. The steps share one state and build on each other: the
  // close needs the open before it, and the stop line needs the part begun by the start line. They
  // cannot be reordered freely.
  struct Step {
    const char* name;
    std::function<void()> run;
    bool slotTaken;
  };
  const std::vector<Step> steps = {
      {"free at start", [] {}, false},
      {"logfile opened",
       [&] {
         state->channels[1].LogName = "S1.LOG";
         // An ASSERT in a lambda leaves the lambda, not the test; the checks after run() are still
         // made and report the slot as well.
         ASSERT_EQ(OpenLogSlot(*state, 1, false), 1);
       },
       true},
      {"logfile closed", [&] { EndCapture(*state, 1); }, false},
      {"open failed",
       [&] {
         state->channels[1].LogName = "fehlt/S1.LOG";
         // The directory does not exist, so the open fails and returns 0. The slot must not be
         // left marked as taken, or kLogCreate would stay disabled with no file open.
         ASSERT_EQ(OpenLogSlot(*state, 1, true), 0);
       },
       false},
      {"7plus part started", [&] { feed(" go_7+. 001 of 002 TEST.7PL 0000 (7PLUS)\r"); }, true},
      {"7plus part ended", [&] { feed(" stop_7+. (TEST.P01/02)\r"); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    EXPECT_EQ(state->channels[1].LogActive, step.slotTaken);
    const MenuStates m = SetPopupMenuStates(*state, 1, {}, false);
    EXPECT_EQ(m.at(cmd::kLogCreate).enabled, !step.slotTaken);
    EXPECT_EQ(m.at(cmd::kLogCreateFromCursor).enabled, !step.slotTaken);
    EXPECT_EQ(m.at(cmd::kLogClose).enabled, step.slotTaken);
    // The other channels' slots are their own.
    EXPECT_TRUE(SetPopupMenuStates(*state, 2, {}, false).at(cmd::kLogCreate).enabled);
  }
}

TEST(PopupMenuStates, ChannelOutsideTheRangeDecidesNothing) {
  auto state = std::make_unique<ProgramState>();
  // The valid channels run from 0, the monitor, to 4; 5 and -1 are the nearest values outside. An
  // empty map is returned, not one with everything disabled.
  EXPECT_TRUE(SetPopupMenuStates(*state, 5, {}, false).empty());
  EXPECT_TRUE(SetPopupMenuStates(*state, -1, {}, false).empty());
}

struct BarRow {
  std::string name;
  Setup setup;
  // In the rows the four values are, in order: word wrap on, text present, text selected, and text
  // in the clipboard. {false, true, true, false} meets what the items ask of text and selection,
  // but leaves kEditorPaste off.
  EditorFacts editor;
  std::set<int> controlDisabled;
  std::set<int> controlChecked;
  std::set<int> editorDisabled;
  std::set<int> editorChecked;
};

// kLinkStatusLine, kNoScrollInMenu, kKeepCursor and kAdifLog are in none of the disabled sets
// below: these switches stay available in each state the rows set up.
const std::set<int> kControlItems{cmd::kMenuTnc,        cmd::kMonitorOn,    cmd::kMonitorOff,
                                  cmd::kTncAnswer,      cmd::kStandardFont, cmd::kLinkStatusLine,
                                  cmd::kNoScrollInMenu, cmd::kKeepCursor,   cmd::kAdifLog};
const std::set<int> kEditorItems{cmd::kEditorWordWrap,  cmd::kEditorSave,
                                 cmd::kEditorSaveAs,    cmd::kEditorSendBuffer,
                                 cmd::kEditorSendBlock, cmd::kEditorPrintBlock,
                                 cmd::kEditorSaveBlock, cmd::kEditorBlockToClipboard,
                                 cmd::kEditorPaste,     cmd::kTextFont};
// Settings defaults: link-status line, NoScroll and the ADIF logbook on, KeepCursor off.
const std::set<int> kDefaultChecks{cmd::kLinkStatusLine, cmd::kNoScrollInMenu, cmd::kAdifLog};
// With no text, no selection and no clipboard text, 8 of the 10 editor items are off.
// kEditorWordWrap and kTextFont remain, as they need none of these.
const std::set<int> kEditorAllOff{cmd::kEditorSave,
                                  cmd::kEditorSaveAs,
                                  cmd::kEditorSendBuffer,
                                  cmd::kEditorSendBlock,
                                  cmd::kEditorPrintBlock,
                                  cmd::kEditorSaveBlock,
                                  cmd::kEditorBlockToClipboard,
                                  cmd::kEditorPaste};

// Meets the conditions the editor's send items share: port open, TNC in step and a session, not
// the monitor, as the current channel. The link state is left alone, so unlike the popup's
// kSendAscii these items do not ask for a connected session. Later rows break one condition at a
// time.
void ReadyToSend(ProgramState& s) {
  s.PortOpen = true;
  s.TncSynced = true;
  s.CurrentChannel = 2;
}

const EditorFacts kTextAndSelection{false, true, true, false};

TEST(MenuBarStates, EveryRowOfBothTables) {
  const std::vector<BarRow> rows = {
      {"port closed, nothing in the editor",
       [](ProgramState&, DialogFlags&) {},
       {},
       {cmd::kMenuTnc, cmd::kMonitorOn, cmd::kMonitorOff, cmd::kTncAnswer},
       kDefaultChecks,
       kEditorAllOff,
       {}},
      {"port open, TNC down",
       [](ProgramState& s, DialogFlags&) { s.PortOpen = true; },
       {},
       {cmd::kMonitorOn, cmd::kMonitorOff, cmd::kTncAnswer},
       kDefaultChecks,
       kEditorAllOff,
       {}},
      {"TNC up with an answer waiting",
       [](ProgramState& s, DialogFlags&) {
         s.PortOpen = true;
         s.TncSynced = true;
         // The waiting text is what enables kTncAnswer; the other rows leave it unset and have the
         // item disabled.
         s.AnswerText.Set("INVALID COMMAND");
       },
       {},
       {},
       kDefaultChecks,
       kEditorAllOff,
       {}},
      {"font dialog open",
       [](ProgramState& s, DialogFlags& d) {
         ReadyToSend(s);
         // One flag works in both bars: kStandardFont goes off in the control bar and kTextFont in
         // the editor bar.
         d.FontDlgOpen = true;
       },
       kTextAndSelection,
       {cmd::kTncAnswer, cmd::kStandardFont},
       kDefaultChecks,
       {cmd::kEditorPaste, cmd::kTextFont},
       {}},
      {"switches the other way round",
       [](ProgramState& s, DialogFlags&) {
         s.PortOpen = true;
         s.settings.LinkStatusLine = 0;
         s.settings.NoScrollInMenu = 0;
         s.settings.KeepCursor = 1;
         // The ADIF switch is a member of the state itself, not of settings. With it, all four
         // marks are the reverse of kDefaultChecks.
         s.WriteAdif = false;
       },
       {true, false, false, true},
       {cmd::kMonitorOn, cmd::kMonitorOff, cmd::kTncAnswer},
       {cmd::kKeepCursor},
       {cmd::kEditorSave, cmd::kEditorSaveAs, cmd::kEditorSendBuffer, cmd::kEditorSendBlock,
        cmd::kEditorPrintBlock, cmd::kEditorSaveBlock, cmd::kEditorBlockToClipboard},
       {cmd::kEditorWordWrap}},
      {"editor text, session current, TNC up",
       [](ProgramState& s, DialogFlags&) { ReadyToSend(s); },
       {false, true, false, false},
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSendBlock, cmd::kEditorPrintBlock, cmd::kEditorSaveBlock,
        cmd::kEditorBlockToClipboard, cmd::kEditorPaste},
       {}},
      {"editor text and selection, session current, TNC up",
       [](ProgramState& s, DialogFlags&) { ReadyToSend(s); },
       kTextAndSelection,
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorPaste},
       {}},
      {"monitor current",
       [](ProgramState& s, DialogFlags&) {
         ReadyToSend(s);
         // Sending needs a session, so both send items go off; print, save and copy work on the
         // editor's text alone and stay on.
         s.CurrentChannel = 0;
       },
       kTextAndSelection,
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSendBuffer, cmd::kEditorSendBlock, cmd::kEditorPaste},
       {}},
      {"TNC down",
       [](ProgramState& s, DialogFlags&) {
         ReadyToSend(s);
         s.TncSynced = false;
       },
       kTextAndSelection,
       {cmd::kMonitorOn, cmd::kMonitorOff, cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSendBuffer, cmd::kEditorSendBlock, cmd::kEditorPaste},
       {}},
      {"ASCII send dialog open",
       [](ProgramState& s, DialogFlags& d) {
         ReadyToSend(s);
         // Channel 3 is not the current one: an open ASCII send dialog blocks the editor's sending
         // even when it belongs to another channel.
         d.AsciiDlgChannel = 3;
       },
       kTextAndSelection,
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSendBuffer, cmd::kEditorSendBlock, cmd::kEditorPaste},
       {}},
      {"a send runs on the current channel",
       [](ProgramState& s, DialogFlags&) {
         ReadyToSend(s);
         s.channels[2].SendActive = true;
       },
       kTextAndSelection,
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSendBuffer, cmd::kEditorSendBlock, cmd::kEditorPaste},
       {}},
      {"a send runs on another channel",
       [](ProgramState& s, DialogFlags&) {
         ReadyToSend(s);
         // The send on channel 1 does not touch the current channel 2, so the row equals the one
         // with text and selection and no send.
         s.channels[1].SendActive = true;
       },
       kTextAndSelection,
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorPaste},
       {}},
      {"only the clipboard holds text",
       [](ProgramState& s, DialogFlags&) { ReadyToSend(s); },
       {false, false, false, true},
       {cmd::kTncAnswer},
       kDefaultChecks,
       {cmd::kEditorSave, cmd::kEditorSaveAs, cmd::kEditorSendBuffer, cmd::kEditorSendBlock,
        cmd::kEditorPrintBlock, cmd::kEditorSaveBlock, cmd::kEditorBlockToClipboard},
       {}},
  };
  for (const BarRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto state = std::make_unique<ProgramState>();
    DialogFlags dialogs;
    row.setup(*state, dialogs);
    const MenuBarStates bars = SetMenuBarStates(*state, dialogs, row.editor);
    EXPECT_EQ(Keys(bars.control), kControlItems);
    EXPECT_EQ(Disabled(bars.control), row.controlDisabled);
    EXPECT_EQ(Checked(bars.control), row.controlChecked);
    EXPECT_EQ(Keys(bars.editor), kEditorItems);
    EXPECT_EQ(Disabled(bars.editor), row.editorDisabled);
    EXPECT_EQ(Checked(bars.editor), row.editorChecked);

    // The editor's popup has five of these items and follows the same rules.
    const MenuStates popup = SetEditorPopupStates(*state, dialogs, row.editor);
    EXPECT_EQ(Keys(popup),
              (std::set<int>{cmd::kEditorSave, cmd::kEditorSendBuffer, cmd::kEditorSendBlock,
                             cmd::kEditorBlockToClipboard, cmd::kEditorPaste}));
    // Compares the whole state, enabled and checked, with the bar's entry for the same item. at()
    // throws for an item the bar does not have.
    for (const auto& [id, st] : popup) EXPECT_EQ(st, bars.editor.at(id)) << id;
  }
}

}  // namespace
}  // namespace qvrx
