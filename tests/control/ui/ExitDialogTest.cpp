/*
 * Checks the exit dialog's texts, the start states of its check boxes and what its two buttons and
 * Escape return. The flag passed to the constructor governs the TNC box alone: true leaves it
 * checked and enabled, false unchecked and disabled. Tests either drive an ExitDialog through
 * test::ExecWith and read Choices, or call RunExitDialog, which runs its own dialog and fills a
 * caller's ExitChoices.
 */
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
    ASSERT_NE(d.Box(ExitDialog::kSaveSettings), nullptr);
    ASSERT_NE(d.Box(ExitDialog::kSaveBuffers), nullptr);
    ASSERT_NE(d.Box(ExitDialog::kResetTnc), nullptr);
    EXPECT_EQ(d.Box(ExitDialog::kSaveSettings)->text(), "&Einstellungen speichern");
    EXPECT_EQ(d.Box(ExitDialog::kSaveBuffers)->text(), "&Fensterinhalte speichern");
    EXPECT_EQ(d.Box(ExitDialog::kResetTnc)->text(), QString::fromUtf8("&TNC zurücksetzen"));
    EXPECT_TRUE(d.Box(ExitDialog::kSaveSettings)->isChecked());
    EXPECT_TRUE(d.Box(ExitDialog::kSaveBuffers)->isChecked());
    EXPECT_EQ(d.Box(ExitDialog::kResetTnc)->isChecked(), synced);
    EXPECT_EQ(d.Box(ExitDialog::kResetTnc)->isEnabled(), synced);
    EXPECT_EQ(d.Button(ExitDialog::kQuit)->text(), "&Beenden");
    EXPECT_EQ(d.Button(ExitDialog::kCancel)->text(), "&Abbruch");
  }
}

TEST_F(ExitDialogTest, BeendenKeepsTheThreeCheckStates) {
  ExitDialog d(true);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             d.Box(ExitDialog::kSaveBuffers)->setChecked(false);
                             d.Button(ExitDialog::kQuit)->click();
                           }),
            1);
  // The values follow the order settings, buffers, TNC reset; clearing the buffers box turns the
  // middle one to 0.
  EXPECT_EQ(d.Choices(), (ExitChoices{1, 0, 1}));

  ExitDialog notSynced(false);
  EXPECT_EQ(test::ExecWith(notSynced, [&] { notSynced.Button(ExitDialog::kQuit)->click(); }), 1);
  EXPECT_EQ(notSynced.Choices(), (ExitChoices{1, 1, 0}));
}

TEST_F(ExitDialogTest, AbbruchAndEscapeCancel) {
  ExitDialog d(true);
  EXPECT_EQ(test::ExecWith(d, [&] { d.Button(ExitDialog::kCancel)->click(); }), 0);
  ExitDialog esc(true);
  EXPECT_EQ(test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); }), 0);
  // The boxes start out checked, yet after Escape the choices still equal a default ExitChoices.
  EXPECT_EQ(esc.Choices(), ExitChoices{});
}

TEST_F(ExitDialogTest, RunExitDialogFillsTheChoicesOnlyOnBeenden) {
  ExitChoices choices{0, 0, 0};
  // Has to be registered before the call, because RunExitDialog does not return until its dialog
  // is closed.
  test::WhenModal([](QWidget* w) {
    auto* d = qobject_cast<ExitDialog*>(w);
    ASSERT_NE(d, nullptr);
    d->Box(ExitDialog::kSaveSettings)->setChecked(false);
    d->Button(ExitDialog::kQuit)->click();
  });
  EXPECT_TRUE(RunExitDialog(nullptr, true, choices));
  EXPECT_EQ(choices, (ExitChoices{0, 1, 1}));

  test::WhenModal(
      [](QWidget* w) { qobject_cast<ExitDialog*>(w)->Button(ExitDialog::kCancel)->click(); });
  EXPECT_FALSE(RunExitDialog(nullptr, true, choices));
  // Still the values of the first run. Had the cancelled dialog written its untouched boxes, this
  // would be 1, 1, 1.
  EXPECT_EQ(choices, (ExitChoices{0, 1, 1}));
}

}  // namespace
}  // namespace qvrx
