#include "cad/detail/Nesting.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "cad/detail/BoxTree.h"
#include "cad/detail/OutlinePolygons.h"
#include "cad/detail/OutlineUnion.h"
#include "cad/detail/Segments.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

namespace {

std::size_t Find(std::vector<std::size_t>& group, std::size_t v) {
  while (group[v] != v) v = group[v] = group[group[v]];
  return v;
}

std::uint64_t HashOf(const std::vector<PlanPoint>& ring) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const PlanPoint& p : ring) {
    for (double v : {p.x, p.y}) {
      std::uint64_t bits = 0;
      std::memcpy(&bits, &v, sizeof bits);
      h = (h ^ bits) * 1099511628211ULL;
    }
  }
  return h;
}

// The first point where two outlines' boundaries meet.
std::string CrossingPlace(const Geos& geos, const GEOSGeometry* a, const GEOSGeometry* b) {
  const Geometry ba = geos.Own(GEOSBoundary_r(*geos, a));
  const Geometry bb = geos.Own(GEOSBoundary_r(*geos, b));
  if (ba == nullptr || bb == nullptr) return "(?)";
  const Geometry meet = geos.Own(GEOSIntersection_r(*geos, ba.get(), bb.get()));
  if (meet == nullptr || GEOSisEmpty_r(*geos, meet.get()) == 1) return "(?)";
  double x = 0, y = 0;
  const Geometry point = geos.Own(GEOSPointOnSurface_r(*geos, meet.get()));
  const GEOSGeometry* use = point != nullptr ? point.get() : meet.get();
  if (GEOSGeomGetX_r(*geos, use, &x) != 1 || GEOSGeomGetY_r(*geos, use, &y) != 1) return "(?)";
  return PlaceText(x, y);
}

}  // namespace

OutlineNesting NestOutlines(Geos& geos, const std::vector<PlanPath>& floor, const std::vector<Geometry>& polygons) {
  const std::size_t n = polygons.size();
  OutlineNesting nest;
  nest.duplicate.assign(n, false);
  nest.depth.assign(n, -1);
  std::vector<std::vector<PlanPoint>> rings(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] != nullptr) rings[i] = RingPoints(geos, GEOSGetExteriorRing_r(*geos, polygons[i].get()));
  }

  // The same points in the same order (a block inserted many times at one place): repeats, found by a hash of the
  // points, which costs far less than comparing the outlines that coincide.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byHash;
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] == nullptr) continue;
    geos.CheckCancel();
    std::vector<std::size_t>& same = byHash[HashOf(rings[i])];
    for (std::size_t j : same) {
      if (GEOSEqualsExact_r(*geos, polygons[j].get(), polygons[i].get(), 0) == 1) {
        nest.duplicate[i] = true;
        break;
      }
    }
    if (!nest.duplicate[i]) same.push_back(i);
  }

  // The pairs to tell apart by GEOS. Most drawings are told fast: the pairs whose extents meet, which hold every
  // pair of outlines one inside the other. When the extents meet too often (outlines nested deep: every extent
  // holds the next), the pairs whose boundaries meet, from an index of their segments, and the outlines inside
  // others without touching them found by the boundaries their leftmost points see (below).
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  std::vector<std::size_t> liveOnes;
  std::vector<Box> boxes;
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] == nullptr || nest.duplicate[i]) continue;
    liveOnes.push_back(i);
    Box b;
    GEOSGeom_getXMin_r(*geos, polygons[i].get(), &b[0]);
    GEOSGeom_getYMin_r(*geos, polygons[i].get(), &b[1]);
    GEOSGeom_getXMax_r(*geos, polygons[i].get(), &b[2]);
    GEOSGeom_getYMax_r(*geos, polygons[i].get(), &b[3]);
    boxes.push_back(b);
  }
  const bool byExtents = BoxTree(boxes).Pairs(
      16 * liveOnes.size() + 100000,
      [&](std::uint32_t a, std::uint32_t b) {
        pairs.emplace_back(std::min(liveOnes[a], liveOnes[b]), std::max(liveOnes[a], liveOnes[b]));
      },
      [&] { geos.CheckCancel(); });
  if (byExtents) {
    std::sort(pairs.begin(), pairs.end());
  } else {
    std::vector<RingOf> outlineRings;
    for (std::size_t i : liveOnes) outlineRings.push_back({rings[i], i, CounterClockwise(rings[i])});
    if (!SegmentIndex(std::move(outlineRings)).TouchingPairs(kMaxSegmentPairs, &pairs, geos.CancelFlag())) {
      nest.error = "the closed outlines come near one another in more than " + std::to_string(kMaxSegmentPairs) +
                   " places, more than a floor plan is read with: choose the layers of the floor";
      return nest;
    }
  }
  std::vector<Prepared> prepared(n);
  auto prepare = [&](std::size_t i) -> const GEOSPreparedGeometry* {
    if (prepared[i] == nullptr) prepared[i] = geos.Prepare(polygons[i].get());
    return prepared[i].get();
  };
  std::vector<std::pair<std::size_t, std::size_t>> contained;  // (inner, outer) among the pairs told
  std::vector<std::vector<std::size_t>> overlapping(n);
  std::vector<std::size_t> cluster(n);
  std::iota(cluster.begin(), cluster.end(), 0);
  for (const auto& [i, j] : pairs) {
    if (nest.duplicate[i] || nest.duplicate[j]) continue;
    geos.CheckCancel();
    const bool jHoldsI = GEOSPreparedContains_r(*geos, prepare(j), polygons[i].get()) == 1;
    const bool iHoldsJ = GEOSPreparedContains_r(*geos, prepare(i), polygons[j].get()) == 1;
    if (jHoldsI && iHoldsJ) {
      nest.duplicate[j] = true;  // the same region drawn with other points
    } else if (jHoldsI) {
      contained.emplace_back(i, j);
    } else if (iHoldsJ) {
      contained.emplace_back(j, i);
    } else if (GEOSRelatePattern_r(*geos, polygons[i].get(), polygons[j].get(), "T********") == 1) {
      overlapping[i].push_back(j);
      overlapping[j].push_back(i);
      const std::size_t a = Find(cluster, i), b = Find(cluster, j);
      if (a != b) cluster[std::max(a, b)] = std::min(a, b);
    }
  }
  auto live = [&](std::size_t i) { return polygons[i] != nullptr && !nest.duplicate[i]; };

  // Outlines that overlap must lie at one depth: one inside another of its overlapping group is refused.
  auto refuse = [&](std::size_t inner) {
    std::size_t other = overlapping[inner].front();
    for (std::size_t k : overlapping[inner]) {
      if (live(k)) other = std::min(other, k);
    }
    nest.error = "outlines cross at " + CrossingPlace(geos, polygons[inner].get(), polygons[other].get()) + ": " +
                 OutlineName(floor[inner]) + " runs out through " + OutlineName(floor[other]) +
                 ", so it is unclear which side is floor; redraw one of them so that it lies wholly inside or "
                 "outside the other, or put it on an obstacle layer";
    return nest;
  };
  for (const auto& [inner, outer] : contained) {
    if (live(inner) && live(outer) && Find(cluster, inner) == Find(cluster, outer)) return refuse(inner);
  }
  std::vector<std::vector<std::size_t>> members(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (live(i)) members[Find(cluster, i)].push_back(i);
  }
  for (std::size_t c = 0; c < n && !byExtents; ++c) {
    if (members[c].size() < 2) continue;
    // Within the group, an outline whose point lies inside another it does not meet lies wholly inside it.
    GeometryTree tree(geos);
    for (std::size_t m : members[c]) tree.Insert(polygons[m].get(), m);
    std::vector<std::size_t> hits;
    for (std::size_t m : members[c]) {
      geos.CheckCancel();
      const PlanPoint p = Leftmost(rings[m]);
      const Geometry probe = geos.Own(GEOSGeom_createPointFromXY_r(*geos, p.x, p.y));
      if (probe == nullptr) continue;
      tree.Query(probe.get(), &hits);
      for (std::size_t other : hits) {
        if (other == m ||
            std::binary_search(pairs.begin(), pairs.end(), std::pair(std::min(m, other), std::max(m, other))))
          continue;
        if (GEOSPreparedContains_r(*geos, prepare(other), probe.get()) == 1) return refuse(m);
      }
    }
  }

  // The shapes: each group of overlapping outlines merged, each other outline as it is.
  std::vector<std::size_t> shapeOf(n, 0);
  std::vector<Geometry> merged;
  std::vector<const GEOSGeometry*> shapes;
  for (std::size_t c = 0; c < n; ++c) {
    if (members[c].empty()) continue;
    for (std::size_t m : members[c]) shapeOf[m] = shapes.size();
    if (members[c].size() == 1) {
      shapes.push_back(polygons[c].get());
      continue;
    }
    std::vector<const GEOSGeometry*> parts;
    for (std::size_t m : members[c]) parts.push_back(polygons[m].get());
    merged.push_back(UnionOf(geos, parts));
    if (merged.back() == nullptr || GEOSGetNumGeometries_r(*geos, merged.back().get()) != 1) {
      nest.error = "cannot merge the overlapping outlines of " + OutlineName(floor[c]) + ": " + geos.TakeError();
      return nest;
    }
    shapes.push_back(GEOSGetGeometryN_r(*geos, merged.back().get(), 0));
  }
  const std::size_t count = shapes.size();
  std::vector<std::vector<std::size_t>> holders(count);  // shapes that hold a shape: all, or those it touches
  for (const auto& [inner, outer] : contained) {
    if (live(inner) && live(outer)) holders[shapeOf[inner]].push_back(shapeOf[outer]);
  }
  std::vector<int> depth(count, 0);
  if (byExtents) {
    // Every shape that holds another is known: its depth is how many do.
    for (std::size_t s = 0; s < count; ++s) {
      std::sort(holders[s].begin(), holders[s].end());
      depth[s] = static_cast<int>(std::unique(holders[s].begin(), holders[s].end()) - holders[s].begin());
    }
  } else {
    // Depths, from -x on; of shapes whose leftmost points are as far out, the larger first (one that holds
    // another is larger).
    std::vector<RingOf> shapeRings;
    for (std::size_t s = 0; s < count; ++s) ShapeRings(geos, shapes[s], s, shapeRings);
    std::vector<PlanPoint> start(count);
    std::vector<double> area(count, 0);
    for (std::size_t s = 0; s < count; ++s) GEOSArea_r(*geos, shapes[s], &area[s]);
    for (std::size_t r = 0; r < shapeRings.size(); ++r) {
      if (r == 0 || shapeRings[r - 1].shape != shapeRings[r].shape)
        start[shapeRings[r].shape] = Leftmost(shapeRings[r].points);
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (start[a].x != start[b].x) return start[a].x < start[b].x;
      if (area[a] != area[b]) return area[a] > area[b];
      return a < b;
    });
    const SegmentIndex around(std::move(shapeRings));
    for (std::size_t s : order) {
      geos.CheckCancel();
      int d = 0;
      for (const SegmentIndex::Crossing& c : around.FirstLeft(start[s])) {
        d = std::max(d, depth[c.shape] + (c.inside ? 1 : 0));
      }
      for (std::size_t holder : holders[s]) d = std::max(d, depth[holder] + 1);
      depth[s] = d;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (live(i)) nest.depth[i] = depth[shapeOf[i]];
  }
  nest.ok = true;
  return nest;
}

}  // namespace egressa::cad
