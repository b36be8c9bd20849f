#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "control/ui/ExitDialog.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class ExitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
};

TEST_F(ExitDialogTest, TextsAndStartStates) {
  for (bool synced : {true, false}) {
    SCOPED_TRACE(synced);
    ExitDialog d(synced);
    EXPECT_EQ(d.windowTitle(), "Quorvex/2 beenden");
    ASSERT_NE(d.Box(503), nullptr);
    ASSERT_NE(d.Box(504), nullptr);
    ASSERT_NE(d.Box(557), nullptr);
    EXPECT_EQ(d.Box(503)->text(), "&Einstellungen speichern");
    EXPECT_EQ(d.Box(504)->text(), "&Fensterinhalte speichern");
    EXPECT_EQ(d.Box(557)->text(), QString::fromUtf8("&TNC zurücksetzen"));
    EXPECT_TRUE(d.Box(503)->isChecked());
    EXPECT_TRUE(d.Box(504)->isChecked());
    EXPECT_EQ(d.Box(557)->isChecked(), synced);
    EXPECT_EQ(d.Box(557)->isEnabled(), synced);
    EXPECT_EQ(d.Button(501)->text(), "&Beenden");
    EXPECT_EQ(d.Button(513)->text(), "&Abbruch");
  }
}

TEST_F(ExitDialogTest, BeendenKeepsTheThreeCheckStates) {
  ExitDialog d(true);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Box(504)->setChecked(false);
                             d.Button(501)->click();
                           }),
            1);
  EXPECT_EQ(d.Choices(), (ExitChoices{1, 0, 1}));

  ExitDialog notSynced(false);
  EXPECT_EQ(test::ExecWith(notSynced, [&] { notSynced.Button(501)->click(); }), 1);
  EXPECT_EQ(notSynced.Choices(), (ExitChoices{1, 1, 0}));
}

TEST_F(ExitDialogTest, AbbruchAndEscapeCancel) {
  ExitDialog d(true);
  EXPECT_EQ(test::ExecWith(d, [&] { d.Button(513)->click(); }), 0);
  ExitDialog esc(true);
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), 0);
  EXPECT_EQ(esc.Choices(), ExitChoices{});
}

TEST_F(ExitDialogTest, RunExitDialogFillsTheChoicesOnlyOnBeenden) {
  ExitChoices choices{0, 0, 0};
  test::WhenModal([](QWidget* w) {
    auto* d = qobject_cast<ExitDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->Box(503)->setChecked(false);
    d->Button(501)->click();
  });
  EXPECT_TRUE(RunExitDialog(nullptr, true, choices));
  EXPECT_EQ(choices, (ExitChoices{0, 1, 1}));

  test::WhenModal([](QWidget* w) { qobject_cast<ExitDialog*>(w)->Button(513)->click(); });
  EXPECT_FALSE(RunExitDialog(nullptr, true, choices));
  EXPECT_EQ(choices, (ExitChoices{0, 1, 1}));
}

}  // namespace
}  // namespace qvrx
