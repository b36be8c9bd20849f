/*
 * Drives a dialog that edits three polling times for five channels plus one shared standby wait
 * time, and two optional switches. The fixture fills a Settings object with known values, and the
 * dialog works on that object by reference and on the switches by pointer. A test builds the
 * dialog, operates its widgets in the callback given to test::ExecWith, and reads the outcome from
 * its own variables once the dialog has closed. Leaving with Eingabe writes the entries back,
 * while Abbruch or Escape must leave the caller's data as it was.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include "control/SettingsDefaults.h"
#include "control/ui/PollTimingDialog.h"
#include "core/Settings.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class PollTimingDialogTest : public ::testing::Test {
 protected:
  PollTimingDialogTest() {
    // Qt needs its application object before a widget is created, so this comes ahead of the
    // dialogs built in the test bodies.
    test::EnsureApp();
    SetDefaults(settings, 1024, 768);
    // Distinct values, so that a spin button wired to the wrong field shows.
    for (int ch = 0; ch < 5; ++ch) {
      // Channel 4, for example, gets 14, 24 and 134. The standby values lie above 100, so a
      // standby button given the limit of the other two kinds would clamp them and fail the value
      // check.
      settings.Channel[ch].PollBusy = 10 + ch;
      settings.Channel[ch].PollActive = 20 + ch;
      settings.Channel[ch].PollStandby = 130 + ch;
    }
    settings.StandbyWaitSec = 77;
  }
  Settings settings;
};

TEST_F(PollTimingDialogTest, OpensWithTheCurrentValuesAndLimits) {
  PollTimingDialog d(settings);
  EXPECT_EQ(d.windowTitle(), "Polltiming der Session-Fenster");
  for (int ch = 0; ch < 5; ++ch) {
    SCOPED_TRACE(ch);
    QSpinBox* busy = d.Spin(PollTimingDialog::kBusyIds[ch]);
    QSpinBox* active = d.Spin(PollTimingDialog::kActiveIds[ch]);
    QSpinBox* standby = d.Spin(PollTimingDialog::kStandbyIds[ch]);
    ASSERT_TRUE(busy && active && standby);
    EXPECT_EQ(busy->value(), 10 + ch);
    EXPECT_EQ(active->value(), 20 + ch);
    EXPECT_EQ(standby->value(), 130 + ch);
    EXPECT_EQ(busy->minimum(), 1);
    EXPECT_EQ(busy->maximum(), 100);
    EXPECT_EQ(active->minimum(), 1);
    EXPECT_EQ(active->maximum(), 100);
    EXPECT_EQ(standby->minimum(), 1);
    EXPECT_EQ(standby->maximum(), 200);
  }
  QSpinBox* wait = d.Spin(PollTimingDialog::kStandbyWait);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->value(), 77);
  EXPECT_EQ(wait->minimum(), 1);
  EXPECT_EQ(wait->maximum(), 200);
  // Five channels with three times each plus the wait time make 16, so a stray extra spin button
  // fails here.
  EXPECT_EQ(d.findChildren<QSpinBox*>().size(), 16);
  auto* enter = FindControl<QPushButton>(&d, PollTimingDialog::kEnter);
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->text(), "&Eingabe");
  EXPECT_TRUE(enter->isDefault());
  EXPECT_EQ(FindControl<QPushButton>(&d, PollTimingDialog::kCancel)->text(), "&Abbruch");
}

TEST_F(PollTimingDialogTest, EingabeStoresAllSixteenValues) {
  PollTimingDialog d(settings);
  const int result = test::ExecWith(d, [&] {
    for (int ch = 0; ch < 5; ++ch) {
      d.Spin(PollTimingDialog::kBusyIds[ch])->setValue(1 + ch);
      d.Spin(PollTimingDialog::kActiveIds[ch])->setValue(50 + ch);
      d.Spin(PollTimingDialog::kStandbyIds[ch])->setValue(190 + ch);
    }
    // The wait time typed in and not yet confirmed by leaving the field.
    QSpinBox* wait = d.Spin(PollTimingDialog::kStandbyWait);
    // Typed keys need the focus, and selecting all makes the 3 replace the old 77. Inserted beside
    // it, the digit would give a number above the maximum of 200.
    wait->setFocus();
    wait->selectAll();
    test::TypeText(wait, "3");
    // Calling click() does not move the focus, so the wait field is still being edited when
    // Eingabe takes the values.
    FindControl<QPushButton>(&d, PollTimingDialog::kEnter)->click();
  });
  EXPECT_EQ(result, 1);
  for (int ch = 0; ch < 5; ++ch) {
    EXPECT_EQ(settings.Channel[ch].PollBusy, 1 + ch);
    EXPECT_EQ(settings.Channel[ch].PollActive, 50 + ch);
    EXPECT_EQ(settings.Channel[ch].PollStandby, 190 + ch);
  }
  EXPECT_EQ(settings.StandbyWaitSec, 3);
}

TEST_F(PollTimingDialogTest, AbbruchAndEscapeChangeNothing) {
  // A copy is needed because the dialog holds a reference to settings and could change it.
  const Settings before = settings;
  PollTimingDialog d(settings);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             // 99 is within the limits and differs from the 12 set by the fixture,
                             // so a value stored by mistake would show in the comparison.
                             d.Spin(PollTimingDialog::kBusyIds[2])->setValue(99);
                             FindControl<QPushButton>(&d, PollTimingDialog::kCancel)->click();
                           }),
            0);
  EXPECT_EQ(settings, before);

  PollTimingDialog e(settings);
  EXPECT_EQ(test::ExecWith(e,
                           [&] {
                             e.Spin(PollTimingDialog::kStandbyWait)->setValue(5);
                             // QDialog answers Escape by rejecting, which gives the same result 0
                             // as Abbruch.
                             test::SendKey(&e, Qt::Key_Escape);
                           }),
            0);
  EXPECT_EQ(settings, before);
}

TEST_F(PollTimingDialogTest, DatenSofortNachholenIsTakenOnlyByEingabe) {
  // The box is clicked once per case, so it ends up opposite to before. Eingabe therefore turns
  // true into false, while Abbruch leaves true in the caller's variable.
  struct Case {
    bool before;
    int button;
    bool after;
  };
  for (const Case c :
       {Case{true, PollTimingDialog::kEnter, false}, Case{false, PollTimingDialog::kEnter, true},
        Case{true, PollTimingDialog::kCancel, true}}) {
    bool fetchNow = c.before;
    PollTimingDialog d(settings, nullptr, &fetchNow);
    ASSERT_NE(d.FetchNowBox(), nullptr);
    EXPECT_EQ(d.FetchNowBox()->text(), "Daten sofort nachholen");
    EXPECT_EQ(d.FetchNowBox()->isChecked(), c.before);
    test::ExecWith(d, [&] {
      d.FetchNowBox()->click();
      FindControl<QPushButton>(&d, c.button)->click();
    });
    EXPECT_EQ(fetchNow, c.after);
  }
  // Without the pointers there is nothing to write back to, and the dialog leaves both boxes out.
  PollTimingDialog without(settings);
  EXPECT_EQ(without.FetchNowBox(), nullptr);
  EXPECT_EQ(without.ExtPollBox(), nullptr);
}

TEST_F(PollTimingDialogTest, SammelabfrageIsTakenOnlyByEingabeAndLeavesTheOtherBoxAlone) {
  struct Case {
    bool before;
    int button;
    bool after;
  };
  for (const Case c :
       {Case{true, PollTimingDialog::kEnter, false}, Case{false, PollTimingDialog::kEnter, true},
        Case{true, PollTimingDialog::kCancel, true},
        Case{false, PollTimingDialog::kCancel, false}}) {
    // This box is present but not clicked. If the two pointers were mixed up, the first case would
    // turn fetchNow to false and fail the check at the end.
    bool fetchNow = true;
    bool extPoll = c.before;
    PollTimingDialog d(settings, nullptr, &fetchNow, &extPoll);
    ASSERT_NE(d.ExtPollBox(), nullptr);
    EXPECT_EQ(d.ExtPollBox()->text(), "Sammel&abfrage (Kanal 255)");
    EXPECT_EQ(d.ExtPollBox()->isChecked(), c.before);
    test::ExecWith(d, [&] {
      d.ExtPollBox()->click();
      FindControl<QPushButton>(&d, c.button)->click();
    });
    EXPECT_EQ(extPoll, c.after);
    EXPECT_TRUE(fetchNow);
  }
}

}  // namespace
}  // namespace qvrx
