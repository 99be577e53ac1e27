// Snapping: the plan's openings, the floor's edges and the grid, nearest first.
#include "editing/Snapping.h"

#include <algorithm>
#include <cmath>

namespace egressa {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The point of the segment a-b nearest to p, and its distance.
struct Foot {
  double x = 0, z = 0, distance = 0;
};
Foot FootOn(double ax, double az, double bx, double bz, double px, double pz) {
  const double ux = bx - ax, uz = bz - az;
  const double length2 = ux * ux + uz * uz;
  const double t = length2 > 0 ? std::clamp(((px - ax) * ux + (pz - az) * uz) / length2, 0.0, 1.0) : 0.0;
  Foot f{ax + t * ux, az + t * uz, 0};
  f.distance = std::hypot(px - f.x, pz - f.z);
  return f;
}

// The direction of (dx, dz) as a door's, degrees within [0, 180); exact along the axes.
float DoorDirection(double dx, double dz) {
  if (dz == 0) return 0.0f;
  if (dx == 0) return 90.0f;
  double degrees = std::atan2(dz, dx) * 180.0 / kPi;
  if (degrees < 0) degrees += 180.0;
  if (degrees >= 180.0) degrees -= 180.0;
  return static_cast<float>(degrees);
}

}  // namespace

Snapped SnapPlacement(PlacementKind kind, WorldPosition cursor, double reach, const SnapSources& sources, bool free,
                      const ExitDoor& exit) {
  Snapped snapped;
  snapped.at = cursor;
  snapped.door = exit;
  static_cast<WorldPosition&>(snapped.door) = cursor;
  if (free || !(reach > 0)) return snapped;
  const bool isExit = kind == PlacementKind::kExit;
  // An opening of the plan: the nearest whose door passes within reach.
  if (isExit && sources.openings != nullptr) {
    double best = reach;
    for (std::size_t i = 0; i < sources.openings->size(); ++i) {
      const ExitDoor& o = (*sources.openings)[i];
      const ExitEnds ends = ExitEndsOf(o);
      const Foot f = FootOn(ends.a.x, ends.a.z, ends.b.x, ends.b.z, cursor.x, cursor.z);
      if (f.distance <= best) {
        best = f.distance;
        snapped.kind = SnapKind::kOpening;
        snapped.opening = static_cast<int>(i);
        snapped.at = o;
        snapped.door = o;
      }
    }
    if (snapped.kind == SnapKind::kOpening) return snapped;
  }
  // The floor's edge: the foot on the nearest edge, the door along it.
  if (isExit && sources.outline != nullptr && !sources.outline->Empty()) {
    if (const std::optional<FloorEdge> edge = sources.outline->NearestEdge(cursor.x, cursor.z, reach)) {
      const Foot f = FootOn(edge->a.x, edge->a.z, edge->b.x, edge->b.z, cursor.x, cursor.z);
      snapped.kind = SnapKind::kEdge;
      snapped.at = WorldPosition{static_cast<float>(f.x), static_cast<float>(f.z)};
      snapped.door = ExitDoor(
          snapped.at, exit.width,
          DoorDirection(static_cast<double>(edge->b.x) - edge->a.x, static_cast<double>(edge->b.z) - edge->a.z));
      return snapped;
    }
  }
  // A grid point.
  const double g = sources.gridSpacing;
  if (g > 0 && std::isfinite(g)) {
    const double gx = std::round(cursor.x / g) * g, gz = std::round(cursor.z / g) * g;
    if (std::hypot(gx - cursor.x, gz - cursor.z) <= reach) {
      snapped.kind = SnapKind::kGrid;
      snapped.at = WorldPosition{static_cast<float>(gx), static_cast<float>(gz)};
      static_cast<WorldPosition&>(snapped.door) = snapped.at;
    }
  }
  return snapped;
}

}  // namespace egressa
