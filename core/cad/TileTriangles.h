// Tile triangles: the triangles of one small polygon with holes (a tile of a plan's area).
//
// First by our own ear clipping (EarClipping.h), whose result is used only when the exact check there takes it;
// where the clipping declines or the check refuses, by GEOS's ear clipping after joining the holes to the outline,
// read straight from GEOS's triangle list. GEOS's spends most of its time on index structures that pay only for
// polygons far larger than a tile (on the benchmark's office floor about four times the time of ours with the
// check), so it is kept for the shapes ours declines: holes that touch the outline or each other.
//
// GEOS's C API offers only its constrained Delaunay triangulation, which is this ear clipping followed by a pass
// that flips edges until the triangles are Delaunay, and which then builds a polygon for every triangle: about
// twice the work, and a floor mesh needs neither. So this module uses GEOS's C++ API.
//
// Contract: no exceptions (GEOS's own come back as its message); any thread, each call on its own. The polygon
// must be valid, its rings without repeated consecutive points; every triangle is appended to `corners` as three
// points, counter-clockwise (by GEOS's robust orientation test), flat ones left out. False when GEOS's ear
// clipping gives up too, which it does on some shapes whose holes touch the outline or each other; the caller
// then splits the polygon and tries the parts.
#pragma once

#include <string>
#include <vector>

#include "cad/PlanArea.h"

namespace egressa::cad {

bool TileTriangles(const AreaPolygon& polygon, std::vector<PlanPoint>* corners, std::string* error);

}  // namespace egressa::cad
