#include "cad/PointsInArea.h"

#include "cad/detail/Cancel.h"
#include "cad/detail/Geos.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

std::vector<std::size_t> PointsInArea(const std::vector<AreaPolygon>& area, const std::vector<PlanPoint>& points,
                                      const std::atomic<bool>* cancel) {
  std::vector<std::size_t> inside;
  if (area.empty() || points.empty()) return inside;
  try {
    Geos geos(cancel);
    std::vector<Geometry> polygons;
    std::vector<Prepared> prepared;
    polygons.reserve(area.size());
    for (const AreaPolygon& p : area) polygons.push_back(PolygonOf(geos, p));
    GeometryTree tree(geos);
    for (std::size_t i = 0; i < polygons.size(); ++i) {
      prepared.push_back(geos.Prepare(polygons[i].get()));
      if (polygons[i] != nullptr) tree.Insert(polygons[i].get(), i);
    }
    std::vector<std::size_t> hits;
    for (std::size_t k = 0; k < points.size(); ++k) {
      if (k % 1024 == 0) geos.CheckCancel();
      Geometry point = geos.Own(GEOSGeom_createPointFromXY_r(*geos, points[k].x, points[k].y));
      if (point == nullptr) continue;
      tree.Query(point.get(), &hits);
      for (std::size_t i : hits) {
        if (prepared[i] != nullptr && GEOSPreparedIntersects_r(*geos, prepared[i].get(), point.get()) == 1) {
          inside.push_back(k);
          break;
        }
      }
    }
  } catch (const Cancelled&) {
    inside.clear();
  }
  return inside;
}

}  // namespace egressa::cad
