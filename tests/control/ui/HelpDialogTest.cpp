// The host-mode help (589) and the product information (500).
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "control/ui/HelpDialog.h"
#include "control/ui/ProductInfoDialog.h"
#include "core/Settings.h"
#include "core/ui/QtTextView.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

constexpr const char* kCannotOpen = "Tut mir leid, diese Datei kann nicht geöffnet werden.";

// The title fits the dialog in a bold title bar.
void ExpectWholeTitle(QWidget& d) {
  QFont bold = d.font();
  bold.setBold(true);
  EXPECT_GT(d.width(), QFontMetrics(bold).horizontalAdvance(d.windowTitle()))
      << d.windowTitle().toStdString();
}

// Starts with an empty temporary directory, so HOSTMODE.HLP exists only where a test writes it.
// The prompts record the message boxes the dialog would show.
class HelpDialogTest : public ::testing::Test {
 protected:
  HelpDialogTest() { test::EnsureApp(); }
  test::ScopedTempDir dir;
  Settings settings;
  ScriptedPrompts prompts;
};

TEST_F(HelpDialogTest, ShowsHostmodeHlpInTheDialogFont) {
  const std::string sample =
      test::ReadBytes(std::string(QVRX_SOURCE_DIR) + "/data/station/HOSTMODE.HLP");
  // With an empty sample the length check further down would prove nothing.
  ASSERT_FALSE(sample.empty());
  test::WriteBytes("HOSTMODE.HLP", sample);
  // Set before the dialog is built, as the checks look at the font and text it has straight after
  // construction.
  settings.DialogFont.szFacename = "DejaVu Sans Mono";
  settings.DialogFont.lMaxBaselineExt = 17;

  HelpDialog d(settings, prompts);
  EXPECT_EQ(d.windowTitle(), "Hilfe zum Hostmode");
  ASSERT_EQ(FindControl<QPlainTextEdit>(&d, TextPageDialog::kText), d.TextField());
  EXPECT_TRUE(d.TextField()->isReadOnly());
  EXPECT_EQ(d.View().Font(), settings.DialogFont);
  EXPECT_EQ(d.View().Length(), static_cast<int>(sample.size()));  // every byte, one position each
  EXPECT_TRUE(d.TextField()->toPlainText().startsWith(
      QString::fromUtf8("Hostmode-Befehle des TNC - kurze Übersicht")));
  EXPECT_EQ(d.TextField()->textCursor().position(), 1);
  EXPECT_EQ(d.ContinueButton()->text(), "&Weiter");
  EXPECT_TRUE(prompts.shown.empty());
  d.show();
  ExpectWholeTitle(d);
  // Escape gives the same result as the button, 1, so callers cannot tell the two apart.
  EXPECT_EQ(test::ExecWith(d, [&] { test::SendKey(&d, Qt::Key_Escape); }), 1);
  HelpDialog again(settings, prompts);
  EXPECT_EQ(test::ExecWith(again, [&] { again.ContinueButton()->click(); }), 1);
}

TEST_F(HelpDialogTest, LinesLongerThanTheReadBufferArriveWhole) {
  // The 600 characters must come out as a single line, not in pieces. The neighbouring lines show
  // that the text around it survives too: 0x8E becomes "Ä", and "Ende" arrives although no line
  // break follows it.
  const std::string longLine(600, 'x');
  test::WriteBytes("HOSTMODE.HLP",
                   "\x8E"
                   "rger\r\n" +
                       longLine + "\r\nEnde");
  HelpDialog d(settings, prompts);
  // Zero-width spaces in the field's text are dropped first, so that only the file's own
  // characters and line breaks are compared.
  const QStringList lines = d.TextField()->toPlainText().remove(QChar(0x200B)).split('\n');
  EXPECT_EQ(lines, (QStringList{QString::fromUtf8("Ärger"), QString(600, u'x'), "Ende"}));
}

TEST_F(HelpDialogTest, AMissingFileIsReportedAndTheFieldStaysEmpty) {
  HelpDialog d(settings, prompts);
  // The report comes from the constructor, before the dialog is run. Exactly one entry is
  // required, which also makes the accesses to shown[0] valid.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "HOSTMODE.HLP");
  EXPECT_EQ(prompts.shown[0].text, kCannotOpen);
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_TRUE(d.TextField()->toPlainText().isEmpty());
}

TEST_F(HelpDialogTest, ProductInformationShowsVersionAndPictureCentredInItsFrame) {
  ProductInfoDialog d;
  EXPECT_EQ(d.windowTitle(), "Programminformation");
  ASSERT_EQ(FindControl<QLabel>(&d, ProductInfoDialog::kVersion), d.Version());
  EXPECT_EQ(d.Version()->text(), QString::fromUtf8("24.4.1994  (ß-V 0.206)"));
  EXPECT_EQ(qobject_cast<QGroupBox*>(d.Version()->parentWidget())->title(), "Version");
  ASSERT_EQ(FindControl<QGroupBox>(&d, ProductInfoDialog::kPictureFrame), d.PictureFrame());
  ASSERT_EQ(FindControl<QLabel>(&d, 40), d.Picture());
  EXPECT_EQ(d.Picture()->parentWidget(), d.PictureFrame());
  bool purpose = false;
  // This label is looked for by its text among all labels, so its place in the dialog does not
  // matter.
  for (const QLabel* l : d.findChildren<QLabel*>())
    purpose |= l->text() == QString::fromUtf8("Packet-Radio-Terminal für TNCs im WA8DED-Hostmode");
  EXPECT_TRUE(purpose);

  // The picture is drawn, not blank.
  const QImage picture = d.Picture()->pixmap().toImage();
  ASSERT_FALSE(picture.isNull());
  // Compares pixels with each other instead of with fixed colours; a picture of one uniform colour
  // would fail both checks.
  EXPECT_NE(picture.pixel(20, 60), picture.pixel(picture.width() / 2, 70));
  EXPECT_NE(picture.pixel(58, 80), picture.pixel(40, 80));  // the mast

  // Shown first so that the layout has placed the picture before its geometry is read.
  d.show();
  const QPoint frameCentre = d.PictureFrame()->rect().center();
  // geometry() is relative to the parent, which was checked above to be the frame, so it can be
  // compared with the centre of the frame's rect.
  const QRect placed = d.Picture()->geometry();
  EXPECT_EQ(placed.x() + placed.width() / 2, frameCentre.x());
  // Vertically the picture sits 4 pixels below the exact centre.
  EXPECT_EQ(placed.y() + placed.height() / 2, frameCentre.y() + 4);
  ExpectWholeTitle(d);
  EXPECT_EQ(d.ContinueButton()->text(), "&Weiter");
  EXPECT_EQ(test::ExecWith(d, [&] { d.ContinueButton()->click(); }), 1);
  ProductInfoDialog again;
  EXPECT_EQ(test::ExecWith(again, [&] { test::SendKey(&again, Qt::Key_Escape); }), 1);
}

}  // namespace
}  // namespace qvrx
