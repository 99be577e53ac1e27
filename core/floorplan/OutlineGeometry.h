// The floor outline as a region of the x-z plane: whether a point lies on the floor, how far it
// is from the nearest wall, how much of a rectangle lies on the floor, and the outline's bounds.
//
// The outline's edges (FloorEdge, world units; y is ignored) are read as one even-odd region: a
// point is on the floor when a ray from it crosses the edges an odd number of times, so holes and
// inner courtyards are off the floor. A point within kOnEdge of an edge counts as on the floor.
// Pure; time is linear in the number of edges for one point.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"

namespace egressa {

constexpr double kOnEdge = 0.5;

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
