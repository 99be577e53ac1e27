// Which texts stand on the floor: points inside an area's polygons, outside their holes, on their outlines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cad/PointsInArea.h"

namespace egressa::cad {
namespace {

// An L-shaped hall with a diamond-shaped hole, and a kiosk apart from it.
std::vector<AreaPolygon> Plan() {
  AreaPolygon hall{{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, {{{5, 3}, {7, 5}, {5, 7}, {3, 5}}}};
  AreaPolygon kiosk{{{30, 30}, {32, 30}, {32, 32}, {30, 32}}, {}};
  return {hall, kiosk};
}

TEST(PointsInArea, InsideOutsideInHolesAndOnOutlines) {
  struct Case {
    const char* what;
    PlanPoint at;
    bool inside;
  };
  const std::vector<Case> cases = {
      {"in the hall", {15, 5}, true},
      {"in the hall's other wing", {5, 15}, true},
      {"in the kiosk", {31, 31}, true},
      {"in the hole", {5, 5}, false},
      {"in the notch of the L", {15, 15}, false},
      {"between hall and kiosk", {25, 25}, false},
      {"beyond everything", {-1, 40}, false},
      {"level with the hole's corner, beside it", {1, 5}, true},
      {"level with the hole's corner, beyond it", {9, 5}, true},
      {"level with the L's inner corner", {5, 10}, true},
      {"on the hall's outline", {20, 4}, true},
      {"on a corner of the hall", {0, 0}, true},
      {"on the hole's outline", {6, 4}, true},
      {"on the kiosk's top", {31, 32}, true},
  };
  std::vector<PlanPoint> points;
  for (const Case& c : cases) points.push_back(c.at);
  const std::vector<std::size_t> inside = PointsInArea(Plan(), points);
  std::vector<bool> found(cases.size(), false);
  for (std::size_t i : inside) found.at(i) = true;
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(found[i], cases[i].inside) << cases[i].what;
}

// A hall of many pillars, so that the edges fill many bands: every point between the pillars is inside, every
// point in one is not.
TEST(PointsInArea, AHallOfManyPillars) {
  AreaPolygon hall{{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}, {}};
  std::vector<PlanPoint> points;
  std::vector<bool> expected;
  for (int i = 0; i < 100; ++i) {
    for (int j = 0; j < 50; ++j) {
      const double x = i * 10 + 5, y = j * 10 + 5;
      hall.holes.push_back({{x - 1, y - 1}, {x + 1, y - 1}, {x + 1, y + 1}, {x - 1, y + 1}});
      points.push_back({x, y});
      expected.push_back(false);
      points.push_back({x + 3, y + 0.5});
      expected.push_back(true);
    }
  }
  const std::vector<std::size_t> inside = PointsInArea({hall}, points);
  std::vector<bool> found(points.size(), false);
  for (std::size_t i : inside) found.at(i) = true;
  EXPECT_EQ(found, expected);
}

TEST(PointsInArea, NoAreaHoldsNoPoints) {
  EXPECT_TRUE(PointsInArea({}, {{0, 0}}).empty());
  EXPECT_TRUE(PointsInArea(Plan(), {}).empty());
}

TEST(PointsInArea, ACancelledSearchGivesNothing) {
  const std::atomic<bool> cancelled{true};
  EXPECT_TRUE(PointsInArea(Plan(), {{15, 5}}, &cancelled).empty());
}

}  // namespace
}  // namespace egressa::cad
