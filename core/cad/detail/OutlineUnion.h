// Outline union (internal to egressa_cad): the union of many valid polygons, most of which touch no other.
//
// Contract: null when GEOS fails or the polygons meet one another in more places than are looked at (the context
// holds why, in our words). The polygons are grouped by which share a point of their boundaries (Segments.h, in
// time that grows with the places where segments come near one another, not with the pairs of polygons); only
// groups of several are merged (on several threads: AreaThreads.h). A group that lies wholly inside another
// without touching it is taken in by it (found by the first ring each group's leftmost point sees towards -x),
// so polygons nested a hundred thousand deep cost no more than side by side. The pieces, now apart, make one
// multipolygon, in the order of each group's first polygon. (Merging thousands of apart pieces at once is far
// slower.)
#pragma once

#include <cstddef>
#include <vector>

#include "cad/detail/Geos.h"

namespace egressa::cad {

// The most pairs of segments whose extents meet that are looked at in one union or nesting.
constexpr std::size_t kMaxSegmentPairs = 50000000;

Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts);

}  // namespace egressa::cad
