// The bells dialog 514, the QRV monitor dialog 646 and the channel information 608: their
// texts and controls, and what the sounds do after the choices are stored.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "control/PollClock.h"
#include "core/MemoryTextView.h"
#include "core/PollState.h"
#include "core/ProgramState.h"
#include "core/RxRing.h"
#include "hostlink/QrvCheck.h"
#include "session/Fetch.h"
#include "session/LinkStatusLine.h"
#include "session/ui/BellDialog.h"
#include "session/ui/ChannelInfoDialog.h"
#include "session/ui/QrvMonitorDialog.h"
#include "support/GuiTestSupport.h"
#include "support/RecordingLinkEvents.h"
#include "support/RecordingTones.h"
#include "support/ScriptedFetchTaps.h"
#include "support/ScriptedPrompts.h"
#include "support/ScriptedWindows.h"

namespace qvrx {
namespace {

using ToneList = std::vector<std::pair<int, int>>;

// A window that needs no popup count, because these tests look at the tones alone.
class Frame : public FetchFrame {
 public:
  bool visible = true;
  bool FrameVisible() const override { return visible; }
  void PopUpWindow() override { visible = true; }
};

// Follows each setting from the dialog to its effect: a dialog stores the choice, then a fetch,
// the poll clock or the QRV check runs on the same state and the recorded tones show what became
// of it.
class SoundDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }

  // Received text on `channel`, moved into a view by the fetch; the tones it played.
  ToneList Receive(int channel, const std::string& text, bool hidden = false) {
    for (char ch : text) WriteRBuf(*state, channel, ch, 0);
    RecordingTones heard;
    // View, window and recorder are new on each call, so the result holds only the tones of this
    // text.
    MemoryTextView view;
    Frame frame;
    frame.visible = !hidden;
    test::ScriptedFetchTaps hooks(*state);
    // Replaces the scan of received characters by nothing, as only the sounds matter here.
    hooks.scanReceivedChar = [](int, char) {};
    FetchText(*state, channel, view, frame, heard, hooks);
    return heard.Played();
  }

  // Held by pointer so that a test can swap in a fresh state halfway.
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  RecordingTones tones;
};

// The slider counts in steps of 20 ms: 80 ms stands at 4, and the top position 19 is 380 ms.
TEST_F(SoundDialogsTest, BellDialogShowsTheChannelsSwitches) {
  ChannelState& c = state->channels[2];
  c.BellMs = 80;
  c.ClickOnRx = 1;
  c.PopupBeep = 0;
  c.ConnectBell = 1;
  BellDialog dialog(*state, tones, 2);
  EXPECT_EQ(dialog.windowTitle(), "Klingeleinstellungen");
  // Building the dialog is enough to set the flag, even without OpenBellDialog.
  EXPECT_TRUE(state->session.Dialogs.BellsDlgOpen);
  EXPECT_EQ(dialog.Slider()->minimum(), 0);
  EXPECT_EQ(dialog.Slider()->maximum(), 19);
  EXPECT_EQ(dialog.Slider()->value(), 4);
  EXPECT_EQ(dialog.DurationLabel()->text(), "Klingeldauer: 80 ms");
  EXPECT_EQ(dialog.Box(BellDialog::kClickOnRx)->text(), "Klick beim &Textempfang");
  EXPECT_EQ(dialog.Box(BellDialog::kPopupBeep)->text(), "&Pieps beim Session-Popup ");
  EXPECT_EQ(dialog.Box(BellDialog::kConnectBell)->text(), "&Connect-Klingel ");
  EXPECT_TRUE(dialog.Box(BellDialog::kClickOnRx)->isChecked());
  EXPECT_FALSE(dialog.Box(BellDialog::kPopupBeep)->isChecked());
  EXPECT_TRUE(dialog.Box(BellDialog::kConnectBell)->isChecked());
  EXPECT_EQ(dialog.Button(BellDialog::kTest)->text(), "Test Ctrl-&G");
  EXPECT_EQ(dialog.Button(BellDialog::kEnter)->text(), "&Eingabe");
  EXPECT_EQ(dialog.Button(BellDialog::kCancel)->text(), "&Abbruch");
}

// The dialog lives in an inner block so that the checks after it see the state once it is gone,
// with the open flag cleared. Enter writes the duration both to the running channel and to the
// settings.
TEST_F(SoundDialogsTest, TheSliderSetsTheBellThatTheTestAndACtrlGPlay) {
  state->channels[1].BellMs = 80;
  {
    BellDialog dialog(*state, tones, 1);
    dialog.Slider()->setValue(19);
    EXPECT_EQ(dialog.DurationLabel()->text(), "Klingeldauer: 380 ms");
    dialog.Button(BellDialog::kTest)->click();
    // The test button plays the slider's current position, not the stored 80 ms, since nothing has
    // been accepted yet.
    EXPECT_EQ(tones.Played(), (ToneList{{1000, 380}}));
    dialog.Button(BellDialog::kEnter)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_FALSE(state->session.Dialogs.BellsDlgOpen);
  EXPECT_EQ(state->channels[1].BellMs, 380);
  EXPECT_EQ(state->settings.Channel[1].BellMs, 380);
  // With the click off, the list can hold only the bells, one for each Ctrl-G.
  state->channels[1].ClickOnRx = 0;
  // The space after \x07 ends the escape; without it, "da" would be read as more hex digits.
  EXPECT_EQ(Receive(1, "Hallo\x07 da\x07\r"), (ToneList{{1000, 380}, {1000, 380}}));
}

// Zero means no tone at all, neither from the test button nor from a received Ctrl-G, rather than
// a tone of 0 ms.
TEST_F(SoundDialogsTest, SliderAtZeroIsBellOffAndACtrlGIsSilent) {
  state->channels[1].BellMs = 80;
  {
    BellDialog dialog(*state, tones, 1);
    dialog.Slider()->setValue(0);
    EXPECT_EQ(dialog.DurationLabel()->text(), "Klingel aus");
    // Unticked, or the fetch would play its click and the list would not be empty.
    dialog.Box(BellDialog::kClickOnRx)->setChecked(false);
    dialog.Button(BellDialog::kTest)->click();
    dialog.Button(BellDialog::kEnter)->click();
  }
  EXPECT_TRUE(tones.Played().empty());
  EXPECT_EQ(state->channels[1].BellMs, 0);
  EXPECT_EQ(Receive(1, "Ring\x07\x07\r"), ToneList{});
}

// A stored 1000 ms is 50 steps, beyond the slider, which stands at its end. Label, test button and
// Enter go on using 1000 until the slider is moved; taking the value from the slider position on
// Enter would shorten the bell to 380 ms.
TEST_F(SoundDialogsTest, CancelKeepsTheStoredSwitchesAndAStoredLongBellStays) {
  state->channels[3].BellMs = 1000;  // beyond the slider, from the settings file
  state->channels[3].ConnectBell = 1;
  {
    BellDialog dialog(*state, tones, 3);
    EXPECT_EQ(dialog.Slider()->value(), 19);
    EXPECT_EQ(dialog.DurationLabel()->text(), "Klingeldauer: 1000 ms");
    dialog.Button(BellDialog::kTest)->click();
    dialog.Box(BellDialog::kConnectBell)->setChecked(false);
    dialog.Button(BellDialog::kCancel)->click();
  }
  EXPECT_EQ(tones.Played(), (ToneList{{1000, 1000}}));
  EXPECT_EQ(state->channels[3].BellMs, 1000);
  EXPECT_EQ(state->channels[3].ConnectBell, 1);
  {
    // Accepted without moving the slider, the stored duration stays.
    BellDialog dialog(*state, tones, 3);
    dialog.Button(BellDialog::kEnter)->click();
  }
  EXPECT_EQ(state->channels[3].BellMs, 1000);
  EXPECT_EQ(state->settings.Channel[3].BellMs, 1000);
}

// Runs once with both boxes ticked and once with both unticked, and expects either the full tone
// sequence or silence.
TEST_F(SoundDialogsTest, PopupBeepAndConnectBellFollowTheStoredBoxes) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    // A fresh state for each pass keeps the first choices out of the second. The channel has to
    // take over its settings explicitly, as the new state is set up here by hand.
    state = std::make_unique<ProgramState>();
    state->channels[4].TakeSettings(state->settings.Channel[4]);
    {
      BellDialog dialog(*state, tones, 4);
      // Bell and click are switched off so that the popup beep is the only sound the fetch could
      // make.
      dialog.Slider()->setValue(0);
      dialog.Box(BellDialog::kClickOnRx)->setChecked(false);
      dialog.Box(BellDialog::kPopupBeep)->setChecked(on);
      dialog.Box(BellDialog::kConnectBell)->setChecked(on);
      dialog.Button(BellDialog::kEnter)->click();
    }
    const ToneList popup{{2000, 60}, {2100, 60}};
    EXPECT_EQ(Receive(4, "text\r", /*hidden=*/true), on ? popup : ToneList{});

    // The clock gets a recorder of its own, so its tones are not mixed with those of the dialog.
    RecordingTones clockTones;
    ScriptedPrompts prompts;
    test::ScriptedSessionWindows linkWindows;
    test::ScriptedClockWindows clockWindows;
    LinkStatusLine links(*state, clockTones, linkWindows);
    PollClock clock(*state, clockTones, prompts, links, clockWindows);
    state->channels[4].ConnectStatusText.Set("(4) CONNECTED to DB0XYZ");
    // Text and change kind together announce a connect; the clock picks them up on its ticks and
    // plays the bell.
    state->channels[4].ConnectStatusChanged = ConnectStatusChange::kLinkMessage;
    // Runs one tick more than a full second.
    for (int i = 0; i <= kTicksPerSecond; ++i) clock.PollClockTick();
    const ToneList bell{{500, 30}, {1000, 30}, {500, 30}, {1000, 30}, {500, 30}, {1000, 30}};
    EXPECT_EQ(clockTones.Played(), on ? bell : ToneList{});
  }
}

// One flag serves all channels: while the dialog for channel 1 is open, asking for channel 2 gives
// a null pointer, which callers have to expect.
TEST_F(SoundDialogsTest, TheBellDialogOpensOnlyOnce) {
  QWidget owner;
  BellDialog* first = OpenBellDialog(*state, tones, 1, &owner);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(OpenBellDialog(*state, tones, 2, &owner), nullptr);
  // The dialog deletes itself some time after closing. The guarded pointer turns null when that
  // happens, whereas first would be left dangling and must not be used again.
  QPointer<BellDialog> watch(first);
  first->Button(BellDialog::kCancel)->click();
  // Waiting also runs the event loop, which the delayed deletion needs.
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
  EXPECT_FALSE(state->session.Dialogs.BellsDlgOpen);
  BellDialog* again = OpenBellDialog(*state, tones, 2, &owner);
  ASSERT_NE(again, nullptr);
  again->close();
}

// A slot can be ticked only if its text has at least five characters. "DL1A" is stored as enabled
// but has four, so its box appears disabled and unticked; "DB0ABC" with six keeps its tick.
TEST_F(SoundDialogsTest, QrvDialogShowsTheWatchList) {
  Settings& s = state->settings;
  s.QrvCall = {"fm NOCALL", "DL1A", "", "DB0ABC", "x"};
  s.QrvEnabled = {1, 1, 0, 1, 0};
  s.QrvShowInTitle = 1;
  s.QrvBeep = 0;
  QrvMonitorDialog dialog(s);
  EXPECT_EQ(dialog.windowTitle(), "QRV-Monitor");
  const char* texts[] = {"Nr.&1", "Nr.&2", "Nr.&3", "Nr.&4", "Nr.&5"};
  const bool usable[] = {true, false, false, true, false};
  const bool ticked[] = {true, false, false, true, false};
  for (int slot = 0; slot < 5; ++slot) {
    SCOPED_TRACE(slot);
    QCheckBox* box = dialog.Box(QrvMonitorDialog::kEnabled[slot]);
    EXPECT_EQ(box->text(), texts[slot]);
    EXPECT_EQ(dialog.Entry(QrvMonitorDialog::kCalls[slot])->text().toStdString(), s.QrvCall[slot]);
    EXPECT_EQ(box->isEnabled(), usable[slot]);
    EXPECT_EQ(box->isChecked(), ticked[slot]);
  }
  EXPECT_EQ(dialog.Box(QrvMonitorDialog::kShowInTitle)->text(), "Anzeige im &Monitortitel");
  EXPECT_EQ(dialog.Box(QrvMonitorDialog::kBeep)->text(), "QRV-&Pieps");
  EXPECT_TRUE(dialog.Box(QrvMonitorDialog::kShowInTitle)->isChecked());
  EXPECT_FALSE(dialog.Box(QrvMonitorDialog::kBeep)->isChecked());
  EXPECT_EQ(dialog.Button(QrvMonitorDialog::kEnter)->text(), "&Eingabe");
  EXPECT_EQ(dialog.Button(QrvMonitorDialog::kCancel)->text(), "&Abbruch");
}

// The box follows each change of the text: with four characters it loses its tick and is disabled.
TEST_F(SoundDialogsTest, AFourCharacterCallCannotBeActivated) {
  Settings& s = state->settings;
  s.QrvCall = {"DL1AAA", "", "", "", ""};
  s.QrvEnabled = {1, 0, 0, 0, 0};
  QrvMonitorDialog dialog(s);
  QLineEdit* call = dialog.Entry(QrvMonitorDialog::kCalls[0]);
  QCheckBox* box = dialog.Box(QrvMonitorDialog::kEnabled[0]);
  call->setText("DL1A");
  EXPECT_FALSE(box->isEnabled());
  EXPECT_FALSE(box->isChecked());
  // Qt lets a program tick a disabled box, so the dialog has to clear it again itself.
  box->setChecked(true);  // as a program might; the next change takes it back
  call->setText("DL1");
  EXPECT_FALSE(box->isChecked());
  // Five characters are the shortest text that enables the box.
  call->setText("DL1AB");
  EXPECT_TRUE(box->isEnabled());
  EXPECT_FALSE(box->isChecked()) << "a box enabled again is not ticked by itself";
}

// Only the comparison ignores case: the call stays in the settings as typed, in lower case, and
// still matches the upper-case monitor header.
TEST_F(SoundDialogsTest, ALowerCaseCallStoredInTheDialogIsHeardInUpperCase) {
  Settings& s = state->settings;
  s.QrvCall = {"fm NOCALL", "", "", "", ""};
  s.QrvEnabled = {0, 0, 0, 0, 0};
  s.QrvShowInTitle = 0;
  s.QrvBeep = 0;
  {
    QrvMonitorDialog dialog(s);
    dialog.Entry(QrvMonitorDialog::kCalls[2])->setText("fm dl1aaa");
    dialog.Box(QrvMonitorDialog::kEnabled[2])->setChecked(true);
    dialog.Box(QrvMonitorDialog::kShowInTitle)->setChecked(true);
    dialog.Box(QrvMonitorDialog::kBeep)->setChecked(true);
    dialog.Button(QrvMonitorDialog::kEnter)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(s.QrvCall[2], "fm dl1aaa");
  EXPECT_EQ(s.QrvEnabled[2], 1);
  RecordingLinkEvents events;
  QrvCheck(s, "fm DL1AAA to CQ via DB0ABC ctl UI^ pid F0", events, tones);
  // The event counts slots from 1, so index 2 is reported as 3.
  EXPECT_EQ(events.Calls(), std::vector<std::string>{"QrvMatch 3"});
  EXPECT_EQ(tones.Played(), (ToneList{{1200, 40}, {2400, 40}}));
  QrvCheck(s, "fm DL1BBB to CQ ctl UI^", events, tones);
  // The size is still 1 because the recorder keeps the first match and the other station adds
  // none.
  EXPECT_EQ(events.Calls().size(), 1u);

  // "Abbruch" stores nothing.
  {
    QrvMonitorDialog dialog(s);
    dialog.Box(QrvMonitorDialog::kEnabled[2])->setChecked(false);
    dialog.Button(QrvMonitorDialog::kCancel)->click();
  }
  EXPECT_EQ(s.QrvEnabled[2], 1);
}

// A new state with only the poll level set shows the placeholder texts in brackets, so no line is
// left empty.
TEST_F(SoundDialogsTest, ChannelInfoOfAnIdleSession) {
  state->channels[2].PollState = PollLevel::kStandby;
  ChannelInfoDialog dialog(*state, 2);
  EXPECT_EQ(dialog.windowTitle(), "Session-Info für Kanal 2");
  EXPECT_TRUE(state->session.Dialogs.ChannelInfoOpen);
  EXPECT_TRUE(dialog.Group(ChannelInfoDialog::kLinkGroup)->isEnabled());
  EXPECT_EQ(dialog.Group(ChannelInfoDialog::kLinkGroup)->title(), "Link-Status");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kLinkStatus)->text(), "0 0 0 0 0 16");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kPollState)->text(), "Standby");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kRxFrame)->text(), "0 Bytes");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kLogLine)->text(), "[Logging inaktiv]");
  EXPECT_EQ(dialog.Group(ChannelInfoDialog::kLogGroup)->title(), "Logfile");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kCaptureLine)->text(), "[derzeit kein GoText / 7plus]");
  EXPECT_EQ(dialog.Line(ChannelInfoDialog::kSendLine)->text(), "[Versenden inaktiv]");
  EXPECT_EQ(dialog.Group(ChannelInfoDialog::kSendGroup)->title(), "ASCII-Sendfile");
  EXPECT_EQ(dialog.ContinueButton()->text(), "&Weiter");
  // The timer runs from construction, so the display keeps up with the channel without any call
  // from outside.
  EXPECT_TRUE(dialog.RefreshTimer().isActive());
  EXPECT_EQ(dialog.RefreshTimer().interval(), 500);
}

// Opens the dialog first and changes the channel afterwards, so new text can come only from a
// refresh.
TEST_F(SoundDialogsTest, ChannelInfoFollowsACaptureALogfileAndASendWhileItIsOpen) {
  QWidget owner;
  ChannelInfoDialog* dialog = OpenChannelInfoDialog(*state, 1, &owner);
  ASSERT_NE(dialog, nullptr);
  // Refused although it asks for another channel: only one such dialog can be open at a time.
  EXPECT_EQ(OpenChannelInfoDialog(*state, 3, &owner), nullptr);
  QLabel* capture = dialog->Line(ChannelInfoDialog::kCaptureLine);

  ChannelState& c = state->channels[1];
  // All fields are set before the event loop runs again, so one refresh picks them up together. It
  // is therefore enough to wait for the capture line and then check the others at once.
  c.SevenPlusActive = true;
  c.SevenPlusPart = 3;
  c.SevenPlusParts = 7;
  c.PollState = PollLevel::kBusy;
  c.RxFrameLen = 255;
  c.LinkStatusText.Set("2 0 1 0 0 4");
  c.LogActive = true;
  c.LogName = "/home/op/dl1aaa.log";
  c.LogBytes = 512;
  c.SendActive = true;
  c.SendName = "bake.txt";
  // The timer, not this test, brings the new state in.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return capture->text() == "7plus-Speicherung: Datei Nr. 3 von 7"; }, 5000));
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kPollState)->text(), "Busy");
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kRxFrame)->text(), "255 Bytes");
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kLinkStatus)->text(), "2 0 1 0 0 4");
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kLogLine)->text(), "/home/op/dl1aaa.log");
  EXPECT_EQ(dialog->Group(ChannelInfoDialog::kLogGroup)->title(), "Logfile (derzeit: 512 Bytes)");
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kSendLine)->text(), "bake.txt");

  // Swaps one kind of capture for the other and stops the log in the same step. The log line goes
  // back to its placeholder, but the group title keeps the last byte count.
  c.SevenPlusActive = false;
  c.GoTextActive = true;
  c.LogActive = false;
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return capture->text() == "GoText-Speicherung läuft."; }, 5000));
  EXPECT_EQ(dialog->Line(ChannelInfoDialog::kLogLine)->text(), "[Logging inaktiv]");
  EXPECT_EQ(dialog->Group(ChannelInfoDialog::kLogGroup)->title(), "Logfile (derzeit: 512 Bytes)")
      << "the group keeps its last title";

  // Escape closes the dialog and it deletes itself later, so dialog is not touched after the key
  // press.
  QPointer<ChannelInfoDialog> watch(dialog);
  QTest::keyClick(dialog, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
  EXPECT_FALSE(state->session.Dialogs.ChannelInfoOpen);
}

// Channel 0 is the monitor. In Qt, a disabled group box also disables the widgets inside it, so
// the status line is greyed out with its group.
TEST_F(SoundDialogsTest, ChannelInfoOfTheMonitorHasNoLinkStatus) {
  ChannelInfoDialog dialog(*state, 0);
  EXPECT_EQ(dialog.windowTitle(), "Session-Info für Kanal 0");
  EXPECT_FALSE(dialog.Group(ChannelInfoDialog::kLinkGroup)->isEnabled());
  EXPECT_FALSE(dialog.Line(ChannelInfoDialog::kLinkStatus)->isEnabled());
}

TEST_F(SoundDialogsTest, EachDialogIsWideEnoughForItsTitle) {
  BellDialog bells(*state, tones, 1);
  QrvMonitorDialog qrv(state->settings);
  ChannelInfoDialog info(*state, 4);
  // The list type is written out because the three pointers have different types and braces alone
  // would not settle on a common one.
  for (QDialog* d : std::initializer_list<QDialog*>{&bells, &qrv, &info}) {
    SCOPED_TRACE(d->windowTitle().toStdString());
    QFont bold = d->font();
    bold.setBold(true);
    // Takes the larger of size hint and minimum size, since a dialog opens no narrower than its
    // minimum. The title is measured in bold, usually the wider form, with 100 pixels added.
    EXPECT_GT(d->sizeHint().expandedTo(d->minimumSize()).width(),
              QFontMetrics(bold).horizontalAdvance(d->windowTitle()) + 100);
  }
}

}  // namespace
}  // namespace qvrx
