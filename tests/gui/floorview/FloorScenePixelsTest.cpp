// The floor scene drawn into an offscreen Mesa context and checked from the pixels read back: the outline, the
// groups' rings of people, exits of their width, defaults, the scatter square, the preview and the map of walks.
#include <cmath>
#include <string>
#include <vector>

#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include "floorplan/FloorReader.h"
#include "floorview/FloorScene.h"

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

  // The fitted view of the whole buffer for a floor of the given extent.
  static ViewTransform View(float extent) {
    ViewTransform view;
    view.SetClientSize(kSize, kSize);
    view.SetExtent(extent);
    view.Fit();
    return view;
  }

  void Draw(FloorListName list, float extent) {
    FloorScene scene;
    scene.outlineList = list;
    scene.view = View(extent);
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
  struct Box {
    float left = 2, right = -2, bottom = 2, top = -2;
    int count = 0;
  };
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
};

const char kSquareFloor[] =
    "\t\t\tSI_Mesh MSH-Floor {\n\t\t\t\tSI_Shape SHP-Floor-ORG {\n\t\t\t\t\t2,\n\t\t\t\t\t\"ORDERED\",\n\n"
    "\t\t\t\t\t4,\n\t\t\t\t\t\"POSITION\",\n"
    "\t\t\t\t\t-5.000000,0.000000,-5.000000,\n\t\t\t\t\t5.000000,0.000000,-5.000000,\n"
    "\t\t\t\t\t5.000000,0.000000,5.000000,\n\t\t\t\t\t-5.000000,0.000000,5.000000,\n";

TEST_F(FloorScenePixels, SquareOfSideTenAtExtentFiveFillsFiveSixthsOfTheView) {
  const FloorRead read = ReadFloor(kSquareFloor);
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  const FloorListName list = CompileFloorOutline(OutlineEdges(read), 0);
  ASSERT_NE(list, 0u);
  Draw(list, read.extent);

  const Box red = Find(kRed);
  const float tolerance = 3.0f / kSize;  // a 2-pixel line around the exact edge
  EXPECT_NEAR(red.left, -5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.right, 5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.bottom, -5.0f / 6.0f, tolerance);
  EXPECT_NEAR(red.top, 5.0f / 6.0f, tolerance);
  EXPECT_TRUE(At(0.0f, 0.0f) == kBlack);        // an outline, not a filled square
  EXPECT_TRUE(At(5.0f / 6.0f, 0.0f) == kRed);   // the right edge, half-way up
  EXPECT_TRUE(At(0.0f, -5.0f / 6.0f) == kRed);  // the bottom edge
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
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  const FloorListName list = CompileFloorOutline(OutlineEdges(read), 0);
  ASSERT_NE(list, 0u);
  Draw(list, read.extent);

  const float outer = 10.0f / 11.0f, inner = 5.0f / 11.0f, tolerance = 3.0f / kSize;
  const Box red = Find(kRed);
  EXPECT_NEAR(red.left, -outer, tolerance);
  EXPECT_NEAR(red.right, outer, tolerance);
  EXPECT_NEAR(red.bottom, -outer, tolerance);
  EXPECT_NEAR(red.top, outer, tolerance);
  EXPECT_EQ(Name(At(inner, 0.0f)), Name(kRed));   // the hole's right side
  EXPECT_EQ(Name(At(0.0f, -inner)), Name(kRed));  // the hole's side nearest the viewer's bottom
  EXPECT_EQ(Name(At(-outer, 0.0f)), Name(kRed));  // the outer left side
  EXPECT_EQ(Name(At(0.0f, 0.0f)), Name(kBlack));  // inside the hole
  // Half-way from the outer corner (-10, 10) to the hole's corner (-5, -5): on the line the file-order loop draws.
  EXPECT_EQ(Name(At(-7.5f / 11.0f, -2.5f / 11.0f)), Name(kBlack));
  // The ring's inner edges (between the quads) are not drawn either.
  EXPECT_EQ(Name(At(7.5f / 11.0f, 7.5f / 11.0f)), Name(kBlack));
}

// A scene at the scale of the simulator: extent 29 shows world -30 .. 30 across the 400 pixels.
class PicturePixels : public FloorScenePixels {
 protected:
  void DrawPicture(const ScenePicture& picture, ScenePreview preview = ScenePreview()) {
    FloorScene scene;
    scene.view = View(29.0f);
    scene.picture = &picture;
    scene.preview = preview;
    DrawFloorScene(scene);
    glFinish();
  }
  // Whether the colour is within `reach` pixels of world point (x, z).
  bool Near(double x, double z, const Rgb& colour, int reach = 2) const {
    const PixelXY p = View(29.0f).ToPixel({static_cast<float>(x), static_cast<float>(z)});
    const int col = static_cast<int>(std::floor(p.x)), row = kSize - 1 - static_cast<int>(std::floor(p.y));
    for (int r = row - reach; r <= row + reach; ++r) {
      for (int c = col - reach; c <= col + reach; ++c) {
        if (r >= 0 && r < kSize && c >= 0 && c < kSize && AtPixel(c, r) == colour) return true;
      }
    }
    return false;
  }
  static ScenePicture OneGroup(bool withPeople) {
    ScenePicture picture;
    picture.groups = {{0.0, 0.0}};
    picture.groupsWithPeople = withPeople ? 1 : 0;
    picture.exits = {SceneExit{{0.0, 500.0}, true}, SceneExit{{0.0, -500.0}, true}};  // out of sight
    return picture;
  }
};

const Rgb kGrey{128, 128, 128}, kDarkGreen{0, 128, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255},
    kScatterGrey{153, 153, 153};
constexpr double kPi = 3.14159265358979323846;

TEST_F(PicturePixels, AGroupWithPeopleIsTenPeopleOnACircleOfRadiusFifteen) {
  DrawPicture(OneGroup(true));
  for (int i = 0; i < 10; ++i) {
    const double a = (-180.0 + 36.0 * i) * kPi / 180.0;
    EXPECT_TRUE(Near(15.0 * std::cos(a), 15.0 * std::sin(a), kGreen)) << "person " << i;
  }
  // Between two people lies the circle, not a person; the centre stays empty.
  EXPECT_FALSE(Near(15.0 * std::cos(kPi / 10.0), 15.0 * std::sin(kPi / 10.0), kGreen, 1));
  EXPECT_TRUE(Near(15.0 * std::cos(kPi / 10.0), 15.0 * std::sin(kPi / 10.0), kDarkGreen, 1));
  EXPECT_TRUE(AtPixel(kSize / 2, kSize / 2) == kBlack);
  EXPECT_FALSE(Near(0.0, 0.0, kGreen, 20));
}

TEST_F(PicturePixels, AGroupTheCountsLeaveEmptyIsAGreyCircleWithoutPeople) {
  DrawPicture(OneGroup(false));
  EXPECT_EQ(Find(kGreen).count, 0);
  EXPECT_EQ(Find(kDarkGreen).count, 0);
  EXPECT_TRUE(Near(15.0, 0.0, kGrey));
  EXPECT_TRUE(Near(0.0, -15.0, kGrey));
  EXPECT_TRUE(Near(-15.0 * std::sqrt(0.5), 15.0 * std::sqrt(0.5), kGrey));
}

TEST_F(PicturePixels, ExitsAreBarsOfTheirWidthAndDefaultsAreYellow) {
  ScenePicture picture;
  picture.exits = {SceneExit{{-10.0, 20.0}, false}, SceneExit{{12.0, -20.0}, true}};
  DrawPicture(picture);
  // The placed exit: blue from x - 5 to x + 5 at its z, nothing beyond.
  for (double x : {-15.0, -12.0, -10.0, -8.0, -5.0}) EXPECT_TRUE(Near(x, 20.0, kBlue)) << x;
  EXPECT_FALSE(Near(-18.0, 20.0, kBlue));
  EXPECT_FALSE(Near(-2.0, 20.0, kBlue));
  EXPECT_FALSE(Near(-10.0, 23.0, kBlue));
  // The default exit: yellow, its two end points always shown.
  EXPECT_TRUE(Near(7.0, -20.0, kYellow));
  EXPECT_TRUE(Near(17.0, -20.0, kYellow));
  EXPECT_EQ(Find(kCyan).count, 0);

  // Both placed: the second is cyan.
  picture.exits[1].isDefault = false;
  DrawPicture(picture);
  EXPECT_TRUE(Near(12.0, -20.0, kCyan));
  EXPECT_EQ(Find(kYellow).count, 0);
}

TEST_F(PicturePixels, TheScatterSquareIsOutlinedOnlyWhenPeopleAreScattered) {
  ScenePicture picture = OneGroup(true);
  picture.scatter = WorldRect{-20.0, 20.0, -25.0, 25.0};
  DrawPicture(picture);
  EXPECT_EQ(Find(kScatterGrey).count, 0);
  picture.hasScatter = true;
  DrawPicture(picture);
  const Box box = Find(kScatterGrey);
  EXPECT_GT(box.count, 0);
  // Drawing coordinates: -1 .. 1 spans world -30 .. 30.
  EXPECT_NEAR(box.left, -20.0 / 30.0, 3.0 / kSize);
  EXPECT_NEAR(box.right, 20.0 / 30.0, 3.0 / kSize);
  EXPECT_NEAR(box.top, 25.0 / 30.0, 3.0 / kSize);
  EXPECT_NEAR(box.bottom, -25.0 / 30.0, 3.0 / kSize);
}

TEST_F(PicturePixels, ThePreviewShowsTheKindOfPlacementAtItsPoint) {
  ScenePicture picture = OneGroup(false);
  picture.groups.clear();
  ScenePreview preview;
  preview.kind = ScenePreview::Kind::kGroup;
  preview.at = {7.2f, 7.8f};
  DrawPicture(picture, preview);
  EXPECT_TRUE(Near(7.2 + 15.0, 7.8, kWhite));
  EXPECT_TRUE(Near(7.2, 7.8 - 15.0, kWhite));
  EXPECT_FALSE(Near(7.2, 7.8, kWhite));  // a ring, not a disc
  preview.kind = ScenePreview::Kind::kExit;
  DrawPicture(picture, preview);
  EXPECT_TRUE(Near(7.2 - 5.0, 7.8, kWhite));
  EXPECT_FALSE(Near(7.2 + 15.0, 7.8, kWhite));
  preview.kind = ScenePreview::Kind::kNone;
  DrawPicture(picture, preview);
  EXPECT_FALSE(Near(7.2 - 5.0, 7.8, kWhite));
  EXPECT_FALSE(Near(7.2 + 15.0, 7.8, kWhite));
}

}  // namespace

// The map of walks under everything: each cell in the colour of its walk, near dim green to far dim red, cells that
// reach no exit hatched in grey on black, off the floor nothing; the limit's contour, the group's walk and the
// checks' marks over it.
class WalkPixels : public PicturePixels {
 protected:
  static Rgb Byte(const SceneColour& c) {
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b)};
  }
  // Two columns of four cells 10 units a side over x -20..20, z -20..20: walks 0 and 20 units on the left, on
  // the right a cell that reaches no exit, one off the floor.
  static analysis::DistanceMap Map() {
    analysis::DistanceMap map;
    map.origin = {-20, -20};
    map.cell = 10;
    map.columns = 4;
    map.rows = 4;
    map.walk.assign(16, 0.0f);
    for (int r = 0; r < 4; ++r) {
      map.walk[r * 4 + 1] = 20.0f;
      map.walk[r * 4 + 2] = static_cast<float>(analysis::kUnreachable);
      map.walk[r * 4 + 3] = NAN;
    }
    return map;
  }
};

TEST_F(WalkPixels, CellsTakeTheColourOfTheirWalkAndCellsWithoutAWayOutAreHatched) {
  SceneWalks walks;
  walks.mapList = CompileWalkMap(Map(), 20.0, 0);
  ASSERT_NE(walks.mapList, 0u);
  FloorScene scene;
  scene.view = View(29.0f);
  scene.walks = &walks;
  DrawFloorScene(scene);
  glFinish();
  EXPECT_TRUE(Near(-15, 0, Byte(WalkColour(0.0)), 0)) << "the exit's own cell";
  EXPECT_TRUE(Near(-5, 0, Byte(WalkColour(1.0)), 0)) << "the farthest cell";
  EXPECT_TRUE(Byte(WalkColour(0.0)) == Byte(kSceneColours.walkNear));
  // Hatched: grey lines with black between them.
  EXPECT_TRUE(Near(5, 0, Byte(kSceneColours.noWayOut), 4));
  EXPECT_TRUE(Near(5, 0, kBlack, 2));
  EXPECT_TRUE(Near(15, 0, kBlack, 0));
  EXPECT_FALSE(Near(15, 0, Byte(kSceneColours.noWayOut), 4)) << "off the floor nothing is drawn";
}

TEST_F(WalkPixels, TheLimitTheGroupsWalkAndTheChecksMarksAreDrawnOverTheMap) {
  SceneWalks walks;
  walks.mapList = CompileWalkMap(Map(), 20.0, 0);
  walks.contour = {{-10, -20}, {-10, 20}};
  walks.path = {{-15, 15}, {-15, -15}};
  walks.marked = {{5, -15}};
  FloorScene scene;
  scene.view = View(29.0f);
  scene.walks = &walks;
  DrawFloorScene(scene);
  glFinish();
  EXPECT_TRUE(Near(-10, 0, Byte(kSceneColours.limit)));
  EXPECT_TRUE(Near(-15, 5, kWhite));
  EXPECT_TRUE(Near(5, -15, Byte(kSceneColours.marked), 8));
}
