// Snapping: where a placement made near the cursor goes on a 100 x 100 floor with one opening of the plan in its
// north wall and a grid of 10, and how an exit turns along the edge it snaps to.
#include "editing/Snapping.h"

#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"

namespace egressa {
namespace {

std::vector<FloorEdge> Square() {
  const FloorVertex a{-50, 0, -50}, b{50, 0, -50}, c{50, 0, 50}, d{-50, 0, 50};
  return {{a, b}, {b, c}, {c, d}, {d, a}};
}

struct SnapCase {
  const char* name;
  PlacementKind kind;
  WorldPosition cursor;
  bool free;         // Shift held
  double grid;       // the grid's spacing; 0 none
  SnapKind snapped;  // what it snaps to
  WorldPosition at;  // where it goes
  float width, direction;
};
void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

class Snapping : public testing::TestWithParam<SnapCase> {};

TEST_P(Snapping, GoesToTheNearestTargetWithinReachAndTakesItsShape) {
  const SnapCase& c = GetParam();
  const OutlineIndex outline(Square());
  const std::vector<ExitDoor> openings = {ExitDoor(20.0f, -50.0f, 9.0f, 0.0f)};
  SnapSources sources;
  sources.outline = &outline;
  sources.openings = &openings;
  sources.gridSpacing = c.grid;
  const ExitDoor wide(0.0f, 0.0f, 15.0f, 30.0f);  // the exit being placed: its width is kept along an edge
  const Snapped s = SnapPlacement(c.kind, c.cursor, 3.0, sources, c.free, wide);
  EXPECT_EQ(s.kind, c.snapped);
  EXPECT_FLOAT_EQ(s.at.x, c.at.x);
  EXPECT_FLOAT_EQ(s.at.z, c.at.z);
  if (c.kind == PlacementKind::kExit) {
    EXPECT_FLOAT_EQ(s.door.x, c.at.x);
    EXPECT_FLOAT_EQ(s.door.z, c.at.z);
    EXPECT_FLOAT_EQ(s.door.width, c.width);
    EXPECT_FLOAT_EQ(s.door.direction, c.direction);
  }
  if (c.snapped == SnapKind::kOpening) {
    EXPECT_EQ(s.opening, 0);
  }
}

constexpr PlacementKind kExit = PlacementKind::kExit;
constexpr PlacementKind kGroup = PlacementKind::kGroup;

INSTANTIATE_TEST_SUITE_P(
    Targets, Snapping,
    testing::Values(
        // The opening wins over the edge it lies in: the exit becomes that door.
        SnapCase{"opening", kExit, {22, -48}, false, 10, SnapKind::kOpening, {20, -50}, 9, 0},
        // On an edge running along x the exit lies along x; on one along z it turns to 90 degrees.
        SnapCase{"edge_along_x", kExit, {-10, 48}, false, 0, SnapKind::kEdge, {-10, 50}, 15, 0},
        SnapCase{"edge_along_z", kExit, {48.5, 12}, false, 10, SnapKind::kEdge, {50, 12}, 15, 90},
        // A group never snaps to an edge (half its ring would stand in the wall), but to the grid.
        SnapCase{"group_by_an_edge_to_the_grid", kGroup, {41, 48}, false, 10, SnapKind::kGrid, {40, 50}, 0, 0},
        SnapCase{"grid", kExit, {-21, 9}, false, 10, SnapKind::kGrid, {-20, 10}, 15, 30},
        SnapCase{"grid_out_of_reach", kGroup, {15, 15}, false, 10, SnapKind::kFree, {15, 15}, 0, 0},
        SnapCase{"no_grid_shown", kGroup, {-21, 9}, false, 0, SnapKind::kFree, {-21, 9}, 0, 0},
        // Shift places where the pointer is, even on an opening.
        SnapCase{"shift_on_an_opening", kExit, {22, -48}, true, 10, SnapKind::kFree, {22, -48}, 15, 30},
        SnapCase{"shift_by_an_edge", kExit, {48.5, 12}, true, 0, SnapKind::kFree, {48.5, 12}, 15, 30}),
    testing_support::CaseName());

}  // namespace
}  // namespace egressa
