// The floor outline as an even-odd region: inside, distance to the walls, share of a rectangle.
#include "floorplan/OutlineGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace egressa {

double EdgeDistance(const FloorEdge& e, double x, double z) {
  const double ax = e.a.x, az = e.a.z, bx = e.b.x, bz = e.b.z;
  const double dx = bx - ax, dz = bz - az;
  const double length2 = dx * dx + dz * dz;
  // A zero-length edge has no direction to project on, so t stays 0 and the distance is to its
  // single point.
  double t = length2 > 0.0 ? ((x - ax) * dx + (z - az) * dz) / length2 : 0.0;
  // Clamping keeps the nearest point on the edge: from (0,0) to (10,0), point (13,4) gives t =
  // 1.3, cut to 1, and distance 5.
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  return std::hypot(x - (ax + t * dx), z - (az + t * dz));
}

// Needs an edge that straddles z; a level edge would divide by zero.
double EdgeCrossX(const FloorEdge& e, double z) {
  const double az = e.a.z, bz = e.b.z;
  // The difference of the x coordinates is taken in single precision, as it always was: the
  // points of scattered people depend on every rounding here.
  return e.a.x + (z - az) / (bz - az) * (e.b.x - e.a.x);
}

bool InsideOutline(const std::vector<FloorEdge>& outline, double x, double z) {
  bool inside = false;
  for (const FloorEdge& e : outline) {
    // Nearness wins over parity, so a point up to kOnEdge outside a wall is inside too.
    if (EdgeDistance(e, x, z) <= kOnEdge) return true;
    // An end exactly at z counts as not above it, so a wall passing through a shared vertex
    // toggles once, not twice.
    if (EdgeStraddles(e, z) && EdgeCrossX(e, z) > x) inside = !inside;
  }
  return inside;
}

double DistanceToOutline(const std::vector<FloorEdge>& outline, double x, double z) {
  double nearest = std::numeric_limits<double>::infinity();
  for (const FloorEdge& e : outline) nearest = std::min(nearest, EdgeDistance(e, x, z));
  return nearest;
}

WorldRect OutlineBounds(const std::vector<FloorEdge>& outline) {
  if (outline.empty()) return WorldRect{};
  // Starts from a real vertex, as a zero rectangle would stretch the bounds to the origin.
  WorldRect r{outline[0].a.x, outline[0].a.x, outline[0].a.z, outline[0].a.z};
  for (const FloorEdge& e : outline) {
    for (const FloorVertex& v : {e.a, e.b}) {
      r.left = std::min<double>(r.left, v.x);
      r.right = std::max<double>(r.right, v.x);
      r.top = std::min<double>(r.top, v.z);
      r.bottom = std::max<double>(r.bottom, v.z);
    }
  }
  return r;
}

double ShareOnFloor(const std::vector<FloorEdge>& outline, const WorldRect& rect, int cells) {
  // The negated comparisons also turn away NaN sides.
  if (outline.empty() || cells < 1 || !(rect.right > rect.left) || !(rect.bottom > rect.top)) return 0.0;
  const double w = (rect.right - rect.left) / cells, h = (rect.bottom - rect.top) / cells;
  long on = 0;
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      if (InsideOutline(outline, rect.left + (i + 0.5) * w, rect.top + (j + 0.5) * h)) ++on;
    }
  }
  // Widening before the multiplication keeps cells * cells from overflowing int.
  return static_cast<double>(on) / (static_cast<double>(cells) * cells);
}

}  // namespace egressa
