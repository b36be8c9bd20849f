// A font as QVRX.INI stores it for each text control; the settings and every text view keep
// their fonts in this record.
#pragma once

#include <cstdint>
#include <string>

namespace qvrx {

// A font description in the attribute-record layout that QVRX.INI stores (the record length,
// always 56, is not stored). Fields the file carries but this program does not use to choose a
// font are kept as loaded and written back unchanged.
struct FontAttrs {
  std::uint16_t fsSelection =
      0;  // 0x01 italic, 0x02 underscore, 0x08 outline, 0x10 strikeout, 0x20 bold
  std::int32_t lMatch = 7;
  std::string szFacename = "Courier";  // at most 31 characters
  std::uint16_t idRegistry = 416;
  std::uint16_t usCodePage = 437;
  std::int32_t lMaxBaselineExt = 13;  // character cell height in pixels
  std::int32_t lAveCharWidth = 8;     // average character width in pixels
  std::uint16_t fsType = 0;
  std::uint16_t fsFontUse = 2;
  bool operator==(const FontAttrs&) const = default;
};

}  // namespace qvrx
