// The floor outline as a region of the x-z plane: whether a point lies on the floor, how far it
// is from the nearest wall, how much of a rectangle lies on the floor, and the outline's bounds.
//
// The outline's edges (FloorEdge, world units; y is ignored) are read as one even-odd region: a
// point is on the floor when a ray from it towards +x crosses the edges an odd number of times, so
// holes and inner courtyards are off the floor. An edge crosses the ray of (x, z) when exactly one
// of its ends lies above z (EdgeStraddles) and it meets the line at z to the right of x
// (EdgeCrossX). A point within kOnEdge of an edge (EdgeDistance) counts as on the floor.
//
// These functions are the definition: they look at every edge, so their time is linear in the
// number of edges for one point. OutlineIndex.h answers the same questions with the same results,
// bit for bit, in about logarithmic time; code that asks about many points uses it. Pure.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"

namespace egressa {

constexpr double kOnEdge = 0.5;

// The rules for one edge, which the index applies too.
// The distance from (x, z) to the edge.
double EdgeDistance(const FloorEdge& edge, double x, double z);
// Whether exactly one end of the edge lies above z (z > end): the edge meets the line at z once.
inline bool EdgeStraddles(const FloorEdge& edge, double z) {
  return (static_cast<double>(edge.a.z) > z) != (static_cast<double>(edge.b.z) > z);
}
// Where an edge that straddles z meets the line at z. For a fixed edge it never decreases, or never
// increases, as z grows (every step of it is a rounded operation with one operand fixed).
double EdgeCrossX(const FloorEdge& edge, double z);

// Whether world point (x, z) is on the floor the outline's edges bound (see above). An empty
// outline holds no point.
bool InsideOutline(const std::vector<FloorEdge>& outline, double x, double z);

// The distance from (x, z) to the nearest edge; infinity for an empty outline.
double DistanceToOutline(const std::vector<FloorEdge>& outline, double x, double z);

// The smallest rectangle that holds every edge (all zero for an empty outline).
WorldRect OutlineBounds(const std::vector<FloorEdge>& outline);

// The share (0 to 1) of `rect` that lies on the floor, measured at the centres of a grid of
// `cells` x `cells` cells. Deterministic; 0 for an empty outline or rectangle.
double ShareOnFloor(const std::vector<FloorEdge>& outline, const WorldRect& rect, int cells = 100);

}  // namespace egressa
