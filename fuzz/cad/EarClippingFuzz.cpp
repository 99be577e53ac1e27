// libFuzzer target for the ear clipping of tiles and its exact check, on small polygons with holes made from the
// input's bytes (points on a grid of quarters, so that every area below is exact in double precision). For
// polygons GEOS calls valid:
// - clipping that succeeds gives n + 2h - 2 triangles for n points and h holes, each turning counter-clockwise;
// - the check is sound: triangles it takes add up to the polygon's area, and their union is the polygon (GEOS);
// - the check refuses the same triangles with one left out, or with one turned round.
// Input: a byte for the number of holes (0 to 3), then per ring a byte for its points (3 to 16) and two bytes per
// point.
#include <geos_c.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "cad/EarClipping.h"
#include "cad/detail/Geos.h"

namespace {

using egressa::cad::AreaPolygon;
using egressa::cad::PlanPoint;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "property failed: %s\n", what);
    std::abort();
  }
}

double TwiceArea(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

using egressa::cad::Geometry;
using egressa::cad::Geos;

// The ring as given (unlike the import's own rings, repeats are kept: GEOS is to judge the polygon as it is).
Geometry Ring(const Geos& geos, const std::vector<PlanPoint>& points) {
  std::vector<double> xy;
  for (const PlanPoint& p : points) xy.insert(xy.end(), {p.x, p.y});
  xy.insert(xy.end(), {points[0].x, points[0].y});
  return geos.Own(
      GEOSGeom_createLinearRing_r(*geos, GEOSCoordSeq_copyFromBuffer_r(*geos, xy.data(), xy.size() / 2, 0, 0)));
}

Geometry Polygon(const Geos& geos, const AreaPolygon& polygon) {
  Geometry shell = Ring(geos, polygon.outer);
  std::vector<Geometry> owned;
  for (const auto& hole : polygon.holes) owned.push_back(Ring(geos, hole));
  if (shell == nullptr) return geos.Own(nullptr);
  std::vector<GEOSGeometry*> holes;
  for (Geometry& ring : owned) {
    if (ring == nullptr) return geos.Own(nullptr);
    holes.push_back(ring.release());  // the polygon takes the rings over
  }
  return geos.Own(GEOSGeom_createPolygon_r(*geos, shell.release(), holes.data(), static_cast<unsigned>(holes.size())));
}

// The union of the triangles minus the polygon and the other way round: no area either way.
bool SameArea(const Geos& geos, const GEOSGeometry* polygon, const std::vector<PlanPoint>& corners) {
  std::vector<GEOSGeometry*> triangles;
  for (std::size_t t = 0; t < corners.size(); t += 3) {
    Geometry triangle = geos.Own(GEOSGeom_createPolygon_r(
        *geos, Ring(geos, {corners[t], corners[t + 1], corners[t + 2]}).release(), nullptr, 0));
    if (triangle != nullptr) triangles.push_back(triangle.release());  // the collection below takes them over
  }
  const Geometry all = geos.Own(GEOSGeom_createCollection_r(*geos, GEOS_GEOMETRYCOLLECTION, triangles.data(),
                                                            static_cast<unsigned>(triangles.size())));
  const Geometry merged = geos.Own(all != nullptr ? GEOSUnaryUnion_r(*geos, all.get()) : nullptr);
  const Geometry apart = geos.Own(merged != nullptr ? GEOSSymDifference_r(*geos, merged.get(), polygon) : nullptr);
  double area = 1;
  const bool measured = apart != nullptr && GEOSArea_r(*geos, apart.get(), &area) == 1;
  return measured && area < 1e-9;
}

}  // namespace

// Tens of thousands of inputs a second, each with hundreds of small allocations in GEOS: with the address
// sanitizer's default quarantine of freed memory (256 MB, several times that in small blocks) the fuzzer would pass
// the 512 MB it is given; 32 MB of freed memory still catches a use after free within an input.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  auto next = [&]() -> int { return at < size ? data[at++] : -1; };
  const int holes = next();
  if (holes < 0) return 0;
  AreaPolygon polygon;
  for (int r = 0; r <= holes % 4; ++r) {
    const int count = next();
    if (count < 0) return 0;
    std::vector<PlanPoint> ring;
    for (int k = 0; k < 3 + count % 14; ++k) {
      const int x = next(), y = next();
      if (y < 0) return 0;
      // Tiles never repeat a point at once.
      if (!ring.empty() && ring.back().x == x / 4.0 && ring.back().y == y / 4.0) return 0;
      ring.push_back({x / 4.0, y / 4.0});
    }
    if (ring.front().x == ring.back().x && ring.front().y == ring.back().y) return 0;
    if (r == 0) {
      polygon.outer = std::move(ring);
    } else {
      polygon.holes.push_back(std::move(ring));
    }
  }

  const Geos geos;
  const Geometry shape = Polygon(geos, polygon);
  if (shape != nullptr && GEOSisValid_r(*geos, shape.get()) == 1) {
    std::size_t points = polygon.outer.size();
    for (const auto& hole : polygon.holes) points += hole.size();
    std::vector<PlanPoint> corners;
    if (egressa::cad::ClipEars(polygon, &corners)) {
      Check(corners.size() == 3 * (points + 2 * polygon.holes.size() - 2), "n + 2h - 2 triangles");
      for (std::size_t t = 0; t < corners.size(); t += 3) {
        Check(TwiceArea(corners[t], corners[t + 1], corners[t + 2]) > 0, "each triangle counter-clockwise");
      }
      if (egressa::cad::CoverExactly(polygon, corners)) {
        double twice = 0;
        for (std::size_t t = 0; t < corners.size(); t += 3)
          twice += TwiceArea(corners[t], corners[t + 1], corners[t + 2]);
        double area = 0;
        GEOSArea_r(*geos, shape.get(), &area);
        Check(twice / 2 == area, "the triangles the check takes add up to the polygon's area");
        Check(SameArea(geos, shape.get(), corners), "the triangles the check takes make the polygon");
        std::vector<PlanPoint> fewer(corners.begin(), corners.end() - 3);
        Check(!egressa::cad::CoverExactly(polygon, fewer), "the check refuses a triangle left out");
        std::vector<PlanPoint> turned = corners;
        std::swap(turned[1], turned[2]);
        Check(!egressa::cad::CoverExactly(polygon, turned), "the check refuses a triangle turned round");
      }
    }
  }
  return 0;
}
