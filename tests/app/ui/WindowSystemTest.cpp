// The seven windows' geometry at the edge between the settings file and Qt.
#include <gtest/gtest.h>

#include "app/ui/QtWindowSystem.h"
#include "core/ui/FrameWindow.h"
#include "support/GuiTestSupport.h"

namespace qvrx {
namespace {

TEST(QtWindowSystem, ConvertsBetweenLowerLeftAndTopLeftCoordinates) {
  EXPECT_EQ(ToQtFrame({16, 624, 376, 128}, 768), QRect(16, 16, 376, 128));
  EXPECT_EQ(FromQtFrame(QRect(16, 16, 376, 128), 768), (FrameRect{16, 624, 376, 128}));
}

TEST(QtWindowSystem, AFrameOffTheScreenIsShownOnItButKeepsItsNumbers) {
  test::EnsureApp();
  QtWindowSystem windows;
  FrameWindow frame;
  windows.Register(1, &frame, nullptr);
  const int h = windows.ScreenHeight();
  const FrameRect far{3000, -900, 300, 200};  // saved on a much larger screen
  windows.Place(1, far);
  windows.Show(1);
  const QRect shown = frame.frameGeometry();
  EXPECT_GE(shown.left(), 0);
  EXPECT_GE(shown.top(), 0);
  EXPECT_LE(shown.left(), windows.ScreenWidth() - 300);
  EXPECT_LE(shown.top(), h - 24);
  EXPECT_EQ(windows.Geometry(1), far);  // saved again as it was loaded

  const FrameRect inside{40, 100, 300, 200};
  windows.Place(1, inside);
  EXPECT_EQ(frame.frameGeometry(), ToQtFrame(inside, h));
  frame.move(frame.pos() + QPoint(5, 0));  // the user moves it: the new place is what counts
  EXPECT_EQ(windows.Geometry(1), (FrameRect{45, 100, 300, 200}));
}

}  // namespace
}  // namespace qvrx
