/*
 * Checks a message dialog with two text lines that closes itself after a timeout unless its check
 * box is unticked. A timeout of n leaves it open for n ticks and accepts it on the next one. The
 * tests call Tick themselves while ExecWith runs the dialog, so they need not wait for real
 * seconds.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "core/ui/UiText.h"
#include "session/ui/InfoDialog.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

// Qt needs an application object before the first widget is built.
class InfoDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
};

TEST_F(InfoDialogTest, ShowsTitleLinesAndControls) {
  InfoDialog d("Schnittstellen-Reset",
               "Information:", "Die serielle Schnittstelle wurde zurückgesetzt.", 5);
  EXPECT_EQ(d.windowTitle(), "Schnittstellen-Reset");
  ASSERT_EQ(FindControl<QLabel>(&d, InfoDialog::kFirstLine), d.FirstLine());
  ASSERT_EQ(FindControl<QLabel>(&d, InfoDialog::kSecondLine), d.SecondLine());
  EXPECT_EQ(d.FirstLine()->text(), "Information:");
  EXPECT_EQ(d.SecondLine()->text(),
            QString::fromUtf8("Die serielle Schnittstelle wurde zurückgesetzt."));
  EXPECT_EQ(FindControl<QPushButton>(&d, InfoDialog::kContinue), d.ContinueButton());
  EXPECT_EQ(d.ContinueButton()->text(), " &Weiter ");
  EXPECT_TRUE(d.ContinueButton()->isDefault());
  EXPECT_EQ(FindControl<QCheckBox>(&d, InfoDialog::kTimeoutBox), d.TimeoutBox());
  EXPECT_EQ(d.TimeoutBox()->text(), "Dialog-&Timeout ");
  EXPECT_TRUE(d.TimeoutBox()->isChecked());
  EXPECT_EQ(d.Countdown(), 0);
  // A station's connect notice is shown as text, never interpreted as markup.
  InfoDialog station("Passiver Verbindungsaufbau", "<b>CONNECTED to DL1ABC</b>", "", 5);
  EXPECT_EQ(station.FirstLine()->textFormat(), Qt::PlainText);
}

TEST_F(InfoDialogTest, ClosesItselfAfterTheTimeout) {
  InfoDialog d("T", "a", "b", 5);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             for (int i = 0; i < 5; ++i) d.Tick();
                             EXPECT_TRUE(d.isVisible()) << "closed within the timeout";
                             d.Tick();  // the sixth second
                           }),
            QDialog::Accepted);

  // A timeout of 0 does not mean "no timeout": the very first tick closes the dialog.
  InfoDialog zero("T", "a", "b", 0);
  EXPECT_EQ(test::ExecWith(zero, [&] { zero.Tick(); }), QDialog::Accepted);
}

TEST_F(InfoDialogTest, UntickedStaysUntilWeiterAndRetickingRestarts) {
  InfoDialog d("T", "a", "b", 2);
  test::ExecWith(d, [&] {
    d.Tick();
    d.TimeoutBox()->click();  // off
    EXPECT_EQ(d.Countdown(), -1);
    // Ten times the timeout of 2, so a countdown that was still running would have closed the
    // dialog.
    for (int i = 0; i < 20; ++i) d.Tick();
    EXPECT_TRUE(d.isVisible());
    d.TimeoutBox()->click();  // on again: a full new countdown
    EXPECT_EQ(d.Countdown(), 0);
    d.Tick();
    d.Tick();
    EXPECT_TRUE(d.isVisible());
    // Both ticks of the new countdown are used up and the next would close the dialog. Unticking
    // leaves the button as the only thing that ends it.
    d.TimeoutBox()->click();
    d.ContinueButton()->click();
  });
  EXPECT_FALSE(d.isVisible());

  InfoDialog esc("T", "a", "b", 5);
  test::ExecWith(esc, [&] { test::SendKey(&esc, Qt::Key_Escape); });
  EXPECT_FALSE(esc.isVisible());
}

}  // namespace
}  // namespace qvrx
