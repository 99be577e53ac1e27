// The walking distances over a whole floor on a grid of cells, for the view's map, and the floor's most remote
// walkable point.
//
// - MapWalks: one value per cell, at the cell's centre: the walk to the nearest exit (ExitField.h) in world units
//   from a walkable centre, or the shortest of the step to where a walk from it starts (WalkingSpace::StartsOf)
//   and the walk from there;
//   kUnreachable on the floor where no walk reaches an exit (a closed room, a passage too narrow to walk); NaN off
//   the floor. Cells are square, as many across the floor's longer side as asked (at most 1024).
// - MostRemotePoint: the walkable point with the longest walk to the nearest exit: the largest of the map's cells
//   and of the walkable space's convex corners, refined where the walk could still be longer (within a cell the
//   walk grows by at most the distance from its centre), until no cell could hold a walk longer by more than
//   `tolerance` world units, or a budget of evaluations is spent. Exact walks at the points it looks at; the answer
//   is short of the true most remote walk by at most `tolerance` where no wall runs through a cell.
//
// Contract: pure over the space and the field given; no exceptions.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/ExitField.h"
#include "analysis/Plane.h"
#include "analysis/WalkingSpace.h"

namespace egressa::analysis {

struct DistanceMap {
  Point origin;             // the corner of cell (0, 0) with the smallest x and z
  double cell = 0.0;        // the side of a cell, world units
  int columns = 0;          // along x
  int rows = 0;             // along z
  std::vector<float> walk;  // rows * columns, row by row from the smallest z; see above

  Point Centre(int column, int row) const { return {origin.x + (column + 0.5) * cell, origin.z + (row + 0.5) * cell}; }
  float At(int column, int row) const { return walk[static_cast<std::size_t>(row) * columns + column]; }
};

constexpr int kMaxMapCells = 1024;

// The map over the floor's bounds, `across` cells along the longer side (1 to kMaxMapCells).
DistanceMap MapWalks(const WalkingSpace& space, const ExitField& nearest, int across);

struct RemotePoint {
  bool found = false;  // false: no walkable point reaches an exit
  Point at;
  double walk = 0.0;  // world units
};

RemotePoint MostRemotePoint(const WalkingSpace& space, const ExitField& nearest, const DistanceMap& map,
                            double tolerance);

// The line where the map's walks reach `level` (world units), as segments, two points each: marching squares over
// the cells' centres, each crossing placed along its edge in proportion to the walks at its ends. Squares with a
// corner off the floor or unreachable are left out, so the line stops short of walls by half a cell.
std::vector<Point> ContourSegments(const DistanceMap& map, double level);

// The walk from any point as the map measures it (see MapWalks): NaN off the floor. A hint as ExitField::WalkFrom's;
// `start` receives where the walk starts (p itself on walkable ground) when one is found.
double WalkOnFloor(const WalkingSpace& space, const ExitField& field, Point p, ExitField::Hint* hint = nullptr,
                   Point* start = nullptr);

}  // namespace egressa::analysis
