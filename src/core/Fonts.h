// The font attribute records of the text controls without a display: the default record and
// the cell size of an outline font at a point size.
#pragma once

#include <cstdint>

#include "core/FontAttrs.h"

namespace qvrx {

// The length of the font record in QVRX.INI's layout; the file does not store it.
inline constexpr int kFontRecordLength = 56;
// fsFontUse: an outline (scalable) font.
inline constexpr std::uint16_t kFontUseOutline = 0x0004;

// Fills `font` with the default description: Courier, cell 13 by 8, no mixing with graphics.
void SetDefaultFont(FontAttrs& font);

inline bool IsOutlineFont(const FontAttrs& font) { return (font.fsFontUse & kFontUseOutline) != 0; }

// The cell of an outline font at `pointSize` (16.16 fixed point) on a device of `dpiX` by
// `dpiY` dots per inch: the size is divided by 72 first, so the fraction of a pixel is dropped
// (10 pt at 96 dpi gives 13, 12 pt gives 15).
void CellFromPointSize(std::int32_t pointSize, int dpiX, int dpiY, FontAttrs& font);

}  // namespace qvrx
