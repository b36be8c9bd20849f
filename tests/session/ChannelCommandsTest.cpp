// The channel windows' commands that need no window, their popup menus and default items.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Commands.h"
#include "core/MemoryTextView.h"
#include "core/ProgramState.h"
#include "platform/Tones.h"
#include "session/ChannelCommands.h"
#include "session/PopupMenus.h"
#include "support/ChannelCommandRig.h"
#include "support/FakeWindows.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Binary mode keeps CR and LF as they stand on disk, so the tests can compare line ends byte for
// byte. A file that cannot be opened gives an empty string, which then fails the comparison.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Fixture that replaces the parts behind the commands with hooks writing to one list, so a test
// can check both which part was reached and in what order. Run without a channel number works on
// channel 2, as results such as "font 2" show.
class ChannelCommandsTest : public test::ChannelCommandRig {
 protected:
  ChannelCommandsTest() {
    // Connecting is refused while the TNC is not synced, so the tests start synced.
    // ConnectFromTheList clears the flag to show that refusal.
    state.TncSynced = true;
    state.TxQueue.FullWaitMs = 1;
    for (int w = 0; w < kWindows; ++w) windows.exists[w] = true;
    commands.postToControl = [this](int c) { calls.push_back("control " + std::to_string(c)); };
    // The four hooks get the same recorder, told apart by the captured pointer. It is captured by
    // value because the loop variable is gone when the hook runs. The recorder notes MenuOpen and
    // AsciiDlgChannel during the call, since a flag that is set just while a dialog runs could not
    // be seen afterwards. The font command on channel 2 gives "font 2 menu 0 ascii 0".
    for (auto* hook : {&commands.changeSendParameters, &commands.textFont, &commands.sounds,
                       &commands.channelInfo}) {
      *hook = [this, hook](int ch) {
        calls.push_back(HookName(hook) + " " + std::to_string(ch) + " menu " +
                        std::to_string(state.channels[ch].MenuOpen) + " ascii " +
                        std::to_string(state.session.Dialogs.AsciiDlgChannel));
      };
    }
  }

  // Two std::function objects cannot be compared with each other, so the hook is recognised by its
  // address. Whatever matches none of the first three is reported as "info"; a further hook in the
  // constructor's list needs its own line here.
  std::string HookName(const std::function<void(int)>* hook) const {
    if (hook == &commands.changeSendParameters) return "params";
    if (hook == &commands.textFont) return "font";
    if (hook == &commands.sounds) return "sounds";
    return "info";
  }

  // Empties the transmit queue, so a second call returns just what was queued in between. A frame
  // becomes its channel, a space and its bytes, as in "1 c DB0ABC".
  std::vector<std::string> Frames() {
    std::vector<std::string> out;
    TxFrame f;
    while (state.TxQueue.Take(f))
      out.push_back(std::to_string(f.Channel) + " " + std::string(f.FrameBytes()));
    return out;
  }

  // Filled by the hooks and not cleared within a test, so an expected list covers everything since
  // the test began. Each test gets a fresh fixture and with it an empty list.
  std::vector<std::string> calls;
};

// Run returns true when the command was handled here and false when it is left to the caller. An
// unknown number such as 999 gives false too.
TEST_F(ChannelCommandsTest, ShowAndControlCommands) {
  for (int c : {cmd::kShowMonitor, cmd::kShowSession1, cmd::kShowSession2, cmd::kShowSession3,
                cmd::kShowSession4, cmd::kShowEditor, cmd::kControlWindow})
    EXPECT_TRUE(Run(c));
  // The numbers are window indexes, not command order: the editor is window 6 and the control
  // window 5, so the last two entries look swapped.
  EXPECT_EQ(windows.log,
            (std::vector<std::string>{"Activate 0", "Activate 1", "Activate 2", "Activate 3",
                                      "Activate 4", "Activate 6", "Activate 5"}));
  // These commands are not carried out here. They count as handled because their number is passed
  // on through postToControl.
  for (int c : {cmd::kLoadEditorFile, cmd::kCallsignList, cmd::kQrvMonitor, cmd::kConnectText,
                cmd::kSessionTiming, cmd::kProgramStatus, cmd::kHostModeHelp, cmd::kExit})
    EXPECT_TRUE(Run(c));
  EXPECT_EQ(calls, (std::vector<std::string>{"control " + std::to_string(cmd::kLoadEditorFile),
                                             "control " + std::to_string(cmd::kCallsignList),
                                             "control " + std::to_string(cmd::kQrvMonitor),
                                             "control " + std::to_string(cmd::kConnectText),
                                             "control " + std::to_string(cmd::kSessionTiming),
                                             "control " + std::to_string(cmd::kProgramStatus),
                                             "control " + std::to_string(cmd::kHostModeHelp),
                                             "control " + std::to_string(cmd::kExit)}));
  // The window runs these itself.
  for (int c : {cmd::kPopup, cmd::kCommandInput, cmd::kTextInput, cmd::kBlockToClipboard,
                cmd::kBufferToClipboard, 999})
    EXPECT_FALSE(Run(c));
}

// The first round opens each dialog, with channel info reached through two commands, which makes
// four entries. The second round runs with the open flags set and must add none, so the expected
// list is still those four.
TEST_F(ChannelCommandsTest, EntryPointsOfOtherPartsAndTheirOnceOnlyDialogs) {
  Run(cmd::kTextFont);
  Run(cmd::kSounds);
  Run(cmd::kChannelInfo);
  Run(cmd::kChannelInfoKey);
  state.session.Dialogs.FontDlgOpen = true;
  state.session.Dialogs.BellsDlgOpen = true;
  state.session.Dialogs.ChannelInfoOpen = true;
  Run(cmd::kTextFont);
  Run(cmd::kSounds);
  Run(cmd::kChannelInfo);
  EXPECT_EQ(calls, (std::vector<std::string>{"font 2 menu 0 ascii 0", "sounds 2 menu 0 ascii 0",
                                             "info 2 menu 0 ascii 0", "info 2 menu 0 ascii 0"}));
}

TEST_F(ChannelCommandsTest, MonitorSwitchAndRemoteToggle) {
  // With the command echo off, the test looks at the frames alone. Both switches send on channel 0
  // and are collected together below, in the order they were run.
  state.settings.EchoTncCommands = 0;
  Run(cmd::kMonitorOff, 0);
  EXPECT_FALSE(state.MonitorOn);
  Run(cmd::kMonitorOn, 0);
  EXPECT_TRUE(state.MonitorOn);
  EXPECT_EQ(Frames(), (std::vector<std::string>{"0 m n", "0 m usic"}));
  // The switch starts allowed, so the first run turns it off and the second on again. The
  // channel's live flag and the setting must change together, or the choice would differ after the
  // settings are loaded again. Channel 2 is checked to show that just the addressed channel
  // changes.
  EXPECT_TRUE(state.channels[3].RemoteAllowed.load());
  Run(cmd::kRemoteAllowed, 3);
  EXPECT_FALSE(state.channels[3].RemoteAllowed.load());
  // The switch is a setting: it reaches QVRX.INI with the others.
  EXPECT_EQ(state.settings.Channel[3].RemoteAllowed, 0);
  EXPECT_EQ(state.settings.Channel[2].RemoteAllowed, 1);
  Run(cmd::kRemoteAllowed, 3);
  EXPECT_TRUE(state.channels[3].RemoteAllowed.load());
  EXPECT_EQ(state.settings.Channel[3].RemoteAllowed, 1);
}

TEST_F(ChannelCommandsTest, CharsetCommandsChooseTheChannelsCharset) {
  ChannelState& c = state.channels[2];
  const std::pair<int, Charset> choices[] = {{cmd::kCharsetCp850, Charset::Cp850},
                                             {cmd::kCharsetCp437, Charset::Cp437},
                                             {cmd::kCharsetLatin1, Charset::Latin1},
                                             {cmd::kCharsetUtf8, Charset::Utf8},
                                             {cmd::kCharsetAuto, Charset::Auto}};
  for (const auto& [command, charset] : choices) {
    // Planted again for each choice because each run has to clear it. 0xC3 is the first byte of a
    // two-byte UTF-8 character; if it survived the switch, it would be joined to bytes that are
    // read under the new character set.
    c.AutoLineCharset = Charset::Cp850;  // a line half received under the old choice
    c.AutoTail = "\xC3";
    Run(command, 2);
    EXPECT_EQ(c.StationCharset, charset) << command;
    EXPECT_EQ(c.AutoLineCharset, Charset::Auto);
    EXPECT_EQ(c.AutoTail, "");
    // Checks the way back as well: the menu number found for a character set must be the command
    // that chose it.
    EXPECT_EQ(CommandForCharset(charset), command);
  }
  EXPECT_EQ(state.channels[1].StationCharset, Charset::Auto);  // the others keep theirs
  // The character set items of the popup menus end at 954, so 955 is the first number past them
  // and must give no character set rather than a default.
  EXPECT_EQ(CharsetForCommand(955), std::nullopt);
}

TEST_F(ChannelCommandsTest, ClearBufferAsksFirst) {
  view.SetText("alter Text");
  // The answers are used up in order: the first run is refused and must leave the text alone, the
  // second is confirmed and empties it.
  prompts.yesNo = {false, true};
  Run(cmd::kClearBuffer, 4);
  EXPECT_EQ(view.Text(), "alter Text");
  Run(cmd::kClearBuffer, 4);
  EXPECT_EQ(view.Text(), "");
  ASSERT_EQ(prompts.shown.size(), 2u);
  EXPECT_EQ(prompts.shown[0].title, "Session-Buffer 4 löschen");
  EXPECT_EQ(prompts.shown[0].text, "Soll der Session-Buffer wirklich gelöscht werden ?\n");
}

TEST_F(ChannelCommandsTest, SaveAndPrintBlockWriteTheSelectionWithCrLf) {
  // The text holds all three kinds of line end: CR LF, a lone CR and a lone LF. Each must come out
  // as one CR LF; treating the CR and LF of the first line separately would add an empty line
  // after "erste".
  view.SetText("erste\r\nzweite\rdritte\n");
  view.SetSelection(0, view.Length());
  prompts.files = {"BLOCK.TXT"};
  Run(cmd::kBlockSave);
  EXPECT_EQ(ReadFile("BLOCK.TXT"), "erste\r\nzweite\r\ndritte\r\n");
  EXPECT_EQ(prompts.shown.back().title, "Textblock speichern");
  EXPECT_FALSE(state.channels[2].MenuOpen);

  // Printing to a file name writes the file; to a printer name goes to the printer.
  std::vector<std::string> printed;
  // Stands in for the printer and keeps device and text together, so the test sees that the
  // printed text has the same converted line ends as the file.
  commands.printText = [&](const std::string& device, const std::string& text) {
    printed.push_back(device + ":" + text);
  };
  // One answer for each of the two print runs: the first takes the file path, the second the
  // printer path.
  prompts.fileNames = {"DRUCK.TXT", "lpt2"};
  Run(cmd::kBlockPrint);
  EXPECT_EQ(ReadFile("DRUCK.TXT"), "erste\r\nzweite\r\ndritte\r\n");
  Run(cmd::kBlockPrint);
  EXPECT_EQ(printed, std::vector<std::string>{"lpt2:erste\r\nzweite\r\ndritte\r\n"});
  // The accepted printer name is kept in the settings. The last check makes sure that printing did
  // not also leave a file of that name.
  EXPECT_EQ(state.settings.PrinterDevice, "lpt2");
  EXPECT_EQ(prompts.shown.back().title, "Block drucken");
  EXPECT_FALSE(std::ifstream("lpt2").good());
}

TEST_F(ChannelCommandsTest, ConnectFromTheList) {
  ChannelState& c = state.channels[1];
  int opened = 0;
  // The list returns true when an entry was chosen and hands back the command and its echo through
  // the references. Counting the openings lets the later refusals be proved by a number that stays
  // at 1.
  commands.connectList = [&](int ch, std::string& command, int& echo) {
    ++opened;
    EXPECT_EQ(ch, 1);
    EXPECT_TRUE(state.session.Dialogs.ConnectListOpen);  // marked open while it runs
    command = "c DB0ABC";
    echo = 0;
    return true;
  };
  // No connect file: its box.
  Run(cmd::kConnect, 1);
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "QVRX.CON");
  EXPECT_EQ(opened, 0);

  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the command looks for it.
  std::ofstream("QVRX.CON") << "x\r\n";
  c.CntLinkPoll = 0;
  Run(cmd::kConnect, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(state.session.Dialogs.ConnectListOpen);
  EXPECT_EQ(Frames(), std::vector<std::string>{"1 c DB0ABC"});
  // A connect command chosen from the list sets the same counters as one typed in the command
  // dialog: 5 here, and 45 for the link poll.
  EXPECT_EQ(c.CntDisableCTEXT, 5);
  EXPECT_EQ(c.CntLinkPoll, 45);

  // Nothing while connected, while the list is open or the TNC is down.
  c.LinkState = TncLinkState::kInfoTransfer;
  Run(cmd::kConnect, 1);
  // Each condition is undone before the next is set, so every refusal rests on one cause alone.
  c.LinkState = TncLinkState::kDisconnected;
  state.session.Dialogs.ConnectListOpen = true;
  Run(cmd::kConnect, 1);
  state.session.Dialogs.ConnectListOpen = false;
  state.TncSynced = false;
  Run(cmd::kConnect, 1);
  EXPECT_EQ(opened, 1);

  // Cancelled: nothing sent, but the link status is asked again soon.
  state.TncSynced = true;
  c.CntDisableCTEXT = 0;
  c.CntLinkPoll = 0;
  commands.connectList = [](int, std::string&, int&) { return false; };
  Run(cmd::kConnect, 1);
  EXPECT_TRUE(Frames().empty());
  EXPECT_EQ(c.CntDisableCTEXT, 0);
  EXPECT_EQ(c.CntLinkPoll, 45);
}

TEST_F(ChannelCommandsTest, AsciiSendChecksAndItsDialogFlag) {
  std::vector<std::string> sends;
  // The dialog flag is recorded while the send runs, where it must be 3. Once the commands have
  // finished it must be back at 0, or later dialogs would be held off.
  commands.sendAsciiFile = [&](int ch, const std::string& file) {
    sends.push_back(std::to_string(ch) + " " + file + " ascii " +
                    std::to_string(state.session.Dialogs.AsciiDlgChannel));
  };
  std::ofstream("TEXT.TXT") << "Hallo\r\n";
  prompts.files = {"FEHLT.TXT", "TEXT.TXT", ""};
  Run(cmd::kSendAscii, 3);  // a missing file: its box
  Run(cmd::kSendAscii, 3);
  Run(cmd::kSendAscii, 3);  // cancelled
  EXPECT_EQ(sends, std::vector<std::string>{"3 TEXT.TXT ascii 3"});
  EXPECT_EQ(state.session.Dialogs.AsciiDlgChannel, 0);
  const auto summary = prompts.Summary();
  EXPECT_NE(std::find(summary.begin(), summary.end(), "Message:FEHLT.TXT"), summary.end());
  EXPECT_EQ(prompts.shown[0].title, "ASCII-Datei versenden");

  // While a send runs: no new one, but its parameters.
  state.channels[3].SendActive = true;
  // A valid file name is waiting, so a send that was wrongly let through would succeed and raise
  // the count above 1.
  prompts.files = {"TEXT.TXT"};
  Run(cmd::kSendAscii, 3);
  EXPECT_EQ(sends.size(), 1u);
  // Three tries, one entry: the first runs because a send is active and no dialog is open, the
  // second is stopped by the dialog of channel 1, the third by the missing send.
  Run(cmd::kSendParameters, 3);
  state.session.Dialogs.AsciiDlgChannel = 1;
  Run(cmd::kSendParameters, 3);
  state.session.Dialogs.AsciiDlgChannel = 0;
  state.channels[3].SendActive = false;
  Run(cmd::kSendParameters, 3);
  EXPECT_EQ(calls, std::vector<std::string>{"params 3 menu 0 ascii 3"});
}

// --- Popup menus -------------------------------------------------------------------------------

std::vector<std::string> Flatten(const std::vector<PopupItem>& items,
                                 const std::string& prefix = "") {
  // Walks the menu depth first: an item comes before its submenu, whose items are indented by two
  // more spaces. The result shows order, number, text and nesting in one comparable list.
  std::vector<std::string> out;
  for (const PopupItem& i : items) {
    out.push_back(prefix + std::to_string(i.id) + " " + i.text);
    for (const std::string& s : Flatten(i.items, prefix + "  ")) out.push_back(s);
  }
  return out;
}

// The items both popup menus end with: the character sets, block and buffer commands.
const std::vector<std::string> kCharsetsBlocksBuffers{
    "  0 ~Zeichensatz",       "    950 ~Auto",
    "    951 CP~850",         "    952 CP~437",
    "    953 ~Latin-1",       "    954 ~UTF-8",
    "201 ~Blockbefehle",      "  145 Block \x10 ~Clipboard",
    "  170 Block ~speichern", "  171 Block ~drucken",
    "0 B~ufferbefehle",       "  172 Buffer \x10 Clipboard",
    "  168 Buffer ~löschen",
};

TEST(PopupMenus, SessionMenu31AndMonitorMenu32) {
  struct Case {
    int channel;
    // Ends inside the settings submenu, whose character set entry is the first, indented line of
    // the shared tail. The tail must therefore follow directly.
    std::vector<std::string> head;  // the items up to the character sets
  };
  const Case cases[] = {
      {1,
       {"112 Session-~Info", "198 ~Verbindung aufbauen", "196 ~Text eingeben",
        "194 Befe~hl eingeben", "0 ~Logfile", "  105 ~Anlegen", "  106 Ab ~Cursor anlegen",
        "  109 ~Schließen", "215 ~Filetransfer", "  107 ~Asciifile versenden",
        "  108 ~Parameter ändern", "0 Ein~stellungen", "  184 ~Textfont", "  183 ~Geräusche",
        "  203 ~Fernsteuern möglich"}},
      {0,
       {"112 Session-~Info", "191 ~Monitor an", "192 M~onitor aus", "194 Befe~hl eingeben",
        "0 ~Logfile", "  105 ~Anlegen", "  106 Ab ~Cursor anlegen", "  109 ~Schließen",
        "0 Ein~stellungen", "  184 ~Textfont", "  183 ~Geräusche"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected = c.head;
    expected.insert(expected.end(), kCharsetsBlocksBuffers.begin(), kCharsetsBlocksBuffers.end());
    EXPECT_EQ(Flatten(PopupMenuItems(c.channel)), expected) << "channel " << c.channel;
  }
}

TEST(PopupMenus, DefaultItems) {
  ProgramState state;
  state.MonitorOn = true;
  // For channel 0 the default is the opposite of the present state: switch off while the monitor
  // is on, switch on while it is off.
  EXPECT_EQ(DefaultPopupItem(state, 0, true), cmd::kMonitorOff);
  state.MonitorOn = false;
  EXPECT_EQ(DefaultPopupItem(state, 0, false), cmd::kMonitorOn);
  state.channels[2].LinkState = TncLinkState::kDisconnected;
  EXPECT_EQ(DefaultPopupItem(state, 2, true), cmd::kConnect);
  state.channels[2].LinkState = TncLinkState::kInfoTransfer;
  // On a channel that is not disconnected the last argument decides: true gives the block menu,
  // false the channel info.
  EXPECT_EQ(DefaultPopupItem(state, 2, true), cmd::kBlockMenu);
  EXPECT_EQ(DefaultPopupItem(state, 2, false), cmd::kChannelInfo);
  state.channels[2].LinkState = TncLinkState::kStatusUnknown;  // unknown is not disconnected
  EXPECT_EQ(DefaultPopupItem(state, 2, false), cmd::kChannelInfo);
}

}  // namespace
}  // namespace qvrx
