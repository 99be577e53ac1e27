// A floor's walking space for one clearance: the free space (FreeSpace.h) with its lines of sight (Sight.h), the
// corners where a shortest walk can turn and the straight walks between them that a shortest walk can follow.
//
// - Corners: the corners of the walkable space that jut into it (its boundary turns away from the walker there):
//   the points of every hole's clearance arcs, and of the arcs around the walls' inward corners. A shortest walk
//   between two points is straight but where it bends around such a corner.
// - Links: two corners are linked when the straight walk between them stays in the walkable space and passes
//   each of them on its outside (the line through them leaves both of each corner's neighbours on one side); no
//   shortest walk takes any other. The links make the visibility graph over which ExitField.h finds walks.
// - A walk from a point on the floor that is not walkable (someone standing closer to a wall than the clearance)
//   starts with a straight step over the floor to a walkable point at most twice the clearance away (enough for a
//   corner of 60 degrees or more): the nearest such point of each way out, up to kMaxStarts of them, at least the
//   clearance apart (out of a slot too narrow to walk, both ways). From a point off the floor no walk starts.
//
// - Bounds: building takes time of about n^2 in the corners (n^2 cheap tests, sight tests for the pairs that pass
//   them), and the free space grows faster than the outline. A floor whose outline has more than
//   kMaxOutlineEdges edges, or whose walkable space has more than kMaxCorners corners, is not built (a few seconds
//   of work at most on any floor, where a ten-storey office would take hours): Error() says which bound and what to
//   do. Both are counted before the costly step they bound.
//
// Contract: no exceptions (GEOS's failures and the bounds in Error()); immutable once built, queries may run on
// several threads.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/FreeSpace.h"
#include "analysis/Plane.h"
#include "analysis/Sight.h"
#include "floorplan/FloorReader.h"

namespace egressa::analysis {

struct Corner {
  Point at;
  Point before, after;  // the corner's neighbours along its ring (the walkable space on the ring's left)
};

struct Link {
  std::uint32_t to = 0;
  double length = 0.0;
};

class WalkingSpace {
 public:
  static constexpr std::size_t kMaxOutlineEdges = 50000;
  static constexpr std::size_t kMaxCorners = 10000;

  // The walking space of the floor `outline` bounds, at `clearance` world units from its walls and holes.
  static WalkingSpace Build(const std::vector<FloorEdge>& outline, double clearance);

  bool Ok() const { return m_refused.empty() && m_space.Ok(); }
  const std::string& Error() const { return m_refused.empty() ? m_space.Error() : m_refused; }
  double Clearance() const { return m_space.Clearance(); }
  const FreeSpace& Space() const { return m_space; }
  const Sight& Walkable() const { return m_walkable; }
  const Sight& Floor() const { return m_floor; }
  // A length below which two points count as one: the sight tests' tolerance.
  double Tolerance() const { return m_walkable.Tolerance(); }
  // The largest absolute coordinate of the floor (at least 1): the scale the tolerances are taken at.
  double Scale() const { return m_scale; }

  const std::vector<Corner>& Corners() const { return m_corners; }
  const Link* LinksBegin(std::uint32_t corner) const { return m_links.data() + m_linkStart[corner]; }
  const Link* LinksEnd(std::uint32_t corner) const { return m_links.data() + m_linkStart[corner + 1]; }
  std::size_t LinkCount() const { return m_links.size(); }

  // Whether the line through the corner along `direction` leaves both its neighbours on one side (or on the line):
  // a straight walk along it passes the corner on the outside.
  bool PassesOutside(std::uint32_t corner, Point direction) const;
  // Whether a walk leaving the corner along `direction` goes into the walkable space (not into the wall wedge).
  bool Leaves(std::uint32_t corner, Point direction) const;

  // Where walks from p can start (see above), nearest first: p itself when it is walkable; none off the floor.
  static constexpr int kMaxStarts = 3;
  std::vector<Point> StartsOf(Point p) const;
  // Whether p is walkable and not on the walkable space's boundary (Sight::Locate).
  bool Within(Point p) const;

 private:
  explicit WalkingSpace(FreeSpace space) : m_space(std::move(space)) {}

  FreeSpace m_space;
  std::string m_refused;  // the bound the floor is beyond, and what to do
  Sight m_walkable;
  Sight m_floor;
  double m_scale = 1.0;
  std::vector<Corner> m_corners;
  std::vector<std::uint32_t> m_linkStart;  // corner i's links: m_links[m_linkStart[i] .. m_linkStart[i + 1])
  std::vector<Link> m_links;
};

}  // namespace egressa::analysis
