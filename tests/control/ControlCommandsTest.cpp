/*
 * Runs the control window's commands by number and checks where their effects land: in the window
 * fake's log, the recorded dialog calls, the boxes shown, the queued TNC frames or the program
 * state. The fixture builds the command's surroundings from fakes around one program state, and
 * Run passes them to RunControlCommand. The recorders gather entries until a test clears them, so
 * a test that runs several commands either clears between them or relies on the accumulated list.
 * Run's result tells whether the command number was recognised, not whether the command succeeded.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "control/ArrangeCommand.h"
#include "control/ControlCommands.h"
#include "core/Commands.h"
#include "core/ProgramState.h"
#include "core/TxFrameQueue.h"
#include "hostlink/FakeLine.h"
#include "hostlink/Port.h"
#include "hostlink/TncInit.h"
#include "platform/ComNames.h"
#include "session/LinkStatusLine.h"
#include "session/MenuStates.h"
#include "support/FakeWindows.h"
#include "support/QueueProbe.h"
#include "support/RecordingTones.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// The order of the members matters: the port, the TNC initialisation, the status line and the
// dialogs are built from *state, so state has to be declared before them. It is then also
// destroyed after them.
class ControlCommandsTest : public ::testing::Test {
 protected:
  ControlCommandsTest() {
    state->settings.EchoTncCommands = 0;
    state->settings.MyCall = "DL1ABC";
    state->settings.PortButton = 510;
    for (int win = 0; win < kWindows; ++win) windows.exists[win] = true;
    // The fixture keeps its own handle to the fake TNC, so a test can change the line's behaviour
    // later, as PortCommands does with failOpens.
    test::UseFakeLines(port, tnc);
  }

  bool Run(int command) {
    // The parts are put together anew for each call around the fixture's own objects, so settings
    // and flags a test changes between two runs count for the next command.
    return RunControlCommand(ControlParts{*state, prompts, tones, windows, port, tnc_init, links},
                             dialogs, command);
  }
  // "channel code text" of every queued frame.
  std::vector<std::string> Queued() { return test::TakeFrames(*state); }
  // "kind:title" of every box shown.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& s : prompts.shown) out.push_back(s.kind + ":" + s.title);
    return out;
  }
  // Computes the menu from the present state instead of reading a stored one. It therefore shows
  // what the menu should look like after a command, while the "menus" entry in calls shows that
  // the refresh was asked for.
  MenuItemState ControlMenuItem(int id) const {
    return SetMenuBarStates(*state, state->session.Dialogs, EditorFacts{}).control.at(id);
  }

  test::ScopedTempDir dir;
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  ScriptedPrompts prompts;
  RecordingTones tones;
  test::FakeWindows windows;
  ComNames names;
  Port port{*state, names};
  std::shared_ptr<test::FakeTnc> tnc = std::make_shared<test::FakeTnc>();
  TncInit tnc_init{*state, tones, prompts};
  test::ScriptedSessionWindows sessions;
  LinkStatusLine links{*state, tones, sessions};
  // The dialog font notes whether it was opened with FontDlgOpen set.
  struct Dialogs : test::RecordingControlDialogs {
    explicit Dialogs(const ProgramState& s) : state(s) {}
    void OpenStandardFont() override {
      // The flag has to be read during the call, because the command clears it again once the
      // dialog has returned; a check after Run could not see it.
      calls.push_back(state.session.Dialogs.FontDlgOpen ? "font (open)" : "font");
    }
    const ProgramState& state;
  } dialogs{*state};
  // Short names for the recorder's own members, not copies: clearing calls or setting
  // arrangeChoice acts on dialogs itself. They must stay declared after it.
  std::vector<std::string>& calls = dialogs.calls;
  int& arrangeChoice = dialogs.arrangeChoice;
};

// Both lists are compared whole and in order, so an empty list is a check too: the command must
// leave nothing there.
struct WindowCase {
  int command;
  std::vector<std::string> windowLog;  // what the window system was asked
  std::vector<std::string> calls;      // which dialogs opened, in order
};

TEST_F(ControlCommandsTest, WindowAndDialogCommandsReachTheirWindowsAndDialogs) {
  // Gives kCurrentChannel a window to find: with channel 3 current it has to log "Activate 3", the
  // same as kShowSession3. The window numbers in the table are 0 for the monitor, 1 to 4 for the
  // sessions and 6 for the editor.
  state->CurrentChannel = 3;
  const std::vector<WindowCase> cases = {
      {cmd::kExit, {}, {"close"}},
      {cmd::kShowSession1, {"Activate 1"}, {}},
      {cmd::kShowSession2, {"Activate 2"}, {}},
      {cmd::kShowSession3, {"Activate 3"}, {}},
      {cmd::kShowSession4, {"Activate 4"}, {}},
      {cmd::kShowMonitor, {"Activate 0"}, {}},
      {cmd::kShowEditor, {"Activate 6"}, {}},
      {cmd::kHideSession1, {"Hide 1"}, {"lower 1"}},
      {cmd::kHideSession2, {"Hide 2"}, {"lower 2"}},
      {cmd::kHideSession3, {"Hide 3"}, {"lower 3"}},
      {cmd::kHideSession4, {"Hide 4"}, {"lower 4"}},
      {cmd::kHideMonitor, {"Hide 0"}, {"lower 0"}},
      {cmd::kHideEditor, {"Hide 6"}, {"lower 6"}},
      {cmd::kClearMonitor, {}, {"post 0 " + std::to_string(cmd::kClearBuffer)}},
      {cmd::kClearSession1, {}, {"post 1 " + std::to_string(cmd::kClearBuffer)}},
      {cmd::kClearSession2, {}, {"post 2 " + std::to_string(cmd::kClearBuffer)}},
      {cmd::kClearSession3, {}, {"post 3 " + std::to_string(cmd::kClearBuffer)}},
      {cmd::kClearSession4, {}, {"post 4 " + std::to_string(cmd::kClearBuffer)}},
      {cmd::kTncAnswer, {}, {"answer"}},
      {cmd::kFinishInit, {}, {"init " + std::to_string(cmd::kFinishInit)}},
      {cmd::kResynchronise, {}, {"init " + std::to_string(cmd::kResynchronise)}},
      {cmd::kInitialiseTnc, {}, {"init " + std::to_string(cmd::kInitialiseTnc)}},
      {cmd::kSessionTiming, {}, {"timing"}},
      {cmd::kInputSettings, {}, {"input"}},
      {cmd::kProgramStatus, {}, {"status"}},
      {cmd::kCurrentChannel, {"Activate 3"}, {}},
      {cmd::kArrange, {}, {"arrange"}},  // a cancelled dialog arranges nothing
      {cmd::kSevenPlusParameters, {}, {"capture"}},
      {cmd::kStandardFont, {}, {"font (open)"}},  // FontDlgOpen is set while it runs
      {cmd::kProductInfo, {}, {"product"}},
      {cmd::kQrvMonitor, {}, {"qrv"}},
  };
  // The log and the calls are cleared for each case, but the boxes are not. A box shown by one
  // command therefore fails the later cases as well; the first failing trace names the culprit.
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.command);
    windows.log.clear();
    calls.clear();
    EXPECT_TRUE(Run(c.command));
    EXPECT_EQ(windows.log, c.windowLog);
    EXPECT_EQ(calls, c.calls);
    EXPECT_TRUE(prompts.shown.empty());
    EXPECT_TRUE(Queued().empty());
  }
}

TEST_F(ControlCommandsTest, TheArrangeDialogsChoiceIsApplied) {
  // Stands for the user's choice in the dialog. Left at its initial value it acts as a cancelled
  // dialog, which is how the table above expects no window steps from kArrange.
  arrangeChoice = arrange::kSideBySide;
  EXPECT_TRUE(Run(cmd::kArrange));
  EXPECT_EQ(calls, (std::vector<std::string>{"arrange"}));
  int placed = 0;
  // Searching backwards from position 0 can match only at the start, so this counts the steps that
  // begin with "Place". An entry such as "Activate 3" adds 0.
  for (const std::string& step : windows.log) placed += step.rfind("Place", 0) == 0 ? 1 : 0;
  EXPECT_GE(placed, 5);  // the channel windows at least
}

TEST_F(ControlCommandsTest, SwitchesToggleTheirSettingAndRefreshTheMenu) {
  struct Case {
    int command;
    // A pointer to member lets one loop check switches that are kept in different fields of
    // Settings.
    std::uint16_t Settings::*flag;
  };
  for (const Case c : {Case{cmd::kNoScrollInMenu, &Settings::NoScrollInMenu},
                       Case{cmd::kKeepCursor, &Settings::KeepCursor},
                       Case{cmd::kLinkStatusLine, &Settings::LinkStatusLine}}) {
    SCOPED_TRACE(c.command);
    // Two rounds test both directions without assuming a default: a setting that starts at 0 goes
    // to 1 and back to 0, one that starts on goes the other way.
    for (int round = 0; round < 2; ++round) {
      calls.clear();
      const bool before = state->settings.*c.flag != 0;
      EXPECT_EQ(ControlMenuItem(c.command).checked, before);
      EXPECT_TRUE(Run(c.command));
      EXPECT_EQ(state->settings.*c.flag != 0, !before);
      EXPECT_EQ(ControlMenuItem(c.command).checked, !before);
      EXPECT_EQ(calls.back(), "menus");
    }
  }
}

TEST_F(ControlCommandsTest, TheAdifSwitchTogglesAndRefreshesTheMenu) {
  // The expected values 0 and 1 below hold only from this starting point: the first run turns the
  // log off, the second turns it on again.
  ASSERT_TRUE(state->WriteAdif);  // on for a new station
  for (int expected : {0, 1}) {
    calls.clear();
    EXPECT_TRUE(Run(cmd::kAdifLog));
    EXPECT_EQ(state->WriteAdif, expected);
    EXPECT_EQ(ControlMenuItem(cmd::kAdifLog).checked, expected != 0);
    EXPECT_EQ(calls.back(), "menus");
  }
}

TEST_F(ControlCommandsTest, MonitorSwitchAndMyCallQueueTheirTncCommands) {
  struct Case {
    int command;
    std::vector<std::string> queued;
    int monitorOn;
  };
  // The scripted answer for the call sign input, needed by the last case.
  prompts.lineInputs = {"DB0XYZ"};
  // The order of the cases counts. Setting the call must leave MonitorOn alone, and the 1 expected
  // there is what kMonitorOn left behind.
  for (const Case& c :
       {Case{cmd::kMonitorOff, {"0 1 m n"}, 0}, Case{cmd::kMonitorOn, {"0 1 m usic"}, 1},
        Case{cmd::kSetMyCall, {"0 1 I DB0XYZ"}, 1}}) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(Run(c.command));
    // Reading the frames also empties the queue, so each case sees just its own. "0 1 m n" is
    // channel 0, code 1 and the text "m n".
    EXPECT_EQ(Queued(), c.queued);
    EXPECT_EQ(state->MonitorOn, c.monitorOn);
  }
  EXPECT_EQ(state->settings.MyCall, "DB0XYZ");
}

TEST_F(ControlCommandsTest, CommandsNeedingADataFileSayWhenItIsMissing) {
  struct Case {
    int command;
    const char* file;
    const char* text;
  };
  for (const Case& c :
       {Case{cmd::kCallsignList, "QVRX.USR",
             "Sorry - die Rufzeichen-Datei kann nicht geöffnet werden"},
        Case{cmd::kLogExtract, "QVRX.LOG", "Tut mir leid, diese Datei kann nicht geöffnet werden."},
        Case{cmd::kHostModeHelp, "HOSTMODE.HLP",
             "Tut mir leid, diese Datei kann nicht geöffnet werden."}}) {
    SCOPED_TRACE(c.file);
    prompts.shown.clear();
    EXPECT_TRUE(Run(c.command));
    // Stops the test here if the count is wrong, since the next checks index the first box.
    ASSERT_EQ(prompts.shown.size(), 1u);
    EXPECT_EQ(prompts.shown[0].title, c.file);
    EXPECT_EQ(prompts.shown[0].text, c.text);
    EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);

    // The stream is a temporary that ends with this statement, so the file is written and closed
    // before the command looks for it.
    std::ofstream(c.file) << "x\n";
    prompts.shown.clear();
    EXPECT_TRUE(Run(c.command));
    EXPECT_TRUE(prompts.shown.empty());
  }
  // Each dialog opens only once its file is there.
  EXPECT_EQ(calls, (std::vector<std::string>{"callsigns", "extract", "help"}));
}

TEST_F(ControlCommandsTest, TheDialogFontOpensOnlyWhileNoFontDialogIsOpen) {
  // An open font dialog owns the flag. The command must neither start a second dialog nor clear
  // the flag, yet it still counts as handled.
  state->session.Dialogs.FontDlgOpen = true;
  EXPECT_TRUE(Run(cmd::kStandardFont));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(state->session.Dialogs.FontDlgOpen);
  state->session.Dialogs.FontDlgOpen = false;
  EXPECT_TRUE(Run(cmd::kStandardFont));
  EXPECT_EQ(calls, std::vector<std::string>{"font (open)"});
  EXPECT_FALSE(state->session.Dialogs.FontDlgOpen);
}

TEST_F(ControlCommandsTest, LicenceInfoShowsTheDistributionTermsUnderTheProgramsName) {
  EXPECT_TRUE(Run(cmd::kLicenceInfo));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Message");
  EXPECT_EQ(prompts.shown[0].title, "Quorvex/2");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Information);
  EXPECT_NE(prompts.shown[0].text.find("ohne jede Gewähr"), std::string::npos);
}

TEST_F(ControlCommandsTest, ConnectTextNeedsAMyCallOfFourCharacters) {
  // The two sides of the limit: three characters bring the refusal box and no dialog, four bring
  // the dialog and no box.
  for (const char* call : {"DL1", "DL1A"}) {
    SCOPED_TRACE(call);
    state->settings.MyCall = call;
    prompts.shown.clear();
    calls.clear();
    EXPECT_TRUE(Run(cmd::kConnectText));
    if (std::string(call).size() < 4) {
      EXPECT_EQ(Boxes(), (std::vector<std::string>{"Message:Connect nicht möglich"}));
      EXPECT_TRUE(calls.empty());
    } else {
      EXPECT_TRUE(prompts.shown.empty());
      EXPECT_EQ(calls, std::vector<std::string>{"connect text"});
    }
  }
}

TEST_F(ControlCommandsTest, SavingReportsOnTheStatusLine) {
  // Buffers count as saved only when all five were written.
  for (int ch = 0; ch < 4; ++ch) state->channels[ch].TextCtl = &windows.text[ch];
  EXPECT_TRUE(Run(cmd::kSaveBuffers));
  EXPECT_NE(state->status.Text(), "Buffer gespeichert (0)");
  state->channels[4].TextCtl = &windows.text[4];
  EXPECT_TRUE(Run(cmd::kSaveBuffers));
  EXPECT_EQ(state->status.Text(), "Buffer gespeichert (0)");
  EXPECT_TRUE(Run(cmd::kSaveSettings));
  EXPECT_EQ(state->status.Text(), "Settings gespeichert (0)");
}

TEST_F(ControlCommandsTest, PortCommands) {
  EXPECT_TRUE(Run(cmd::kPortParameters));
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"PortParameters:Schnittstellenparameter einstellen"}));

  // A reset that opens the port tells so; the window is redrawn either way.
  prompts.shown.clear();
  EXPECT_TRUE(Run(cmd::kPortReset));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Information:Schnittstellen-Reset"}));
  // The calls have not been cleared since the start, so this also shows that the port parameters
  // went through the prompts and not through a recorded dialog.
  EXPECT_EQ(calls, (std::vector<std::string>{"redraw"}));

  tnc->failOpens = 1;
  prompts.shown.clear();
  calls.clear();
  EXPECT_TRUE(Run(cmd::kPortReset));
  // Rules out just the success box; whether the failed reset shows other boxes is left open.
  for (const auto& box : prompts.shown) EXPECT_NE(box.kind, "Information");
  EXPECT_EQ(calls, (std::vector<std::string>{"redraw"}));

  prompts.shown.clear();
  // Cleared first so that the last check proves the diagnostic itself sets the flag again.
  state->TncSynced = false;
  EXPECT_TRUE(Run(cmd::kPortDiagnostic));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Message:Diverse Info", "Message:Port-Info",
                                               "Message:MLE-Fontinfo"}));
  EXPECT_TRUE(state->TncSynced.load());
}

// With their files there, the list and the extract open their dialogs without a box, and the
// editor's load command goes to the editor.
TEST_F(ControlCommandsTest, TheCallsignListTheLogExtractAndTheEditorLoadOpenTheirDialogs) {
  std::ofstream("QVRX.USR") << "DB0XYZ\n";
  std::ofstream("QVRX.LOG") << "x\n";
  EXPECT_TRUE(Run(cmd::kCallsignList));
  EXPECT_TRUE(Run(cmd::kLogExtract));
  EXPECT_TRUE(Run(cmd::kLoadEditorFile));
  EXPECT_EQ(calls, (std::vector<std::string>{"callsigns", "extract", "editor"}));
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(ControlCommandsTest, CommandsWithoutEffectHereAndUnknownOnes) {
  // Known to the window, their dialogs live elsewhere or they do nothing here.
  for (int command : {cmd::kBlockToClipboard, cmd::kBackspace}) {
    SCOPED_TRACE(command);
    EXPECT_TRUE(Run(command));
  }
  // A named command can be unknown here too: kControlWindow returns false like the bare numbers,
  // whereas the two above return true although they do nothing.
  for (int command : {0, cmd::kControlWindow, 128, 165, 999}) {
    SCOPED_TRACE(command);
    EXPECT_FALSE(Run(command));
  }
  // Checked once after both loops: nothing was cleared, so a trace left by any of the seven runs
  // would show.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(windows.log.empty());
  EXPECT_TRUE(prompts.shown.empty());
  EXPECT_TRUE(Queued().empty());
}

}  // namespace
}  // namespace qvrx
