// Shapes (internal to egressa_cad): the plan's point lists as GEOS geometries and back.
//
// Contract: no exceptions but std::bad_alloc; a shape GEOS cannot make comes back null (the context holds why).
#pragma once

#include <string>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/detail/Geos.h"
#include "cad/detail/Segments.h"

namespace egressa::cad {

// A closed ring through `points` (a closing point is added; points that repeat the one before, and a last one
// that repeats the first, are dropped); null when fewer than three points are left.
Geometry Ring(const Geos& geos, const std::vector<PlanPoint>& points);

// The polygon of one closed path; null when its points all lie on one line (it has no area whatever its order)
// or make no ring.
Geometry PathPolygon(const Geos& geos, const std::vector<PlanPoint>& points);

// The polygon of an outline with holes (holes that make no ring are left out); null when the outline makes none.
Geometry PolygonOf(const Geos& geos, const AreaPolygon& polygon);

// The points of a ring, without the repeat of the first at its end.
std::vector<PlanPoint> RingPoints(const Geos& geos, const GEOSGeometry* ring);

// The non-empty polygons of `g` (a polygon, or a collection of them, nested or not) appended to `out`.
void CollectPolygons(const Geos& geos, const GEOSGeometry* g, std::vector<AreaPolygon>& out);

// The rings of a polygon as the boundary of shape `shape` (Segments.h), its outline first, each with the side its
// interior lies on, appended to `rings`.
void ShapeRings(const Geos& geos, const GEOSGeometry* polygon, std::size_t shape, std::vector<RingOf>& rings);

// The leftmost point of a ring (the lowest of those farthest to -x).
PlanPoint Leftmost(const std::vector<PlanPoint>& ring);

// A place in drawing units for messages: "(12040, 3310)".
std::string PlaceText(double x, double y);

}  // namespace egressa::cad
