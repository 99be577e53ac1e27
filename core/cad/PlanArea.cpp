#include "cad/PlanArea.h"

#include <algorithm>
#include <utility>

#include "cad/detail/Geos.h"
#include "cad/detail/OutlinePolygons.h"
#include "cad/detail/OutlineUnion.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

namespace {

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

AreaResult Build(const std::vector<PlanPath>& floor, const std::vector<PlanPath>& obstacles,
                 const std::atomic<bool>* cancel) {
  AreaResult result;
  Geos geos(cancel);
  std::vector<Geometry> polygons;
  if (!MakePolygons(geos, floor, polygons, result)) return result;
  const std::size_t n = polygons.size();

  // Which outline contains which, which overlap, which repeat another: pairs found through a tree of extents.
  GeometryTree tree(geos);
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] != nullptr) tree.Insert(polygons[i].get(), i);
  }
  std::vector<Prepared> prepared;
  prepared.reserve(n);
  for (std::size_t i = 0; i < n; ++i) prepared.push_back(geos.Prepare(polygons[i].get()));
  std::vector<std::vector<std::size_t>> containers(n);
  std::vector<bool> duplicate(n, false);
  std::vector<std::pair<std::size_t, std::size_t>> overlaps;
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < n; ++i) {
    // A repeat counts for nothing (its first drawing stands for it), so its relations are not sought.
    if (polygons[i] == nullptr || duplicate[i]) continue;
    geos.CheckCancel();
    tree.Query(polygons[i].get(), &hits);
    std::sort(hits.begin(), hits.end());
    for (std::size_t j : hits) {
      if (j <= i || duplicate[j]) continue;
      // The same points in the same order (a block inserted many times at one place): a repeat, found
      // without the full relation, which costs most for outlines that coincide.
      if (GEOSEqualsExact_r(*geos, polygons[i].get(), polygons[j].get(), 0) == 1) {
        duplicate[j] = true;
        continue;
      }
      const bool jHoldsI = GEOSPreparedContains_r(*geos, prepared[j].get(), polygons[i].get()) == 1;
      const bool iHoldsJ = GEOSPreparedContains_r(*geos, prepared[i].get(), polygons[j].get()) == 1;
      if (jHoldsI && iHoldsJ) {
        duplicate[j] = true;
      } else if (jHoldsI) {
        containers[i].push_back(j);
      } else if (iHoldsJ) {
        containers[j].push_back(i);
      } else if (GEOSPreparedIntersects_r(*geos, prepared[i].get(), polygons[j].get()) == 1 &&
                 GEOSRelatePattern_r(*geos, polygons[i].get(), polygons[j].get(), "T********") == 1) {
        overlaps.emplace_back(i, j);
      }
    }
  }
  prepared.clear();

  std::vector<int> depth(n, 0);
  int deepest = -1;
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] == nullptr || duplicate[i]) continue;
    for (std::size_t c : containers[i]) depth[i] += duplicate[c] ? 0 : 1;
    deepest = std::max(deepest, depth[i]);
  }
  for (std::size_t i = 0; i < n; ++i) result.duplicates += duplicate[i] ? 1 : 0;
  std::sort(overlaps.begin(), overlaps.end());
  for (const auto& [a, b] : overlaps) {
    if (duplicate[a] || duplicate[b] || depth[a] == depth[b]) continue;
    const std::size_t inner = depth[a] > depth[b] ? a : b;
    const std::size_t outer = inner == a ? b : a;
    result.error = "outlines cross at " + CrossingPlace(geos, polygons[a].get(), polygons[b].get()) + ": " +
                   OutlineName(floor[inner]) + " runs out through " + OutlineName(floor[outer]) +
                   ", so it is unclear which side is floor; redraw one of them so that it lies wholly inside or "
                   "outside the other, or put it on an obstacle layer";
    return result;
  }
  if (deepest < 0) {
    result.error = "no closed outline with an area";
    return result;
  }

  // Even-odd: floor at even depths, holes at odd ones, from the deepest level out.
  std::vector<std::vector<const GEOSGeometry*>> levels(static_cast<std::size_t>(deepest) + 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] != nullptr && !duplicate[i])
      levels[static_cast<std::size_t>(depth[i])].push_back(polygons[i].get());
  }
  Geometry area = geos.Own(nullptr);
  for (std::size_t k = levels.size(); k-- > 0;) {
    geos.CheckCancel();
    Geometry level = UnionOf(geos, levels[k]);
    if (level == nullptr) {
      result.error = "cannot merge the outlines: " + geos.TakeError();
      return result;
    }
    area = area == nullptr ? std::move(level) : geos.Own(GEOSDifference_r(*geos, level.get(), area.get()));
    if (area == nullptr) {
      result.error = "cannot cut the holes: " + geos.TakeError();
      return result;
    }
  }

  std::vector<Geometry> cut;
  if (!MakePolygons(geos, obstacles, cut, result)) return result;
  std::vector<const GEOSGeometry*> parts;
  for (const Geometry& g : cut) {
    if (g != nullptr) parts.push_back(g.get());
  }
  // Obstacles: merged where they touch or overlap; those wholly inside the floor become its holes as they are,
  // the others (across its outline or its holes, or with holes of their own) are cut out by an overlay.
  std::vector<std::vector<PlanPoint>> innerHoles;
  double innerArea = 0;
  if (!parts.empty()) {
    Geometry blocked = UnionOf(geos, parts);
    if (blocked == nullptr) {
      result.error = "cannot merge the obstacles: " + geos.TakeError();
      return result;
    }
    const Prepared inside = geos.Prepare(area.get());
    std::vector<Geometry> across;
    const int count = GEOSGetNumGeometries_r(*geos, blocked.get());
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* piece = GEOSGetGeometryN_r(*geos, blocked.get(), k);
      if (GEOSGetNumInteriorRings_r(*geos, piece) == 0 &&
          GEOSPreparedContainsProperly_r(*geos, inside.get(), piece) == 1) {
        innerHoles.push_back(RingPoints(geos, GEOSGetExteriorRing_r(*geos, piece)));
        double a = 0;
        GEOSArea_r(*geos, piece, &a);
        innerArea += a;
      } else {
        across.push_back(geos.Own(GEOSGeom_clone_r(*geos, piece)));
        if (across.back() == nullptr) {
          result.error = "cannot cut out the obstacles: " + geos.TakeError();
          return result;
        }
      }
    }
    if (!across.empty()) {
      std::vector<GEOSGeometry*> taken;
      taken.reserve(across.size());
      for (Geometry& g : across) taken.push_back(g.release());  // the multipolygon takes the pieces over
      Geometry cutOut = geos.Own(
          GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, taken.data(), static_cast<unsigned>(taken.size())));
      area = cutOut == nullptr ? geos.Own(nullptr) : geos.Own(GEOSDifference_r(*geos, area.get(), cutOut.get()));
      if (area == nullptr) {
        result.error = "cannot cut out the obstacles: " + geos.TakeError();
        return result;
      }
    }
  }

  // The overlays' results are valid by GEOS's own promise; the check here names the place if ever they were not.
  const Validity validity = CheckValidity(geos, area.get());
  if (validity.state != Validity::kValid) {
    const std::string where = validity.where ? PlaceText(validity.where->first, validity.where->second) : "(?)";
    result.error = "the area is not valid at " + where + " (" +
                   (validity.reason.empty() ? geos.TakeError() : validity.reason) + "): look at the outlines there";
    return result;
  }

  GEOSArea_r(*geos, area.get(), &result.area);
  result.area -= innerArea;
  CollectPolygons(geos, area.get(), result.polygons);
  // Each inner obstacle is a hole of the polygon that holds it (found by its first point: it lies inside one).
  if (!innerHoles.empty()) {
    std::vector<Geometry> shells;
    std::vector<Prepared> shellPrepared;
    GeometryTree shellTree(geos);
    for (std::size_t i = 0; i < result.polygons.size(); ++i) {
      shells.push_back(PolygonOf(geos, result.polygons[i]));
      shellPrepared.push_back(geos.Prepare(shells.back().get()));
      if (shells.back() != nullptr) shellTree.Insert(shells.back().get(), i);
    }
    std::vector<std::size_t> shellHits;
    for (auto& hole : innerHoles) {
      geos.CheckCancel();
      const Geometry probe = geos.Own(GEOSGeom_createPointFromXY_r(*geos, hole[0].x, hole[0].y));
      shellTree.Query(probe.get(), &shellHits);
      std::sort(shellHits.begin(), shellHits.end());
      for (std::size_t i : shellHits) {
        if (shellPrepared[i] != nullptr && GEOSPreparedIntersects_r(*geos, shellPrepared[i].get(), probe.get()) == 1) {
          result.polygons[i].holes.push_back(std::move(hole));
          break;
        }
      }
    }
  }
  if (result.polygons.empty() || !(result.area > 0)) {
    result.polygons.clear();
    result.error = "the area is empty: the obstacles and holes cover every floor outline";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

AreaResult BuildArea(const std::vector<PlanPath>& floor, const std::vector<PlanPath>& obstacles,
                     const std::atomic<bool>* cancel) {
  try {
    return Build(floor, obstacles, cancel);
  } catch (const Cancelled& cancelled) {
    AreaResult result;
    result.error = cancelled.what();
    return result;
  }
}

}  // namespace egressa::cad
