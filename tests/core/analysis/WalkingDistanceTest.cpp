// Walking distances over floors whose shortest walks are known by hand: straight, around a corner, through a door,
// around a column, out of a closed room, through a slot narrower than twice the clearance, with and without the
// clearance. World units are tenths of a metre; the exit is the bar 10 units wide at its place.
#include <algorithm>
#include <cmath>
#include <queue>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FloorFixtures.h"
#include "NamedCases.h"
#include "analysis/DistanceMap.h"
#include "analysis/ExitField.h"
#include "analysis/WalkingSpace.h"
#include "model/ScenarioFacts.h"

namespace {

using namespace egressa;
using namespace egressa::analysis;
using analysis_fixtures::Outline;
using analysis_fixtures::Rect;
using analysis_fixtures::XZ;

Bar BarAt(float x, float z) {
  const ExitEnds ends = ExitEndsOf({x, z});
  return {{ends.a.x, ends.a.z}, {ends.b.x, ends.b.z}};
}

// A corridor 2 m wide and 20 m long, the exit on its end wall.
std::vector<FloorEdge> Corridor() { return Outline({Rect(-10, 0, 10, 200)}); }
// An L: 10 m along x, then 10 m up along z; its inner corner at (80, 20).
std::vector<FloorEdge> LShape() { return Outline({{{0, 0}, {100, 0}, {100, 100}, {80, 100}, {80, 20}, {0, 20}}}); }
// A room 10 m square with a wall from the left wall to x = 70, 0.4 m thick: its door is 3 m wide.
std::vector<FloorEdge> WallWithDoor() {
  return Outline({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 52}, {70, 52}, {70, 48}, {0, 48}}});
}
// A room 10 m square with a column 2 m square in its middle.
std::vector<FloorEdge> Column() { return Outline({Rect(0, 0, 100, 100), Rect(40, 40, 60, 60)}); }
// A hall with a room walled in inside it: the wall is a hole, the room floor again (even-odd).
std::vector<FloorEdge> ClosedRoom() {
  return Outline({Rect(0, 0, 100, 100), Rect(40, 40, 80, 80), Rect(45, 45, 75, 75)});
}
// Two rooms one above the other, joined by a slot 0.4 m wide through a wall 0.4 m thick.
std::vector<FloorEdge> Slot() {
  return Outline({{{0, 0},
                   {100, 0},
                   {100, 100},
                   {52, 100},
                   {52, 104},
                   {100, 104},
                   {100, 200},
                   {0, 200},
                   {0, 104},
                   {48, 104},
                   {48, 100},
                   {0, 100}}});
}

struct WalkCase {
  const char* name;
  std::vector<FloorEdge> (*floor)();
  double clearance;  // world units
  XZ person;
  XZ exit;
  double walk;  // world units; infinity: no exit reached
  const char* how;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(WalkTest, IsTheShortestWalkAroundWallsAndHolesAtTheClearance) {
  const WalkCase& c = GetParam();
  const WalkingSpace space = WalkingSpace::Build(c.floor(), c.clearance);
  ASSERT_TRUE(space.Ok()) << space.Error();
  const ExitField field(space, {BarAt(c.exit.x, c.exit.z)});
  const double walk = WalkOnFloor(space, field, {c.person.x, c.person.z});
  if (std::isinf(c.walk)) {
    EXPECT_FALSE(std::isfinite(walk)) << c.how;  // kUnreachable on the floor, NaN off it
  } else {
    // The clearance's arcs are polygons: a walk around them is short of the true arc by a few millimetres.
    EXPECT_NEAR(walk, c.walk, 0.1) << c.how;
  }
}

constexpr double kNone = INFINITY;

INSTANTIATE_TEST_SUITE_P(
    Floors, WalkTest,
    testing::Values(
        WalkCase{"corridor_no_clearance", Corridor, 0.0, {0, 20}, {0, 200}, 180.0, "straight to the end wall"},
        WalkCase{"corridor", Corridor, 2.5, {0, 20}, {0, 200}, 177.5, "ends 2.5 short of the bar"},
        WalkCase{"corridor_beside_the_bar", Corridor, 2.5, {5, 20}, {0, 200}, 177.5, "straight to the bar's end"},
        WalkCase{
            "corridor_at_the_wall",
            Corridor,
            2.5,
            {9, 20},
            {0, 200},
            1.5 + 177.5176,
            "a step of 1.5 away from the wall, then to (5, 197.5) in front of the bar's end: sqrt(2.5^2 + 177.5^2)"},
        WalkCase{"corner_no_clearance",
                 LShape,
                 0.0,
                 {10, 10},
                 {90, 100},
                 150.86678,
                 "to the corner (80, 20), then to the bar's end (85, 100): sqrt(70^2 + 10^2) + sqrt(5^2 + 80^2)"},
        WalkCase{"corner",
                 LShape,
                 2.5,
                 {10, 10},
                 {90, 100},
                 151.86742,
                 "tangents to the arc of radius 2.5 around (80, 20) and 1.43 rad along it, to (85, 97.5)"},
        WalkCase{"door_no_clearance",
                 WallWithDoor,
                 0.0,
                 {20, 10},
                 {20, 100},
                 132.59641,
                 "to the wall's end (70, 48), along it to (70, 52), then to the bar's end (25, 100)"},
        WalkCase{"door",
                 WallWithDoor,
                 2.5,
                 {20, 10},
                 {20, 100},
                 135.14602,
                 "around the arcs of radius 2.5 at the wall's end, to (25, 97.5)"},
        WalkCase{"column_no_clearance",
                 Column,
                 0.0,
                 {50, 10},
                 {50, 100},
                 91.93407,
                 "by the column's corners (40, 40) and (40, 60) to the bar's end (45, 100)"},
        WalkCase{"column",
                 Column,
                 2.5,
                 {50, 10},
                 {50, 100},
                 90.77190,
                 "around the column's arcs and along its side at x = 37.5, to (45, 97.5)"},
        WalkCase{"beside_the_closed_room", ClosedRoom, 2.5, {20, 60}, {20, 0}, 57.5, "straight to the bottom wall"},
        WalkCase{"in_the_closed_room", ClosedRoom, 2.5, {60, 60}, {20, 0}, kNone, "walled in: no walk leaves"},
        WalkCase{"slot_open", Slot, 1.5, {50, 50}, {50, 200}, 148.5, "straight through the slot, 2 from its sides"},
        WalkCase{"slot_closed", Slot, 2.5, {50, 50}, {50, 200}, kNone, "the slot is narrower than 2 x 2.5"},
        WalkCase{"in_the_slot",
                 Slot,
                 2.5,
                 {50, 102},
                 {50, 200},
                 4.5 + 91.0,
                 "steps out of the slot the way that leads out (4.5 up), then straight to the end wall"},
        WalkCase{"in_a_corner",
                 Corridor,
                 2.5,
                 {9.5, 1},
                 {0, 200},
                 std::hypot(2, 1.5) + std::hypot(2.5, 195.0),
                 "steps to the walkable corner (7.5, 2.5), farther than the clearance, then on"},
        WalkCase{"off_the_floor", Corridor, 2.5, {30, 20}, {0, 200}, kNone, "beyond the corridor's wall"}),
    testing_support::CaseName());

TEST(Walk, AFieldOfTwoExitsGivesTheNearerWalk) {
  const WalkingSpace space = WalkingSpace::Build(Corridor(), 2.5);
  const ExitField both(space, {BarAt(0, 200), BarAt(0, 0)});
  EXPECT_NEAR(both.WalkFrom({0, 150}), 47.5, 1e-4);
  EXPECT_NEAR(both.WalkFrom({0, 30}), 27.5, 1e-4);
  EXPECT_EQ(both.BarReachedFrom({0, 150}), 0);
  EXPECT_EQ(both.BarReachedFrom({0, 30}), 1);
}

TEST(Walk, ThePathTurnsAtTheCornersItGoesAround) {
  const WalkingSpace space = WalkingSpace::Build(WallWithDoor(), 0.0);
  const ExitField field(space, {BarAt(20, 100)});
  const std::vector<Point> path = field.PathFrom({20, 10});
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[0], (Point{20, 10}));
  EXPECT_EQ(path[1], (Point{70, 48}));
  EXPECT_EQ(path[2], (Point{70, 52}));
  EXPECT_NEAR(path[3].x, 25, 1e-4);
  EXPECT_NEAR(path[3].z, 100, 1e-4);
  double length = 0;
  for (std::size_t i = 1; i < path.size(); ++i) length += Distance(path[i - 1], path[i]);
  EXPECT_NEAR(length, field.WalkFrom({20, 10}), 1e-3);
}

TEST(Walk, AWalkAlongARowOfColumnsPassesTheirCornersItOnlyTouches) {
  // Three columns in a row: the line along their lower sides touches every corner and stays walkable.
  const WalkingSpace space = WalkingSpace::Build(
      Outline({Rect(0, 0, 200, 100), Rect(40, 40, 60, 60), Rect(90, 40, 110, 60), Rect(140, 40, 160, 60)}), 0.0);
  const ExitField field(space, {BarAt(195, 40)});
  EXPECT_NEAR(field.WalkFrom({5, 40}), 185.0, 1e-4);
}

// The walks of a field against a graph that prunes nothing: every corner of the walkable space (jutting in or not)
// and of the exit's reach linked to every other it sees, every point looking at every corner. The field's pruning
// (links only past corners on their outside, candidates by their bounds, the map's hints) must change no walk.
TEST(Walk, PruningAndHintsChangeNoWalk) {
  const std::vector<FloorEdge> floor =
      Outline({{{0, 0}, {200, 0}, {200, 150}, {120, 150}, {120, 90}, {110, 90}, {110, 150}, {0, 150}},
               Rect(30, 30, 50, 40),
               Rect(70, 60, 90, 65),
               Rect(150, 40, 160, 110),
               Rect(20, 100, 60, 104)});
  const double clearance = 2.5;
  const WalkingSpace space = WalkingSpace::Build(floor, clearance);
  const Bar bar = BarAt(160, 150);
  const ExitField field(space, {bar});
  const Sight& sight = space.Walkable();
  std::vector<Point> nodes = space.Space().CornersNear(bar.a, bar.b, field.Reach());
  const std::size_t targets = nodes.size();
  for (const Ring& ring : space.Space().Walkable()) nodes.insert(nodes.end(), ring.begin(), ring.end());
  auto direct = [&](Point p) {
    const Point on = NearestOnSegment(p, bar.a, bar.b);
    const double away = Distance(p, on);
    if (away <= field.Reach()) return 0.0;
    const Point to = on + (p - on) * (field.Reach() / away);
    return sight.Clear(p, to, false, false) ? Distance(p, to) : kUnreachable;
  };
  std::vector<double> walk(nodes.size(), kUnreachable);
  using Entry = std::pair<double, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    walk[i] = i < targets ? 0.0 : direct(nodes[i]);
    if (walk[i] != kUnreachable) queue.push({walk[i], i});
  }
  while (!queue.empty()) {
    const auto [w, i] = queue.top();
    queue.pop();
    if (w > walk[i]) continue;
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      const double through = w + Distance(nodes[i], nodes[j]);
      if (through < walk[j] && sight.Clear(nodes[i], nodes[j], false, false)) {
        walk[j] = through;
        queue.push({through, j});
      }
    }
  }
  auto brute = [&](Point p) {
    double best = direct(p);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (walk[i] == kUnreachable) continue;
      const double via = Distance(p, nodes[i]) + walk[i];
      if (via < best && sight.Clear(p, nodes[i], false, false)) best = via;
    }
    return best;
  };
  const DistanceMap map = MapWalks(space, field, 40);
  int compared = 0;
  for (int r = 0; r < map.rows; ++r) {
    for (int c = 0; c < map.columns; ++c) {
      const Point at = map.Centre(c, r);
      if (!sight.Inside(at)) continue;
      const double expected = brute(at);
      ++compared;
      if (expected == kUnreachable) {
        EXPECT_EQ(map.At(c, r), kUnreachable) << at.x << ", " << at.z;
        continue;
      }
      EXPECT_NEAR(field.WalkFrom(at), expected, 1e-6) << at.x << ", " << at.z;
      EXPECT_NEAR(map.At(c, r), expected, 1e-4) << at.x << ", " << at.z;
    }
  }
  EXPECT_GT(compared, 800);
}

// The map's cells hold the walks from their centres; the most remote point of a corridor with its exit at one end
// is at the other end, in a corner, the clearance from both walls.
TEST(DistanceMap, TheMostRemotePointOfACorridorIsItsFarCorner) {
  const WalkingSpace space = WalkingSpace::Build(Corridor(), 2.5);
  const ExitField field(space, {BarAt(0, 200)});
  const DistanceMap map = MapWalks(space, field, 50);
  ASSERT_EQ(map.rows, 50);
  ASSERT_EQ(map.columns, 5);
  EXPECT_NEAR(map.At(2, 0), 200 - 2.5 - 2.0, 1e-4);  // the centre of the first row is at z = 2
  const RemotePoint far = MostRemotePoint(space, field, map, 0.5);
  ASSERT_TRUE(far.found);
  const double corner = std::hypot(7.5 - 5.0, 195);  // from (7.5, 2.5) to (5, 197.5), in front of the bar's end
  EXPECT_NEAR(far.walk, corner, 0.5);
  EXPECT_LE(far.walk, corner + 1e-4);
  EXPECT_NEAR(far.at.z, 2.5, 1.0);
}

TEST(DistanceMap, CellsOffTheFloorAndWalledInAreMarked) {
  const WalkingSpace space = WalkingSpace::Build(ClosedRoom(), 2.5);
  const ExitField field(space, {BarAt(20, 0)});
  const DistanceMap map = MapWalks(space, field, 20);  // cells of 5 units
  EXPECT_TRUE(std::isinf(map.At(12, 12)));             // (62.5, 62.5): in the closed room
  EXPECT_TRUE(std::isnan(map.At(8, 12)));              // (42.5, 62.5): in its wall, a hole of the floor
  EXPECT_TRUE(std::isfinite(map.At(2, 12)));
}

// The limit's contour across a corridor with its exit at one end is a line straight across at the limit's walk.
TEST(DistanceMap, TheContourOfALevelCrossesTheCorridorWhereTheWalksReachIt) {
  const WalkingSpace space = WalkingSpace::Build(Corridor(), 2.5);
  const ExitField field(space, {BarAt(0, 200)});
  const DistanceMap map = MapWalks(space, field, 50);
  const std::vector<Point> line = ContourSegments(map, 100.0);
  ASSERT_FALSE(line.empty());
  ASSERT_EQ(line.size() % 2, 0u);
  for (const Point& p : line) {
    EXPECT_NEAR(p.z, 97.5, 1.0) << p.x;  // 200 - 2.5 - 100 in front of the bar, a little farther beside it
    EXPECT_LE(std::fabs(p.x), 10.0);
  }
  EXPECT_TRUE(ContourSegments(map, 1000.0).empty());
}

}  // namespace
