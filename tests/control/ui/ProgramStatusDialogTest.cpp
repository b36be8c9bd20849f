/*
 * Checks a dialog that shows the running state of the program: connect, link, log, send and poll
 * lines for the channels, an editor line and two check boxes. The fixture keeps the program state
 * and an editor status. The dialog refers to the first directly and asks for the second through a
 * callback, so a test can change both while the dialog exists. A timer inside the dialog copies
 * such changes to the widgets, and the tests read them back by control id. Closing the dialog has
 * to stop that timer.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "control/ui/ProgramStatusDialog.h"
#include "core/ProgramState.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class ProgramStatusDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
  std::unique_ptr<ProgramState> state = std::make_unique<ProgramState>();
  EditorStatus editor;
  // The lambda captures the fixture and returns a copy of editor as it is at the time of the call,
  // so a later assignment to editor reaches the dialog at its next refresh.
  std::function<EditorStatus()> editorSource = [this] { return editor; };
};

// A missing line gives a text with its id instead of a null access, so the comparison fails with a
// readable message and the test goes on.
QString Text(ProgramStatusDialog& d, int id) {
  QLabel* line = d.Line(id);
  return line ? line->text() : QStringLiteral("<missing %1>").arg(id);
}

TEST_F(ProgramStatusDialogTest, ShowsTheStateAtOpening) {
  // The connect, link and send lines start at channel 1, so kConnectLines[0] shows channels[1].
  // The log and poll lines start at channel 0 and use the channel number as index.
  state->channels[1].ConnectStatusText.Set("(1) CONNECTED to DB0ABC \x81");  // cp850 ü
  state->channels[2].LinkStatusText.Set("0 0 0 0 0 4");
  state->channels[3].LogActive = true;
  state->channels[3].LogName = "/home/dl1abc/qso.log";
  state->channels[4].SendActive = true;
  state->channels[4].SendName = "EDTX4.$$$";
  // Channels 1, 2 and 4 are not set here. The poll checks below expect the levels a new
  // ProgramState gives them: Aktiv, Aktiv and Standby.
  state->channels[0].PollState = PollLevel::kBusy;
  state->channels[3].PollState = PollLevel::kStandby;
  state->TncSynced = true;
  editor = {"BRIEF.TXT", true};

  ProgramStatusDialog d(*state, editorSource);
  EXPECT_EQ(d.windowTitle(), "Quorvex/2 - Programmstatus");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kConnectLines[0]),
            QString::fromUtf8("(1) CONNECTED to DB0ABC ü"));
  // These texts come from the defaults of ProgramState, as the test sets a connect text for
  // channel 1 alone. The same holds for the link lines that end in 16.
  EXPECT_EQ(Text(d, ProgramStatusDialog::kConnectLines[1]), "(2) UNKNOWN");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kConnectLines[2]), "(3) UNKNOWN");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kConnectLines[3]), "(4) UNKNOWN");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLinkLines[0]), "0 0 0 0 0 16");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLinkLines[1]), "0 0 0 0 0 4");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLinkLines[2]), "0 0 0 0 0 16");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLinkLines[3]), "0 0 0 0 0 16");
  for (int id : {ProgramStatusDialog::kLogLines[0], ProgramStatusDialog::kLogLines[1],
                 ProgramStatusDialog::kLogLines[2], ProgramStatusDialog::kLogLines[4]})
    EXPECT_EQ(Text(d, id), "-") << id;
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLogLines[3]), "/home/dl1abc/qso.log");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kEditorLine), "BRIEF.TXT");
  for (int id : {ProgramStatusDialog::kSendLines[0], ProgramStatusDialog::kSendLines[1],
                 ProgramStatusDialog::kSendLines[2]})
    EXPECT_EQ(Text(d, id), "-") << id;
  EXPECT_EQ(Text(d, ProgramStatusDialog::kSendLines[3]), "EDTX4.$$$");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[0]), "Busy");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[1]), "Aktiv");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[2]), "Aktiv");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[3]), "Standby");
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[4]), "Standby");
  EXPECT_TRUE(d.Box(ProgramStatusDialog::kHostModeBox)->isChecked());
  EXPECT_TRUE(d.Box(ProgramStatusDialog::kChangedBox)->isChecked());
  EXPECT_EQ(d.Box(ProgramStatusDialog::kHostModeBox)->text(), "Hostmodus");
  EXPECT_EQ(d.Box(ProgramStatusDialog::kChangedBox)->text(), QString::fromUtf8("geändert"));
  ASSERT_NE(d.Group(ProgramStatusDialog::kLinkGroup), nullptr);
  EXPECT_EQ(d.Group(ProgramStatusDialog::kLinkGroup)->title(), "Link-Status");
  EXPECT_TRUE(d.Group(ProgramStatusDialog::kLinkGroup)->isEnabled());
}

TEST_F(ProgramStatusDialogTest, RefreshesEveryHalfSecondAndKeepsEndedFiles) {
  state->channels[1].LogActive = true;
  state->channels[1].LogName = "S1.LOG";
  state->channels[2].SendActive = true;
  state->channels[2].SendName = "BAKE.TXT";
  ProgramStatusDialog d(*state, editorSource);
  // The timer already runs after construction, although this test neither shows nor executes the
  // dialog.
  EXPECT_EQ(d.Timer().interval(), 500);
  EXPECT_TRUE(d.Timer().isActive());
  EXPECT_EQ(Text(d, ProgramStatusDialog::kEditorLine), "-");  // no editor file yet
  EXPECT_FALSE(d.Box(ProgramStatusDialog::kHostModeBox)->isChecked());

  // The logfile and the send end, other things change.
  state->channels[1].LogActive = false;
  // The send loses its name along with its flag, while the log above loses just the flag. For
  // BAKE.TXT to stay visible, the dialog must not simply copy the now empty name.
  state->channels[2].SendActive = false;
  state->channels[2].SendName.clear();
  state->channels[2].ConnectStatusText.Set("(2) DISCONNECTED fm DB0ABC");
  state->channels[4].PollState = PollLevel::kBusy;
  state->TncSynced = true;
  editor = {"NONAME.TXT", false};

  // The dialog's own timer brings the change in.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // qWaitFor runs the event loop, without which the timer could not fire, and returns as
        // soon as this holds. The limit of 5000 ms leaves room for about ten periods of 500 ms.
        return Text(d, ProgramStatusDialog::kConnectLines[1]) == "(2) DISCONNECTED fm DB0ABC";
      },
      5000))
      << Text(d, ProgramStatusDialog::kConnectLines[1]).toStdString();
  // There is no further wait from here on, so the checks rely on one refresh bringing all the
  // lines and boxes up to date together.
  EXPECT_EQ(Text(d, ProgramStatusDialog::kPollLines[4]), "Busy");
  EXPECT_TRUE(d.Box(ProgramStatusDialog::kHostModeBox)->isChecked());
  EXPECT_EQ(Text(d, ProgramStatusDialog::kEditorLine), "NONAME.TXT");
  EXPECT_FALSE(d.Box(ProgramStatusDialog::kChangedBox)->isChecked());
  EXPECT_EQ(Text(d, ProgramStatusDialog::kLogLines[1]), "S1.LOG");  // kept after the logfile closed
  EXPECT_EQ(Text(d, ProgramStatusDialog::kSendLines[1]), "BAKE.TXT");  // kept after the send ended
}

TEST_F(ProgramStatusDialogTest, NoLinkPollingDisablesTheLinkStatusGroup) {
  // The interval is set before the dialog is built because the checks follow at once, without
  // waiting for a timer refresh.
  state->settings.LinkPollInterval = 0;
  ProgramStatusDialog d(*state, editorSource);
  EXPECT_FALSE(d.Group(ProgramStatusDialog::kLinkGroup)->isEnabled());
  // Qt disables child widgets together with their parent, so lines inside the group follow it. The
  // connect line checked next shows that the rest of the dialog stays enabled.
  for (int id : ProgramStatusDialog::kLinkLines) EXPECT_FALSE(d.Line(id)->isEnabled()) << id;
  EXPECT_TRUE(d.Line(ProgramStatusDialog::kConnectLines[0])->isEnabled());
}

TEST_F(ProgramStatusDialogTest, WeiterOrEscapeStopTheTimerAndClose) {
  ProgramStatusDialog d(*state, editorSource);
  auto* weiter = FindControl<QPushButton>(&d, ProgramStatusDialog::kContinue);
  ASSERT_NE(weiter, nullptr);
  EXPECT_EQ(weiter->text(), "&Weiter");
  // The result is the id of the button, not a plain 1 for accepted.
  EXPECT_EQ(test::ExecWith(d, [&] { weiter->click(); }), ProgramStatusDialog::kContinue);
  EXPECT_FALSE(d.Timer().isActive());

  ProgramStatusDialog esc(*state, editorSource);
  // Escape may close the dialog without a click on the button, so stopping the timer must not
  // depend on that click.
  test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); });
  EXPECT_FALSE(esc.isVisible());
  EXPECT_FALSE(esc.Timer().isActive());
}

}  // namespace
}  // namespace qvrx
