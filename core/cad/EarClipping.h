// Ear clipping: the triangles of one small polygon with holes (a tile of a plan's area), and an exact check that
// triangles make a polygon.
//
// ClipEars() joins each hole to the outline by a bridge to the nearest point of the outline it can see (holes
// taken from left to right, each bridge checked against every edge), then cuts off ears one by one. Every turn is
// decided by GEOS's robust orientation test, so the result does not depend on rounding; every point of the
// polygon is kept (points on a straight stretch too, which the tiles beside share), and no point is added. It is
// made for tiles of tens of points: each ear is tested against every point left, so the time grows with the
// square of the points (with the cube for shapes that hide their ears, such as combs); polygons of more than
// kMaxClippedPoints points are declined, and GEOS's clipping, which keeps an index, takes them.
//
// CoverExactly() is the check every result must pass before it is used: every triangle turns counter-clockwise,
// and the triangles' edges cancel in pairs (a to b against b to a) but for the polygon's own edges (the outline
// counter-clockwise, the holes clockwise), each exactly once. That holds only when the triangles cover the polygon
// once and nothing else, meet edge to edge, and use every point of its rings.
//
// Contract: pure, no exceptions but std::bad_alloc; any thread. The polygon's rings must not repeat their first
// point; ClipEars() returns false (appending nothing) when it finds no bridge or no ear, which a valid polygon
// whose holes touch its outline or each other can cause; the caller then takes another way.
#pragma once

#include <cstddef>
#include <vector>

#include "cad/PlanArea.h"

namespace egressa::cad {

constexpr std::size_t kMaxClippedPoints = 256;

// Appends the triangles of `polygon`, three corners each, counter-clockwise.
bool ClipEars(const AreaPolygon& polygon, std::vector<PlanPoint>* corners);

// Whether the triangles in `corners` (three points each) make `polygon` exactly, as said above.
bool CoverExactly(const AreaPolygon& polygon, const std::vector<PlanPoint>& corners);

}  // namespace egressa::cad
