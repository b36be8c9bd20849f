#include "control/Layout.h"

#include <algorithm>
#include <cstdint>

#include "control/SettingsFile.h"

namespace qvrx {

namespace {

constexpr int m = kLayoutMargin;

int Down8(int v) { return v & ~7; }

// Two thirds of v in unsigned 32-bit arithmetic, as the arrangement computes its widths. A negative
// v (a screen smaller than the control window plus the margins) counts as 0, where unsigned
// arithmetic would give a size of over a billion pixels.
int UnsignedTwoThirds(int v) {
  if (v < 0) return 0;
  return static_cast<int>(static_cast<std::uint32_t>(v) * 2u / 3u);
}

int UnsignedThird(int v) {
  if (v < 0) return 0;
  return static_cast<int>(static_cast<std::uint32_t>(v) / 3u);
}

}  // namespace

bool BringOnScreen(FrameRect& f, int W, int H) {
  if (W < kTitleBarReach || H < kTitleBarHeight) return false;
  // Wide integers: the numbers come from a file and may be anywhere in the int range.
  const long long x = f.x, y = f.y, cx = f.cx, cy = f.cy;
  const long long top = y + cy;
  const long long onScreen = std::min<long long>(x + cx, W) - std::max<long long>(x, 0);
  if (cx > 0 && cy > 0 && top <= H && top - kTitleBarHeight >= 0 && onScreen >= kTitleBarReach)
    return false;
  const int w = static_cast<int>(std::clamp<long long>(cx, kTitleBarReach, W));
  const int h = static_cast<int>(std::clamp<long long>(cy, kTitleBarHeight, H));
  f = {static_cast<int>(std::clamp<long long>(x, 0, W - w)),
       static_cast<int>(std::clamp<long long>(y, 0, H - h)), w, h};
  return true;
}

Arrangement ComputeArrangement(int type, int screenW, int screenH, const FrameRect& control) {
  const int W = screenW, H = screenH;
  const int Wm = W - 2 * m;
  Arrangement a;

  a.control = {m, H - m - control.cy, control.cx, control.cy};
  const int Y0 = a.control.y, cx0 = a.control.cx;

  // Monitor and editor share the band right of the control window, half of the height below
  // it, side by side: neither lies on the other's title bar.
  int rowH = (Y0 - m) / 2;
  const int bandCx = Down8(std::max(0, Wm - cx0) / 2);
  a.channel[0] = {m + cx0, H - m - rowH, bandCx, rowH};
  a.editor = {W - m - bandCx, H - m - rowH, bandCx, rowH};

  // The sessions fill the space below that band, so that no session's title bar lies under
  // the monitor or the editor.
  const int top = H - m - rowH;
  const int area = top - m;
  if (type == kArrangeSideBySide) {
    const int colW = Down8(Wm / 2);
    const int lowerH = area / 2;
    const int upperH = area - lowerH;  // one pixel taller than the lower row when area is odd
    a.channel[1] = {m, m + lowerH, colW, upperH};
    a.channel[2] = {m + colW, m + lowerH, colW, upperH};
    a.channel[3] = {m, m, colW, lowerH};
    a.channel[4] = {m + colW, m, colW, lowerH};
  } else if (type == kArrangeOneBelowOther) {
    const int colW = Down8(Wm);
    rowH = area / 4;
    for (int s = 1; s <= 4; ++s) a.channel[s] = {m, top - s * rowH, colW, rowH};
  } else {
    const int colW = Down8(UnsignedTwoThirds(Wm));
    rowH = (area * 2) / 3;
    const int dx = UnsignedThird(Wm - colW);
    const int dy = UnsignedThird(area - rowH);
    // Session 1 in front at the bottom left, each following one further right and higher,
    // behind it: the program starts with session 1 on top, and no title bar lies under the
    // sessions in front of it.
    for (int s = 1; s <= 4; ++s)
      a.channel[s] = {m + (s - 1) * dx, top - rowH - (4 - s) * dy, colW, rowH};
  }
  return a;
}

void StoreArrangement(Settings& s, const Arrangement& a) {
  s.ControlPos = a.control;
  for (int ch = 0; ch < 5; ++ch) {
    s.Channel[ch].FramePos = a.channel[ch];
    s.Channel[ch].FrameShown = kShown;
  }
  s.EditorPos = a.editor;
}

bool ReadStoredPositions(const std::string& path, StoredPositions& out) {
  IniLineReader reader;
  if (!reader.Open(path)) return false;

  bool ok = true;
  std::string line;
  auto number = [&]() -> int {
    std::uint32_t v = 0;
    if (ok && !(reader.Next(line) && ParseIniNumber(line, v))) ok = false;
    return static_cast<std::int32_t>(v);
  };
  auto rect = [&](FrameRect& r) {
    r.x = number();
    r.y = number();
    r.cx = number();
    r.cy = number();
  };
  auto skip = [&](int lines) {
    for (int i = 0; i < lines && ok; ++i)
      if (!reader.Next(line)) ok = false;
  };

  StoredPositions p;
  rect(p.control);
  for (int ch = 0; ch < 5; ++ch) {
    rect(p.channel[ch]);
    p.shown[ch] = number();
    skip(kChannelBlockLines - 5);
  }
  rect(p.editor);
  p.editorShown = number();
  if (!ok) return false;
  out = p;
  return true;
}

std::array<ButtonPlace, 6> ControlButtonLayout(int clientHeight) {
  constexpr int kGap = 6, kSquare = 34, kWideW = 74, kWideH = 26;
  const int v = (clientHeight - kSquare - kWideH) / 3;
  std::array<ButtonPlace, 6> b;
  for (int s = 0; s < 4; ++s)
    b[s] = {kButtonSession1 + s, kGap + s * (kSquare + kGap), 2 * v + kWideH, kSquare, kSquare};
  b[4] = {kButtonMonitor, kGap, v, kWideW, kWideH};
  b[5] = {kButtonEditor, kGap + kWideW + kGap, v, kWideW, kWideH};
  return b;
}

std::string SessionButtonLabel(int session, TncLinkState linkState) {
  std::string label = "S" + std::to_string(session);
  if (linkState >= TncLinkState::kFrameReject && linkState != TncLinkState::kStatusUnknown)
    label.insert(0, "~");
  return label;
}

}  // namespace qvrx
