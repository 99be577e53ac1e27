/*
 * Turns closed drawing outlines into a floor area and that area into triangles, with GEOS doing
 * the geometry. BuildArea checks the outlines, nests them by even-odd depth, cuts out the
 * obstacles and returns plain polygons. TriangulateArea takes such polygons, splits large areas
 * into tiles, rounds them to a grid and fills a mesh with shared vertices. AreaFromSegments makes
 * the same kind of polygons from loose line segments. The calls share no state: each makes its own
 * GEOS context, and failures come back as error text.
 */
#include "cad/PlanArea.h"

#include <geos_c.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <unordered_map>

namespace egressa::cad {

namespace {

// One GEOS context for the duration of a call, with its last error message.
class Geos {
 public:
  Geos() : m_handle(GEOS_init_r()) {
    // GEOS keeps this object's address as the handler's data, so the object must stay where it is;
    // the deleted copy operations below see to that.
    GEOSContext_setErrorMessageHandler_r(m_handle, &Geos::OnError, this);
  }
  ~Geos() { GEOS_finish_r(m_handle); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t operator*() const { return m_handle; }
  // Hands out the last message and clears it, so that a later failure is not reported with an
  // older text. A failure that left no message gets the fixed phrase.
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
  // Takes over a raw geometry, null included; the deleter carries the context handle because
  // destroying needs it. Owned geometries must go before their Geos does, so a function declares
  // its Geos ahead of them.
  Geometry Own(GEOSGeometry* g) const { return Geometry(g, Deleter{m_handle}); }

 private:
  static void OnError(const char* message, void* self) {
    if (message != nullptr) static_cast<Geos*>(self)->m_error = message;
  }
  GEOSContextHandle_t m_handle;
  std::string m_error;
};

using Geometry = Geos::Geometry;

// Builds a closed ring from a path that may or may not repeat its first point. Consecutive repeats
// and trailing copies of the first point are dropped, then the first point is appended once: (0,0)
// (4,0) (4,0) (4,3) (0,0) is reduced to three points and becomes a ring of four. Null when fewer
// than three points remain.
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
  // The ring takes over the sequence, so it is not destroyed here.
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
      // The cross product divided by the base length is the point's distance off the line. With a
      // = (0,0), far = (4,3) and p = (4,0) it is |4*0 - 3*4| / 5 = 2.4.
      const double off = most > 0 ? std::fabs((far->x - a.x) * (p.y - a.y) - (far->y - a.y) * (p.x - a.x)) / most : 0;
      // The tolerance grows with the outline: a path 10,000 units wide has an area once a point
      // lies more than 1e-8 off the line. Fewer than three points, or points all in one place
      // (most is 0), leave `flat` true.
      if (off > size * 1e-12) {
        flat = false;
        break;
      }
    }
  }
  if (flat) return geos.Own(nullptr);
  GEOSGeometry* ring = Ring(geos, points);
  if (ring == nullptr) return geos.Own(nullptr);
  // The polygon takes over the ring.
  return geos.Own(GEOSGeom_createPolygon_r(*geos, ring, nullptr, 0));
}

// Returns a ring's points in the open form that AreaPolygon holds, without the closing repeat;
// Ring() puts the repeat back when a geometry is needed again. Empty when GEOS gives no
// coordinates.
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

// Flattens a geometry into plain polygons, going down into multipolygons and collections. Lines
// and points, which overlays and clipping can leave behind, are dropped. It appends and does not
// clear `out`, so the tiles of one area can be gathered in one vector.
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

GEOSGeometry* Ring(Geos& geos, const std::vector<PlanPoint>& points);
// The way back from Collect: a raw polygon that the caller must own or hand to a collection. It
// takes over its shell and hole rings. Null when Ring() finds fewer than three points in the outer
// path; a hole that collapses in the same way is left out.
GEOSGeometry* PolygonOf(Geos& geos, const AreaPolygon& p) {
  GEOSGeometry* shell = Ring(geos, p.outer);
  if (shell == nullptr) return nullptr;
  std::vector<GEOSGeometry*> holes;
  for (const auto& h : p.holes) {
    if (GEOSGeometry* ring = Ring(geos, h)) holes.push_back(ring);
  }
  return GEOSGeom_createPolygon_r(*geos, shell, holes.data(), static_cast<unsigned>(holes.size()));
}

std::string Place(double x, double y) { return "(" + PlaceNumber(x) + ", " + PlaceNumber(y) + ")"; }

// The first point where two outlines' boundaries meet.
std::string CrossingPlace(Geos& geos, const GEOSGeometry* a, const GEOSGeometry* b) {
  // The boundaries are intersected, not the areas: two overlapping areas share a whole region,
  // while their boundaries meet just where the outlines cross or touch.
  Geometry ba = geos.Own(GEOSBoundary_r(*geos, a));
  Geometry bb = geos.Own(GEOSBoundary_r(*geos, b));
  if (ba == nullptr || bb == nullptr) return "(?)";
  Geometry meet = geos.Own(GEOSIntersection_r(*geos, ba.get(), bb.get()));
  if (meet == nullptr || GEOSisEmpty_r(*geos, meet.get()) == 1) return "(?)";
  double x = 0, y = 0;
  // The boundaries can meet in several points or along stretches, but X and Y can be read only
  // from a single point, so one representative point is taken.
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
      // A path without area is counted, not refused. Its null entry keeps polygons[i] in step with
      // paths[i], which BuildArea relies on when it names an outline by floor[i].
      ++result.degenerate;
      polygons.push_back(geos.Own(nullptr));
      continue;
    }
    char* reason = nullptr;
    GEOSGeometry* location = nullptr;
    // The answer is 1 for valid, 0 for invalid and 2 when the check itself failed. GEOS allocates
    // the reason and the location for the caller, so each way on from here has to free both.
    const char valid = GEOSisValidDetail_r(*geos, polygon.get(), 0, &reason, &location);
    if (valid == 0) {
      double x = 0, y = 0;
      std::string where = "(?)";
      if (location != nullptr && GEOSGeomGetX_r(*geos, location, &x) == 1 && GEOSGeomGetY_r(*geos, location, &y) == 1)
        where = Place(x, y);
      // Copied before the reason is freed, since the message below still uses it.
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

struct TreeVisit {
  std::vector<std::size_t>* hits;
};
// Tree items are indices raised by one, so that index 0 is not stored as a null pointer; this
// takes the one off again, so item 1 means polygon 0.
void OnHit(void* item, void* data) {
  static_cast<TreeVisit*>(data)->hits->push_back(reinterpret_cast<std::size_t>(item) - 1);
}

// The union of some valid polygons, or null for none. Polygons are first grouped by which touch or overlap
// (through a tree of extents); only groups of several are merged, the rest are taken as they are, and the
// pieces, now apart, make one multipolygon. (Merging thousands of apart pieces at once is far slower.)
Geometry UnionOf(Geos& geos, const std::vector<const GEOSGeometry*>& parts) {
  if (parts.empty()) return geos.Own(nullptr);
  const std::size_t n = parts.size();
  std::vector<std::size_t> group(n);
  for (std::size_t i = 0; i < n; ++i) group[i] = i;
  // Finds the root of a group and shortens the chain on the way by pointing each visited entry at
  // its grandparent. With group = {0, 0, 1}, find(2) sets group[2] to 0 and returns 0.
  auto find = [&](std::size_t v) {
    while (group[v] != v) v = group[v] = group[group[v]];
    return v;
  };
  GEOSSTRtree* tree = GEOSSTRtree_create_r(*geos, 10);
  for (std::size_t i = 0; i < n; ++i) GEOSSTRtree_insert_r(*geos, tree, parts[i], reinterpret_cast<void*>(i + 1));
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < n; ++i) {
    hits.clear();
    TreeVisit visit{&hits};
    // The tree compares extents only, so the hits include the part itself and parts that merely
    // lie near it; the exact test follows.
    GEOSSTRtree_query_r(*geos, tree, parts[i], &OnHit, &visit);
    // Small shapes are compared directly; preparing one pays only for large ones.
    const bool large = GEOSGetNumCoordinates_r(*geos, parts[i]) > 64;
    const GEOSPreparedGeometry* prepared = nullptr;
    for (std::size_t j : hits) {
      // Each pair is tested once, from its lower index. Pairs already in one group are skipped,
      // since the intersection test is the costly step and could not change the grouping.
      if (j <= i || find(i) == find(j)) continue;
      if (large && prepared == nullptr) prepared = GEOSPrepare_r(*geos, parts[i]);
      const char meets = prepared != nullptr ? GEOSPreparedIntersects_r(*geos, prepared, parts[j])
                                             : GEOSIntersects_r(*geos, parts[i], parts[j]);
      if (meets == 1) group[find(j)] = find(i);
    }
    if (prepared != nullptr) GEOSPreparedGeom_destroy_r(*geos, prepared);
  }
  GEOSSTRtree_destroy_r(*geos, tree);
  // The map is ordered by root index, so the same input gives its pieces in the same order.
  std::map<std::size_t, std::vector<std::size_t>> groups;
  for (std::size_t i = 0; i < n; ++i) groups[find(i)].push_back(i);
  std::vector<GEOSGeometry*> pieces;
  bool failed = false;
  // Takes over a geometry and adds its polygons to `pieces`: a single polygon goes in as it is, a
  // multi-part result is cloned part by part and then freed through `owned`. A null only sets
  // `failed`, so that the loop below runs on and the pieces already gathered still get an owner.
  auto take = [&](GEOSGeometry* g) {
    if (g == nullptr) {
      failed = true;
      return;
    }
    const int type = GEOSGeomTypeId_r(*geos, g);
    if (type == GEOS_POLYGON) {
      pieces.push_back(g);
      return;
    }
    Geometry owned = geos.Own(g);
    const int count = GEOSGetNumGeometries_r(*geos, g);
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(*geos, g, k);
      if (GEOSGeomTypeId_r(*geos, part) == GEOS_POLYGON) pieces.push_back(GEOSGeom_clone_r(*geos, part));
    }
  };
  for (const auto& [root, members] : groups) {
    if (members.size() == 1) {
      take(GEOSGeom_clone_r(*geos, parts[members[0]]));
      continue;
    }
    // Clones, because a collection takes over its members while `parts` are only borrowed from the
    // caller.
    std::vector<GEOSGeometry*> clones;
    for (std::size_t m : members) clones.push_back(GEOSGeom_clone_r(*geos, parts[m]));
    Geometry collection = geos.Own(GEOSGeom_createCollection_r(*geos, GEOS_GEOMETRYCOLLECTION, clones.data(),
                                                               static_cast<unsigned>(clones.size())));
    take(collection == nullptr ? nullptr : GEOSUnaryUnion_r(*geos, collection.get()));
  }
  // The collection takes over the pieces, which is why it is made before `failed` is looked at:
  // returning earlier would leak them.
  Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, pieces.data(), static_cast<unsigned>(pieces.size())));
  if (failed) return geos.Own(nullptr);
  return all;
}

}  // namespace

std::string PlaceNumber(double value) {
  double rounded = std::round(value * 1000.0) / 1000.0;
  if (rounded == 0) rounded = 0;  // no "-0"
  char text[64];
  // Always three decimals, so the zeros stripped below stand after the point: 100 is written as
  // 100.000 and ends as 100, not as 1. Likewise 12.3456 gives 12.346 and -0.0002 gives 0. to_chars
  // ignores the locale, so the decimal separator stays a point.
  const auto result = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
  std::string s(text, result.ptr);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Works in stages: check the floor outlines, find how they nest, refuse crossings between depths,
// combine the levels, cut out the obstacles, then check and measure the area. `ok` is set only on
// the last line before the final return; each earlier return carries an error text, and the counts
// of degenerate and duplicate outlines may already be filled in by then.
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
  // One outline may be tested against many others, and a prepared geometry makes repeated tests
  // against the same shape cheap. Outlines without area keep a null here; they are not in the tree
  // either, so they cannot turn up as hits.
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
      // Containing each other means covering the same area, whatever point or direction each path
      // starts with. The one with the higher index becomes the duplicate, so the first drawn
      // stays.
      if (jHoldsI && iHoldsJ) {
        duplicate[j] = true;
      } else if (jHoldsI) {
        containers[i].push_back(j);
      } else if (iHoldsJ) {
        containers[j].push_back(i);
      } else if (GEOSPreparedIntersects_r(*geos, prepared[i], polygons[j].get()) == 1 &&
                 GEOSRelatePattern_r(*geos, polygons[i].get(), polygons[j].get(), "T********") == 1) {
        // The pattern's leading T asks for interiors that share points. Outlines that only touch
        // along an edge or at a corner are therefore not overlaps.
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
    // Depth is the number of different outlines around this one. Duplicates are not counted: with
    // an outer wall drawn twice, an outline inside it would otherwise get depth 2 instead of 1 and
    // turn from a hole into floor.
    for (std::size_t c : containers[i]) depth[i] += duplicate[c] ? 0 : 1;
    deepest = std::max(deepest, depth[i]);
  }
  for (std::size_t i = 0; i < n; ++i) result.duplicates += duplicate[i] ? 1 : 0;
  std::sort(overlaps.begin(), overlaps.end());
  for (const auto& [a, b] : overlaps) {
    // Overlaps at one depth are allowed, since both outlines are floor or both are holes and
    // UnionOf merges them. Example: C lies inside A (depth 1), and B (depth 0) runs across A and
    // C. The pair A, B passes; the pair B, C is reported, with C as the inner one.
    if (duplicate[a] || duplicate[b] || depth[a] == depth[b]) continue;
    const std::size_t inner = depth[a] > depth[b] ? a : b;
    const std::size_t outer = inner == a ? b : a;
    result.error = "outlines cross at " + CrossingPlace(geos, polygons[a].get(), polygons[b].get()) + ": " +
                   Describe(floor[inner]) + " runs out through " + Describe(floor[outer]) +
                   ", so it is unclear which side is floor; redraw one of them so that it lies wholly inside or "
                   "outside the other, or put it on an obstacle layer";
    return result;
  }
  // `deepest` is still -1 when no path has an area. Returning here also means that `levels` below
  // has at least one entry and that `area` is set by its loop.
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
  // Each step takes the result so far away from the next level out. With nested squares of side
  // 10, 6 and 2 the area goes from 4 to 36 - 4 = 32 and then to 100 - 32 = 68: the outer floor
  // without its hole, plus the island in the hole. Going inwards instead would need a separate
  // union for the islands.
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
  // Obstacles go through the same checks as floor outlines: one that crosses itself fails the
  // whole call, and one without area adds to the same `degenerate` count.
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
    const GEOSPreparedGeometry* inside = GEOSPrepare_r(*geos, area.get());
    std::vector<GEOSGeometry*> across;
    const int count = GEOSGetNumGeometries_r(*geos, blocked.get());
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* piece = GEOSGetGeometryN_r(*geos, blocked.get(), k);
      // Containing properly means that the piece has no point on the floor's boundary, so its ring
      // can become a hole without touching the outline or an existing hole. A piece with a hole of
      // its own encloses floor that must survive as a separate polygon, which the overlay works
      // out.
      if (GEOSGetNumInteriorRings_r(*geos, piece) == 0 && GEOSPreparedContainsProperly_r(*geos, inside, piece) == 1) {
        innerHoles.push_back(Points(geos, GEOSGetExteriorRing_r(*geos, piece)));
        double a = 0;
        GEOSArea_r(*geos, piece, &a);
        // These rings are not cut from `area`, so their size is summed here and taken off the
        // total after the overlay.
        innerArea += a;
      } else {
        across.push_back(GEOSGeom_clone_r(*geos, piece));
      }
    }
    // Released before `area` is replaced below, because the prepared geometry refers to it.
    GEOSPreparedGeom_destroy_r(*geos, inside);
    if (!across.empty()) {
      Geometry cutOut = geos.Own(
          GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, across.data(), static_cast<unsigned>(across.size())));
      area = cutOut == nullptr ? geos.Own(nullptr) : geos.Own(GEOSDifference_r(*geos, area.get(), cutOut.get()));
      if (area == nullptr) {
        result.error = "cannot cut out the obstacles: " + geos.TakeError();
        return result;
      }
    }
  }

  // The overlays' results are valid by GEOS's own promise; the check here names the place if ever they were not.
  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  // Only 1 passes, so a check that itself failed also ends here, with its text taken from
  // TakeError when there is no reason.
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
  result.area -= innerArea;
  Collect(geos, area.get(), result.polygons);
  // Each inner obstacle is a hole of the polygon that holds it (found by its first point: it lies inside one).
  if (!innerHoles.empty()) {
    std::vector<Geometry> shells;
    std::vector<const GEOSPreparedGeometry*> prepared;
    GEOSSTRtree* tree = GEOSSTRtree_create_r(*geos, 10);
    // The shells carry the holes already cut, so an obstacle on an island inside a hole matches
    // the island and not the polygon around it. The tree item leads back to the polygon's index in
    // the result.
    for (std::size_t i = 0; i < result.polygons.size(); ++i) {
      shells.push_back(geos.Own(PolygonOf(geos, result.polygons[i])));
      prepared.push_back(shells.back() != nullptr ? GEOSPrepare_r(*geos, shells.back().get()) : nullptr);
      if (shells.back() != nullptr) GEOSSTRtree_insert_r(*geos, tree, shells.back().get(), reinterpret_cast<void*>(i + 1));
    }
    std::vector<std::size_t> hits;
    for (auto& hole : innerHoles) {
      Geometry probe = geos.Own(GEOSGeom_createPointFromXY_r(*geos, hole[0].x, hole[0].y));
      hits.clear();
      TreeVisit visit{&hits};
      GEOSSTRtree_query_r(*geos, tree, probe.get(), &OnHit, &visit);
      std::sort(hits.begin(), hits.end());
      // Extents can overlap where the polygons do not, so each candidate is tested exactly. The
      // search stops at the first match because the hole's points have been moved away by then.
      for (std::size_t i : hits) {
        if (prepared[i] != nullptr && GEOSPreparedIntersects_r(*geos, prepared[i], probe.get()) == 1) {
          result.polygons[i].holes.push_back(std::move(hole));
          break;
        }
      }
    }
    for (const GEOSPreparedGeometry* p : prepared) {
      if (p != nullptr) GEOSPreparedGeom_destroy_r(*geos, p);
    }
    GEOSSTRtree_destroy_r(*geos, tree);
  }
  // Written as a negated comparison so that an area that is not a number counts as empty too.
  if (result.polygons.empty() || !(result.area > 0)) {
    result.polygons.clear();
    result.error = "the area is empty: the obstacles and holes cover every floor outline";
    return result;
  }
  result.ok = true;
  return result;
}

namespace {

// Areas with more points than this are cut into tiles before they are triangulated: the triangulation of one
// polygon with thousands of holes takes time that grows faster than its size.
constexpr int kTilePoints = 128;

// Cuts `g` along a grid of lines (xs, ys: the lines between columns and rows i0..i1 and j0..j1) until a piece has
// at most kTilePoints points or one cell, and collects the pieces. The lines lie half a grid step off the snapped
// points, so the only points on a line are the ones cutting made, and both sides of a cut get the same ones.
void Tile(Geos& geos, const GEOSGeometry* g, const std::vector<double>& xs, const std::vector<double>& ys,
          std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1, const double box[4],
          std::vector<AreaPolygon>& out) {
  const int points = GEOSGetNumCoordinates_r(*geos, g);
  // The count includes the closing point of each ring. A piece in a single cell is taken however
  // many points it has, since no cut line is left to split it.
  if (points <= kTilePoints || (i1 - i0 <= 1 && j1 - j0 <= 1)) {
    Collect(geos, g, out);
    return;
  }
  const bool across = i1 - i0 >= j1 - j0;  // cut along x (a vertical line)
  const std::size_t mid = across ? (i0 + i1) / 2 : (j0 + j1) / 2;
  // Line k parts column k from column k + 1. Three lines make four columns: i0 = 0 and i1 = 4 give
  // mid = 2 and the cut xs[1], with columns 0 to 2 on one side and 2 to 4 on the other. The chosen
  // direction has at least two cells here, so mid is never 0.
  const double cut = across ? xs[mid - 1] : ys[mid - 1];
  double low[4] = {box[0], box[1], box[2], box[3]}, high[4] = {box[0], box[1], box[2], box[3]};
  if (across) {
    // The box is xmin, ymin, xmax, ymax. One number ends the low half and starts the high one, so
    // both sides are clipped at exactly the same coordinate.
    low[2] = high[0] = cut;
  } else {
    low[3] = high[1] = cut;
  }
  for (const double* half : {low, high}) {
    Geometry piece = geos.Own(GEOSClipByRect_r(*geos, g, half[0], half[1], half[2], half[3]));
    if (piece == nullptr || GEOSisEmpty_r(*geos, piece.get()) == 1) continue;
    const bool first = half == low;
    if (across) {
      Tile(geos, piece.get(), xs, ys, first ? i0 : mid, first ? mid : i1, j0, j1, half, out);
    } else {
      Tile(geos, piece.get(), xs, ys, i0, i1, first ? j0 : mid, first ? mid : j1, half, out);
    }
  }
}

// Adds to each ring, on its edges that run along a cut line, the points of other pieces on that line between the
// edge's ends: then neighbouring tiles share every point of their common edges and no edge ends in the middle of
// another.
void JoinTileEdges(std::vector<AreaPolygon>& pieces, const std::vector<double>& xs, const std::vector<double>& ys) {
  // Lookups compare doubles exactly. A ring point is recognised as lying on a line only if both
  // went through the same rounding, so the pieces and the lines must be rounded before this is
  // called.
  std::map<double, std::vector<double>> onX, onY;  // line -> the other coordinate of the points on it
  for (double x : xs) onX[x];
  for (double y : ys) onY[y];
  auto gather = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) {
      if (auto it = onX.find(p.x); it != onX.end()) it->second.push_back(p.y);
      if (auto it = onY.find(p.y); it != onY.end()) it->second.push_back(p.x);
    }
  };
  for (const AreaPolygon& piece : pieces) {
    gather(piece.outer);
    for (const auto& hole : piece.holes) gather(hole);
  }
  for (auto* lines : {&onX, &onY}) {
    for (auto& [line, values] : *lines) {
      std::sort(values.begin(), values.end());
      values.erase(std::unique(values.begin(), values.end()), values.end());
    }
  }
  auto fill = [&](std::vector<PlanPoint>& ring) {
    std::vector<PlanPoint> filled;
    filled.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
      // Rings are stored without the closing repeat, so the modulo supplies the last edge, from
      // the last point back to the first.
      const PlanPoint a = ring[i], b = ring[(i + 1) % ring.size()];
      filled.push_back(a);
      const std::vector<double>* values = nullptr;
      double from = 0, to = 0;
      bool alongX = false;
      if (a.x == b.x) {
        if (auto it = onX.find(a.x); it != onX.end()) {
          values = &it->second;
          from = a.y;
          to = b.y;
        }
      } else if (a.y == b.y) {
        if (auto it = onY.find(a.y); it != onY.end()) {
          values = &it->second;
          from = a.x;
          to = b.x;
          alongX = true;
        }
      }
      if (values == nullptr) continue;
      const double lo = std::min(from, to), hi = std::max(from, to);
      // Only values strictly between the ends are taken, or the ring's own corners would be
      // doubled. An edge from y = 8 to y = 0 on a line with points at 0, 3, 5 and 8 gets 3 and 5,
      // turned round to 5, 3 so that they follow the edge's direction.
      auto first = std::upper_bound(values->begin(), values->end(), lo);
      auto last = std::lower_bound(values->begin(), values->end(), hi);
      if (!(lo < hi) || first >= last) continue;
      std::vector<double> between(first, last);
      if (from > to) std::reverse(between.begin(), between.end());
      for (double v : between) filled.push_back(alongX ? PlanPoint{v, a.y} : PlanPoint{a.x, v});
    }
    ring = std::move(filled);
  };
  for (AreaPolygon& piece : pieces) {
    fill(piece.outer);
    for (auto& hole : piece.holes) fill(hole);
  }
}


// The triangles of one polygon, counter-clockwise, three corners each, appended to `out`. Where GEOS's
// triangulation gives up (its hole joining fails on some shapes whose holes touch), the polygon is halved across
// its longer side, half a grid step off the grid's points, and each half tried again, at most six times deep.
bool TrianglesOf(Geos& geos, const GEOSGeometry* polygon, double grid, int depth, std::vector<PlanPoint>& out) {
  Geometry triangles = geos.Own(GEOSConstrainedDelaunayTriangulation_r(*geos, polygon));
  if (triangles == nullptr) {
    double box[4];
    if (depth >= 6 || GEOSGeom_getXMin_r(*geos, polygon, &box[0]) != 1 || GEOSGeom_getYMin_r(*geos, polygon, &box[1]) != 1 ||
        GEOSGeom_getXMax_r(*geos, polygon, &box[2]) != 1 || GEOSGeom_getYMax_r(*geos, polygon, &box[3]) != 1) {
      return false;
    }
    const bool across = box[2] - box[0] >= box[3] - box[1];
    // The middle of the longer side, moved to half a grid step: for x from 0 to 10 and a grid of 1
    // that is floor(5) + 0.5 = 5.5, where no grid point lies.
    const double cut = (std::floor((across ? box[0] + box[2] : box[1] + box[3]) / 2 / grid) + 0.5) * grid;
    for (int half = 0; half < 2; ++half) {
      double r[4] = {box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1};
      // r is xmin, ymin, xmax, ymax: the first half gets a new upper bound, the second a new lower
      // one. The margin of 1 keeps the other sides of the clip away from the polygon's own edges.
      r[across ? (half == 0 ? 2 : 0) : (half == 0 ? 3 : 1)] = cut;
      Geometry piece = geos.Own(GEOSClipByRect_r(*geos, polygon, r[0], r[1], r[2], r[3]));
      if (piece == nullptr) return false;
      std::vector<AreaPolygon> parts;
      Collect(geos, piece.get(), parts);
      for (const AreaPolygon& part : parts) {
        Geometry p = geos.Own(PolygonOf(geos, part));
        // One half that cannot be triangulated fails the whole polygon. Triangles already appended
        // stay in `out`, so a caller must not use them after false.
        if (p != nullptr && !TrianglesOf(geos, p.get(), grid, depth + 1, out)) return false;
      }
    }
    return true;
  }
  const int count = GEOSGetNumGeometries_r(*geos, triangles.get());
  for (int i = 0; i < count; ++i) {
    const GEOSGeometry* t = GEOSGetGeometryN_r(*geos, triangles.get(), i);
    const std::vector<PlanPoint> corners = Points(geos, GEOSGetExteriorRing_r(*geos, t));
    if (corners.size() != 3) continue;
    const PlanPoint &a = corners[0], &b = corners[1], &c = corners[2];
    // Twice the signed area, positive when the corners run counter-clockwise. For (0,0) (0,2)
    // (3,0) it is 0*0 - 2*3 = -6, so b and c change places; a triangle with no area is dropped.
    const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (turn == 0) continue;
    out.insert(out.end(), {a, turn > 0 ? b : c, turn > 0 ? c : b});
  }
  return true;
}

}  // namespace

// The order of the stages matters: tiles are cut, then rounded, then their shared edges are
// joined, and only then triangulated. Without the joining, a corner of one tile could lie in the
// middle of its neighbour's edge and leave a crack in the mesh. `grid` must be above zero, since
// coordinates are divided by it. `mesh` is first touched after the pieces are triangulated, so
// errors up to there leave it as it was.
bool TriangulateArea(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error) {
  Geos geos;
  std::vector<GEOSGeometry*> parts;
  for (const AreaPolygon& p : polygons) {
    if (GEOSGeometry* polygon = PolygonOf(geos, p)) parts.push_back(polygon);
  }
  Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size())));
  if (all == nullptr) {
    *error = "cannot build the area: " + geos.TakeError();
    return false;
  }

  // Tiles: about kTilePoints points a cell on a grid of cut lines over the area's extent.
  std::vector<AreaPolygon> tiles;
  std::vector<double> xs, ys;
  const int points = GEOSGetNumCoordinates_r(*geos, all.get());
  double box[4] = {0, 0, 0, 0};
  if (points > kTilePoints && GEOSGeom_getXMin_r(*geos, all.get(), &box[0]) == 1 &&
      GEOSGeom_getYMin_r(*geos, all.get(), &box[1]) == 1 && GEOSGeom_getXMax_r(*geos, all.get(), &box[2]) == 1 &&
      GEOSGeom_getYMax_r(*geos, all.get(), &box[3]) == 1) {
    // The grid is the least width and height, so an extent of no width does not make the cell side
    // zero.
    const double width = std::max(box[2] - box[0], grid), height = std::max(box[3] - box[1], grid);
    const double cells = std::ceil(static_cast<double>(points) / kTilePoints);
    // Cells come out roughly square. 1,280 points ask for 10 cells, so an extent of 40 by 10 gets
    // a side of sqrt(400 / 10) = 6.32 and, rounded up, 7 columns and 2 rows.
    const double side = std::sqrt(width * height / cells);
    auto lines = [&](double from, double length, std::vector<double>& out) {
      // The limit is applied while the number is still a double, since converting one too large
      // for an int is undefined.
      const int count = std::max(1, static_cast<int>(std::min(std::ceil(length / side), 4096.0)));
      for (int k = 1; k < count; ++k) {
        const double at = (std::floor((from + length * k / count) / grid) + 0.5) * grid;
        // Where cells are narrower than the grid, neighbouring lines land on the same half step.
        // With a grid of 1, lines meant for 1.0 and 1.5 both become 1.5; the second is dropped,
        // which keeps the list strictly rising.
        if (out.empty() || at > out.back()) out.push_back(at);
      }
    };
    lines(box[0], width, xs);
    lines(box[1], height, ys);
    const double margin = std::max(width, height);
    // Wider than the area on each side, so the outer limits of the clips do not run along the
    // area's own edges.
    const double outer[4] = {box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin};
    Tile(geos, all.get(), xs, ys, 0, xs.size() + 1, 0, ys.size() + 1, outer, tiles);
  } else {
    Collect(geos, all.get(), tiles);
  }

  // Each tile's coordinates rounded to the grid (the cut lines, half a step off it, move onto it alike on both
  // sides); only a tile that rounding spoils (a sliver narrower than the grid) is snapped by GEOS's noding.
  auto round = [grid](double v) { return std::round(v / grid) * grid; };
  std::vector<AreaPolygon> pieces;
  pieces.reserve(tiles.size());
  for (const AreaPolygon& tile : tiles) {
    // Rounded on a copy, because the tile as it was cut is needed again below if rounding makes it
    // invalid.
    AreaPolygon rounded = tile;
    for (PlanPoint& p : rounded.outer) p = {round(p.x), round(p.y)};
    for (auto& hole : rounded.holes) {
      for (PlanPoint& p : hole) p = {round(p.x), round(p.y)};
    }
    Geometry check = geos.Own(PolygonOf(geos, rounded));
    if (check != nullptr && GEOSisValid_r(*geos, check.get()) == 1) {
      pieces.push_back(std::move(rounded));
      continue;
    }
    Geometry original = geos.Own(PolygonOf(geos, tile));
    if (original == nullptr) continue;
    Geometry snapped = geos.Own(GEOSGeom_setPrecision_r(*geos, original.get(), grid, 0));
    if (snapped == nullptr) {
      *error = "cannot snap the area to a grid of " + PlaceNumber(grid) + ": " + geos.TakeError();
      return false;
    }
    // Snapping can split a sliver into several polygons or make it vanish, so whatever polygons
    // come back are gathered.
    Collect(geos, snapped.get(), pieces);
  }
  // The lines go through the same function as the points: with a grid of 1, a line at 5.5 and the
  // points on it both move to 6, and JoinTileEdges finds them equal.
  for (double& x : xs) x = round(x);
  for (double& y : ys) y = round(y);
  if (!xs.empty() || !ys.empty()) JoinTileEdges(pieces, xs, ys);

  // The pieces' triangles, found on a few threads (each with its own GEOS context), then gathered in the pieces'
  // order, so the result does not depend on the threads.
  std::vector<std::vector<PlanPoint>> found(pieces.size());
  std::vector<std::string> failures(pieces.size());
  // hardware_concurrency may return 0 when the number is unknown; the clamp makes that one worker.
  const std::size_t workers = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
  auto work = [&](std::size_t first) {
    Geos local;
    // Worker `first` takes each piece whose index is `first` plus a multiple of `workers`: with 3
    // workers and 7 pieces, worker 0 takes 0, 3 and 6. Each slot of `found` and `failures` is thus
    // written by one thread only, and no lock is needed.
    for (std::size_t i = first; i < pieces.size(); i += workers) {
      Geometry polygon = local.Own(PolygonOf(local, pieces[i]));
      if (polygon != nullptr && !TrianglesOf(local, polygon.get(), grid, 0, found[i])) {
        failures[i] = "cannot triangulate the area: " + local.TakeError();
      }
    }
  };
  // With few pieces the same shares are worked through one after another on this thread, which
  // gives the same result without the cost of starting threads.
  if (workers == 1 || pieces.size() < 2 * workers) {
    for (std::size_t w = 0; w < workers; ++w) work(w);
  } else {
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
    work(0);
    // The joins must come before `failures` and `found` are read below.
    for (std::thread& t : threads) t.join();
  }
  for (const std::string& failure : failures) {
    if (!failure.empty()) {
      *error = failure;
      return false;
    }
  }

  mesh->vertices.clear();
  mesh->triangles.clear();
  // One vertex per place: corners are keyed by their coordinates' bits (every coordinate is finite and no
  // coordinate is -0 after rounding, so equal places have equal bits).
  struct Place {
    std::uint64_t x, y;
    bool operator==(const Place& o) const { return x == o.x && y == o.y; }
  };
  struct PlaceHash {
    // Without the multiplication, x ^ y would give (3, 5) and (5, 3) the same hash, and 0 to each
    // place whose x equals its y.
    std::size_t operator()(const Place& p) const { return std::hash<std::uint64_t>()(p.x * 0x9E3779B97F4A7C15ULL ^ p.y); }
  };
  std::size_t corners = 0;
  for (const std::vector<PlanPoint>& f : found) corners += f.size();
  std::unordered_map<Place, std::uint32_t, PlaceHash> index;
  index.reserve(corners / 2 + 16);
  mesh->triangles.reserve(corners);
  auto vertex = [&](const PlanPoint& p) {
    const double x = p.x + 0.0, y = p.y + 0.0;  // -0 as 0
    Place key{0, 0};
    std::memcpy(&key.x, &x, 8);
    std::memcpy(&key.y, &y, 8);
    // Offers the next free index. A place seen before keeps the index it has, so triangles that
    // share a corner share its vertex, and vertices are numbered in the order they first appear.
    const auto [it, added] = index.emplace(key, static_cast<std::uint32_t>(mesh->vertices.size()));
    if (added) mesh->vertices.push_back({x, y});
    return it->second;
  };
  for (const std::vector<PlanPoint>& corners : found) {
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
      mesh->triangles.push_back(vertex(corners[k]));
      mesh->triangles.push_back(vertex(corners[k + 1]));
      mesh->triangles.push_back(vertex(corners[k + 2]));
    }
  }
  if (mesh->triangles.empty()) {
    *error = "the area gives no triangles";
    return false;
  }
  return true;
}

// `ends` lists segments as pairs of points: 0 and 1 are the first segment, 2 and 3 the second. An
// unpaired last point is ignored and a segment of no length is skipped. The segments need not be
// in order along the outline. `polygons` is cleared only once faces have been formed, so earlier
// errors leave it as it was.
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
  // The polygonizer borrows its input, so `noded` stays the owner.
  const GEOSGeometry* input = noded.get();
  Geometry faces = geos.Own(GEOSPolygonize_valid_r(*geos, &input, 1));
  if (faces == nullptr) {
    *error = "cannot form faces from the outline: " + geos.TakeError();
    return false;
  }
  polygons->clear();
  Collect(geos, faces.get(), *polygons);
  // Segments that close no loop form no face, so an outline whose only loop has a gap ends here.
  if (polygons->empty()) {
    *error = "the outline encloses no area";
    return false;
  }
  return true;
}

}  // namespace egressa::cad
