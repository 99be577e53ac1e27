// The walking space: corners that jut into the walkable space, and the links between them.
#include "analysis/WalkingSpace.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/MessageText.h"

namespace egressa::analysis {

namespace {

// The sign of o, with anything within `zero` taken as 0. A cross product grows with the lengths of
// its vectors, so callers pass the tolerance times a length, which makes this a test of distance
// from a line.
int Side(double o, double zero) { return o > zero ? 1 : o < -zero ? -1 : 0; }

// Why a floor beyond a bound is not built, with what makes it smaller.
std::string Beyond(std::size_t count, const char* what, std::size_t bound) {
  return "it has " + text::MessageNumber(static_cast<double>(count)) + " " + what + ", more than the " +
         text::MessageNumber(static_cast<double>(bound)) +
         " the walks are measured over (their work grows with the square). Leave small obstacles such as furniture "
         "out of the obstacle layers, or import one storey at a time, to have the walks measured";
}

}  // namespace

WalkingSpace WalkingSpace::Build(const std::vector<FloorEdge>& outline, double clearance) {
  if (outline.size() > kMaxOutlineEdges) {
    WalkingSpace refused(FreeSpace::Of({}, clearance));
    refused.m_refused = Beyond(outline.size(), "outline edges", kMaxOutlineEdges);
    return refused;
  }
  WalkingSpace space(FreeSpace::Of(outline, clearance));
  if (!space.Ok()) return space;
  space.m_walkable = Sight(space.m_space.Walkable());
  space.m_floor = Sight(space.m_space.Floor());
  for (const Ring& ring : space.m_space.Floor()) {
    for (const Point& p : ring) space.m_scale = std::max({space.m_scale, std::fabs(p.x), std::fabs(p.z)});
  }
  // Tolerance() asks m_walkable, so it is read after that Sight is set; before, it would give the
  // default.
  const double tolerance = space.Tolerance();
  // A corner juts in where the ring, with the walkable space on its left, turns right.
  for (const Ring& ring : space.m_space.Walkable()) {
    const std::size_t n = ring.size();
    if (n < 3) continue;
    for (std::size_t i = 0; i < n; ++i) {
      const Point before = ring[(i + n - 1) % n], at = ring[i], after = ring[(i + 1) % n];
      const Point in = at - before, out = after - at;
      if (Side(Cross(in, out), tolerance * Length(in) + tolerance * Length(out)) < 0) {
        space.m_corners.push_back({at, before, after});
      }
    }
  }
  // The links: pairs whose line passes both corners on the outside and whose walk stays walkable.
  const std::size_t count = space.m_corners.size();
  if (count > kMaxCorners) {
    // A refused space has no corners and an empty m_linkStart, so LinksBegin and LinksEnd may be
    // asked of a space that is Ok() alone.
    space.m_refused = Beyond(count, "corners where a walk can turn", kMaxCorners);
    space.m_corners.clear();
    return space;
  }
  std::vector<std::vector<Link>> links(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    for (std::uint32_t j = i + 1; j < count; ++j) {
      // Each pair is looked at once, with i below j, and stored from both ends, so a corner's
      // links come in rising order of `to`.
      const Point d = space.m_corners[j].at - space.m_corners[i].at;
      if (!space.PassesOutside(i, d) || !space.PassesOutside(j, d)) continue;
      // Both ends are given as open because PassesOutside has just accepted the line at both
      // corners. This test walks the grid, so the cheap ones come first.
      if (!space.m_walkable.Clear(space.m_corners[i].at, space.m_corners[j].at, true, true)) continue;
      const double length = Length(d);
      links[i].push_back({j, length});
      links[j].push_back({i, length});
    }
  }
  space.m_linkStart.assign(count + 1, 0);
  // Running sums of the list sizes: lists of 2, 0 and 3 links give the starts 0, 2, 2, 5, so a
  // corner without links has an empty range.
  for (std::size_t i = 0; i < count; ++i) {
    space.m_linkStart[i + 1] = space.m_linkStart[i] + static_cast<std::uint32_t>(links[i].size());
  }
  space.m_links.reserve(space.m_linkStart.back());
  for (std::vector<Link>& l : links) space.m_links.insert(space.m_links.end(), l.begin(), l.end());
  return space;
}

bool WalkingSpace::PassesOutside(std::uint32_t corner, Point direction) const {
  const Corner& c = m_corners[corner];
  const double zero = Tolerance() * Length(direction);
  const int before = Side(Cross(direction, c.before - c.at), zero);
  const int after = Side(Cross(direction, c.after - c.at), zero);
  // Neighbours on strictly opposite sides give 1 * -1 = -1: the line cuts into the wall. A
  // neighbour on the line gives 0 and passes.
  return before * after >= 0;
}

bool WalkingSpace::Leaves(std::uint32_t corner, Point direction) const {
  const Corner& c = m_corners[corner];
  const Point u0 = c.before - c.at, u1 = c.after - c.at;
  const double zero = Tolerance() * Length(direction);
  const int wedge = Side(Cross(u0, u1), Tolerance() * Length(u0));
  if (wedge == 0) return true;
  // A direction is in the wall wedge when it lies strictly between the two edges, so a walk along
  // either wall still leaves.
  return !(Side(Cross(u0, direction), zero) == wedge && Side(Cross(direction, u1), zero) == wedge);
}

bool WalkingSpace::Within(Point p) const { return m_walkable.Locate(p) == Sight::Place::kInside; }

std::vector<Point> WalkingSpace::StartsOf(Point p) const {
  if (m_walkable.Inside(p)) return {p};
  std::vector<Point> starts;
  if (!m_floor.Inside(p)) return starts;
  const double reach = 2.0 * Clearance() * (1.0 + 1e-6) + 4.0 * Tolerance();
  for (const Point& near : m_walkable.BoundaryPointsNear(p, reach)) {
    bool apart = true;
    for (const Point& s : starts) apart = apart && Distance(s, near) >= Clearance();
    // The points come nearest first, so one too close to a start already kept loses to it. The
    // step to the point must stay on the floor, with both ends judged by the region.
    if (!apart || !m_floor.Clear(p, near, false, false)) continue;
    starts.push_back(near);
    if (static_cast<int>(starts.size()) == kMaxStarts) break;
  }
  return starts;
}

}  // namespace egressa::analysis
