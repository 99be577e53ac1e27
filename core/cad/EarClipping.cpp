#include "cad/EarClipping.h"

#include "cad/PlaceIndex.h"
#include "cad/detail/Turn.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace egressa::cad {

namespace {

bool Same(const PlanPoint& a, const PlanPoint& b) { return a.x == b.x && a.y == b.y; }

// The sign of a ring's area: 1 counter-clockwise, -1 clockwise, 0 none. Summed about the first point, so that far
// from the origin no precision is lost; a ring of a valid polygon has an area far above the error of the sum.
int Winding(const std::vector<PlanPoint>& ring) {
  double twice = 0;
  const PlanPoint& o = ring[0];
  for (std::size_t i = 1; i + 1 < ring.size(); ++i) {
    twice += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
  }
  return twice > 0 ? 1 : twice < 0 ? -1 : 0;
}

// Whether the segments mv and pq meet anywhere but at a point both end in.
bool Meet(const PlanPoint& m, const PlanPoint& v, const PlanPoint& p, const PlanPoint& q) {
  const int o1 = Turn(m, v, p), o2 = Turn(m, v, q);
  if (o1 == 0 && o2 == 0) {
    // On one line: they meet along a stretch unless their extents along it at most touch (then in a shared end).
    const bool alongX = std::max(m.x, v.x) - std::min(m.x, v.x) >= std::max(m.y, v.y) - std::min(m.y, v.y);
    auto at = [alongX](const PlanPoint& a) { return alongX ? a.x : a.y; };
    const double low = std::max(std::min(at(m), at(v)), std::min(at(p), at(q)));
    const double high = std::min(std::max(at(m), at(v)), std::max(at(p), at(q)));
    return low < high;
  }
  if (Same(p, m) || Same(p, v) || Same(q, m) || Same(q, v)) return false;  // a shared end, and not on one line
  return o1 * o2 <= 0 && Turn(p, q, m) * Turn(p, q, v) <= 0;
}

// No index: an empty slot of a table.
constexpr std::uint32_t kNone = PlaceIndex::kNone;

// An open-addressing table of indices (kNone: empty) at least twice as large as what it holds.
struct OpenTable {
  explicit OpenTable(std::size_t count) {
    std::size_t size = 16;
    while (size < 2 * count) size *= 2;
    slots.assign(size, kNone);
  }
  std::size_t Start(std::uint64_t hash) const { return static_cast<std::size_t>(hash) & (slots.size() - 1); }
  std::size_t Next(std::size_t slot) const { return (slot + 1) & (slots.size() - 1); }
  std::vector<std::uint32_t> slots;
};

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ULL;
  h ^= h >> 29;
  return h;
}

class Clipper {
 public:
  explicit Clipper(const AreaPolygon& polygon) : m_polygon(polygon) {}

  bool Run(std::vector<PlanPoint>* corners) {
    if (!Link()) return false;
    for (std::uint32_t hole : m_holes) {
      if (!Bridge(hole)) return false;
    }
    return Clip(corners);
  }

 private:
  struct Node {
    PlanPoint p;
    std::uint32_t prev, next;
  };

  // Each ring as a circular list: the outline counter-clockwise, the holes clockwise, so that the polygon's inside
  // lies left of every edge. m_holes: each hole's leftmost node, the holes in the order they are bridged.
  bool Link() {
    std::size_t points = m_polygon.outer.size();
    for (const auto& hole : m_polygon.holes) points += hole.size();
    if (points > kMaxClippedPoints || m_polygon.outer.size() < 3) return false;
    m_nodes.reserve(points + 2 * m_polygon.holes.size());
    auto add = [&](const std::vector<PlanPoint>& ring, int wanted) {
      if (ring.size() < 3) return false;
      const int winding = Winding(ring);
      if (winding == 0) return false;
      const auto first = static_cast<std::uint32_t>(m_nodes.size());
      const auto n = static_cast<std::uint32_t>(ring.size());
      for (std::uint32_t i = 0; i < n; ++i) {
        const PlanPoint& p = ring[winding == wanted ? i : n - 1 - i];
        m_nodes.push_back({p, first + (i + n - 1) % n, first + (i + 1) % n});
      }
      return true;
    };
    if (!add(m_polygon.outer, 1)) return false;
    m_size = m_polygon.outer.size();
    std::vector<std::pair<PlanPoint, std::uint32_t>> leftmost;
    for (const auto& ring : m_polygon.holes) {
      const auto first = static_cast<std::uint32_t>(m_nodes.size());
      if (!add(ring, -1)) return false;
      std::uint32_t best = first;
      for (auto i = first; i < m_nodes.size(); ++i) {
        if (Left(m_nodes[i].p, m_nodes[best].p)) best = i;
      }
      leftmost.emplace_back(m_nodes[best].p, best);
    }
    std::sort(leftmost.begin(), leftmost.end(), [](const auto& a, const auto& b) {
      return Left(a.first, b.first) || (Same(a.first, b.first) && a.second < b.second);
    });
    for (const auto& [point, node] : leftmost) m_holes.push_back(node);
    return true;
  }

  static bool Left(const PlanPoint& a, const PlanPoint& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

  // Whether the direction from node a towards b lies strictly inside the polygon's angle at a.
  bool Inside(std::uint32_t a, const PlanPoint& b) const {
    const PlanPoint& prev = m_nodes[m_nodes[a].prev].p;
    const PlanPoint& next = m_nodes[m_nodes[a].next].p;
    const PlanPoint& c = m_nodes[a].p;
    if (Turn(prev, c, next) > 0) return Turn(c, next, b) > 0 && Turn(c, b, prev) > 0;
    return Turn(c, prev, b) < 0 || Turn(c, b, next) < 0;
  }

  // Whether the segment m v meets no edge of the outline (with the holes bridged so far) nor of a hole.
  bool Clear(const PlanPoint& m, const PlanPoint& v) const {
    const double low[2] = {std::min(m.x, v.x), std::min(m.y, v.y)};
    const double high[2] = {std::max(m.x, v.x), std::max(m.y, v.y)};
    for (std::uint32_t i = 0; i < m_nodes.size(); ++i) {
      const Node& a = m_nodes[i];
      const PlanPoint& p = a.p;
      const PlanPoint& q = m_nodes[a.next].p;
      if (std::max(p.x, q.x) < low[0] || std::min(p.x, q.x) > high[0] || std::max(p.y, q.y) < low[1] ||
          std::min(p.y, q.y) > high[1]) {
        continue;
      }
      if (Meet(m, v, p, q)) return false;
    }
    return true;
  }

  // Joins the hole whose leftmost node is `m` to the outline: m is linked to the nearest outline node v it can
  // see, and the outline runs v, m, the hole round to m again, then copies of m and v, and on from v.
  bool Bridge(std::uint32_t m) {
    const PlanPoint mp = m_nodes[m].p;
    std::vector<std::pair<double, std::uint32_t>> near;
    near.reserve(m_size);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < m_size; ++k, v = m_nodes[v].next) {
      const PlanPoint& p = m_nodes[v].p;
      if (Same(p, mp)) continue;
      near.emplace_back((p.x - mp.x) * (p.x - mp.x) + (p.y - mp.y) * (p.y - mp.y), v);
    }
    std::sort(near.begin(), near.end());
    for (const auto& [distance, candidate] : near) {
      const PlanPoint vp = m_nodes[candidate].p;
      if (!Inside(candidate, mp) || !Inside(m, vp) || !Clear(mp, vp)) continue;
      const std::uint32_t after = m_nodes[candidate].next, before = m_nodes[m].prev;
      const auto mCopy = static_cast<std::uint32_t>(m_nodes.size()), vCopy = mCopy + 1;
      m_nodes.push_back({mp, before, vCopy});
      m_nodes.push_back({vp, mCopy, after});
      m_nodes[candidate].next = m;
      m_nodes[m].prev = candidate;
      m_nodes[before].next = mCopy;
      m_nodes[after].prev = vCopy;
      std::size_t holePoints = 1;
      for (std::uint32_t i = m_nodes[m].next; i != mCopy; i = m_nodes[i].next) ++holePoints;
      m_size += holePoints + 2;
      return true;
    }
    return false;
  }

  // Whether b, between a and c, is an ear: a convex corner whose triangle holds no other point (copies of its own
  // corners, made by bridges, aside).
  bool Ear(std::uint32_t a, std::uint32_t b, std::uint32_t c) const {
    const PlanPoint &pa = m_nodes[a].p, &pb = m_nodes[b].p, &pc = m_nodes[c].p;
    if (Turn(pa, pb, pc) <= 0) return false;
    const double lowX = std::min({pa.x, pb.x, pc.x}), highX = std::max({pa.x, pb.x, pc.x});
    const double lowY = std::min({pa.y, pb.y, pc.y}), highY = std::max({pa.y, pb.y, pc.y});
    for (std::uint32_t i = m_nodes[c].next; i != a; i = m_nodes[i].next) {
      const PlanPoint& p = m_nodes[i].p;
      if (p.x < lowX || p.x > highX || p.y < lowY || p.y > highY) continue;
      if (Same(p, pa) || Same(p, pb) || Same(p, pc)) continue;
      if (Turn(pa, pb, p) >= 0 && Turn(pb, pc, p) >= 0 && Turn(pc, pa, p) >= 0) return false;
    }
    return true;
  }

  bool Clip(std::vector<PlanPoint>* corners) {
    const std::size_t before = corners->size();
    corners->reserve(before + 3 * (m_size - 2));
    std::uint32_t ear = 0, stop = 0;
    while (m_size > 3) {
      const std::uint32_t prev = m_nodes[ear].prev, next = m_nodes[ear].next;
      if (Ear(prev, ear, next)) {
        corners->insert(corners->end(), {m_nodes[prev].p, m_nodes[ear].p, m_nodes[next].p});
        m_nodes[prev].next = next;
        m_nodes[next].prev = prev;
        --m_size;
        // Going on past the next corner makes fewer slivers than trying it at once.
        ear = stop = m_nodes[next].next;
        continue;
      }
      ear = next;
      if (ear == stop) {
        corners->resize(before);
        return false;
      }
    }
    const std::uint32_t prev = m_nodes[ear].prev, next = m_nodes[ear].next;
    if (Turn(m_nodes[prev].p, m_nodes[ear].p, m_nodes[next].p) <= 0) {
      corners->resize(before);
      return false;
    }
    corners->insert(corners->end(), {m_nodes[prev].p, m_nodes[ear].p, m_nodes[next].p});
    return true;
  }

  const AreaPolygon& m_polygon;
  std::vector<Node> m_nodes;
  std::vector<std::uint32_t> m_holes;
  std::size_t m_size = 0;  // nodes on the outline
};

}  // namespace

bool ClipEars(const AreaPolygon& polygon, std::vector<PlanPoint>* corners) { return Clipper(polygon).Run(corners); }

bool CoverExactly(const AreaPolygon& polygon, const std::vector<PlanPoint>& corners) {
  if (corners.size() % 3 != 0) return false;
  std::size_t points = polygon.outer.size();
  for (const auto& hole : polygon.holes) points += hole.size();

  // Every place the rings hold gets a number; a corner must be one of them.
  std::vector<PlanPoint> placed;
  placed.reserve(points);
  PlaceIndex places(&placed, points);
  for (const PlanPoint& p : polygon.outer) places.Of(p);
  for (const auto& hole : polygon.holes) {
    for (const PlanPoint& p : hole) places.Of(p);
  }

  // The net count of each edge, by its two numbers: +1 for each time it runs from the smaller to the larger,
  // -1 for the other way.
  const std::size_t edgeCount = corners.size() + points;
  OpenTable edges(edgeCount);
  std::vector<std::uint64_t> keys;
  std::vector<int> nets;
  keys.reserve(edgeCount);
  nets.reserve(edgeCount);
  auto add = [&](std::uint32_t from, std::uint32_t to, int sign) {
    if (from == to) return;
    const std::uint64_t key = from < to ? std::uint64_t{from} << 32 | to : std::uint64_t{to} << 32 | from;
    if (from > to) sign = -sign;
    for (std::size_t s = edges.Start(Mix(key));; s = edges.Next(s)) {
      std::uint32_t& at = edges.slots[s];
      if (at == kNone) {
        at = static_cast<std::uint32_t>(keys.size());
        keys.push_back(key);
        nets.push_back(sign);
        return;
      }
      if (keys[at] == key) {
        nets[at] += sign;
        return;
      }
    }
  };
  for (std::size_t t = 0; t < corners.size(); t += 3) {
    const std::uint32_t a = places.Find(corners[t]), b = places.Find(corners[t + 1]), c = places.Find(corners[t + 2]);
    if (a == kNone || b == kNone || c == kNone) return false;
    if (Turn(corners[t], corners[t + 1], corners[t + 2]) <= 0) return false;
    add(a, b, 1);
    add(b, c, 1);
    add(c, a, 1);
  }
  // The rings' edges taken off: the outline counter-clockwise, the holes clockwise.
  auto takeRing = [&](const std::vector<PlanPoint>& ring, int wanted) {
    if (ring.size() < 3) return false;
    const int winding = Winding(ring);
    if (winding == 0) return false;
    const int sign = winding == wanted ? -1 : 1;
    for (std::size_t i = 0; i < ring.size(); ++i) {
      add(places.Find(ring[i]), places.Find(ring[(i + 1) % ring.size()]), sign);
    }
    return true;
  };
  if (!takeRing(polygon.outer, 1)) return false;
  for (const auto& hole : polygon.holes) {
    if (!takeRing(hole, -1)) return false;
  }
  return std::all_of(nets.begin(), nets.end(), [](int net) { return net == 0; });
}

}  // namespace egressa::cad
