// Outline union (internal to egressa_cad): the union of many valid polygons, most of which touch no other.
//
// Contract: null when GEOS fails (the context holds why). The polygons are grouped by which touch or overlap
// (through a tree of extents); only groups of several are merged (on several threads: AreaThreads.h), the rest
// are taken as they are, and the pieces, now apart, make one multipolygon in an order fixed by the parts' order
// alone. (Merging thousands of apart pieces at once is far slower.)
#pragma once

#include <vector>

#include "cad/detail/Geos.h"

namespace egressa::cad {

Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts);

}  // namespace egressa::cad
