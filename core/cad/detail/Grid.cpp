#include "cad/detail/Grid.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "cad/detail/Shapes.h"
#include "platform/MessageText.h"

namespace egressa::cad {

// The float goes through memory: GCC 12 at -O2 drops a double-float-double round trip where it pairs two of them
// into vector instructions.
double GridLine(long long k, double grid) {
  const volatile float single = static_cast<float>(static_cast<double>(k) * grid);
  return static_cast<double>(single) + 0.0;
}

double OnGrid(double v, double grid) { return GridLine(std::llround(v / grid), grid); }

namespace {

// Rounds a ring's points to the grid and drops the points that then repeat the one before; false when fewer
// than three are left.
bool RoundRing(std::vector<PlanPoint>& ring, double grid) {
  std::size_t kept = 0;
  for (const PlanPoint& p : ring) {
    const PlanPoint q{OnGrid(p.x, grid), OnGrid(p.y, grid)};
    if (kept > 0 && ring[kept - 1].x == q.x && ring[kept - 1].y == q.y) continue;
    ring[kept++] = q;
  }
  while (kept > 1 && ring[kept - 1].x == ring[0].x && ring[kept - 1].y == ring[0].y) --kept;
  ring.resize(kept);
  return kept >= 3;
}

}  // namespace

bool RoundPolygon(AreaPolygon& polygon, double grid) {
  if (!RoundRing(polygon.outer, grid)) return false;
  std::size_t kept = 0;
  for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
    if (!RoundRing(polygon.holes[h], grid)) continue;
    if (h != kept) polygon.holes[kept] = std::move(polygon.holes[h]);
    ++kept;
  }
  polygon.holes.resize(kept);
  return true;
}

void RoundTile(Geos& geos, AreaPolygon& tile, double grid, std::vector<AreaPolygon>& extra) {
  AreaPolygon rounded = tile;
  if (RoundPolygon(rounded, grid)) {
    const Geometry check = PolygonOf(geos, rounded);
    if (check != nullptr && GEOSisValid_r(*geos, check.get()) == 1) {
      tile = std::move(rounded);
      return;
    }
  }
  const Geometry original = PolygonOf(geos, tile);
  std::vector<AreaPolygon> snapped;
  if (original != nullptr) {
    const Geometry fixed = geos.Own(GEOSGeom_setPrecision_r(*geos, original.get(), grid, 0));
    if (fixed == nullptr) {
      throw GeometryFailure("cannot snap the area to a grid of " + text::MessageNumber(grid) + ": " + geos.TakeError());
    }
    CollectPolygons(geos, fixed.get(), snapped);
  }
  tile = AreaPolygon();
  for (AreaPolygon& piece : snapped) {
    if (!RoundPolygon(piece, grid)) continue;
    if (tile.outer.empty()) {
      tile = std::move(piece);
    } else {
      extra.push_back(std::move(piece));
    }
  }
}

}  // namespace egressa::cad
