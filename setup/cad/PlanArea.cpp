#include "cad/PlanArea.h"

#include <geos_c.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace egressa::cad {

namespace {

// One GEOS context for the duration of a call, with its last error message.
class Geos {
 public:
  Geos() : m_handle(GEOS_init_r()) {
    GEOSContext_setErrorMessageHandler_r(m_handle, &Geos::OnError, this);
  }
  ~Geos() { GEOS_finish_r(m_handle); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t operator*() const { return m_handle; }
  std::string TakeError() {
    std::string e = m_error.empty() ? std::string("the geometry library failed") : m_error;
    m_error.clear();
    return e;
  }

  struct Deleter {
    GEOSContextHandle_t handle;
    void operator()(GEOSGeometry* g) const {
      if (g != nullptr) GEOSGeom_destroy_r(handle, g);
    }
  };
  using Geometry = std::unique_ptr<GEOSGeometry, Deleter>;
  Geometry Own(GEOSGeometry* g) const { return Geometry(g, Deleter{m_handle}); }

 private:
  static void OnError(const char* message, void* self) {
    if (message != nullptr) static_cast<Geos*>(self)->m_error = message;
  }
  GEOSContextHandle_t m_handle;
  std::string m_error;
};

using Geometry = Geos::Geometry;

GEOSGeometry* Ring(Geos& geos, const std::vector<PlanPoint>& points) {
  std::vector<double> xy;
  xy.reserve((points.size() + 1) * 2);
  for (const PlanPoint& p : points) {
    if (!xy.empty() && xy[xy.size() - 2] == p.x && xy.back() == p.y) continue;
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  while (xy.size() >= 4 && xy[0] == xy[xy.size() - 2] && xy[1] == xy.back()) xy.resize(xy.size() - 2);
  if (xy.size() < 6) return nullptr;
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*geos, xy.data(), xy.size() / 2, 0, 0);
  if (seq == nullptr) return nullptr;
  return GEOSGeom_createLinearRing_r(*geos, seq);
}

// A polygon from one closed path; null when its points all lie on one line (it has no area whatever its order).
Geometry Polygon(Geos& geos, const std::vector<PlanPoint>& points) {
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
      const double off = most > 0 ? std::fabs((far->x - a.x) * (p.y - a.y) - (far->y - a.y) * (p.x - a.x)) / most : 0;
      if (off > size * 1e-12) {
        flat = false;
        break;
      }
    }
  }
  if (flat) return geos.Own(nullptr);
  GEOSGeometry* ring = Ring(geos, points);
  if (ring == nullptr) return geos.Own(nullptr);
  return geos.Own(GEOSGeom_createPolygon_r(*geos, ring, nullptr, 0));
}

std::vector<PlanPoint> Points(Geos& geos, const GEOSGeometry* ring) {
  std::vector<PlanPoint> points;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*geos, ring);
  unsigned int size = 0;
  if (seq == nullptr || GEOSCoordSeq_getSize_r(*geos, seq, &size) != 1 || size == 0) return points;
  std::vector<double> xy(static_cast<std::size_t>(size) * 2);
  if (GEOSCoordSeq_copyToBuffer_r(*geos, seq, xy.data(), 0, 0) != 1) return points;
  points.reserve(size);
  for (unsigned int i = 0; i + 1 < size; ++i) points.push_back({xy[2 * i], xy[2 * i + 1]});  // not the repeat
  return points;
}

void Collect(Geos& geos, const GEOSGeometry* g, std::vector<AreaPolygon>& out) {
  const int type = GEOSGeomTypeId_r(*geos, g);
  if (type == GEOS_POLYGON) {
    if (GEOSisEmpty_r(*geos, g) == 1) return;
    AreaPolygon polygon;
    polygon.outer = Points(geos, GEOSGetExteriorRing_r(*geos, g));
    const int holes = GEOSGetNumInteriorRings_r(*geos, g);
    for (int i = 0; i < holes; ++i) polygon.holes.push_back(Points(geos, GEOSGetInteriorRingN_r(*geos, g, i)));
    out.push_back(std::move(polygon));
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int n = GEOSGetNumGeometries_r(*geos, g);
    for (int i = 0; i < n; ++i) Collect(geos, GEOSGetGeometryN_r(*geos, g, i), out);
  }
}

std::string Place(double x, double y) { return "(" + PlaceNumber(x) + ", " + PlaceNumber(y) + ")"; }

// The first point where two outlines' boundaries meet.
std::string CrossingPlace(Geos& geos, const GEOSGeometry* a, const GEOSGeometry* b) {
  Geometry ba = geos.Own(GEOSBoundary_r(*geos, a));
  Geometry bb = geos.Own(GEOSBoundary_r(*geos, b));
  if (ba == nullptr || bb == nullptr) return "(?)";
  Geometry meet = geos.Own(GEOSIntersection_r(*geos, ba.get(), bb.get()));
  if (meet == nullptr || GEOSisEmpty_r(*geos, meet.get()) == 1) return "(?)";
  double x = 0, y = 0;
  Geometry point = geos.Own(GEOSPointOnSurface_r(*geos, meet.get()));
  const GEOSGeometry* use = point != nullptr ? point.get() : meet.get();
  if (GEOSGeomGetX_r(*geos, use, &x) != 1 || GEOSGeomGetY_r(*geos, use, &y) != 1) return "(?)";
  return Place(x, y);
}

std::string Describe(const PlanPath& path) { return "the outline on layer " + path.layer + " (" + path.source + ")"; }

// Closed paths as polygons, each checked; `polygons[i]` is null for a path without area.
bool MakePolygons(Geos& geos, const std::vector<PlanPath>& paths, std::vector<Geometry>& polygons, AreaResult& result) {
  polygons.clear();
  for (const PlanPath& path : paths) {
    Geometry polygon = Polygon(geos, path.points);
    if (polygon == nullptr) {
      ++result.degenerate;
      polygons.push_back(geos.Own(nullptr));
      continue;
    }
    char* reason = nullptr;
    GEOSGeometry* location = nullptr;
    const char valid = GEOSisValidDetail_r(*geos, polygon.get(), 0, &reason, &location);
    if (valid == 0) {
      double x = 0, y = 0;
      std::string where = "(?)";
      if (location != nullptr && GEOSGeomGetX_r(*geos, location, &x) == 1 && GEOSGeomGetY_r(*geos, location, &y) == 1)
        where = Place(x, y);
      const std::string why = reason != nullptr ? reason : "invalid";
      if (reason != nullptr) GEOSFree_r(*geos, reason);
      if (location != nullptr) GEOSGeom_destroy_r(*geos, location);
      result.error = Describe(path) + " crosses or touches itself at " + where + " (" + why +
                     "): redraw it as one loop that does not cross itself";
      return false;
    }
    if (reason != nullptr) GEOSFree_r(*geos, reason);
    if (location != nullptr) GEOSGeom_destroy_r(*geos, location);
    if (valid != 1) {
      result.error = "cannot check " + Describe(path) + ": " + geos.TakeError();
      return false;
    }
    polygons.push_back(std::move(polygon));
  }
  return true;
}

// The union of some polygons (clones), or null for none.
Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts) {
  if (parts.empty()) return geos.Own(nullptr);
  std::vector<GEOSGeometry*> clones;
  clones.reserve(parts.size());
  for (const GEOSGeometry* g : parts) clones.push_back(GEOSGeom_clone_r(*geos, g));
  Geometry collection = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_GEOMETRYCOLLECTION, clones.data(), static_cast<unsigned>(clones.size())));
  if (collection == nullptr) return collection;
  return geos.Own(GEOSUnaryUnion_r(*geos, collection.get()));
}

struct TreeVisit {
  std::vector<std::size_t>* hits;
};
void OnHit(void* item, void* data) {
  static_cast<TreeVisit*>(data)->hits->push_back(reinterpret_cast<std::size_t>(item) - 1);
}

}  // namespace

std::string PlaceNumber(double value) {
  double rounded = std::round(value * 1000.0) / 1000.0;
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
  std::string s(text, result.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

AreaResult BuildArea(const std::vector<PlanPath>& floor, const std::vector<PlanPath>& obstacles) {
  AreaResult result;
  Geos geos;
  std::vector<Geometry> polygons;
  if (!MakePolygons(geos, floor, polygons, result)) return result;
  const std::size_t n = polygons.size();

  // Which outline contains which, which overlap, which repeat another: pairs found through a tree of extents.
  GEOSSTRtree* tree = GEOSSTRtree_create_r(*geos, 10);
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] != nullptr) GEOSSTRtree_insert_r(*geos, tree, polygons[i].get(), reinterpret_cast<void*>(i + 1));
  }
  std::vector<const GEOSPreparedGeometry*> prepared(n, nullptr);
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] != nullptr) prepared[i] = GEOSPrepare_r(*geos, polygons[i].get());
  }
  std::vector<std::vector<std::size_t>> containers(n);
  std::vector<bool> duplicate(n, false);
  std::vector<std::pair<std::size_t, std::size_t>> overlaps;
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < n; ++i) {
    if (polygons[i] == nullptr) continue;
    hits.clear();
    TreeVisit visit{&hits};
    GEOSSTRtree_query_r(*geos, tree, polygons[i].get(), &OnHit, &visit);
    std::sort(hits.begin(), hits.end());
    for (std::size_t j : hits) {
      if (j <= i) continue;
      const bool jHoldsI = GEOSPreparedContains_r(*geos, prepared[j], polygons[i].get()) == 1;
      const bool iHoldsJ = GEOSPreparedContains_r(*geos, prepared[i], polygons[j].get()) == 1;
      if (jHoldsI && iHoldsJ) {
        duplicate[j] = true;
      } else if (jHoldsI) {
        containers[i].push_back(j);
      } else if (iHoldsJ) {
        containers[j].push_back(i);
      } else if (GEOSPreparedIntersects_r(*geos, prepared[i], polygons[j].get()) == 1 &&
                 GEOSRelatePattern_r(*geos, polygons[i].get(), polygons[j].get(), "T********") == 1) {
        overlaps.emplace_back(i, j);
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (prepared[i] != nullptr) GEOSPreparedGeom_destroy_r(*geos, prepared[i]);
  }
  GEOSSTRtree_destroy_r(*geos, tree);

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
                   Describe(floor[inner]) + " runs out through " + Describe(floor[outer]) +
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
    if (polygons[i] != nullptr && !duplicate[i]) levels[static_cast<std::size_t>(depth[i])].push_back(polygons[i].get());
  }
  Geometry area = geos.Own(nullptr);
  for (std::size_t k = levels.size(); k-- > 0;) {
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
  if (!parts.empty()) {
    Geometry blocked = UnionOf(geos, parts);
    if (blocked == nullptr) {
      result.error = "cannot merge the obstacles: " + geos.TakeError();
      return result;
    }
    area = geos.Own(GEOSDifference_r(*geos, area.get(), blocked.get()));
    if (area == nullptr) {
      result.error = "cannot cut out the obstacles: " + geos.TakeError();
      return result;
    }
  }

  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  if (GEOSisValidDetail_r(*geos, area.get(), 0, &reason, &location) != 1) {
    double x = 0, y = 0;
    std::string where = "(?)";
    if (location != nullptr && GEOSGeomGetX_r(*geos, location, &x) == 1 && GEOSGeomGetY_r(*geos, location, &y) == 1)
      where = Place(x, y);
    result.error = "the area is not valid at " + where + " (" + (reason != nullptr ? reason : geos.TakeError()) +
                   "): look at the outlines there";
    if (reason != nullptr) GEOSFree_r(*geos, reason);
    if (location != nullptr) GEOSGeom_destroy_r(*geos, location);
    return result;
  }
  if (reason != nullptr) GEOSFree_r(*geos, reason);
  if (location != nullptr) GEOSGeom_destroy_r(*geos, location);

  GEOSArea_r(*geos, area.get(), &result.area);
  Collect(geos, area.get(), result.polygons);
  if (result.polygons.empty() || !(result.area > 0)) {
    result.polygons.clear();
    result.error = "the area is empty: the obstacles and holes cover every floor outline";
    return result;
  }
  result.ok = true;
  return result;
}

bool TriangulateArea(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error) {
  Geos geos;
  std::vector<GEOSGeometry*> parts;
  for (const AreaPolygon& p : polygons) {
    GEOSGeometry* shell = Ring(geos, p.outer);
    if (shell == nullptr) continue;
    std::vector<GEOSGeometry*> holes;
    for (const auto& h : p.holes) {
      if (GEOSGeometry* ring = Ring(geos, h)) holes.push_back(ring);
    }
    parts.push_back(GEOSGeom_createPolygon_r(*geos, shell, holes.data(), static_cast<unsigned>(holes.size())));
  }
  Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())));
  if (all == nullptr) {
    *error = "cannot build the area: " + geos.TakeError();
    return false;
  }
  Geometry snapped = geos.Own(GEOSGeom_setPrecision_r(*geos, all.get(), grid, 0));
  if (snapped == nullptr) {
    *error = "cannot snap the area to a grid of " + PlaceNumber(grid) + ": " + geos.TakeError();
    return false;
  }
  if (GEOSisEmpty_r(*geos, snapped.get()) == 1) {
    *error = "the area vanishes at a grid of " + PlaceNumber(grid) + " world units";
    return false;
  }
  Geometry triangles = geos.Own(GEOSConstrainedDelaunayTriangulation_r(*geos, snapped.get()));
  if (triangles == nullptr) {
    *error = "cannot triangulate the area: " + geos.TakeError();
    return false;
  }
  mesh->vertices.clear();
  mesh->triangles.clear();
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> index;
  auto vertex = [&](double x, double y) {
    std::uint64_t bx = 0, by = 0;
    std::memcpy(&bx, &x, 8);
    std::memcpy(&by, &y, 8);
    std::vector<std::uint32_t>& bucket = index[bx * 1000003u ^ by];
    for (std::uint32_t v : bucket) {
      if (mesh->vertices[v].x == x && mesh->vertices[v].y == y) return v;
    }
    const auto v = static_cast<std::uint32_t>(mesh->vertices.size());
    mesh->vertices.push_back({x, y});
    bucket.push_back(v);
    return v;
  };
  const int count = GEOSGetNumGeometries_r(*geos, triangles.get());
  mesh->triangles.reserve(static_cast<std::size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* t = GEOSGetGeometryN_r(*geos, triangles.get(), i);
    const std::vector<PlanPoint> corners = Points(geos, GEOSGetExteriorRing_r(*geos, t));
    if (corners.size() != 3) continue;
    const PlanPoint &a = corners[0], &b = corners[1], &c = corners[2];
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (turn == 0) continue;
    const std::uint32_t ia = vertex(a.x, a.y), ib = vertex(b.x, b.y), ic = vertex(c.x, c.y);
    mesh->triangles.push_back(ia);
    mesh->triangles.push_back(turn > 0 ? ib : ic);
    mesh->triangles.push_back(turn > 0 ? ic : ib);
  }
  if (mesh->triangles.empty()) {
    *error = "the area gives no triangles";
    return false;
  }
  return true;
}

bool AreaFromSegments(const std::vector<PlanPoint>& ends, std::vector<AreaPolygon>* polygons, std::string* error) {
  Geos geos;
  std::vector<GEOSGeometry*> lines;
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    if (ends[i].x == ends[i + 1].x && ends[i].y == ends[i + 1].y) continue;
    const double xy[4] = {ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y};
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*geos, xy, 2, 0, 0);
    if (seq != nullptr) lines.push_back(GEOSGeom_createLineString_r(*geos, seq));
  }
  Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())));
  if (all == nullptr) {
    *error = "cannot build the outline: " + geos.TakeError();
    return false;
  }
  // Segments that cross or meet inside are split where they meet, then faces are formed even-odd.
  Geometry noded = geos.Own(GEOSUnaryUnion_r(*geos, all.get()));
  if (noded == nullptr) {
    *error = "cannot node the outline: " + geos.TakeError();
    return false;
  }
  const GEOSGeometry* input = noded.get();
  Geometry faces = geos.Own(GEOSPolygonize_valid_r(*geos, &input, 1));
  if (faces == nullptr) {
    *error = "cannot form faces from the outline: " + geos.TakeError();
    return false;
  }
  polygons->clear();
  Collect(geos, faces.get(), *polygons);
  if (polygons->empty()) {
    *error = "the outline encloses no area";
    return false;
  }
  return true;
}

}  // namespace egressa::cad
