#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include "core/Fonts.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

class UiTextTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApp(); }
};

TEST_F(UiTextTest, MenuTextConvertsMnemonicsAmpersandsAndTriangle) {
  struct Case {
    const char* in;
    QString out;
  } cases[] = {
      {"~Datei", "&Datei"},
      {"An~hängen", "An&hängen"},
      {"Sichern & Beenden", "Sichern && Beenden"},
      {"~Öffnen\tCtrl+O", "&Öffnen\tCtrl+O"},
      {"Verbindung \x10", QString("Verbindung ") + QChar(0x25BA)},
      {"", ""},
      {"ohne", "ohne"},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuText(c.in), c.out) << c.in;
  EXPECT_EQ(MenuText(nullptr), QString());
}

TEST_F(UiTextTest, ColorForIndexFollowsTheTable) {
  const QColor def(0x12, 0x34, 0x56);
  struct Case {
    int index;
    QColor expected;
  } cases[] = {
      {-3, def},
      {-2, QColor::fromRgb(0xFFFFFFu)},
      {-1, QColor::fromRgb(0x000000u)},
      {0, QColor::fromRgb(0xFFFFFFu)},
      {1, QColor::fromRgb(0x0000FFu)},
      {2, QColor::fromRgb(0xFF0000u)},
      {3, QColor::fromRgb(0xFF00FFu)},
      {4, QColor::fromRgb(0x00FF00u)},
      {5, QColor::fromRgb(0x00FFFFu)},
      {6, QColor::fromRgb(0xFFFF00u)},
      {7, def},
      {8, QColor::fromRgb(0x808080u)},
      {9, QColor::fromRgb(0x000080u)},
      {10, QColor::fromRgb(0x800000u)},
      {11, QColor::fromRgb(0x800080u)},
      {12, QColor::fromRgb(0x008000u)},
      {13, QColor::fromRgb(0x008080u)},
      {14, QColor::fromRgb(0x808000u)},
      {15, QColor::fromRgb(0xCCCCCCu)},
      {16, def},
      {-4, def},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorForIndex(c.index, false, def), c.expected) << c.index;
    EXPECT_EQ(ColorForIndex(c.index, true, def), c.expected) << c.index;
  }
}

TEST_F(UiTextTest, FontFromAttrsSetsStyleBitsAndCellHeight) {
  FontAttrs a;  // "Courier", cell 13
  a.szFacename = "NoSuchFaceAnywhere";
  a.fsSelection = 0x0020 | 0x0001;  // bold italic
  QFont f = FontFromAttrs(a);
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.italic());
  EXPECT_FALSE(f.underline());
  EXPECT_FALSE(f.strikeOut());
  const QFontMetrics m(f);  // fixed pitch: narrow and wide letters advance alike
  EXPECT_EQ(m.horizontalAdvance(u'i'), m.horizontalAdvance(u'W'))
      << QFontInfo(f).family().toStdString();
  EXPECT_EQ(QFontInfo(f).pixelSize(), 13);  // the cell's height
  EXPECT_LE(m.averageCharWidth(), 8);

  a.fsSelection = 0x0002 | 0x0010;  // underscore, strikeout
  a.lMaxBaselineExt = 30;
  a.lAveCharWidth = 0;  // no width: the height alone sets the size
  f = FontFromAttrs(a);
  EXPECT_FALSE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_TRUE(f.strikeOut());
  EXPECT_EQ(QFontInfo(f).pixelSize(), 30);

  a.lAveCharWidth = 8;  // a cell 30 high but only 8 wide: narrowed to fit the width
  f = FontFromAttrs(a);
  EXPECT_LE(QFontMetrics(f).averageCharWidth(), 8);
  EXPECT_LT(QFontInfo(f).pixelSize(), 20);
}

// The default record of a new station (13 by 8, no outline font) at 96 dpi: a readable text
// face of 9 to 10 points whose characters are as wide as the cell.
TEST_F(UiTextTest, TheDefaultFontIsReadableAt96Dpi) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(qRound(screen->logicalDotsPerInchY()), 96);  // the offscreen screen
  FontAttrs def;
  SetDefaultFont(def);
  const QFont f = FontFromAttrs(def);
  const QFontInfo info(f);
  EXPECT_GE(info.pointSizeF(), 9.0) << info.family().toStdString();
  EXPECT_LE(info.pointSizeF(), 10.0) << info.family().toStdString();
  EXPECT_EQ(QFontMetrics(f).averageCharWidth(), def.lAveCharWidth);
}

TEST_F(UiTextTest, FontFromAttrsUsesAFaceThisSystemHas) {
  const QString family = QFontInfo(QLabel().font()).family();
  FontAttrs a;
  a.szFacename = family.toStdString();
  EXPECT_EQ(FontFromAttrs(a).family(), family);
}

TEST_F(UiTextTest, AttrsFromFontTakesMetricsAndKeepsDisplayFields) {
  FontAttrs previous;
  previous.lMatch = 42;
  previous.idRegistry = 1;
  previous.usCodePage = 850;
  previous.fsType = 3;
  previous.fsSelection = 0x0008;
  QFont font = FontFromAttrs(FontAttrs{});
  font.setBold(true);
  font.setUnderline(true);
  const FontAttrs a = AttrsFromFont(font, previous);
  EXPECT_EQ(a.szFacename, font.family().toStdString());
  EXPECT_EQ(a.fsSelection, 0x0020 | 0x0002);
  // A scalable font given in pixels is kept by that size, at which FontFromAttrs shows it again.
  ASSERT_TRUE(QFontDatabase::isScalable(QFontInfo(font).family(), QFontInfo(font).styleName()));
  EXPECT_EQ(a.lMaxBaselineExt, QFontInfo(font).pixelSize());
  EXPECT_EQ(a.lAveCharWidth, QFontMetrics(font).averageCharWidth());
  EXPECT_EQ(a.lMatch, 42);
  EXPECT_EQ(a.idRegistry, 1);
  EXPECT_EQ(a.usCodePage, 850);
  EXPECT_EQ(a.fsType, 3);

  QFont longName(QString(40, u'ä'));
  EXPECT_LE(AttrsFromFont(longName, previous).szFacename.size(), 31u);
  EXPECT_EQ(AttrsFromFont(longName, previous).szFacename.size() % 2, 0u);  // whole characters
}

// A font chosen at a point size comes back at that size: the record keeps the cell its point
// size gives (with the fraction of a pixel dropped), and the font shown from the record has the
// pixel size of the point size. A record no whole point size gives is shown at its own size.
TEST_F(UiTextTest, AnOutlineFontComesBackAtTheSizeChosen) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(qRound(screen->logicalDotsPerInchY()), 96);  // the offscreen screen
  const QString mono = QFontInfo(FontFromAttrs(FontAttrs{})).family();
  struct Case {
    int points;
    int cell;  // the record's lMaxBaselineExt
    int pixels;
  };
  const Case cases[] = {{8, 10, 11}, {10, 13, 13}, {12, 15, 16}, {14, 18, 19}, {20, 26, 27}};
  for (const Case& c : cases) {
    QFont chosen(mono);
    chosen.setPointSize(c.points);
    const FontAttrs a = AttrsFromFont(chosen, FontAttrs{});
    EXPECT_TRUE(a.fsFontUse & 0x0004) << c.points;
    EXPECT_EQ(a.lMaxBaselineExt, c.cell) << c.points;
    const QFont shown = FontFromAttrs(a);
    EXPECT_EQ(QFontInfo(shown).pixelSize(), c.pixels) << c.points;
    EXPECT_EQ(QFontInfo(shown).pixelSize(), QFontInfo(chosen).pixelSize()) << c.points;
    EXPECT_EQ(QFontInfo(shown).family(), mono) << c.points;
  }
  FontAttrs between;
  between.szFacename = mono.toStdString();
  between.fsFontUse = 0x0004;
  between.lMaxBaselineExt = 16;  // 12 pt gives 15, 13 pt 17
  EXPECT_EQ(QFontInfo(FontFromAttrs(between)).pixelSize(), 16);
}

// A face this system lacks ("Courier" of the default record) comes back as a fixed-pitch face.
TEST_F(UiTextTest, AMissingFaceFallsBackToAFixedPitchFace) {
  for (const char* face : {"Courier", "System VIO", "NoSuchFaceAnywhere"}) {
    FontAttrs a;
    a.szFacename = face;
    const QFont f = FontFromAttrs(a);
    const QFontMetrics m(f);
    EXPECT_EQ(m.horizontalAdvance(u'i'), m.horizontalAdvance(u'W')) << face;
    EXPECT_EQ(m.horizontalAdvance(u'.'), m.horizontalAdvance(u'M')) << face;
    EXPECT_TRUE(QFontDatabase::isFixedPitch(QFontInfo(f).family()) ||
                QFontInfo(f).family().contains(QStringLiteral("Mono")))
        << face << ": " << QFontInfo(f).family().toStdString();
  }
}

TEST_F(UiTextTest, Cp850RoundTripKeepsEveryByte) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const QString text = FromCp850(all);
  EXPECT_EQ(text.size(), 256);
  EXPECT_EQ(ToCp850(text), all);
}

TEST_F(UiTextTest, Cp850UmlautsAndMissingCharacters) {
  const std::string cp850 =
      "Gr\x81\xe1"
      "e \x84\x94\x81 \x8e\x99\x9a";  // Grüße äöü ÄÖÜ
  EXPECT_EQ(FromCp850(cp850), QString::fromUtf8("Grüße äöü ÄÖÜ"));
  EXPECT_EQ(ToCp850(QString::fromUtf8("Grüße äöü ÄÖÜ")), cp850);
  // No euro sign in code page 850; a character outside the BMP keeps its two positions.
  EXPECT_EQ(ToCp850(QString::fromUtf8("5€")), "5?");
  EXPECT_EQ(ToCp850(QString::fromUtf8("a\U0001F600b")), "a??b");
  EXPECT_EQ(ToCp850(QString("a") + QChar(QChar::ParagraphSeparator) + "b"), "a\nb");
}

TEST_F(UiTextTest, ControlIdsFindControls) {
  QWidget dialog;
  auto* a = new QLabel(&dialog);
  auto* b = new QLabel(&dialog);
  SetControlId(a, 584);
  SetControlId(b, 580);
  EXPECT_EQ(FindControl<QLabel>(&dialog, 580), b);
  EXPECT_EQ(FindControl<QLabel>(&dialog, 584), a);
  EXPECT_EQ(FindControl<QLabel>(&dialog, 999), nullptr);
  EXPECT_EQ(ControlId(&dialog), 0);
}

}  // namespace
}  // namespace qvrx
