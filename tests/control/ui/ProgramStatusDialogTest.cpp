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
  std::function<EditorStatus()> editorSource = [this] { return editor; };
};

QString Text(ProgramStatusDialog& d, int id) {
  QLabel* line = d.Line(id);
  return line ? line->text() : QStringLiteral("<missing %1>").arg(id);
}

TEST_F(ProgramStatusDialogTest, ShowsTheStateAtOpening) {
  state->channels[1].ConnectStatusText.Set("(1) CONNECTED to DB0ABC \x81");  // cp850 ü
  state->channels[2].LinkStatusText.Set("0 0 0 0 0 4");
  state->channels[3].LogActive = true;
  state->channels[3].LogName = "/home/dl1abc/qso.log";
  state->channels[4].SendActive = true;
  state->channels[4].SendName = "EDTX4.$$$";
  state->channels[0].PollState = PollLevel::kBusy;
  state->channels[3].PollState = PollLevel::kStandby;
  state->TncSynced = true;
  editor = {"BRIEF.TXT", true};

  ProgramStatusDialog d(*state, editorSource);
  EXPECT_EQ(d.windowTitle(), "Quorvex/2 - Programmstatus");
  EXPECT_EQ(Text(d, 570), QString::fromUtf8("(1) CONNECTED to DB0ABC ü"));
  EXPECT_EQ(Text(d, 571), "(2) UNKNOWN");
  EXPECT_EQ(Text(d, 572), "(3) UNKNOWN");
  EXPECT_EQ(Text(d, 682), "(4) UNKNOWN");
  EXPECT_EQ(Text(d, 657), "0 0 0 0 0 16");
  EXPECT_EQ(Text(d, 658), "0 0 0 0 0 4");
  EXPECT_EQ(Text(d, 664), "0 0 0 0 0 16");
  EXPECT_EQ(Text(d, 665), "0 0 0 0 0 16");
  for (int id : {584, 580, 581, 592}) EXPECT_EQ(Text(d, id), "-") << id;
  EXPECT_EQ(Text(d, 591), "/home/dl1abc/qso.log");
  EXPECT_EQ(Text(d, 583), "BRIEF.TXT");
  for (int id : {662, 663, 666}) EXPECT_EQ(Text(d, id), "-") << id;
  EXPECT_EQ(Text(d, 667), "EDTX4.$$$");
  EXPECT_EQ(Text(d, 634), "Busy");
  EXPECT_EQ(Text(d, 635), "Aktiv");
  EXPECT_EQ(Text(d, 636), "Aktiv");
  EXPECT_EQ(Text(d, 680), "Standby");
  EXPECT_EQ(Text(d, 681), "Standby");
  EXPECT_TRUE(d.Box(660)->isChecked());
  EXPECT_TRUE(d.Box(661)->isChecked());
  EXPECT_EQ(d.Box(660)->text(), "Hostmodus");
  EXPECT_EQ(d.Box(661)->text(), QString::fromUtf8("geändert"));
  ASSERT_NE(d.Group(502), nullptr);
  EXPECT_EQ(d.Group(502)->title(), "Link-Status");
  EXPECT_TRUE(d.Group(502)->isEnabled());
}

TEST_F(ProgramStatusDialogTest, RefreshesEveryHalfSecondAndKeepsEndedFiles) {
  state->channels[1].LogActive = true;
  state->channels[1].LogName = "S1.LOG";
  state->channels[2].SendActive = true;
  state->channels[2].SendName = "BAKE.TXT";
  ProgramStatusDialog d(*state, editorSource);
  EXPECT_EQ(d.Timer().interval(), 500);
  EXPECT_TRUE(d.Timer().isActive());
  EXPECT_EQ(Text(d, 583), "-");  // no editor file yet
  EXPECT_FALSE(d.Box(660)->isChecked());

  // The logfile and the send end, other things change.
  state->channels[1].LogActive = false;
  state->channels[2].SendActive = false;
  state->channels[2].SendName.clear();
  state->channels[2].ConnectStatusText.Set("(2) DISCONNECTED fm DB0ABC");
  state->channels[4].PollState = PollLevel::kBusy;
  state->TncSynced = true;
  editor = {"NONAME.TXT", false};

  // The dialog's own timer brings the change in.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Text(d, 571) == "(2) DISCONNECTED fm DB0ABC"; }, 5000))
      << Text(d, 571).toStdString();
  EXPECT_EQ(Text(d, 681), "Busy");
  EXPECT_TRUE(d.Box(660)->isChecked());
  EXPECT_EQ(Text(d, 583), "NONAME.TXT");
  EXPECT_FALSE(d.Box(661)->isChecked());
  EXPECT_EQ(Text(d, 580), "S1.LOG");    // kept after the logfile closed
  EXPECT_EQ(Text(d, 663), "BAKE.TXT");  // kept after the send ended
}

TEST_F(ProgramStatusDialogTest, NoLinkPollingDisablesTheLinkStatusGroup) {
  state->settings.LinkPollInterval = 0;
  ProgramStatusDialog d(*state, editorSource);
  EXPECT_FALSE(d.Group(502)->isEnabled());
  for (int id : {657, 658, 664, 665}) EXPECT_FALSE(d.Line(id)->isEnabled()) << id;
  EXPECT_TRUE(d.Line(570)->isEnabled());
}

TEST_F(ProgramStatusDialogTest, WeiterOrEscapeStopTheTimerAndClose) {
  ProgramStatusDialog d(*state, editorSource);
  auto* weiter = FindControl<QPushButton>(&d, 501);
  ASSERT_NE(weiter, nullptr);
  EXPECT_EQ(weiter->text(), "&Weiter");
  EXPECT_EQ(test::ExecWith(d, [&] { weiter->click(); }), 501);
  EXPECT_FALSE(d.Timer().isActive());

  ProgramStatusDialog esc(*state, editorSource);
  test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); });
  EXPECT_FALSE(esc.isVisible());
  EXPECT_FALSE(esc.Timer().isActive());
}

}  // namespace
}  // namespace qvrx
