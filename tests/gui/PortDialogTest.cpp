/*
 * Checks how the port dialog shows the serial parameters of a Settings object and when it changes
 * them. The settings store the control ids of the radio buttons themselves, so choosing button 511
 * means PortButton 511. Clicks go into a working copy first; button 501 carries it over to the
 * settings, while 513 and Escape drop it. Two tables of ids and texts drive the checks that run
 * over the buttons and group boxes.
 */
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "GuiTestSupport.h"
#include "core/ui/UiText.h"
#include "hostlink/ui/PortDialog.h"

namespace qvrx {
namespace {

class PortDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
};

struct RadioText {
  int id;
  const char* text;
};
// The texts are compared exactly, including trailing blanks and the ampersand that marks the
// keyboard shortcut.
const RadioText kRadios[] = {
    {509, "COM&1 "}, {510, "COM&2 "}, {511, "COM&3 "}, {512, "COM&4"},  {516, "2400"},
    {517, "48&00"},  {518, "9&600"},  {519, "1&9200"}, {520, "3&8400"}, {533, "&57600"},
    {523, "&None "}, {524, "E&ven "}, {525, "&Odd "},  {521, "7 "},     {522, "8 "},
    {526, "1 "},     {527, "2 "},     {760, "&Hard"},  {761, "&Soft"},
};

struct GroupText {
  int id;
  const char* title;
  std::vector<int> radios;
};
// The port group is left out because it is reached through PortGroup(). The test without line
// parameters relies on this, since it expects every group listed here to be disabled.
const GroupText kGroups[] = {
    {638, "Baudrate", {516, 517, 518, 519, 520, 533}},
    {639, "Parity", {523, 524, 525}},
    {641, "Databits", {521, 522}},
    {640, "Stopbits", {526, 527}},
    {762, "Handshake", {760, 761}},
};

TEST_F(PortDialogTest, EveryGroupAndRadioWithIdAndText) {
  Settings s;
  PortDialog d(s);
  EXPECT_EQ(d.windowTitle(), "Schnittstellenparameter einstellen");
  for (const RadioText& r : kRadios) {
    ASSERT_NE(d.Radio(r.id), nullptr) << r.id;
    EXPECT_EQ(d.Radio(r.id)->text(), QString::fromUtf8(r.text)) << r.id;
  }
  EXPECT_EQ(d.PortGroup()->title(), "Port");
  // The parent matters beyond the layout: by default Qt makes radio buttons with the same parent
  // exclude one another.
  for (int id = 509; id <= 512; ++id) EXPECT_EQ(d.Radio(id)->parentWidget(), d.PortGroup());
  for (const GroupText& g : kGroups) {
    auto* box = FindControl<QGroupBox>(&d, g.id);
    ASSERT_NE(box, nullptr) << g.id;
    EXPECT_EQ(box->title(), g.title);
    for (int id : g.radios) EXPECT_EQ(d.Radio(id)->parentWidget(), box) << id;
  }
  EXPECT_EQ(d.OkButton()->text(), "&Eingabe");
  EXPECT_EQ(d.CancelButton()->text(), "&Abbruch");
  EXPECT_EQ(ControlId(d.OkButton()), 501);
  EXPECT_EQ(ControlId(d.CancelButton()), 513);
  EXPECT_TRUE(d.OkButton()->isDefault());
}

TEST_F(PortDialogTest, OpensWithTheCurrentValuesChecked) {
  Settings s;
  s.PortButton = 512;
  s.BaudButton = 533;
  s.DataBitsButton = 521;
  s.ParityButton = 525;
  s.StopBitsButton = 527;
  s.HandshakeButton = 761;
  PortDialog d(s);
  int checked = 0;
  for (const RadioText& r : kRadios) {
    // One id from each of the six groups, and none of the other buttons may be checked.
    const bool current =
        r.id == 512 || r.id == 533 || r.id == 521 || r.id == 525 || r.id == 527 || r.id == 761;
    EXPECT_EQ(d.Radio(r.id)->isChecked(), current) << r.id;
    checked += d.Radio(r.id)->isChecked();
  }
  EXPECT_EQ(checked, 6);
  EXPECT_EQ(d.WorkingCopy(), PortParams::From(s));
}

TEST_F(PortDialogTest, AbbruchAfterChangesLeavesTheSettings) {
  Settings s;
  // A full copy, so the comparison after closing covers all that Settings compares, not just the
  // six port values.
  const Settings before = s;
  PortDialog d(s);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             for (int id : {511, 520, 521, 524, 527, 761}) d.Radio(id)->click();
                             // Shows that the clicks did arrive in the working copy; otherwise
                             // unchanged settings after the cancel would prove nothing. The order
                             // is port, baud rate, data bits, parity, stop bits, handshake.
                             EXPECT_EQ(d.WorkingCopy(), (PortParams{511, 520, 521, 524, 527, 761}));
                             d.CancelButton()->click();
                           }),
            0);
  EXPECT_EQ(s, before);

  PortDialog esc(s);
  EXPECT_EQ(test::ExecWith(esc,
                           [&] {
                             esc.Radio(509)->click();
                             test::SendKey(&esc, Qt::Key_Escape);
                           }),
            0);
  EXPECT_EQ(s, before);
}

TEST_F(PortDialogTest, EingabeTakesTheWorkingCopyOver) {
  Settings s;
  // Starts equal to the settings, and only the six chosen values are changed below, so a stray
  // change to another field shows as a difference.
  Settings expected = s;
  PortDialog d(s);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             for (int id : {509, 516, 533, 521, 525, 527, 761})
                               d.Radio(id)->click();
                             d.OkButton()->click();
                           }),
            1);
  expected.PortButton = 509;
  expected.BaudButton = 533;  // the later click in the same group wins
  expected.DataBitsButton = 521;
  expected.ParityButton = 525;
  expected.StopBitsButton = 527;
  expected.HandshakeButton = 761;
  EXPECT_EQ(s, expected);  // and nothing else changed
}

TEST_F(PortDialogTest, UnknownStoredValueSurvivesEingabe) {
  Settings s;
  s.BaudButton = 999;  // not one of the buttons: nothing checked, value kept
  PortDialog d(s);
  for (int id : {516, 517, 518, 519, 520, 533}) EXPECT_FALSE(d.Radio(id)->isChecked());
  // No baud button was clicked, so the working copy still holds 999. Reading the value back from
  // the checked button would lose it here.
  test::ExecWith(d, [&] { d.OkButton()->click(); });
  EXPECT_EQ(s.BaudButton, 999);
}

TEST_F(PortDialogTest, WithoutLineParamsOnlyThePortGroupIsEnabled) {
  Settings s;
  s.SetLineParams = 0;
  PortDialog d(s);
  EXPECT_TRUE(d.PortGroup()->isEnabled());
  for (int id = 509; id <= 512; ++id) EXPECT_TRUE(d.Radio(id)->isEnabled()) << id;
  for (const GroupText& g : kGroups) {
    EXPECT_FALSE(FindControl<QGroupBox>(&d, g.id)->isEnabled()) << g.id;
    // Disabling a group box in Qt disables its children too, so the buttons have to report it as
    // well.
    for (int id : g.radios) EXPECT_FALSE(d.Radio(id)->isEnabled()) << id;
  }
  s.SetLineParams = 1;
  // A new dialog, built after the setting has changed, has all buttons enabled again.
  PortDialog all(s);
  for (const RadioText& r : kRadios) EXPECT_TRUE(all.Radio(r.id)->isEnabled()) << r.id;
}

TEST_F(PortDialogTest, ShowsTheDeviceBehindEachPort) {
  Settings s;
  // One device per port, COM1 to COM4. The empty third one gets no label, so four ports give three
  // texts.
  PortDialog d(s, {"/dev/ttyS0", "/dev/ttyUSB0", "", "tcp:localhost:8001"});
  QStringList texts;
  for (const QLabel* l : d.PortGroup()->findChildren<QLabel*>()) texts << l->text();
  EXPECT_EQ(texts, (QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "tcp:localhost:8001"}));
  PortDialog none(s);
  EXPECT_TRUE(none.PortGroup()->findChildren<QLabel*>().isEmpty());
}

}  // namespace
}  // namespace qvrx
