#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/Layout.h"
#include "control/SettingsFile.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

// Only the size 376 x 128 enters the results; the position is replaced, here by x = 16 and y = 768
// - 16 - 128 = 624.
const FrameRect kControl{100, 100, 376, 128};

// 1024 x 768 with the control window's default size: every arrangement. Monitor and editor
// share the band beside the control window; the sessions fill the space below it.
TEST(ComputeArrangement, Screen1024x768) {
  struct Case {
    int type;
    std::array<FrameRect, 4> sessions;
  };
  const Case cases[] = {
      {kArrangeSideBySide,
       {{{16, 232, 496, 216}, {512, 232, 496, 216}, {16, 16, 496, 216}, {512, 16, 496, 216}}}},
      {kArrangeOneBelowOther,
       {{{16, 340, 992, 108}, {16, 232, 992, 108}, {16, 124, 992, 108}, {16, 16, 992, 108}}}},
      {kArrangeOverlapping,
       {{{16, 16, 656, 288}, {128, 64, 656, 288}, {240, 112, 656, 288}, {352, 160, 656, 288}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const Arrangement a = ComputeArrangement(c.type, 1024, 768, kControl);
    EXPECT_EQ(a.control, (FrameRect{16, 624, 376, 128}));
    EXPECT_EQ(a.channel[0], (FrameRect{392, 448, 304, 304}));
    EXPECT_EQ(a.editor, (FrameRect{704, 448, 304, 304}));
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(a.channel[s], c.sessions[s - 1]) << "session " << s;
  }
}

TEST(ComputeArrangement, SideBySideWithOddHeightGivesTheUpperRowThePixel) {
  // Below the band: 769 - 16 - 304 - 16 = 433, rows of 217 above and 216 below.
  const Arrangement a = ComputeArrangement(kArrangeSideBySide, 1024, 769, kControl);
  EXPECT_EQ(a.channel[1], (FrameRect{16, 232, 496, 217}));
  EXPECT_EQ(a.channel[2], (FrameRect{512, 232, 496, 217}));
  EXPECT_EQ(a.channel[3], (FrameRect{16, 16, 496, 216}));
  EXPECT_EQ(a.channel[4], (FrameRect{512, 16, 496, 216}));
  EXPECT_EQ(a.channel[0].cy, 304);
}

TEST(ComputeArrangement, OneBelowOtherKeepsTheLowestSessionAboveTheMargin) {
  for (int h = 400; h <= 1200; ++h) {
    const Arrangement a = ComputeArrangement(kArrangeOneBelowOther, 1280, h, kControl);
    const FrameRect& low = a.channel[4];
    ASSERT_GE(low.y, kLayoutMargin) << "height " << h;
    ASSERT_LT(low.y, kLayoutMargin + 4) << "height " << h;  // at most the division's remainder
    ASSERT_EQ(a.channel[1].y + a.channel[1].cy, a.channel[0].y) << "height " << h;
  }
}

bool Intersect(const FrameRect& a, const FrameRect& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}

// On the usual screens every window lies on the screen and no title bar (the top of a frame)
// lies under another window; only the cascade of "Überlappend" puts each session behind the
// bodies of those before it, its title bar above them.
TEST(ComputeArrangement, NoTitleBarLiesUnderAnotherWindow) {
  const std::pair<int, int> screens[] = {{1024, 768},  {1280, 800},  {1366, 768},
                                         {1280, 1024}, {1920, 1080}, {2560, 1440}};
  for (const auto& [w, h] : screens) {
    for (int type = 1; type <= 3; ++type) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " type " + std::to_string(type));
      const Arrangement a = ComputeArrangement(type, w, h, kControl);
      std::vector<std::pair<std::string, FrameRect>> frames{{"control", a.control},
                                                            {"editor", a.editor}};
      for (int ch = 0; ch < 5; ++ch)
        frames.push_back({"channel " + std::to_string(ch), a.channel[ch]});
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const FrameRect& f = frames[i].second;
        EXPECT_GE(f.x, 0) << frames[i].first;
        EXPECT_GE(f.y, 0) << frames[i].first;
        EXPECT_LE(f.x + f.cx, w) << frames[i].first;
        EXPECT_LE(f.y + f.cy, h) << frames[i].first;
        EXPECT_GE(f.cy, 3 * kTitleBarHeight) << frames[i].first;
        const FrameRect titleBar{f.x, f.y + f.cy - kTitleBarHeight, f.cx, kTitleBarHeight};
        for (std::size_t j = 0; j < frames.size(); ++j) {
          if (i == j) continue;
          // In the cascade a session lies behind those before it, its title bar above them.
          const bool behind = type == kArrangeOverlapping && i >= 3 && j >= 3 && j > i;
          if (behind) continue;
          EXPECT_FALSE(Intersect(titleBar, frames[j].second))
              << frames[i].first << "'s title bar under " << frames[j].first;
        }
      }
    }
  }
}

// A screen narrower than the control window and the margins gives empty widths, not sizes of
// more than a billion pixels from unsigned arithmetic.
TEST(ComputeArrangement, TinyScreenGivesNoHugeSizes) {
  for (int type = 1; type <= 3; ++type) {
    const Arrangement a = ComputeArrangement(type, 300, 150, kControl);
    for (const FrameRect& r : a.channel) EXPECT_LE(r.cx, 300) << "type " << type;
    // The room right of the control window would be 300 - 16 - 376 - 16 = -108, which has to
    // become 0.
    EXPECT_EQ(a.channel[0].cx, 0);
    EXPECT_EQ(a.editor.cx, 0);
  }
}

TEST(StoreArrangement, WritesGeometryAndShowsAllChannelWindows) {
  Settings s;
  // All hidden beforehand, so the shown values checked below can only come from StoreArrangement.
  for (auto& c : s.Channel) c.FrameShown = 0;
  s.EditorShown = 0;
  const Arrangement a = ComputeArrangement(kArrangeSideBySide, 1600, 1200, {0, 0, 400, 150});
  StoreArrangement(s, a);
  EXPECT_EQ(s.ControlPos, a.control);
  EXPECT_EQ(s.EditorPos, a.editor);
  for (int ch = 0; ch < 5; ++ch) {
    EXPECT_EQ(s.Channel[ch].FramePos, a.channel[ch]);
    EXPECT_EQ(s.Channel[ch].FrameShown, 8);
  }
  // The editor gets its new place but is not opened by an arrangement.
  EXPECT_EQ(s.EditorShown, 0);
}

TEST(ReadStoredPositions, TakesTheGeometryLinesOnly) {
  test::TempDir dir;
  const std::string path = dir.File("QVRX.INI");
  Settings s;
  s.ControlPos = {1, 2, 3, 4};
  for (int ch = 0; ch < 5; ++ch)
    s.Channel[ch].FramePos = {10 * ch, 10 * ch + 1, 300 + ch, 200 + ch};
  s.Channel[3].FrameShown = 0;
  s.EditorPos = {-7, 8, 9, 10};
  s.EditorShown = 0;
  s.Channel[2].TextFont.szFacename = "12";  // a number where a string stands changes nothing
  s.MyCall = "x";
  ASSERT_TRUE(WriteSettingsFile(path, s));

  StoredPositions p;
  ASSERT_TRUE(ReadStoredPositions(path, p));
  EXPECT_EQ(p.control, s.ControlPos);
  for (int ch = 0; ch < 5; ++ch) {
    EXPECT_EQ(p.channel[ch], s.Channel[ch].FramePos);
    EXPECT_EQ(p.shown[ch], ch == 3 ? 0 : 8);
  }
  EXPECT_EQ(p.editor, s.EditorPos);
  EXPECT_EQ(p.editorShown, 0);

  // A damaged value outside the geometry lines does not matter; one inside them does.
  std::string bytes = test::ReadBytes(path);
  std::vector<std::string> lines;
  for (std::size_t pos = 0, end; (end = bytes.find("\r\n", pos)) != std::string::npos;
       pos = end + 2)
    lines.push_back(bytes.substr(pos, end - pos));
  ASSERT_EQ(lines.size(), 204u);
  // Writes the first lines only, and with plain LF, although WriteSettingsFile ends them with CR
  // LF; the reader has to take both.
  auto write = [&](std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += lines[i] + "\n";
    test::WriteBytes(path, text);
  };
  lines[150 - 1] = "kaputt";
  write(124);  // the file may end after the editor's shown line
  StoredPositions q;
  EXPECT_TRUE(ReadStoredPositions(path, q));
  EXPECT_EQ(q.editor, s.EditorPos);

  lines[52 - 1] = "kaputt";  // session 2's y
  write(204);
  // Filled with known values, so a failed read that had already overwritten part of its target
  // would show up.
  StoredPositions untouched = p;
  EXPECT_FALSE(ReadStoredPositions(path, untouched));
  EXPECT_EQ(untouched.control, p.control);
  lines[52 - 1] = "1";
  write(123);
  EXPECT_FALSE(ReadStoredPositions(path, untouched));
  EXPECT_FALSE(ReadStoredPositions(dir.File("missing.ini"), untouched));
}

TEST(ControlButtonLayout, PlacesForTwoHeights) {
  // Height 128: v = (128 - 34 - 26) / 3 = 22. Height 100: v = 13 (integer division).
  struct Case {
    int h, v;
  };
  for (const Case c : {Case{128, 22}, Case{100, 13}}) {
    SCOPED_TRACE(c.h);
    // One row lies at v and the other one gap beyond it: for height 128 that is 22 + 26 + 22 = 70.
    const std::array<ButtonPlace, 6> expected = {{{51, 6, 2 * c.v + 26, 34, 34},
                                                  {52, 46, 2 * c.v + 26, 34, 34},
                                                  {53, 86, 2 * c.v + 26, 34, 34},
                                                  {54, 126, 2 * c.v + 26, 34, 34},
                                                  {55, 6, c.v, 74, 26},
                                                  {56, 86, c.v, 74, 26}}};
    EXPECT_EQ(ControlButtonLayout(c.h), expected);
  }
  // The status area starts right of the widest button row.
  EXPECT_GE(kStatusAreaLeft, 126 + 34);
}

TEST(SessionButtonLabel, LinkStates) {
  struct Case {
    int session;
    TncLinkState state;
    const char* label;
  };
  using enum TncLinkState;
  const Case cases[] = {{1, kDisconnected, "S1"},  {2, kLinkSetup, "S2"},
                        {3, kFrameReject, "~S3"},  {4, kInfoTransfer, "~S4"},
                        {1, kStatusUnknown, "S1"}, {2, kDiscRequest, "~S2"},
                        {3, kRejBothBusy, "~S3"}};
  for (const Case& c : cases)
    EXPECT_EQ(SessionButtonLabel(c.session, c.state), c.label)
        << c.session << "/" << LinkStateNumber(c.state);
}

}  // namespace
}  // namespace qvrx
