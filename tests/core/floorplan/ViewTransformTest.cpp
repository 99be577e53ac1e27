// The view transform: equal units on both axes, pixels to world points and back under zoom, pan and resize.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "floorplan/ViewTransform.h"

using namespace egressa;

namespace {

ViewTransform Fitted(int width, int height, float extent) {
  ViewTransform t;
  t.SetClientSize(width, height);
  t.SetExtent(extent);
  t.Fit();
  return t;
}

// Fitted, a square view spans world -(extent + 1) .. extent + 1 on both axes, the origin in the middle.
TEST(ViewTransform, AFittedSquareViewSpansTheExtentPlusOneEachWay) {
  const ViewTransform t = Fitted(300, 300, 65.0f);
  for (int px : {0, 37, 150, 299, 300}) {
    for (int py : {0, 151, 260}) {
      const WorldPosition got = t.ToWorld(px, py);
      EXPECT_NEAR(got.x, (px - 150) / 150.0 * 66.0, 1e-4) << px << "," << py;
      EXPECT_NEAR(got.z, (py - 150) / 150.0 * 66.0, 1e-4) << px << "," << py;
    }
  }
}

TEST(ViewTransform, KeepsEqualUnitsAndShowsTheWholeFloorInAWideView) {
  // A 40 x 20 hall (extent 20) in the dialog's 326 x 266 view: a world square stays square.
  const ViewTransform t = Fitted(326, 266, 20.0f);
  const PixelXY a = t.ToPixel({-20.0, -10.0}), b = t.ToPixel({20.0, 10.0});
  EXPECT_NEAR((b.x - a.x) / (b.y - a.y), 2.0, 1e-9);
  const WorldRect r = t.Visible();
  EXPECT_NEAR(r.bottom - r.top, 42.0, 1e-9);  // -(extent + 1) .. extent + 1 across the shorter side
  EXPECT_NEAR((r.right - r.left) / (r.bottom - r.top), 326.0 / 266.0, 1e-9);
  EXPECT_NEAR(t.ToWorld(163, 133).x, 0.0, 1e-9);  // the world origin in the middle
}

TEST(ViewTransform, ZoomKeepsThePointUnderTheCursorAndIsHeldWithinLimits) {
  ViewTransform t = Fitted(400, 300, 65.0f);
  const WorldPosition before = t.ToWorld(90, 210);
  t.ZoomAbout(90, 210, 3.0);
  EXPECT_NEAR(t.Zoom(), 3.0, 1e-12);
  const WorldPosition after = t.ToWorld(90, 210);
  EXPECT_NEAR(after.x, before.x, 1e-4);
  EXPECT_NEAR(after.z, before.z, 1e-4);

  t.ZoomAbout(0, 0, 1e9);
  EXPECT_EQ(t.Zoom(), ViewTransform::kMaxZoom);
  t.ZoomAbout(0, 0, 1e-12);
  EXPECT_EQ(t.Zoom(), ViewTransform::kMinZoom);
  t.ZoomAbout(0, 0, std::nan(""));
  EXPECT_EQ(t.Zoom(), ViewTransform::kMinZoom);
}

TEST(ViewTransform, PanMovesThePictureWithTheMouseAndFitUndoesIt) {
  ViewTransform t = Fitted(400, 300, 10.0f);
  const PixelXY origin = t.ToPixel({0.0, 0.0});
  t.PanBy(25.0, -40.0);
  const PixelXY moved = t.ToPixel({0.0, 0.0});
  EXPECT_NEAR(moved.x - origin.x, 25.0, 1e-9);
  EXPECT_NEAR(moved.y - origin.y, -40.0, 1e-9);
  t.ZoomAbout(10, 10, 4.0);
  t.Fit();
  EXPECT_NEAR(t.ToPixel({0.0, 0.0}).x, origin.x, 1e-9);
  EXPECT_EQ(t.Zoom(), 1.0);
}

TEST(ViewTransform, AResizeKeepsTheCentreAndScalesWithTheShorterSide) {
  ViewTransform t = Fitted(326, 266, 65.0f);
  t.PanBy(30.0, 0.0);
  t.ZoomAbout(100, 100, 2.0);
  const double centreX = t.CentreX(), centreZ = t.CentreZ();
  const double scale = t.PixelsPerUnit();
  t.SetClientSize(652, 532);  // twice as large both ways
  EXPECT_NEAR(t.PixelsPerUnit(), 2.0 * scale, 1e-9);
  EXPECT_NEAR(t.ToWorld(326, 266).x, centreX, 1e-4);
  EXPECT_NEAR(t.ToWorld(326, 266).z, centreZ, 1e-4);
  // A round trip through the pixels, at any size, gives the same single-precision point.
  const PixelXY p = t.ToPixel({12.5f, -7.25f});
  EXPECT_EQ(t.ToWorld(p.x, p.y).x, 12.5f);
  EXPECT_EQ(t.ToWorld(p.x, p.y).z, -7.25f);
  t.SetClientSize(0, -5);  // a collapsed window counts as one pixel
  EXPECT_EQ(t.Width(), 1);
  EXPECT_TRUE(std::isfinite(t.PixelsPerUnit()));
}

TEST(ViewTransform, AFloorWithoutExtentStillHasAScale) {
  ViewTransform t = Fitted(200, 100, std::nanf(""));
  EXPECT_NEAR(t.PixelsPerUnit(), 50.0, 1e-9);  // -1 .. 1 across the 100 pixels
  t.SetExtent(-3.0f);
  EXPECT_NEAR(t.PixelsPerUnit(), 50.0, 1e-9);
}

struct BarCase {
  const char* name;
  double maxUnits, units;
};
void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ScaleBar : public testing::TestWithParam<BarCase> {};

TEST_P(ScaleBar, IsTheLongestRoundLengthThatFits) {
  EXPECT_DOUBLE_EQ(ScaleBarUnits(GetParam().maxUnits), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleBar,
                         testing::Values(BarCase{"exactly_ten", 10.0, 10.0}, BarCase{"just_under_fifty", 49.9, 20.0},
                                         BarCase{"seventy", 70.0, 50.0}, BarCase{"under_one", 0.37, 0.2},
                                         BarCase{"nineteen", 19.0, 10.0}, BarCase{"zero", 0.0, 0.0},
                                         BarCase{"negative", -4.0, 0.0}, BarCase{"infinite", HUGE_VAL, 0.0}),
                         testing_support::CaseName());

}  // namespace
