// The floor scene drawn into an offscreen Mesa context and checked from the pixels read back.
#include <cmath>
#include <string>
#include <vector>

#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include "floorplan/FloorReader.h"
#include "floorplan/FloorScene.h"

using namespace egressa;

namespace {

constexpr int kSize = 400;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kBlue{0, 0, 255}, kCyan{0, 255, 255}, kGreen{0, 255, 0};

std::string Name(const Rgb& c) {
  return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

class FloorScenePixels : public testing::Test {
 protected:
  void SetUp() override {
    m_context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
    ASSERT_NE(m_context, nullptr);
    m_pixels.assign(static_cast<std::size_t>(kSize) * kSize * 4, 0);
    ASSERT_TRUE(OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize));
    InitFloorGL();
    SetFloorViewport(kSize, kSize);
  }
  void TearDown() override {
    if (m_context != nullptr) OSMesaDestroyContext(m_context);
  }

  void Draw(FloorListName list, float extent) {
    FloorScene scene;
    scene.outlineList = list;
    scene.extent = extent;
    scene.rings = &m_rings;
    DrawFloorScene(scene);
    glFinish();
  }

  // The pixel at drawing position (x, y), -1 to 1 on both axes, y up. The buffer's first row is the bottom.
  Rgb At(float x, float y) const {
    const int col = std::min(kSize - 1, static_cast<int>((x + 1.0f) * 0.5f * kSize));
    const int row = std::min(kSize - 1, static_cast<int>((y + 1.0f) * 0.5f * kSize));
    return AtPixel(col, row);
  }
  Rgb AtPixel(int col, int row) const {
    const unsigned char* p = &m_pixels[(static_cast<std::size_t>(row) * kSize + col) * 4];
    return {p[0], p[1], p[2]};
  }

  // Columns and rows that hold the colour, as drawing coordinates of the outermost ones.
  struct Box { float left = 2, right = -2, bottom = 2, top = -2; int count = 0; };
  Box Find(const Rgb& colour) const {
    Box box;
    for (int row = 0; row < kSize; ++row) {
      for (int col = 0; col < kSize; ++col) {
        if (!(AtPixel(col, row) == colour)) continue;
        const float x = (col + 0.5f) / kSize * 2.0f - 1.0f, y = (row + 0.5f) / kSize * 2.0f - 1.0f;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
        ++box.count;
      }
    }
    return box;
  }

  OSMesaContext m_context = nullptr;
  std::vector<unsigned char> m_pixels;
  PlacementRings m_rings;
};

const char kSquareFloor[] =
    "\t\t\tSI_Mesh MSH-Floor {\n\t\t\t\tSI_Shape SHP-Floor-ORG {\n\t\t\t\t\t2,\n\t\t\t\t\t\"ORDERED\",\n\n"
    "\t\t\t\t\t4,\n\t\t\t\t\t\"POSITION\",\n"
    "\t\t\t\t\t-5.000000,0.000000,-5.000000,\n\t\t\t\t\t5.000000,0.000000,-5.000000,\n"
    "\t\t\t\t\t5.000000,0.000000,5.000000,\n\t\t\t\t\t-5.000000,0.000000,5.000000,\n";

TEST_F(FloorScenePixels, SquareOfSideTenAtExtentFiveFillsFiveSixthsOfTheView) {
  const FloorRead read = ReadFloor(kSquareFloor);
  ASSERT_TRUE(read.ok) << read.error;
  const FloorListName list = CompileFloorOutline(OutlineEdges(read), 0);
  ASSERT_NE(list, 0u);
  Draw(list, read.extent);

  const Box red = Find(kRed);
  const float tolerance = 3.0f / kSize;  // a 2-pixel line around the exact edge
  EXPECT_NEAR(red.left, -5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.right, 5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.bottom, -5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.top, 5.0f / 6.0f, tolerance);
  EXPECT_TRUE(At(0.0f, 0.0f) == kBlack);           // an outline, not a filled square
  EXPECT_TRUE(At(5.0f / 6.0f, 0.0f) == kRed);      // the right edge, half-way up
  EXPECT_TRUE(At(0.0f, -5.0f / 6.0f) == kRed);     // the bottom edge
  EXPECT_TRUE(At(0.95f, 0.95f) == kBlack);

  // Compiling the next load replaces the list.
  const FloorListName next = CompileFloorOutline(OutlineEdges(read), list);
  EXPECT_NE(next, 0u);
  EXPECT_TRUE(next == list || !glIsList(list));
}

// A ring of four quads around a hole, its positions in an order whose closed loop would cross the ring: the view
// draws the outer square and the hole's square, nothing across the ring or the hole.
TEST_F(FloorScenePixels, TheOutlineIsTheBoundaryWithTheHoleAsItsOwnLoop) {
  const FloorRead read = ReadFloor(
      "SI_Mesh MSH-Floor { SI_Shape S { 1, \"ORDERED\", 8, \"POSITION\",\n"
      "  -10,0,-10, 10,0,-10, 10,0,10, -10,0,10, -5,0,-5, 5,0,-5, 5,0,5, -5,0,5, }\n"
      "SI_PolygonList { 4, \"NORMAL\", 16, 4,4,4,4, 0,1,5,4, 1,2,6,5, 2,3,7,6, 3,0,4,7, } }\n");
  ASSERT_TRUE(read.ok) << read.error;
  const FloorListName list = CompileFloorOutline(OutlineEdges(read), 0);
  ASSERT_NE(list, 0u);
  Draw(list, read.extent);

  const float outer = 10.0f / 11.0f, inner = 5.0f / 11.0f, tolerance = 3.0f / kSize;
  const Box red = Find(kRed);
  EXPECT_NEAR(red.left, -outer, tolerance);
  EXPECT_NEAR(red.right, outer, tolerance);
  EXPECT_NEAR(red.bottom, -outer, tolerance);
  EXPECT_NEAR(red.top, outer, tolerance);
  EXPECT_EQ(Name(At(inner, 0.0f)), Name(kRed));    // the hole's right side
  EXPECT_EQ(Name(At(0.0f, -inner)), Name(kRed));   // the hole's side nearest the viewer's bottom
  EXPECT_EQ(Name(At(-outer, 0.0f)), Name(kRed));   // the outer left side
  EXPECT_EQ(Name(At(0.0f, 0.0f)), Name(kBlack));   // inside the hole
  // Half-way from the outer corner (-10, 10) to the hole's corner (-5, -5): on the line the file-order loop draws.
  EXPECT_EQ(Name(At(-7.5f / 11.0f, -2.5f / 11.0f)), Name(kBlack));
  // The ring's inner edges (between the quads) are not drawn either.
  EXPECT_EQ(Name(At(7.5f / 11.0f, 7.5f / 11.0f)), Name(kBlack));
}

TEST_F(FloorScenePixels, ExitsAreBlueThenCyanWithTheirTipsPointingAwayFromTheCentre) {
  struct Exit {
    const char* name;
    ViewPoint at;
    float dx, dy;  // the expected tip direction in drawing coordinates (y up)
  };
  const float d = std::sqrt(0.5f);
  const Exit exits[] = {{"below_right_points_down_right", {0.5f, 0.5f}, d, -d},
                        {"above_right_points_up_right", {0.5f, -0.5f}, d, d},
                        {"left_on_the_axis_points_up", {-0.3f, 0.0f}, 0.0f, 1.0f},
                        {"centre_points_up", {0.0f, 0.0f}, 0.0f, 1.0f},
                        {"above_left_points_up_left", {-0.4f, -0.4f}, -d, d}};
  for (const Exit& e : exits) {
    SCOPED_TRACE(e.name);
    m_rings = PlacementRings();
    m_rings.Place(e.at, true);
    Draw(0, 0.0f);
    // The triangle is 0.2 wide and high: wide at its base, behind the centre, narrow towards the tip.
    const float x = e.at.x, y = -e.at.y, nx = -e.dy, ny = e.dx;
    for (float side : {-1.0f, 1.0f}) {
      EXPECT_EQ(Name(At(x - 0.05f * e.dx + side * 0.05f * nx, y - 0.05f * e.dy + side * 0.05f * ny)), Name(kBlue));
      EXPECT_EQ(Name(At(x + 0.05f * e.dx + side * 0.05f * nx, y + 0.05f * e.dy + side * 0.05f * ny)), Name(kBlack));
    }
    EXPECT_EQ(Name(At(x + 0.06f * e.dx, y + 0.06f * e.dy)), Name(kBlue));
    EXPECT_EQ(Name(At(x + 0.13f * e.dx, y + 0.13f * e.dy)), Name(kBlack));
  }

  // A second exit is cyan; a third replaces the first, and the blue one moves.
  m_rings = PlacementRings();
  m_rings.Place({-0.5f, 0.0f}, true);
  m_rings.Place({0.5f, 0.0f}, true);
  Draw(0, 0.0f);
  EXPECT_EQ(Name(At(-0.5f, 0.0f)), Name(kBlue));
  EXPECT_EQ(Name(At(0.5f, 0.0f)), Name(kCyan));
  m_rings.Place({0.0f, 0.6f}, true);
  Draw(0, 0.0f);
  EXPECT_EQ(Name(At(-0.5f, 0.0f)), Name(kBlack));
  EXPECT_EQ(Name(At(0.0f, -0.6f)), Name(kBlue));
  EXPECT_EQ(Name(At(0.5f, 0.0f)), Name(kCyan));
}

TEST_F(FloorScenePixels, GroupsAreGreenFourPixelPointsDrawnLast) {
  m_rings.Place({0.5f, 0.5f}, false);
  m_rings.Place({-0.25f, 0.0f}, false);
  m_rings.Place({-0.25f, 0.0f}, true);  // under the second group
  Draw(0, 0.0f);
  const Box green = Find(kGreen);
  EXPECT_EQ(green.count, 2 * 16);
  EXPECT_EQ(Name(At(0.5f, -0.5f)), Name(kGreen));
  EXPECT_EQ(Name(At(-0.25f, 0.0f)), Name(kGreen));   // groups cover exits
  EXPECT_EQ(Name(At(-0.25f, -0.05f)), Name(kBlue));  // the exit around it
}

TEST_F(FloorScenePixels, WithoutAFloorTheMarkersStandAloneOnBlack) {
  m_rings.Place({0.5f, 0.0f}, true);
  m_rings.Place({-0.5f, 0.0f}, false);
  EXPECT_EQ(CompileFloorOutline({}, 0), 0u);
  Draw(0, 5.0f);
  EXPECT_EQ(Find(kRed).count, 0);
  EXPECT_GT(Find(kBlue).count, 0);
  EXPECT_EQ(Find(kGreen).count, 16);
  const int coloured = Find(kBlue).count + Find(kGreen).count;
  EXPECT_EQ(Find(kBlack).count, kSize * kSize - coloured);
}

}  // namespace
