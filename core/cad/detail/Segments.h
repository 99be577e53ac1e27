// Segments (internal to egressa_cad): the edges of many shapes' rings in one index, for what GEOS would answer
// pair by pair: which shapes' boundaries meet, and which ring a point sees first towards -x.
//
// - TouchingPairs(): every pair of shapes whose rings share a point (cross, touch or run along one another),
//   each pair once, sorted. Segments are paired only where their extents meet, each pair decided by the exact
//   turn test (Turn.h); the cost grows with the segment pairs whose extents meet, which a budget bounds.
// - FirstLeft(p): along the line through p parallel to x, the crossings of rings nearest to p strictly on its
//   -x side: for each, the shape and whether p lies on the shape's interior side of that ring (so, when nothing
//   crosses between, whether p lies inside the shape). Several only when they cross at the same place. Decided
//   by the exact turn test but for which crossing is nearest, which is computed.
//
// Contract: pure, no exceptions but std::bad_alloc and Cancelled (detail/Cancel.h); an index is used by one thread
// at a time (FirstLeft keeps its work list). The rings must not repeat their first point; a shape's interior lies
// to the left of each ring marked interiorLeft.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "cad/PlanPaths.h"
#include "cad/detail/BoxTree.h"

namespace egressa::cad {

struct RingOf {
  std::vector<PlanPoint> points;
  std::size_t shape = 0;
  bool interiorLeft = true;  // the shape lies to the left of the ring as it runs (an outline counter-clockwise)
};

// A ring's points as its shape's boundary: counter-clockwise for an outline and clockwise for a hole have the
// interior on their left.
bool CounterClockwise(const std::vector<PlanPoint>& ring);

class SegmentIndex {
 public:
  explicit SegmentIndex(std::vector<RingOf> rings);

  // The pairs (a, b), a < b, of shapes whose rings share a point; false (and `pairs` incomplete) when more than
  // `budget` pairs of segments had to be looked at.
  bool TouchingPairs(std::size_t budget, std::vector<std::pair<std::size_t, std::size_t>>* pairs,
                     const std::atomic<bool>* cancel) const;

  struct Crossing {
    std::size_t shape;
    bool inside;
  };
  // The crossings nearest to p on its -x side, as said above; empty when none.
  std::vector<Crossing> FirstLeft(const PlanPoint& p) const;

 private:
  struct Segment {
    PlanPoint a, b;
    std::uint32_t ring, shape;
  };
  void Left(const PlanPoint& p, double* best, std::vector<std::size_t>* found) const;

  std::vector<RingOf> m_rings;
  std::vector<Segment> m_segments;
  BoxTree m_tree;
  mutable std::vector<std::pair<double, std::size_t>> m_heap;  // Left()'s, kept between calls
};

}  // namespace egressa::cad
