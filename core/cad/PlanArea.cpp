#include "cad/PlanArea.h"

#include <algorithm>
#include <utility>

#include "cad/detail/AreaThreads.h"
#include "cad/detail/Geos.h"
#include "cad/detail/Nesting.h"
#include "cad/detail/OutlinePolygons.h"
#include "cad/detail/OutlineUnion.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

namespace {

AreaResult Build(const std::vector<PlanPath>& floor, const std::vector<PlanPath>& obstacles,
                 const std::atomic<bool>* cancel) {
  AreaResult result;
  Geos geos(cancel);
  std::vector<Geometry> polygons;
  if (!MakePolygons(geos, floor, polygons, result)) return result;
  const std::size_t n = polygons.size();

  // How deep each outline lies (detail/Nesting.h), then even-odd: floor at even depths, holes at odd ones.
  const OutlineNesting nest = NestOutlines(geos, floor, polygons);
  if (!nest.ok) {
    result.error = nest.error;
    return result;
  }
  int deepest = -1;
  for (std::size_t i = 0; i < n; ++i) {
    result.duplicates += nest.duplicate[i] ? 1 : 0;
    deepest = std::max(deepest, nest.depth[i]);
  }
  if (deepest < 0) {
    result.error = "no closed outline with an area";
    // Named by the first closed outline that has none, where it lies.
    std::size_t flat = 0;
    while (flat < n && (polygons[flat] != nullptr || floor[flat].points.empty())) ++flat;
    if (flat < n) {
      const PlanPoint& at = floor[flat].points.front();
      result.error = "no closed outline encloses an area: " + OutlineName(floor[flat]) + " at " +
                     PlaceText(at.x, at.y) + " has its points on one line (or fewer than three distinct points)" +
                     (result.degenerate > 1 ? ", and so have the " + std::to_string(result.degenerate - 1) + " others"
                                            : std::string()) +
                     ": draw the floor as a closed outline around its area";
    }
    return result;
  }
  std::vector<std::vector<const GEOSGeometry*>> levels(static_cast<std::size_t>(deepest) + 1);
  for (std::size_t i = 0; i < n; ++i) {
    if (nest.depth[i] >= 0) levels[static_cast<std::size_t>(nest.depth[i])].push_back(polygons[i].get());
  }
  // Each depth's outlines merged: one union per depth (an outline alone is taken as it is).
  std::vector<Geometry> merged;
  merged.reserve(levels.size());
  for (const std::vector<const GEOSGeometry*>& level : levels) {
    geos.CheckCancel();
    if (level.size() == 1) {
      GEOSGeometry* alone = GEOSGeom_clone_r(*geos, level[0]);
      merged.push_back(
          geos.Own(alone == nullptr ? nullptr : GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, &alone, 1)));
    } else {
      merged.push_back(UnionOf(geos, level));
    }
    if (merged.back() == nullptr) {
      result.error = "cannot merge the outlines: " + geos.TakeError();
      return result;
    }
  }
  // The floor is each even depth less the depth below it; the pieces of different depths lie apart (a kiosk in a
  // courtyard) but where they touch, so they are merged where they do.
  Geometry area = geos.Own(nullptr);
  if (merged.size() == 1) {
    area = std::move(merged[0]);
  } else {
    std::vector<Geometry> floors;
    for (std::size_t k = 0; k < merged.size(); k += 2) {
      geos.CheckCancel();
      floors.push_back(k + 1 < merged.size() ? geos.Own(GEOSDifference_r(*geos, merged[k].get(), merged[k + 1].get()))
                                             : std::move(merged[k]));
      if (floors.back() == nullptr) {
        result.error = "cannot cut the holes: " + geos.TakeError();
        return result;
      }
    }
    if (floors.size() == 1) {
      area = std::move(floors[0]);
    } else {
      std::vector<const GEOSGeometry*> pieces;
      for (const Geometry& f : floors) {
        const int count = GEOSGetNumGeometries_r(*geos, f.get());
        for (int k = 0; k < count; ++k) {
          const GEOSGeometry* piece = GEOSGetGeometryN_r(*geos, f.get(), k);
          if (GEOSGeomTypeId_r(*geos, piece) == GEOS_POLYGON && GEOSisEmpty_r(*geos, piece) != 1)
            pieces.push_back(piece);
        }
      }
      area = pieces.empty() ? std::move(floors[0]) : UnionOf(geos, pieces);
      if (area == nullptr) {
        result.error = "cannot merge the floor's pieces: " + geos.TakeError();
        return result;
      }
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
  // Each piece is checked on its own (on several threads): the pieces lie apart by their making, and GEOS's check
  // of the whole tests every piece against every piece whose extent holds it (pieces nested deep cost the square).
  {
    const int count = GEOSGetNumGeometries_r(*geos, area.get());
    std::vector<Validity> checks(static_cast<std::size_t>(std::max(count, 0)));
    const GEOSGeometry* whole = area.get();
    ForEachIndex(cancel, checks.size(), static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, whole), 0)),
                 [&](Geos& local, std::size_t k) {
                   checks[k] = CheckValidity(local, GEOSGetGeometryN_r(*local, whole, static_cast<int>(k)));
                 });
    for (const Validity& validity : checks) {
      if (validity.state == Validity::kValid) continue;
      const std::string where = validity.where ? PlaceText(validity.where->first, validity.where->second) : "(?)";
      result.error = "the area made of the outlines is not valid at " + where + " (it " +
                     (validity.reason.empty() ? "cannot be checked: " + geos.TakeError() : validity.reason) +
                     "): look at the outlines there";
      return result;
    }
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
    // Named by the largest obstacle: a floor, a frame or a building's outline drawn on an obstacle layer covers
    // the floor, and is the largest.
    double largest = 0;
    std::size_t which = obstacles.size();
    for (std::size_t i = 0; i < cut.size(); ++i) {
      double a = 0;
      if (cut[i] != nullptr && GEOSArea_r(*geos, cut[i].get(), &a) == 1 && a > largest) {
        largest = a;
        which = i;
      }
    }
    if (which < obstacles.size() && !obstacles[which].points.empty()) {
      const PlanPoint& at = obstacles[which].points.front();
      result.error += " (the largest obstacle is " + OutlineName(obstacles[which]) + " at " + PlaceText(at.x, at.y) +
                      "): check the layers chosen as obstacles; a floor or a frame drawn on one covers the floor";
    }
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
