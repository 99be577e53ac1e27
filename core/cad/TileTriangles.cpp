// GEOS's C++ API carries no promise of stability: it may change with any GEOS release. This file is written against
// GEOS 3.11, the version of Debian 12 and of the Windows build (made from Debian's source of the same version); a
// newer GEOS may need it adapted (3.12 reworked the coordinate sequences). The rest of the CAD import uses the
// stable C API.
#define USE_UNSTABLE_GEOS_CPP_API 1

#include "cad/TileTriangles.h"

#include "cad/EarClipping.h"

#include <geos/algorithm/Orientation.h>
#include <geos/geom/Coordinate.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/Polygon.h>
#include <geos/triangulate/polygon/PolygonEarClipper.h>
#include <geos/triangulate/polygon/PolygonHoleJoiner.h>
#include <geos/triangulate/tri/Tri.h>
#include <geos/triangulate/tri/TriList.h>

#include <exception>
#include <memory>
#include <utility>

namespace egressa::cad {

namespace {

using geos::geom::Coordinate;

std::unique_ptr<geos::geom::LinearRing> Ring(const geos::geom::GeometryFactory& factory,
                                             const std::vector<PlanPoint>& points) {
  std::vector<Coordinate> coordinates;
  coordinates.reserve(points.size() + 1);
  for (const PlanPoint& p : points) coordinates.emplace_back(p.x, p.y);
  coordinates.push_back(coordinates.front());
  return factory.createLinearRing(std::move(coordinates));
}

bool Triangulate(const AreaPolygon& polygon, std::vector<PlanPoint>* corners) {
  // A factory per call: GEOS's shared default factory counts its users without a lock.
  const geos::geom::GeometryFactory::Ptr factory = geos::geom::GeometryFactory::create();
  std::vector<std::unique_ptr<geos::geom::LinearRing>> holes;
  holes.reserve(polygon.holes.size());
  for (const std::vector<PlanPoint>& hole : polygon.holes) holes.push_back(Ring(*factory, hole));
  std::unique_ptr<geos::geom::Polygon> shape = factory->createPolygon(Ring(*factory, polygon.outer), std::move(holes));
  // The hole joining expects GEOS's normal form: the outline clockwise, the holes counter-clockwise.
  shape->normalize();
  std::vector<Coordinate> joined = geos::triangulate::polygon::PolygonHoleJoiner::join(shape.get());
  geos::triangulate::tri::TriList<geos::triangulate::tri::Tri> triangles;
  geos::triangulate::polygon::PolygonEarClipper::triangulate(joined, triangles);
  corners->reserve(corners->size() + triangles.size() * 3);
  for (const geos::triangulate::tri::Tri* t : triangles) {
    const Coordinate& a = t->getCoordinate(0);
    const Coordinate& b = t->getCoordinate(1);
    const Coordinate& c = t->getCoordinate(2);
    const int turn = geos::algorithm::Orientation::index(a, b, c);
    if (turn == geos::algorithm::Orientation::COLLINEAR) continue;
    const Coordinate& second = turn == geos::algorithm::Orientation::COUNTERCLOCKWISE ? b : c;
    const Coordinate& third = turn == geos::algorithm::Orientation::COUNTERCLOCKWISE ? c : b;
    corners->push_back({a.x, a.y});
    corners->push_back({second.x, second.y});
    corners->push_back({third.x, third.y});
  }
  return true;
}

}  // namespace

bool TileTriangles(const AreaPolygon& polygon, std::vector<PlanPoint>* corners, std::string* error) {
  std::vector<PlanPoint> own;
  if (ClipEars(polygon, &own) && CoverExactly(polygon, own)) {
    corners->insert(corners->end(), own.begin(), own.end());
    return true;
  }
  const std::size_t before = corners->size();
  try {
    return Triangulate(polygon, corners);
  } catch (const std::exception& e) {
    corners->resize(before);
    *error = e.what();
  }
  return false;
}

}  // namespace egressa::cad
