// A window's place as QVRX.INI stores it.
#pragma once

#include <cstdint>

namespace qvrx {

// Frame geometry as the file counts it: origin at the lower left of the screen, the position is
// the lower left corner of the frame.
struct FrameRect {
  std::int32_t x = 0, y = 0, cx = 0, cy = 0;
  bool operator==(const FrameRect&) const = default;
};

}  // namespace qvrx
