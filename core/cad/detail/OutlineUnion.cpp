#include "cad/detail/OutlineUnion.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include "cad/detail/AreaThreads.h"
#include "cad/detail/BoxTree.h"
#include "cad/detail/Segments.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

namespace {

std::size_t Find(std::vector<std::size_t>& group, std::size_t v) {
  while (group[v] != v) v = group[v] = group[group[v]];
  return v;
}

}  // namespace

Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts) {
  if (parts.empty()) return geos.Own(nullptr);
  const std::size_t n = parts.size();
  std::size_t points = 0;
  for (const GEOSGeometry* part : parts)
    points += static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, part), 0));

  // Groups of parts that meet. Most drawings are told fast: the pairs whose extents meet, each told by GEOS (a
  // part inside another meets it, and is merged into it). When the extents meet too often (outlines nested deep:
  // every extent holds the next), by the boundaries' segments instead, with the parts inside others found below.
  std::vector<std::size_t> group(n);
  std::iota(group.begin(), group.end(), 0);
  auto join = [&](std::size_t a, std::size_t b) {
    const std::size_t ra = Find(group, a), rb = Find(group, b);
    if (ra != rb) group[std::max(ra, rb)] = std::min(ra, rb);  // the root is the group's first part
  };
  std::vector<Box> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    Box& b = boxes[i];
    GEOSGeom_getXMin_r(*geos, parts[i], &b[0]);
    GEOSGeom_getYMin_r(*geos, parts[i], &b[1]);
    GEOSGeom_getXMax_r(*geos, parts[i], &b[2]);
    GEOSGeom_getYMax_r(*geos, parts[i], &b[3]);
  }
  // The pairs first (their count bounded), then GEOS's tests: a drawing that goes the other way costs no test.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;
  const bool byExtents = BoxTree(boxes).Pairs(
      16 * n + 100000,
      [&](std::uint32_t i, std::uint32_t j) { candidates.emplace_back(std::min(i, j), std::max(i, j)); },
      [&] { geos.CheckCancel(); });
  if (byExtents) {
    // In the parts' order, so that the tests made do not depend on the tree. Large parts are prepared once; small
    // ones are compared directly (preparing pays only for large ones).
    std::sort(candidates.begin(), candidates.end());
    std::vector<Prepared> prepared(n);
    std::vector<int> coordinates(n);
    for (std::size_t i = 0; i < n; ++i) coordinates[i] = GEOSGetNumCoordinates_r(*geos, parts[i]);
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if (k % 1024 == 0) geos.CheckCancel();
      const auto [i, j] = candidates[k];
      if (Find(group, i) == Find(group, j)) continue;
      char meets = 0;
      if (coordinates[i] > 64) {
        if (prepared[i] == nullptr) prepared[i] = geos.Prepare(parts[i]);
        meets = GEOSPreparedIntersects_r(*geos, prepared[i].get(), parts[j]);
      } else {
        meets = GEOSIntersects_r(*geos, parts[i], parts[j]);
      }
      if (meets == 1) join(i, j);
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(candidates);
  std::vector<PlanPoint> leftmost;
  std::unique_ptr<SegmentIndex> segments;
  if (!byExtents) {
    std::iota(group.begin(), group.end(), 0);
    std::vector<RingOf> rings;
    for (std::size_t i = 0; i < n; ++i) ShapeRings(geos, parts[i], i, rings);
    leftmost.resize(n);
    for (std::size_t r = 0; r < rings.size(); ++r) {
      // A polygon's outline comes first among its rings, and its leftmost point is the polygon's.
      if (r == 0 || rings[r - 1].shape != rings[r].shape) leftmost[rings[r].shape] = Leftmost(rings[r].points);
    }
    segments = std::make_unique<SegmentIndex>(std::move(rings));
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (!segments->TouchingPairs(kMaxSegmentPairs, &pairs, geos.CancelFlag())) {
      geos.SetError("the outlines come near one another in more than " + std::to_string(kMaxSegmentPairs) + " places");
      return geos.Own(nullptr);
    }
    for (const auto& [a, b] : pairs) join(a, b);
  }
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> groupOf(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t root = Find(group, i);
    if (root == i) {
      groupOf[i] = groups.size();
      groups.emplace_back();
    } else {
      groupOf[i] = groupOf[root];
    }
    groups[groupOf[i]].push_back(i);
  }

  // Each group merged on its own (on several threads; each part belongs to one group, so no geometry is read by
  // two threads).
  std::vector<Geometry> merged;
  merged.reserve(groups.size());
  for (std::size_t g = 0; g < groups.size(); ++g) merged.push_back(geos.Own(nullptr));
  std::vector<std::string> failures(groups.size());
  ForEachIndex(geos.CancelFlag(), groups.size(), points, [&](Geos& local, std::size_t g) {
    const std::vector<std::size_t>& members = groups[g];
    if (members.size() == 1) {
      merged[g] = geos.Own(GEOSGeom_clone_r(*local, parts[members[0]]));
    } else if (members.size() == 2) {
      // Most groups are pairs (a chair pushed against a desk): merged at once, without copies.
      merged[g] = geos.Own(GEOSUnion_r(*local, parts[members[0]], parts[members[1]]));
    } else {
      std::vector<Geometry> clones;
      clones.reserve(members.size());
      for (std::size_t m : members) clones.push_back(local.Own(GEOSGeom_clone_r(*local, parts[m])));
      if (std::none_of(clones.begin(), clones.end(), [](const Geometry& c) { return c == nullptr; })) {
        std::vector<GEOSGeometry*> taken;
        taken.reserve(clones.size());
        for (Geometry& c : clones) taken.push_back(c.release());  // the collection takes the clones over
        Geometry collection = local.Own(GEOSGeom_createCollection_r(*local, GEOS_GEOMETRYCOLLECTION, taken.data(),
                                                                    static_cast<unsigned>(taken.size())));
        if (collection != nullptr) merged[g] = geos.Own(GEOSUnaryUnion_r(*local, collection.get()));
      }
    }
    if (merged[g] == nullptr) failures[g] = local.TakeError();
  });
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (merged[g] == nullptr) {
      geos.SetError(failures[g]);
      return geos.Own(nullptr);
    }
  }

  // A group that lies wholly inside another (their boundaries do not meet) is taken in by it; groups made by the
  // extents hold such parts already. The ring a group's leftmost point sees first towards -x is a part of another
  // group: inside that part, the group lies inside; outside it but inside its group's union (where parts overlap),
  // too; else it lies where that group lies. Groups are taken from -x on, so that group has been placed.
  std::vector<bool> taken(groups.size(), false);
  if (!byExtents) {
    std::vector<PlanPoint> start(groups.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
      start[g] = leftmost[groups[g][0]];
      for (std::size_t m : groups[g]) {
        const PlanPoint& p = leftmost[m];
        if (p.x < start[g].x || (p.x == start[g].x && p.y < start[g].y)) start[g] = p;
      }
    }
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return start[a].x < start[b].x || (start[a].x == start[b].x && a < b);
    });
    std::vector<Prepared> unions(groups.size());
    for (std::size_t g : order) {
      geos.CheckCancel();
      for (const SegmentIndex::Crossing& c : segments->FirstLeft(start[g])) {
        const std::size_t other = groupOf[c.shape];
        bool inside = c.inside;
        if (!inside && groups[other].size() > 1) {
          if (unions[other] == nullptr) unions[other] = geos.Prepare(merged[other].get());
          const Geometry probe = geos.Own(GEOSGeom_createPointFromXY_r(*geos, start[g].x, start[g].y));
          inside = unions[other] != nullptr && probe != nullptr &&
                   GEOSPreparedContains_r(*geos, unions[other].get(), probe.get()) == 1;
        }
        if (inside || taken[other]) taken[g] = true;
      }
    }
  }

  std::vector<Geometry> owned;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (taken[g]) continue;
    const GEOSGeometry* m = merged[g].get();
    if (GEOSGeomTypeId_r(*geos, m) == GEOS_POLYGON) {
      owned.push_back(std::move(merged[g]));
      continue;
    }
    const int count = GEOSGetNumGeometries_r(*geos, m);
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(*geos, m, k);
      if (GEOSGeomTypeId_r(*geos, part) != GEOS_POLYGON) continue;
      owned.push_back(geos.Own(GEOSGeom_clone_r(*geos, part)));
      if (owned.back() == nullptr) return geos.Own(nullptr);
    }
  }
  std::vector<GEOSGeometry*> kept;
  for (Geometry& g : owned) kept.push_back(g.release());  // the multipolygon takes the pieces over
  return geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, kept.data(), static_cast<unsigned>(kept.size())));
}

}  // namespace egressa::cad
