/*
 * Fills font records with default values and with cell sizes computed in fixed point.
 */
#include "core/Fonts.h"

namespace qvrx {

void SetDefaultFont(FontAttrs& font) {
  font = FontAttrs{};
  font.fsSelection = 0;
  font.lMatch = 7;
  font.szFacename = "Courier";
  font.idRegistry = 416;
  font.usCodePage = 437;
  font.lMaxBaselineExt = 13;
  font.lAveCharWidth = 8;
  font.fsType = 0;
  font.fsFontUse = 2;
}

void CellFromPointSize(std::int32_t pointSize, int dpiX, int dpiY, FontAttrs& font) {
  // 12 pt is 786432: divided by 72 that is 10922, times 96 is 1048512, and the shift leaves 15.
  const std::int64_t q = pointSize / 72;
  font.lMaxBaselineExt = static_cast<std::int32_t>((q * dpiY) >> 16);
  font.lAveCharWidth = static_cast<std::int32_t>((q * dpiX) >> 16);
}

}  // namespace qvrx
