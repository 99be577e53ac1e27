// Walking distances over a walking space (WalkingSpace.h) to the nearest of one or more exit bars, and the walks
// themselves.
//
// A walk ends where it comes within the reach of a bar: the clearance, and a slack of a ten-millionth of the floor's
// size, so that a bar on a wall, whose reach the walkable space only touches, is reached. A walk to a bar on a wall
// thus ends in front of it, where the walkable space (the clearance from that wall) meets the bar's reach.
// The distance from a point is exact over the walkable space as its rings give it: the shortest of the straight
// walks to a bar's reach, to a corner of the walkable space within that reach (FreeSpace::CornersNear), or to a
// corner of the walking space and from there on along its shortest walk. The corners' own walks are found once,
// when the field is made (Dijkstra's algorithm over the links, from the bars).
//
// Contract: the field refers to the walking space it was made over, which must outlive it. No exceptions; queries
// may run on several threads. Making a field takes a sight test or two for each corner and n log n in the links.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/Plane.h"
#include "analysis/WalkingSpace.h"

namespace egressa::analysis {

constexpr double kUnreachable = std::numeric_limits<double>::infinity();

struct Bar {
  Point a, b;
};

class ExitField {
 private:
  // The first step of a walk: to a corner of the walking space (and on from there), to a corner within a bar's
  // reach, or straight into a bar's reach.
  struct Step {
    enum Kind : std::uint8_t { kNone, kCorner, kTarget, kDirect, kHere } kind = kNone;
    std::uint32_t index = 0;  // kCorner: the corner; kTarget: the target corner; kDirect, kHere: the bar
    Point to;                 // where the step ends
  };

 public:
  // How the last walk began: walks from points near one another mostly begin alike, so a walk given the hint of
  // its neighbour's tries that first (a map's cells, one after another).
  class Hint {
    friend class ExitField;
    Step m_step;
  };

  ExitField() = default;
  ExitField(const WalkingSpace& space, std::vector<Bar> bars);

  // World units from the walkable point `from` to the nearest bar's reach; kUnreachable when no bar can be reached.
  // A point that is not walkable gives kUnreachable (WalkingSpace::StartOf says where its walk starts). With a
  // hint, the same walk, found sooner when it begins as the hint's did; the hint is then this walk's.
  double WalkFrom(Point from) const;
  double WalkFrom(Point from, Hint* hint) const;
  // The walk itself: `from` first, then each corner it turns at, then where it reaches a bar; empty when none can
  // be reached, `from` alone when it is within a bar's reach already.
  std::vector<Point> PathFrom(Point from) const;
  // Which bar the walk from `from` reaches (an index into the bars given), -1 when none.
  int BarReachedFrom(Point from) const;

  double Reach() const { return m_reach; }
  const std::vector<Bar>& Bars() const { return m_bars; }
  // Each corner's walk (world units), kUnreachable for corners from which no bar can be reached.
  const std::vector<double>& CornerWalks() const { return m_walk; }

 private:
  // The shortest walk from `from` and its first step. `open`: `from` lies inside the walkable space (not on its
  // boundary). `corner`: from is that corner of the walking space (-1: it is none). `first`: a step to try first
  // (kNone: none).
  double Walk(Point from, bool open, std::int64_t corner, const Step& first, Step* step) const;
  // The length of a walk from `from` that begins with `step` (its end brought to `from`'s own for a straight step
  // into a bar's reach), or kUnreachable when `from` cannot take it.
  double Through(Point from, bool open, std::int64_t corner, Step* step) const;
  double WalkFromWalkable(Point from, bool open, Step* step) const;
  // The point of bar `i`'s reach nearest to p, and whether p is within that reach already.
  Point ReachPoint(std::size_t i, Point p, bool* within) const;

  const WalkingSpace* m_space = nullptr;
  std::vector<Bar> m_bars;
  double m_reach = 0.0;
  std::vector<Point> m_targets;            // the walkable space's corners within a bar's reach
  std::vector<std::uint32_t> m_targetBar;  // the bar each target reaches
  std::vector<double> m_walk;              // per corner of the walking space
  std::vector<Step> m_next;                // per corner: its walk's first step
  // The corners from which a bar is reached, by their walks, shortest first: a walk from a point looks at these.
  struct Reached {
    double x, z, walk;
    std::uint32_t corner;
  };
  std::vector<Reached> m_reached;
};

}  // namespace egressa::analysis
