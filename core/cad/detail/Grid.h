// Grid (internal to egressa_cad): the area's points put on the grid the floor file holds them on.
//
// The grid's lines are held in single precision, as the floor file holds them: the triangles are then formed on
// the very numbers the file holds, so every triangle turns the same way when read back (the grid is at least
// eight single-precision steps at the area's extent, so distinct grid lines stay distinct). Every point of the
// mesh passes through GridLine() or OnGrid(). Never -0, so equal places have equal bits.
//
// Contract: pure; RoundTile() throws GeometryFailure when GEOS cannot snap a tile (no other exceptions but
// std::bad_alloc).
#pragma once

#include <vector>

#include "cad/PlanArea.h"
#include "cad/detail/Geos.h"

namespace egressa::cad {

// The grid's k-th line.
double GridLine(long long k, double grid);

// A coordinate rounded to the grid.
double OnGrid(double v, double grid);

// The polygon rounded to the grid, points that then repeat the one before dropped, without rings that rounding
// leaves with fewer than three points (a hole thinner than the grid); false when the outline itself is left so.
bool RoundPolygon(AreaPolygon& polygon, double grid);

// Rounds a tile to the grid. Rounding can spoil a tile where its features are narrower than the grid; such a tile
// is snapped by GEOS's noding instead, which keeps it valid, then put on the grid's own numbers: `tile` becomes
// its first piece (or empty) and any further pieces go to `extra`.
void RoundTile(Geos& geos, AreaPolygon& tile, double grid, std::vector<AreaPolygon>& extra);

}  // namespace egressa::cad
