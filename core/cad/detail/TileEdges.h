// Tile edges (internal to egressa_cad): the tiles of a polygon made to meet edge to edge.
//
// Contract: pure, no exceptions but std::bad_alloc. Neither adds a place that was not one already; the points
// added to an edge lie on it exactly (the edges concerned run along the axes).
#pragma once

#include <vector>

#include "cad/PlanArea.h"

namespace egressa::cad {

// Adds to each ring of the pieces [begin, end), on its edges that run along a cut line (x in `xs`, y in `ys`),
// the points of other pieces on that line between the edge's ends: then neighbouring tiles share every point of
// their common edges and no edge ends in the middle of another.
void JoinTileEdges(AreaPolygon* begin, AreaPolygon* end, const std::vector<double>& xs, const std::vector<double>& ys);

// Splits every triangle that has a vertex of the mesh inside one of its edges (a T-junction) into a fan from the
// opposite corner, so that triangles meet edge to edge. Such vertices come from halving a tile and lie on lines
// along the axes, so only the edges along the axes are looked at. The split triangles keep their turn (the points
// inside an edge lie on it exactly) and their place in the order.
void SplitAtTJunctions(AreaMesh& mesh);

}  // namespace egressa::cad
