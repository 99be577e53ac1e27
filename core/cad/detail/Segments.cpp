#include "cad/detail/Segments.h"

#include <algorithm>
#include <cmath>

#include "cad/detail/Cancel.h"
#include "cad/detail/Turn.h"

namespace egressa::cad {

namespace {

// Whether p lies on the segment a-b, given that the three lie on one line.
bool Within(const PlanPoint& a, const PlanPoint& b, const PlanPoint& p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Whether the closed segments a-b and c-d share a point; exact.
bool SegmentsMeet(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c, const PlanPoint& d) {
  const int abc = Turn(a, b, c), abd = Turn(a, b, d), cda = Turn(c, d, a), cdb = Turn(c, d, b);
  if (abc * abd < 0 && cda * cdb < 0) return true;
  return (abc == 0 && Within(a, b, c)) || (abd == 0 && Within(a, b, d)) || (cda == 0 && Within(c, d, a)) ||
         (cdb == 0 && Within(c, d, b));
}

}  // namespace

bool CounterClockwise(const std::vector<PlanPoint>& ring) {
  // Summed about the first point, so that far from the origin no precision is lost.
  double twice = 0;
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    twice +=
        (ring[i].x - ring[0].x) * (ring[i + 1].y - ring[0].y) - (ring[i + 1].x - ring[0].x) * (ring[i].y - ring[0].y);
  }
  return twice > 0;
}

SegmentIndex::SegmentIndex(std::vector<RingOf> rings)
    : m_rings(std::move(rings)), m_tree([&] {
        std::size_t count = 0;
        for (const RingOf& r : m_rings) count += r.points.size();
        m_segments.reserve(count);
        std::vector<Box> boxes;
        boxes.reserve(count);
        for (std::size_t r = 0; r < m_rings.size(); ++r) {
          const std::vector<PlanPoint>& pts = m_rings[r].points;
          for (std::size_t i = 0; i < pts.size(); ++i) {
            const PlanPoint& a = pts[i];
            const PlanPoint& b = pts[(i + 1) % pts.size()];
            if (a.x == b.x && a.y == b.y) continue;
            m_segments.push_back({a, b, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(m_rings[r].shape)});
            boxes.push_back({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
          }
        }
        return BoxTree(boxes);
      }()) {}

bool SegmentIndex::TouchingPairs(std::size_t budget, std::vector<std::pair<std::size_t, std::size_t>>* pairs,
                                 const std::atomic<bool>* cancel) const {
  pairs->clear();
  const bool whole = m_tree.Pairs(
      budget,
      [&](std::uint32_t i, std::uint32_t j) {
        const Segment& si = m_segments[i];
        const Segment& sj = m_segments[j];
        if (si.shape != sj.shape && SegmentsMeet(si.a, si.b, sj.a, sj.b)) {
          pairs->emplace_back(std::min(si.shape, sj.shape), std::max(si.shape, sj.shape));
        }
      },
      [&] { CheckCancel(cancel); });
  if (!whole) return false;
  std::sort(pairs->begin(), pairs->end());
  pairs->erase(std::unique(pairs->begin(), pairs->end()), pairs->end());
  return true;
}

// Nodes taken best first, the one reaching farthest towards +x first: once a crossing is found, nodes that end
// before it are never opened.
void SegmentIndex::Left(const PlanPoint& p, double* best, std::vector<std::size_t>* found) const {
  const std::vector<BoxTree::Node>& nodes = m_tree.Nodes();
  std::vector<std::pair<double, std::size_t>>& heap = m_heap;
  heap.clear();
  auto offer = [&](std::size_t node) {
    const Box& box = nodes[node].box;
    if (box[1] > p.y || box[3] < p.y || box[0] >= p.x || box[2] < *best) return;
    heap.emplace_back(box[2], node);
    std::push_heap(heap.begin(), heap.end());
  };
  if (m_tree.Root() < 0) return;
  offer(static_cast<std::size_t>(m_tree.Root()));
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end());
    const auto [reach, node] = heap.back();
    heap.pop_back();
    if (reach < *best) break;
    const BoxTree::Node& n = nodes[node];
    if (!n.leaf) {
      for (std::uint32_t c = 0; c < n.count; ++c) offer(n.first + c);
      continue;
    }
    for (std::uint32_t k = n.first; k < n.first + n.count; ++k) {
      if (m_tree.Boxes()[k][2] < *best) continue;
      const std::size_t i = m_tree.Order()[k];
      const Segment& s = m_segments[i];
      // Half open: the segment crosses the line when one end lies above it and the other on it or below.
      const bool up = s.a.y <= p.y && p.y < s.b.y, down = s.b.y <= p.y && p.y < s.a.y;
      if (!up && !down) continue;
      // The crossing lies strictly on p's -x side when p lies right of an upward segment, left of a downward one.
      const int turn = Turn(s.a, s.b, p);
      if (!(up ? turn < 0 : turn > 0)) continue;
      const double x = s.a.x + (p.y - s.a.y) * (s.b.x - s.a.x) / (s.b.y - s.a.y);
      if (x < *best) continue;
      if (x > *best) found->clear();
      *best = x;
      found->push_back(i);
    }
  }
}

std::vector<SegmentIndex::Crossing> SegmentIndex::FirstLeft(const PlanPoint& p) const {
  double best = -1e308;
  std::vector<std::size_t> found;
  Left(p, &best, &found);
  std::vector<Crossing> crossings;
  for (std::size_t i : found) {
    const Segment& s = m_segments[i];
    const RingOf& ring = m_rings[s.ring];
    // p lies right of an upward segment and left of a downward one: on the ring's left side when it runs down.
    const bool pointLeft = s.b.y < s.a.y;
    crossings.push_back({ring.shape, pointLeft == ring.interiorLeft});
  }
  return crossings;
}

}  // namespace egressa::cad
