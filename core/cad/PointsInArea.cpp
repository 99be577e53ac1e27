/*
 * Finds which points lie in an area made of outer rings and holes. PointsInArea() feeds each ring
 * to Index::Add(), which slices its edges into horizontal bands, then sorts the rings into a grid
 * over the plan. For a point, the grid cell and the list of large rings name the candidates,
 * Index::Of() tests each against one band of edges, and the answers combine by parity. The rings
 * must all be added and `hair` set before the first point is tested.
 */
#include "cad/PointsInArea.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cad/detail/Cancel.h"

namespace egressa::cad {

namespace {

struct Edge {
  PlanPoint a, b;
};

// One ring, its box and its edges in horizontal bands: a point meets only the edges of its band.
struct Ring {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint32_t bandsFrom = 0, bands = 1;  // into Index::bandStarts
  double height = 0;                       // of a band
};

struct Index {
  std::vector<Edge> edges;
  std::vector<Ring> rings;
  std::vector<std::uint32_t> bandStarts;  // per ring: bands + 1 offsets into bandEdges
  std::vector<std::uint32_t> bandEdges;
  // The tolerance for lying on an edge. Adding rings does not read it, so it can be derived
  // afterwards from the extent of them all.
  double hair = 0;

  // Fewer than three points enclose nothing and add no ring, so rings are not numbered like the
  // polygons given.
  void Add(const std::vector<PlanPoint>& points) {
    if (points.size() < 3) return;
    Ring ring;
    ring.x0 = ring.x1 = points[0].x;
    ring.y0 = ring.y1 = points[0].y;
    const std::size_t first = edges.size();
    for (std::size_t k = 0; k < points.size(); ++k) {
      const PlanPoint& a = points[k];
      ring.x0 = std::min(ring.x0, a.x);
      ring.x1 = std::max(ring.x1, a.x);
      ring.y0 = std::min(ring.y0, a.y);
      ring.y1 = std::max(ring.y1, a.y);
      // The modulo closes the ring: of 4 points, the last edge runs from point 3 back to point 0.
      edges.push_back({a, points[(k + 1) % points.size()]});
    }
    const std::size_t count = edges.size() - first;
    // About eight edges to a band: 4 edges give 1 band, 20 give 2, and 100000 stop at 4096.
    ring.bands = static_cast<std::uint32_t>(std::clamp<std::size_t>(count / 8, 1, 4096));
    ring.height = (ring.y1 - ring.y0) / ring.bands;
    ring.bandsFrom = static_cast<std::uint32_t>(bandStarts.size());
    // Count each band's edges, then place them.
    std::vector<std::uint32_t> sizes(ring.bands, 0);
    for (std::size_t i = first; i < edges.size(); ++i) {
      const auto [from, to] = Bands(ring, edges[i]);
      for (std::uint32_t b = from; b <= to; ++b) ++sizes[b];
    }
    // Running offsets: sizes 3 and 2 starting at 10 store 10, 13, 15. The closing 15 lets the last
    // band find its end like the others.
    std::uint32_t at = static_cast<std::uint32_t>(bandEdges.size());
    for (std::uint32_t b = 0; b < ring.bands; ++b) {
      bandStarts.push_back(at);
      at += sizes[b];
    }
    bandStarts.push_back(at);
    // Write positions, one per band, without the closing offset. Both passes must get the same
    // bands from Bands(), or entries would spill into a neighbouring band.
    std::vector<std::uint32_t> next(bandStarts.begin() + ring.bandsFrom, bandStarts.end() - 1);
    bandEdges.resize(at);
    for (std::size_t i = first; i < edges.size(); ++i) {
      const auto [from, to] = Bands(ring, edges[i]);
      for (std::uint32_t b = from; b <= to; ++b) bandEdges[next[b]++] = static_cast<std::uint32_t>(i);
    }
    rings.push_back(ring);
  }

  // A flat ring has height 0 and uses band 0, which avoids dividing by zero. The clamp keeps the
  // top edge in range: with y0 = 0, height 5 and 2 bands, y = 10 gives 2 and becomes 1.
  static std::uint32_t BandOf(const Ring& ring, double y) {
    if (!(ring.height > 0)) return 0;
    const double at = std::floor((y - ring.y0) / ring.height);
    return static_cast<std::uint32_t>(std::clamp(at, 0.0, static_cast<double>(ring.bands - 1)));
  }
  static std::pair<std::uint32_t, std::uint32_t> Bands(const Ring& ring, const Edge& e) {
    return {BandOf(ring, std::min(e.a.y, e.b.y)), BandOf(ring, std::max(e.a.y, e.b.y))};
  }

  enum class Where { kOut, kIn, kOn };
  // Casts a ray towards larger x and flips `odd` at each crossing. Edges and points share
  // BandOf(), which never falls as y rises, so an edge spanning p.y is listed in the point's band.
  Where Of(const Ring& ring, const PlanPoint& p) const {
    const std::uint32_t band = ring.bandsFrom + BandOf(ring, p.y);
    bool odd = false;
    for (std::uint32_t at = bandStarts[band]; at < bandStarts[band + 1]; ++at) {
      const Edge& e = edges[bandEdges[at]];
      if (OnEdge(p, e)) return Where::kOn;
      // The strict comparison on both ends counts a vertex at the ray's height once: for p.y = 5,
      // an edge from 0 to 5 does not cross but one from 5 to 10 does. Horizontal edges never pass,
      // so the division below has a nonzero divisor.
      if ((e.a.y > p.y) != (e.b.y > p.y)) {
        const double x = e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y);
        if (x > p.x) odd = !odd;
      }
    }
    return odd ? Where::kIn : Where::kOut;
  }

  // On the segment, within a hair of the plan's size.
  bool OnEdge(const PlanPoint& p, const Edge& e) const {
    // The box test confines the match to the segment; the test below measures only the distance to
    // its endless line.
    if (p.x < std::min(e.a.x, e.b.x) - hair || p.x > std::max(e.a.x, e.b.x) + hair ||
        p.y < std::min(e.a.y, e.b.y) - hair || p.y > std::max(e.a.y, e.b.y) + hair) {
      return false;
    }
    const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
    const double length = std::hypot(dx, dy);
    // The cross product is distance times length, so scaling the tolerance by the length saves a
    // division.
    return std::fabs((p.x - e.a.x) * dy - (p.y - e.a.y) * dx) <= hair * std::max(length, hair);
  }
};

}  // namespace

// Returns indices into `points`, ascending. A cancelled run returns an empty list, just as one
// without hits does, so only the flag tells them apart.
std::vector<std::size_t> PointsInArea(const std::vector<AreaPolygon>& area, const std::vector<PlanPoint>& points,
                                      const std::atomic<bool>* cancel) {
  std::vector<std::size_t> inside;
  if (area.empty() || points.empty()) return inside;
  // Polygons never overlap and holes lie within their outer rings: a point is inside when an odd number of rings
  // hold it. Only the rings whose boxes hold the point are asked: the boxes sit in the cells of a grid, those too
  // large for a few cells in a list of their own.
  Index index;
  for (const AreaPolygon& p : area) {
    index.Add(p.outer);
    for (const auto& hole : p.holes) index.Add(hole);
  }
  if (index.rings.empty()) return inside;
  double x0 = index.rings[0].x0, y0 = index.rings[0].y0, x1 = index.rings[0].x1, y1 = index.rings[0].y1;
  for (const Ring& r : index.rings) {
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
  // The tolerance grows with the largest coordinate, as rounding errors do: a reach of 5000 gives
  // 5e-9. The floor of 1.0 keeps it above zero, and with it the width and height divided by below.
  const double reach = std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1), 1.0});
  index.hair = reach * 1e-12;
  const double width = std::max(x1 - x0, index.hair), height = std::max(y1 - y0, index.hair);
  const double cells = std::clamp(static_cast<double>(index.rings.size()), 1.0, 1e6);
  // Square cells, about one per ring: 100 rings over 200 by 50 give a side of 10, hence 20 by 5
  // cells.
  const double side = std::sqrt(width * height / cells);
  const std::size_t nx = static_cast<std::size_t>(std::clamp(std::ceil(width / side), 1.0, 4096.0));
  const std::size_t ny = static_cast<std::size_t>(std::clamp(std::ceil(height / side), 1.0, 4096.0));
  auto column = [&](double x) {
    return static_cast<std::size_t>(std::clamp(std::floor((x - x0) / width * nx), 0.0, static_cast<double>(nx - 1)));
  };
  auto row = [&](double y) {
    return static_cast<std::size_t>(std::clamp(std::floor((y - y0) / height * ny), 0.0, static_cast<double>(ny - 1)));
  };
  std::vector<std::uint32_t> large;
  std::vector<std::uint32_t> cellStarts(nx * ny + 1, 0), cellRings;
  auto eachCell = [&](const Ring& r, auto&& visit) {
    for (std::size_t j = row(r.y0); j <= row(r.y1); ++j) {
      for (std::size_t i = column(r.x0); i <= column(r.x1); ++i) visit(j * nx + i);
    }
  };
  // Caps a ring at 16 grid entries: 4 by 4 cells stay in the grid, 5 by 4 go to the large list.
  auto isLarge = [&](const Ring& r) { return (row(r.y1) - row(r.y0) + 1) * (column(r.x1) - column(r.x0) + 1) > 16; };
  for (std::uint32_t k = 0; k < index.rings.size(); ++k) {
    if (isLarge(index.rings[k])) {
      large.push_back(k);
    } else {
      // Counting one slot ahead makes the running sum below leave each cell's start at its own
      // index.
      eachCell(index.rings[k], [&](std::size_t c) { ++cellStarts[c + 1]; });
    }
  }
  for (std::size_t c = 0; c < nx * ny; ++c) cellStarts[c + 1] += cellStarts[c];
  cellRings.resize(cellStarts.back());
  {
    std::vector<std::uint32_t> next(cellStarts.begin(), cellStarts.end() - 1);
    for (std::uint32_t k = 0; k < index.rings.size(); ++k) {
      // The same split as in the counting pass. Each ring is either large or in the grid, never
      // both, since meeting it twice would cancel its parity.
      if (!isLarge(index.rings[k])) eachCell(index.rings[k], [&](std::size_t c) { cellRings[next[c]++] = k; });
    }
  }
  // The point's place against one ring; on an outline the point is inside whatever the other rings say.
  auto of = [&](const Ring& r, const PlanPoint& p) {
    if (!(p.x >= r.x0 - index.hair && p.x <= r.x1 + index.hair && p.y >= r.y0 - index.hair &&
          p.y <= r.y1 + index.hair)) {
      return Index::Where::kOut;
    }
    return index.Of(r, p);
  };
  try {
    for (std::size_t k = 0; k < points.size(); ++k) {
      if (k % 1024 == 0) CheckCancel(cancel);
      const PlanPoint& p = points[k];
      // Written as a negated range so that a NaN coordinate fails it and is skipped before row()
      // and column() convert it to an integer.
      if (!(p.x >= x0 - index.hair && p.x <= x1 + index.hair && p.y >= y0 - index.hair && p.y <= y1 + index.hair)) {
        continue;
      }
      bool odd = false, on = false;
      auto count = [&](const Ring& r) {
        const Index::Where where = of(r, p);
        on = on || where == Index::Where::kOn;
        // A point in an outer ring and its hole flips twice and ends outside; on the hole's
        // outline, `on` still keeps it.
        odd = odd != (where == Index::Where::kIn);
      };
      for (std::uint32_t r : large) count(index.rings[r]);
      const std::size_t c = row(p.y) * nx + column(p.x);
      for (std::uint32_t at = cellStarts[c]; at < cellStarts[c + 1]; ++at) count(index.rings[cellRings[at]]);
      if (odd || on) inside.push_back(k);
    }
  } catch (const Cancelled&) {
    // Drops the hits found so far, so a partial list cannot pass for a full one.
    inside.clear();
  }
  return inside;
}

}  // namespace egressa::cad
