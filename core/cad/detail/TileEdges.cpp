/*
 * Makes neighbouring pieces share the points along their common edges, first for rings and then
 * for triangles. JoinTileEdges() gathers the points on each cut line from all the pieces and then
 * fills them into the edges that run along that line. SplitAtTJunctions() does the like for a
 * finished mesh: it finds the vertices inside an edge by binary search in two sorted orders and
 * splits the triangle until no edge along an axis holds one. Both compare coordinates exactly, so
 * a point that is off its line by a rounding error is not seen as on it.
 */
#include "cad/detail/TileEdges.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>

namespace egressa::cad {

void JoinTileEdges(AreaPolygon* begin, AreaPolygon* end, const std::vector<double>& xs, const std::vector<double>& ys) {
  std::map<double, std::vector<double>> onX, onY;  // line -> the other coordinate of the points on it
  // Makes an empty entry for each line; only these keys are looked up later, so points elsewhere
  // are not kept.
  for (double x : xs) onX[x];
  for (double y : ys) onY[y];
  auto gather = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) {
      // Both maps are asked, since a point where two cut lines cross belongs to both.
      if (auto it = onX.find(p.x); it != onX.end()) it->second.push_back(p.y);
      if (auto it = onY.find(p.y); it != onY.end()) it->second.push_back(p.x);
    }
  };
  // All pieces are gathered before any is filled, because an edge needs the points of pieces that
  // come after its own.
  for (const AreaPolygon* piece = begin; piece != end; ++piece) {
    gather(piece->outer);
    for (const auto& hole : piece->holes) gather(hole);
  }
  for (auto* lines : {&onX, &onY}) {
    for (auto& [line, values] : *lines) {
      std::sort(values.begin(), values.end());
      // Neighbours hold the same points on their common line; without this an edge would get them
      // twice.
      values.erase(std::unique(values.begin(), values.end()), values.end());
    }
  }
  auto fill = [&](std::vector<PlanPoint>& ring) {
    std::vector<PlanPoint> filled;
    filled.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const PlanPoint a = ring[i], b = ring[(i + 1) % ring.size()];
      filled.push_back(a);
      const std::vector<double>* values = nullptr;
      double from = 0, to = 0;
      bool alongX = false;
      if (a.x == b.x) {
        if (auto it = onX.find(a.x); it != onX.end()) {
          values = &it->second;
          from = a.y;
          to = b.y;
        }
      } else if (a.y == b.y) {
        if (auto it = onY.find(a.y); it != onY.end()) {
          values = &it->second;
          from = a.x;
          to = b.x;
          alongX = true;
        }
      }
      if (values == nullptr) continue;
      const double lo = std::min(from, to), hi = std::max(from, to);
      // Strictly between the ends: with 0, 3, 5, 8 on the line, an edge from 0 to 8 gets 3, 5, and
      // one from 8 to 0 gets 5, 3.
      auto first = std::upper_bound(values->begin(), values->end(), lo);
      auto last = std::lower_bound(values->begin(), values->end(), hi);
      // An edge of no length would put `first` behind `last`, which is no valid range to copy.
      if (!(lo < hi) || first >= last) continue;
      std::vector<double> between(first, last);
      if (from > to) std::reverse(between.begin(), between.end());
      for (double v : between) filled.push_back(alongX ? PlanPoint{v, a.y} : PlanPoint{a.x, v});
    }
    ring = std::move(filled);
  };
  for (AreaPolygon* piece = begin; piece != end; ++piece) {
    fill(piece->outer);
    for (auto& hole : piece->holes) fill(hole);
  }
}

void SplitAtTJunctions(AreaMesh& mesh) {
  const std::vector<PlanPoint>& v = mesh.vertices;
  // Sorted by x and then y, the vertices of one vertical line stand together in order of y; byY
  // does the same for horizontal lines.
  std::vector<std::uint32_t> byX(v.size());
  std::iota(byX.begin(), byX.end(), 0u);
  std::vector<std::uint32_t> byY = byX;
  std::sort(byX.begin(), byX.end(),
            [&](std::uint32_t a, std::uint32_t b) { return v[a].x < v[b].x || (v[a].x == v[b].x && v[a].y < v[b].y); });
  std::sort(byY.begin(), byY.end(),
            [&](std::uint32_t a, std::uint32_t b) { return v[a].y < v[b].y || (v[a].y == v[b].y && v[a].x < v[b].x); });
  // The vertices strictly inside the edge from a to b, in order from a; empty unless the edge runs along an axis.
  std::vector<std::uint32_t> inside;
  // Leaves its answer in `inside`, which the next call overwrites.
  auto within = [&](std::uint32_t a, std::uint32_t b) {
    inside.clear();
    const PlanPoint p = v[a], q = v[b];
    const bool vertical = p.x == q.x;
    if (!vertical && p.y != q.y) return;
    const std::vector<std::uint32_t>& order = vertical ? byX : byY;
    // Points compared along the line's axis first, then across it.
    auto less = [&](const PlanPoint& s, const PlanPoint& t) {
      return vertical ? (s.x < t.x || (s.x == t.x && s.y < t.y)) : (s.y < t.y || (s.y == t.y && s.x < t.x));
    };
    const PlanPoint low = less(p, q) ? p : q, high = less(p, q) ? q : p;
    // The ends are compared by place, not by index, so another vertex at the same place as an end
    // is not taken as inside.
    auto first = std::upper_bound(order.begin(), order.end(), low,
                                  [&](const PlanPoint& s, std::uint32_t t) { return less(s, v[t]); });
    auto last = std::lower_bound(order.begin(), order.end(), high,
                                 [&](std::uint32_t t, const PlanPoint& s) { return less(v[t], s); });
    if (first >= last) return;
    inside.assign(first, last);
    if (less(q, p)) std::reverse(inside.begin(), inside.end());
  };
  std::vector<std::uint32_t> split;
  split.reserve(mesh.triangles.size() + mesh.triangles.size() / 8);
  std::vector<std::uint32_t> pending;
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    // Each piece is looked at again (another of its edges may hold vertices); pieces go out in fan order.
    pending.assign({mesh.triangles[t + 2], mesh.triangles[t + 1], mesh.triangles[t]});
    while (!pending.empty()) {
      const std::uint32_t c[3] = {pending[pending.size() - 1], pending[pending.size() - 2],
                                  pending[pending.size() - 3]};
      pending.resize(pending.size() - 3);
      bool whole = true;
      // Stops at the first edge that holds vertices: its pieces replace the triangle, and their
      // other edges are tested when they are taken off the stack.
      for (int k = 0; k < 3 && whole; ++k) {
        const std::uint32_t a = c[k], b = c[(k + 1) % 3], opposite = c[(k + 2) % 3];
        within(a, b);
        if (inside.empty()) continue;
        whole = false;
        // The fan a, inside..., b around `opposite`, pushed last piece first so that the first comes out first.
        std::vector<std::uint32_t> chain{a};
        chain.insert(chain.end(), inside.begin(), inside.end());
        chain.push_back(b);
        // Stored back to front, as the corners are read from the end. A triangle a, b, o with m
        // inside a-b comes out as a, m, o and then m, b, o, both turning as before.
        for (std::size_t i = chain.size() - 1; i > 0; --i)
          pending.insert(pending.end(), {opposite, chain[i], chain[i - 1]});
      }
      if (whole) split.insert(split.end(), c, c + 3);
    }
  }
  mesh.triangles = std::move(split);
}

}  // namespace egressa::cad
