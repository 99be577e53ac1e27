// Nesting (internal to egressa_cad): how deep each closed floor outline lies among the others, in time about
// n log n in the outlines' points (the places where outlines come near one another aside).
//
// An outline's depth is the number of outlines it lies in, outlines that overlap one another at one depth counting
// as one (two rooms drawn as overlapping rectangles are one room, and a column inside both is a hole in it). The
// rules of the area (PlanArea.h) follow: an outline drawn twice counts once (the same points, or the same region);
// an outline that overlaps outlines of two depths (a courtyard running out through the hall's wall) is refused,
// naming where the two cross.
//
// How: GEOS tells pairs of outlines apart (one inside the other, the same, overlapping, touching). Outlines that
// overlap are merged into one shape; no two shapes then cross. Most drawings are told by the pairs whose extents
// meet (BoxTree.h), which hold every pair one inside the other: a shape's depth is how many shapes hold it. When
// extents meet too often (outlines nested deep: every extent holds the next), only the pairs whose boundaries meet
// are told (Segments.h), and the depth of a shape follows from the first boundary its leftmost point sees towards
// -x: inside that shape, one deeper; outside it, as deep as it (shapes taken from -x on, so that one's depth is
// known). Both ways give the same depths.
//
// Contract: no exceptions but std::bad_alloc and Cancelled. `polygons` are the outlines' valid polygons (null for
// an outline without area), owned by `geos`.
#pragma once

#include <string>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/detail/Geos.h"

namespace egressa::cad {

struct OutlineNesting {
  bool ok = false;
  std::string error;            // when !ok: what, where, how to mend
  std::vector<bool> duplicate;  // drawn twice: counted once, by its first drawing
  std::vector<int> depth;       // of each outline; -1 for one without area or drawn twice
};

OutlineNesting NestOutlines(Geos& geos, const std::vector<PlanPath>& floor, const std::vector<Geometry>& polygons);

}  // namespace egressa::cad
