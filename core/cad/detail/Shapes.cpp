/*
 * Turns point lists into GEOS rings and polygons, and GEOS geometries back into point lists. Both
 * polygon builders go through Ring(), which tidies the points and closes them; the readers go
 * through RingPoints(), which takes the closing point off again, so rings are open lists on our
 * side and closed ones in GEOS. An outline that makes no ring makes the whole polygon null, while
 * such a hole is passed over. ShapeRings() adds the side the interior lies on, which SegmentIndex
 * needs to tell inside from outside.
 */
#include "cad/detail/Shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/MessageText.h"

namespace egressa::cad {

Geometry Ring(const Geos& geos, const std::vector<PlanPoint>& points) {
  std::vector<double> xy;
  xy.reserve((points.size() + 1) * 2);
  for (const PlanPoint& p : points) {
    // Compared exactly, and with the last point kept: A, A, B, C, A leaves A, B, C, A here, the
    // loop below drops the last A, and the closing point is then added once.
    if (!xy.empty() && xy[xy.size() - 2] == p.x && xy.back() == p.y) continue;
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  while (xy.size() >= 4 && xy[0] == xy[xy.size() - 2] && xy[1] == xy.back()) xy.resize(xy.size() - 2);
  // Six numbers are three points, counted before the closing point goes in.
  if (xy.size() < 6) return geos.Own(nullptr);
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*geos, xy.data(), xy.size() / 2, 0, 0);
  if (seq == nullptr) return geos.Own(nullptr);
  return geos.Own(GEOSGeom_createLinearRing_r(*geos, seq));  // the ring takes the sequence over
}

Geometry PathPolygon(const Geos& geos, const std::vector<PlanPoint>& points) {
  bool flat = true;
  if (points.size() >= 3) {
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const PlanPoint& p : points) {
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
    // The farthest any point lies off the line through the first point and the point farthest from it.
    const PlanPoint& a = points[0];
    // Stays at the first point when all points coincide; `most` is then 0 and the division below
    // is not made.
    const PlanPoint* far = &a;
    double most = 0;
    for (const PlanPoint& p : points) {
      const double d = std::hypot(p.x - a.x, p.y - a.y);
      if (d > most) {
        most = d;
        far = &p;
      }
    }
    const double size = std::max(maxX - minX, maxY - minY);
    for (const PlanPoint& p : points) {
      // The cross product over the base length is the height above the line: with a (0, 0), far
      // (10, 0) and p (4, 3) it is 10 * 3 / 10 = 3.
      const double off = most > 0 ? std::fabs((far->x - a.x) * (p.y - a.y) - (far->y - a.y) * (p.x - a.x)) / most : 0;
      // The tolerance grows with the path: one 10000 wide counts as flat while no point lies more
      // than 1e-8 off the line.
      if (off > size * 1e-12) {
        flat = false;
        break;
      }
    }
  }
  if (flat) return geos.Own(nullptr);
  Geometry ring = Ring(geos, points);
  if (ring == nullptr) return geos.Own(nullptr);
  return geos.Own(GEOSGeom_createPolygon_r(*geos, ring.release(), nullptr, 0));
}

Geometry PolygonOf(const Geos& geos, const AreaPolygon& p) {
  Geometry shell = Ring(geos, p.outer);
  if (shell == nullptr) return geos.Own(nullptr);
  std::vector<Geometry> owned;
  owned.reserve(p.holes.size());
  for (const auto& h : p.holes) {
    if (Geometry ring = Ring(geos, h)) owned.push_back(std::move(ring));
  }
  // Released only once all rings are made, so that until then each is still freed by its owner.
  std::vector<GEOSGeometry*> holes;
  holes.reserve(owned.size());
  for (Geometry& ring : owned) holes.push_back(ring.release());  // the polygon takes the rings over
  return geos.Own(GEOSGeom_createPolygon_r(*geos, shell.release(), holes.data(), static_cast<unsigned>(holes.size())));
}

std::vector<PlanPoint> RingPoints(const Geos& geos, const GEOSGeometry* ring) {
  std::vector<PlanPoint> points;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*geos, ring);
  unsigned int size = 0;
  if (seq == nullptr || GEOSCoordSeq_getSize_r(*geos, seq, &size) != 1 || size == 0) return points;
  std::vector<double> xy(static_cast<std::size_t>(size) * 2);
  // The two zeros ask for no z and no m, hence two numbers a point in the buffer.
  if (GEOSCoordSeq_copyToBuffer_r(*geos, seq, xy.data(), 0, 0) != 1) return points;
  points.reserve(size);
  for (unsigned int i = 0; i + 1 < size; ++i) points.push_back({xy[2 * i], xy[2 * i + 1]});  // not the repeat
  return points;
}

void CollectPolygons(const Geos& geos, const GEOSGeometry* g, std::vector<AreaPolygon>& out) {
  const int type = GEOSGeomTypeId_r(*geos, g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(*geos, g) == 1) return;
    AreaPolygon polygon;
    polygon.outer = RingPoints(geos, GEOSGetExteriorRing_r(*geos, g));
    const int holes = GEOSGetNumInteriorRings_r(*geos, g);
    for (int i = 0; i < holes; ++i) polygon.holes.push_back(RingPoints(geos, GEOSGetInteriorRingN_r(*geos, g, i)));
    out.push_back(std::move(polygon));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int n = GEOSGetNumGeometries_r(*geos, g);
    for (int i = 0; i < n; ++i) CollectPolygons(geos, GEOSGetGeometryN_r(*geos, g, i), out);
  }
}

void ShapeRings(const Geos& geos, const GEOSGeometry* polygon, std::size_t shape, std::vector<RingOf>& rings) {
  RingOf outer{RingPoints(geos, GEOSGetExteriorRing_r(*geos, polygon)), shape, true};
  outer.interiorLeft = CounterClockwise(outer.points);
  rings.push_back(std::move(outer));
  const int holes = GEOSGetNumInteriorRings_r(*geos, polygon);
  for (int h = 0; h < holes; ++h) {
    RingOf hole{RingPoints(geos, GEOSGetInteriorRingN_r(*geos, polygon, h)), shape, true};
    // The other way round than for the outline: a hole that runs clockwise has the shape on its
    // left.
    hole.interiorLeft = !CounterClockwise(hole.points);
    rings.push_back(std::move(hole));
  }
}

PlanPoint Leftmost(const std::vector<PlanPoint>& ring) {
  // The ring must hold at least one point.
  PlanPoint best = ring.front();
  for (const PlanPoint& p : ring) {
    if (p.x < best.x || (p.x == best.x && p.y < best.y)) best = p;
  }
  return best;
}

std::string PlaceText(double x, double y) { return "(" + text::MessageNumber(x) + ", " + text::MessageNumber(y) + ")"; }

}  // namespace egressa::cad
