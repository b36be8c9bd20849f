// The font records without a display: the default record and the cell of an outline font.
#include <gtest/gtest.h>

#include "core/Fonts.h"

namespace qvrx {
namespace {

constexpr std::int32_t Points(double pt) { return static_cast<std::int32_t>(pt * 65536); }

TEST(Fonts, DefaultFontIsCourierWithACellOf13By8) {
  FontAttrs f;
  f.szFacename = "Helvetica";
  f.fsSelection = 0x20;
  f.lMatch = 0;
  f.idRegistry = 0;
  f.usCodePage = 850;
  f.lMaxBaselineExt = 30;
  f.lAveCharWidth = 20;
  f.fsType = 1;
  f.fsFontUse = 4;
  SetDefaultFont(f);
  EXPECT_EQ(f.fsSelection, 0);
  EXPECT_EQ(f.lMatch, 7);
  EXPECT_EQ(f.szFacename, "Courier");
  EXPECT_EQ(f.idRegistry, 416);
  EXPECT_EQ(f.usCodePage, 437);
  EXPECT_EQ(f.lMaxBaselineExt, 13);
  EXPECT_EQ(f.lAveCharWidth, 8);
  EXPECT_EQ(f.fsType, 0);
  EXPECT_EQ(f.fsFontUse, 2);
  EXPECT_FALSE(IsOutlineFont(f));
  EXPECT_EQ(f, FontAttrs{});  // the settings record starts with the same font
}

TEST(Fonts, CellOfAnOutlineFontDropsTheFractionBeforeScaling) {
  struct Case {
    double points;
    int dpiX, dpiY;
    std::int32_t height, width;
  };
  const Case cases[] = {
      {10, 96, 96, 13, 13},  // 10 * 96 / 72 = 13.33
      {12, 96, 96, 15, 15},  // 16, but 12/72 in 16.16 is a little under 1/6
      {8, 96, 96, 10, 10},   {9, 96, 96, 12, 12},  {14, 96, 96, 18, 18},   {24, 96, 96, 31, 31},
      {10, 120, 96, 13, 16}, {12, 72, 72, 11, 11}, {10.5, 96, 96, 13, 13}, {0, 96, 96, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    FontAttrs f;
    f.lMatch = 42;
    CellFromPointSize(Points(c.points), c.dpiX, c.dpiY, f);
    EXPECT_EQ(f.lMaxBaselineExt, c.height);
    EXPECT_EQ(f.lAveCharWidth, c.width);
    EXPECT_EQ(f.lMatch, 42);  // nothing else changes
  }
}

}  // namespace
}  // namespace qvrx
