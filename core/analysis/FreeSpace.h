// The floor a person can walk on, for the walking analysis: the floor the outline bounds, and that floor shrunk by
// the clearance a person keeps from walls and holes.
//
// - The floor is the outline's region as the rest of Egressa reads it (OutlineGeometry.h): its edges, split where
//   they cross, bound faces, and a face is floor when a point inside it lies inside an odd number of the outline's
//   loops.
// - The walkable space is the floor shrunk by the clearance (GEOS's buffer with a negative distance, round joins,
//   kArcSegments segments to a quarter circle): every point of it is at least the clearance from every wall and
//   hole, so a passage narrower than twice the clearance is closed, and a corner that juts into a room is passed at
//   the clearance around an arc. With a clearance of 0 it is the floor itself.
// - Both come as rings of points, each ring closed (its last point joins its first) with its region on the left:
//   outer rings counter-clockwise, holes clockwise (x to the right, z upward).
// - CornersNear gives the points where the walkable space meets the reach of a segment (an exit's bar): the corners
//   of the walkable space's part within that reach.
//
// Contract: no exceptions; GEOS's own failures come back in Error(). An object owns its GEOS context; it may be
// moved, and used from one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/Plane.h"
#include "floorplan/FloorReader.h"

namespace egressa::analysis {

// Segments of the clearance's arcs to a quarter circle: a walk around a right-angled corner at the clearance is
// shorter than around the true arc by about 1 % of the clearance.
constexpr int kArcSegments = 4;

using Ring = std::vector<Point>;

class FreeSpace {
 public:
  // The floor that `outline` bounds and that floor shrunk by `clearance` world units (0 or more).
  static FreeSpace Of(const std::vector<FloorEdge>& outline, double clearance);

  FreeSpace(FreeSpace&&) noexcept;
  FreeSpace& operator=(FreeSpace&&) noexcept;
  ~FreeSpace();

  bool Ok() const;
  const std::string& Error() const;  // when !Ok(): what failed
  double Clearance() const;
  const std::vector<Ring>& Floor() const;
  const std::vector<Ring>& Walkable() const;
  double WalkableArea() const;  // square world units

  // The corners of the part of the walkable space within `reach` of segment ab (a point when a == b); empty when
  // that part is empty.
  std::vector<Point> CornersNear(Point a, Point b, double reach) const;

 private:
  struct Impl;
  explicit FreeSpace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace egressa::analysis
