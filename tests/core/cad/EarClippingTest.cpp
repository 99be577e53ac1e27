// Ear clipping of small polygons with holes, and the exact check its results must pass before they are used.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cad/EarClipping.h"

namespace egressa::cad {
namespace {

double TwiceArea(const std::vector<PlanPoint>& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const PlanPoint& a = ring[i];
    const PlanPoint& b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice;
}

double Area(const AreaPolygon& polygon) {
  double area = std::fabs(TwiceArea(polygon.outer)) / 2;
  for (const auto& hole : polygon.holes) area -= std::fabs(TwiceArea(hole)) / 2;
  return area;
}

std::vector<PlanPoint> Square(double x, double y, double side) {
  return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

AreaPolygon Hall() { return {Square(0, 0, 10), {}}; }

AreaPolygon HallWithPointsAlongItsWalls() {
  // Points on straight stretches, as a tile has where the tiles beside it end.
  return {{{0, 0}, {2.5, 0}, {5, 0}, {10, 0}, {10, 3}, {10, 7}, {10, 10}, {0, 10}, {0, 4}}, {}};
}

AreaPolygon HallWithAPillar() { return {Square(0, 0, 10), {Square(4, 4, 2)}}; }

AreaPolygon HallWithPillarsInARow() {
  // Their leftmost points share a line with each other's and with the wall's corners.
  return {Square(0, 0, 10), {Square(1, 4, 1), Square(4, 4, 1), Square(7, 4, 1)}};
}

AreaPolygon HallWithAHoleNearTheWall() {
  // Counter-clockwise and clockwise holes alike; one a grid step from the wall.
  return {Square(0, 0, 10), {{{0.001, 2}, {0.001, 3}, {1, 3}, {1, 2}}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}}};
}

AreaPolygon Comb() {
  // Deep teeth, each hiding the next from the points of the bottom edge, and a hole between two teeth.
  std::vector<PlanPoint> outer{{0, 0}, {20, 0}, {20, 10}};
  for (int k = 9; k >= 1; --k) {
    outer.push_back({2.0 * k + 1, 10});
    outer.push_back({2.0 * k + 1, 1});
    outer.push_back({2.0 * k, 1});
    outer.push_back({2.0 * k, 10});
  }
  outer.push_back({0, 10});
  return {outer, {{{0.25, 4}, {0.75, 4}, {0.75, 5}, {0.25, 5}}}};
}

AreaPolygon FarOffRoomWithDesks() {
  // Ten kilometres out, where products of coordinates are far beyond double precision's exact range.
  AreaPolygon room{Square(10000.5, 20000.25, 8), {}};
  for (int i = 0; i < 3; ++i) {
    room.holes.push_back({{10001.5 + 2.5 * i, 20001.25},
                          {10002.75 + 2.5 * i, 20001.25},
                          {10002.75 + 2.5 * i, 20005},
                          {10001.5 + 2.5 * i, 20005}});
  }
  return room;
}

struct ClipCase {
  const char* name;
  AreaPolygon (*make)();
};
void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class Clipped : public testing::TestWithParam<ClipCase> {};

// Every point kept, none added: a polygon of n points and h holes gives n + 2h - 2 triangles, all turning
// counter-clockwise, whose areas add up to the polygon's, and which pass the exact check.
TEST_P(Clipped, TrianglesMakeThePolygon) {
  const AreaPolygon polygon = GetParam().make();
  std::vector<PlanPoint> corners;
  ASSERT_TRUE(ClipEars(polygon, &corners));
  std::size_t points = polygon.outer.size();
  for (const auto& hole : polygon.holes) points += hole.size();
  EXPECT_EQ(corners.size() / 3, points + 2 * polygon.holes.size() - 2);
  double area = 0;
  for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
    const double twice = TwiceArea({corners[t], corners[t + 1], corners[t + 2]});
    EXPECT_GT(twice, 0) << "triangle " << t / 3;
    area += twice / 2;
  }
  EXPECT_NEAR(area, Area(polygon), 1e-9 * Area(polygon));
  EXPECT_TRUE(CoverExactly(polygon, corners));
}

INSTANTIATE_TEST_SUITE_P(
    Polygons, Clipped,
    testing::Values(ClipCase{"hall", &Hall}, ClipCase{"points_along_the_walls", &HallWithPointsAlongItsWalls},
                    ClipCase{"pillar", &HallWithAPillar}, ClipCase{"pillars_in_a_row", &HallWithPillarsInARow},
                    ClipCase{"hole_near_the_wall", &HallWithAHoleNearTheWall}, ClipCase{"comb", &Comb},
                    ClipCase{"far_off_room_with_desks", &FarOffRoomWithDesks}),
    [](const testing::TestParamInfo<ClipCase>& param) { return std::string(param.param.name); });

TEST(ClipEars, DeclinesWhatItIsNotMadeFor) {
  std::vector<PlanPoint> corners;
  // More points than a tile holds.
  AreaPolygon large{{}, {}};
  for (std::size_t k = 0; k <= kMaxClippedPoints; ++k) {
    const double angle = 2 * 3.141592653589793 * static_cast<double>(k) / (kMaxClippedPoints + 1);
    large.outer.push_back({std::cos(angle), std::sin(angle)});
  }
  EXPECT_FALSE(ClipEars(large, &corners));
  // No area.
  EXPECT_FALSE(ClipEars({{{0, 0}, {1, 1}, {2, 2}}, {}}, &corners));
  EXPECT_TRUE(corners.empty());
}

// A hole that touches the outline at a point is valid; the clipping may decline it, but what it gives must pass.
TEST(ClipEars, AHoleTouchingTheOutlineIsClippedRightOrDeclined) {
  const AreaPolygon polygon{Square(0, 0, 10), {{{0, 5}, {3, 4}, {3, 6}}}};
  std::vector<PlanPoint> corners;
  if (ClipEars(polygon, &corners)) {
    EXPECT_TRUE(CoverExactly(polygon, corners));
  }
}

// The check against triangles that do not make the polygon: the square 0..2 with a point in the middle of its
// bottom edge, and triangles over its points.
TEST(CoverExactly, TakesOnlyTrianglesThatCoverThePolygonOnce) {
  const AreaPolygon square{{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, {}};
  const PlanPoint a{0, 0}, m{1, 0}, b{2, 0}, c{2, 2}, d{0, 2};
  struct Case {
    const char* what;
    std::vector<PlanPoint> corners;
    bool covers;
  };
  const Case cases[] = {
      {"a fan from the top left", {d, a, m, d, m, b, d, b, c}, true},
      {"a triangle left out", {d, a, m, d, m, b}, false},
      {"a triangle turning clockwise", {d, m, a, d, m, b, d, b, c}, false},
      {"the bottom edge's middle point passed over", {d, a, b, d, b, c}, false},
      {"overlapping triangles", {d, a, m, d, m, b, d, b, c, a, b, c}, false},
      {"a point the polygon does not hold", {d, a, m, d, m, b, d, b, {2, 2.5}}, false},
      {"a corner missing", {d, a, m, d, m}, false},
  };
  for (const Case& each : cases) EXPECT_EQ(CoverExactly(square, each.corners), each.covers) << each.what;

  // With a hole: the square's ring taken either way round, the hole's either way round.
  const AreaPolygon framed{Square(0, 0, 3), {{{1, 1}, {1, 2}, {2, 2}, {2, 1}}}};
  std::vector<PlanPoint> corners;
  ASSERT_TRUE(ClipEars(framed, &corners));
  EXPECT_TRUE(CoverExactly(framed, corners));
  AreaPolygon turned = framed;
  std::reverse(turned.outer.begin(), turned.outer.end());
  std::reverse(turned.holes[0].begin(), turned.holes[0].end());
  EXPECT_TRUE(CoverExactly(turned, corners));
  // The same triangles do not make the square without its hole.
  EXPECT_FALSE(CoverExactly({framed.outer, {}}, corners));
}

}  // namespace
}  // namespace egressa::cad
