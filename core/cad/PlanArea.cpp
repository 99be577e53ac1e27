#include "cad/PlanArea.h"

#include <geos_c.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "cad/PlaceIndex.h"
#include "cad/TileTriangles.h"
#include "platform/MessageText.h"
#include "platform/Processors.h"

namespace egressa::cad {

namespace {

// One GEOS context for the duration of a call, with its last error message.
class Geos {
 public:
  Geos() : m_handle(GEOS_init_r()) { GEOSContext_setErrorMessageHandler_r(m_handle, &Geos::OnError, this); }
  ~Geos() { GEOS_finish_r(m_handle); }
  Geos(const Geos&) = delete;
  Geos& operator=(const Geos&) = delete;

  GEOSContextHandle_t operator*() const { return m_handle; }
  void SetError(const std::string& message) { m_error = message; }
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

// How many threads share the work of one call: one per processor the process may use, at most four.
std::size_t Workers() { return std::clamp<std::size_t>(ProcessorsAvailable(), 1, 4); }

// Below this many points in all, the work of a call is done on the calling thread: starting threads would cost
// more than it saves (and small drawings, such as the fuzzer's, would start thousands of them).
constexpr std::size_t kThreadedPoints = 4096;

// Runs task(geos, i) once for every i below `count` on up to Workers() threads (one when the work holds fewer than
// kThreadedPoints `points`), each with a GEOS context of its own, each taking the next index when done with one.
// Callers keep what each index gives in a slot of its own, so the result does not depend on which thread took
// which index, nor on how many there were. An exception ends the work and is thrown again here.
template <typename Task>
void ForEachIndex(std::size_t count, std::size_t points, const Task& task) {
  const std::size_t workers = points < kThreadedPoints ? 1 : std::min(Workers(), count);
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> failed(std::max<std::size_t>(workers, 1));
  auto run = [&](std::size_t worker) {
    try {
      Geos geos;
      for (std::size_t i = next++; i < count; i = next++) task(geos, i);
    } catch (...) {
      failed[worker] = std::current_exception();
      next = count;
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(run, w);
    } catch (const std::system_error&) {
      break;  // fewer threads: the ones running, this one included, take the rest
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
}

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

GEOSGeometry* Ring(Geos& geos, const std::vector<PlanPoint>& points);
GEOSGeometry* PolygonOf(Geos& geos, const AreaPolygon& p) {
  GEOSGeometry* shell = Ring(geos, p.outer);
  if (shell == nullptr) return nullptr;
  std::vector<GEOSGeometry*> holes;
  for (const auto& h : p.holes) {
    if (GEOSGeometry* ring = Ring(geos, h)) holes.push_back(ring);
  }
  return GEOSGeom_createPolygon_r(*geos, shell, holes.data(), static_cast<unsigned>(holes.size()));
}

std::string Place(double x, double y) { return "(" + text::MessageNumber(x) + ", " + text::MessageNumber(y) + ")"; }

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

// Checks one closed path's polygon: empty when it is valid, else what is wrong and how to mend it.
std::string Fault(Geos& geos, const PlanPath& path, const GEOSGeometry* polygon) {
  char* reason = nullptr;
  GEOSGeometry* location = nullptr;
  const char valid = GEOSisValidDetail_r(*geos, polygon, 0, &reason, &location);
  std::string fault;
  if (valid == 0) {
    double x = 0, y = 0;
    std::string where = "(?)";
    if (location != nullptr && GEOSGeomGetX_r(*geos, location, &x) == 1 && GEOSGeomGetY_r(*geos, location, &y) == 1)
      where = Place(x, y);
    fault = Describe(path) + " crosses or touches itself at " + where + " (" +
            (reason != nullptr ? reason : "invalid") + "): redraw it as one loop that does not cross itself";
  } else if (valid != 1) {
    fault = "cannot check " + Describe(path) + ": " + geos.TakeError();
  }
  if (reason != nullptr) GEOSFree_r(*geos, reason);
  if (location != nullptr) GEOSGeom_destroy_r(*geos, location);
  return fault;
}

// Closed paths as polygons, each checked (on several threads; each path is read and made by one only);
// `polygons[i]` is null for a path without area. The fault named is that of the first faulty path.
bool MakePolygons(Geos& geos, const std::vector<PlanPath>& paths, std::vector<Geometry>& polygons, AreaResult& result) {
  polygons.clear();
  polygons.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) polygons.push_back(geos.Own(nullptr));
  std::vector<std::string> faults(paths.size());
  std::size_t points = 0;
  for (const PlanPath& path : paths) points += path.points.size();
  ForEachIndex(paths.size(), points, [&](Geos& local, std::size_t i) {
    Geometry polygon = Polygon(local, paths[i].points);
    if (polygon == nullptr) return;
    faults[i] = Fault(local, paths[i], polygon.get());
    polygons[i] = geos.Own(polygon.release());
  });
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!faults[i].empty()) {
      result.error = faults[i];
      return false;
    }
    if (polygons[i] == nullptr) ++result.degenerate;
  }
  return true;
}

struct TreeVisit {
  std::vector<std::size_t>* hits;
};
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
  auto find = [&](std::size_t v) {
    while (group[v] != v) v = group[v] = group[group[v]];
    return v;
  };
  GEOSSTRtree* tree = GEOSSTRtree_create_r(*geos, 10);
  std::size_t points = 0;
  for (std::size_t i = 0; i < n; ++i) {
    GEOSSTRtree_insert_r(*geos, tree, parts[i], reinterpret_cast<void*>(i + 1));
    points += static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, parts[i]), 0));
  }
  std::vector<std::size_t> hits;
  for (std::size_t i = 0; i < n; ++i) {
    hits.clear();
    TreeVisit visit{&hits};
    GEOSSTRtree_query_r(*geos, tree, parts[i], &OnHit, &visit);
    // Small shapes are compared directly; preparing one pays only for large ones.
    const bool large = GEOSGetNumCoordinates_r(*geos, parts[i]) > 64;
    const GEOSPreparedGeometry* prepared = nullptr;
    for (std::size_t j : hits) {
      if (j <= i || find(i) == find(j)) continue;
      if (large && prepared == nullptr) prepared = GEOSPrepare_r(*geos, parts[i]);
      const char meets = prepared != nullptr ? GEOSPreparedIntersects_r(*geos, prepared, parts[j])
                                             : GEOSIntersects_r(*geos, parts[i], parts[j]);
      if (meets == 1) group[find(j)] = find(i);
    }
    if (prepared != nullptr) GEOSPreparedGeom_destroy_r(*geos, prepared);
  }
  GEOSSTRtree_destroy_r(*geos, tree);
  std::map<std::size_t, std::vector<std::size_t>> byRoot;
  for (std::size_t i = 0; i < n; ++i) byRoot[find(i)].push_back(i);
  std::vector<const std::vector<std::size_t>*> groups;
  groups.reserve(byRoot.size());
  for (const auto& [root, members] : byRoot) groups.push_back(&members);
  // Each group merged on its own (on several threads; each part belongs to one group, so no geometry is read by
  // two threads), then the results taken in the groups' order.
  std::vector<GEOSGeometry*> merged(groups.size(), nullptr);
  std::vector<std::string> failures(groups.size());
  ForEachIndex(groups.size(), points, [&](Geos& local, std::size_t g) {
    const std::vector<std::size_t>& members = *groups[g];
    if (members.size() == 1) {
      merged[g] = GEOSGeom_clone_r(*local, parts[members[0]]);
    } else if (members.size() == 2) {
      // Most groups are pairs (a chair pushed against a desk): merged at once, without copies.
      merged[g] = GEOSUnion_r(*local, parts[members[0]], parts[members[1]]);
    } else {
      std::vector<GEOSGeometry*> clones;
      for (std::size_t m : members) clones.push_back(GEOSGeom_clone_r(*local, parts[m]));
      Geometry collection = local.Own(GEOSGeom_createCollection_r(*local, GEOS_GEOMETRYCOLLECTION, clones.data(),
                                                                  static_cast<unsigned>(clones.size())));
      merged[g] = collection == nullptr ? nullptr : GEOSUnaryUnion_r(*local, collection.get());
    }
    if (merged[g] == nullptr) failures[g] = local.TakeError();
  });
  std::vector<GEOSGeometry*> pieces;
  bool failed = false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    GEOSGeometry* m = merged[g];
    if (m == nullptr) {
      if (!failed) geos.SetError(failures[g]);
      failed = true;
      continue;
    }
    if (GEOSGeomTypeId_r(*geos, m) == GEOS_POLYGON) {
      pieces.push_back(m);
      continue;
    }
    Geometry owned = geos.Own(m);
    const int count = GEOSGetNumGeometries_r(*geos, m);
    for (int k = 0; k < count; ++k) {
      const GEOSGeometry* part = GEOSGetGeometryN_r(*geos, m, k);
      if (GEOSGeomTypeId_r(*geos, part) == GEOS_POLYGON) pieces.push_back(GEOSGeom_clone_r(*geos, part));
    }
  }
  Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTIPOLYGON, pieces.data(), static_cast<unsigned>(pieces.size())));
  if (failed) return geos.Own(nullptr);
  return all;
}

}  // namespace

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
    // A repeat counts for nothing (its first drawing stands for it), so its relations are not sought.
    if (polygons[i] == nullptr || duplicate[i]) continue;
    hits.clear();
    TreeVisit visit{&hits};
    GEOSSTRtree_query_r(*geos, tree, polygons[i].get(), &OnHit, &visit);
    std::sort(hits.begin(), hits.end());
    for (std::size_t j : hits) {
      if (j <= i || duplicate[j]) continue;
      // The same points in the same order (a block inserted many times at one place): a repeat, found
      // without the full relation, which costs most for outlines that coincide.
      if (GEOSEqualsExact_r(*geos, polygons[i].get(), polygons[j].get(), 0) == 1) {
        duplicate[j] = true;
        continue;
      }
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
    if (polygons[i] != nullptr && !duplicate[i])
      levels[static_cast<std::size_t>(depth[i])].push_back(polygons[i].get());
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
      if (GEOSGetNumInteriorRings_r(*geos, piece) == 0 && GEOSPreparedContainsProperly_r(*geos, inside, piece) == 1) {
        innerHoles.push_back(Points(geos, GEOSGetExteriorRing_r(*geos, piece)));
        double a = 0;
        GEOSArea_r(*geos, piece, &a);
        innerArea += a;
      } else {
        across.push_back(GEOSGeom_clone_r(*geos, piece));
      }
    }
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
    std::vector<const GEOSPreparedGeometry*> shellPrepared;
    GEOSSTRtree* shellTree = GEOSSTRtree_create_r(*geos, 10);
    for (std::size_t i = 0; i < result.polygons.size(); ++i) {
      shells.push_back(geos.Own(PolygonOf(geos, result.polygons[i])));
      shellPrepared.push_back(shells.back() != nullptr ? GEOSPrepare_r(*geos, shells.back().get()) : nullptr);
      if (shells.back() != nullptr)
        GEOSSTRtree_insert_r(*geos, shellTree, shells.back().get(), reinterpret_cast<void*>(i + 1));
    }
    std::vector<std::size_t> shellHits;
    for (auto& hole : innerHoles) {
      Geometry probe = geos.Own(GEOSGeom_createPointFromXY_r(*geos, hole[0].x, hole[0].y));
      shellHits.clear();
      TreeVisit visit{&shellHits};
      GEOSSTRtree_query_r(*geos, shellTree, probe.get(), &OnHit, &visit);
      std::sort(shellHits.begin(), shellHits.end());
      for (std::size_t i : shellHits) {
        if (shellPrepared[i] != nullptr && GEOSPreparedIntersects_r(*geos, shellPrepared[i], probe.get()) == 1) {
          result.polygons[i].holes.push_back(std::move(hole));
          break;
        }
      }
    }
    for (const GEOSPreparedGeometry* p : shellPrepared) {
      if (p != nullptr) GEOSPreparedGeom_destroy_r(*geos, p);
    }
    GEOSSTRtree_destroy_r(*geos, shellTree);
  }
  if (result.polygons.empty() || !(result.area > 0)) {
    result.polygons.clear();
    result.error = "the area is empty: the obstacles and holes cover every floor outline";
    return result;
  }
  result.ok = true;
  return result;
}

namespace {

// Areas with more points than this are cut into tiles before they are triangulated: the ear clipping of one
// polygon with thousands of holes takes time that grows faster than its size, and small tiles also spread the
// work over the cores. Fewer points make more tiles and more points on the cut lines; on the benchmark's office
// drawing tiles of about 48 points took the least time in all (cutting, rounding and triangles).
constexpr std::size_t kTilePoints = 48;

// The grid's k-th line, as the floor file will hold it: in single precision. The triangles are then formed on the
// very numbers the file holds, so every triangle turns the same way when read back (the grid is at least eight
// single-precision steps at the area's extent, so distinct grid lines stay distinct). Never -0, so equal places
// have equal bits. The float goes through memory: GCC 12 at -O2 drops a double-float-double round trip where
// it pairs two of them into vector instructions.
double GridLine(long long k, double grid) {
  const volatile float single = static_cast<float>(static_cast<double>(k) * grid);
  return static_cast<double>(single) + 0.0;
}

// A coordinate rounded to the grid. Every point of the mesh passes through here or GridLine().
double OnGrid(double v, double grid) { return GridLine(std::llround(v / grid), grid); }

// Rounds a ring's points to the grid and drops the points that then repeat the one before; false when fewer
// than three are left.
bool RoundRing(std::vector<PlanPoint>& ring, double grid) {
  std::size_t kept = 0;
  for (const PlanPoint& p : ring) {
    const PlanPoint q{OnGrid(p.x, grid), OnGrid(p.y, grid)};
    if (kept > 0 && ring[kept - 1].x == q.x && ring[kept - 1].y == q.y) continue;
    ring[kept++] = q;
  }
  while (kept > 1 && ring[kept - 1].x == ring[0].x && ring[kept - 1].y == ring[0].y) --kept;
  ring.resize(kept);
  return kept >= 3;
}

// The polygon rounded to the grid, without rings that rounding leaves with fewer than three points (a hole
// thinner than the grid); false when the outline itself is left so.
bool RoundPolygon(AreaPolygon& polygon, double grid) {
  if (!RoundRing(polygon.outer, grid)) return false;
  std::size_t kept = 0;
  for (std::size_t h = 0; h < polygon.holes.size(); ++h) {
    if (!RoundRing(polygon.holes[h], grid)) continue;
    if (h != kept) polygon.holes[kept] = std::move(polygon.holes[h]);
    ++kept;
  }
  polygon.holes.resize(kept);
  return true;
}

// Lines across [low, high], about `side` apart, each on a multiple of the grid that no point of the polygon
// rounds to (`taken`: the grid indices of its coordinates on this axis, sorted). So no point of the polygon lies
// on a line, before or after rounding, and the only points on a line are those that cutting makes. Each line lies
// within a third of the spacing of its ideal place, where it crosses the fewest holes (`starts` and `ends`: the
// grid index of each hole's first line on this axis and the one past its last, each sorted), and of those places
// the nearest: a hole that no line crosses goes into its tile whole, which costs far less than cutting it with the
// outline (rows of desks leave such gaps).
std::vector<double> CutLines(double low, double high, double side, double grid, const std::vector<long long>& taken,
                             const std::vector<long long>& starts = {}, const std::vector<long long>& ends = {}) {
  std::vector<double> lines;
  const double length = high - low;
  const long long count = static_cast<long long>(std::clamp(std::ceil(length / side), 1.0, 4096.0));
  const long long reach =
      std::max<long long>(1, static_cast<long long>(length / static_cast<double>(count) / grid / 3));
  long long last = std::numeric_limits<long long>::min();
  auto usable = [&](long long at) {
    const double line = GridLine(at, grid);
    return line > low && line < high && !std::binary_search(taken.begin(), taken.end(), at);
  };
  auto below = [](const std::vector<long long>& v, long long at) {  // how many are at most `at`
    return static_cast<long long>(std::upper_bound(v.begin(), v.end(), at) - v.begin());
  };
  for (long long k = 1; k < count; ++k) {
    const long long ideal = std::llround((low + length * static_cast<double>(k) / static_cast<double>(count)) / grid);
    const long long first = std::max(ideal - reach, last + 1), final = ideal + reach;
    if (first > final) continue;
    // Stretches of equal crossings between the holes' ends, each searched from its place nearest the ideal.
    long long best = 0, bestCrossed = 0, bestOff = 0;
    bool found = false;
    long long crossed = below(starts, first) - below(ends, first);
    auto nextStart = std::upper_bound(starts.begin(), starts.end(), first);
    auto nextEnd = std::upper_bound(ends.begin(), ends.end(), first);
    for (long long from = first; from <= final;) {
      long long to = final + 1;  // the stretch is [from, to)
      if (nextStart != starts.end()) to = std::min(to, *nextStart);
      if (nextEnd != ends.end()) to = std::min(to, *nextEnd);
      const long long nearest = std::clamp(ideal, from, to - 1);
      const long long lowerOff = nearest > ideal ? nearest - ideal : ideal - nearest;
      if (!found || crossed < bestCrossed || (crossed == bestCrossed && lowerOff < bestOff)) {
        for (long long step = 0; nearest + step / 2 < to || nearest - step / 2 >= from; ++step) {
          const long long at = step % 2 == 0 ? nearest + step / 2 : nearest - (step + 1) / 2;
          if (at < from || at >= to || !usable(at)) continue;
          const long long off = at > ideal ? at - ideal : ideal - at;
          if (!found || crossed < bestCrossed || (crossed == bestCrossed && off < bestOff)) {
            best = at;
            bestCrossed = crossed;
            bestOff = off;
            found = true;
          }
          break;
        }
      }
      from = to;
      for (; nextStart != starts.end() && *nextStart == from; ++nextStart) ++crossed;
      for (; nextEnd != ends.end() && *nextEnd == from; ++nextEnd) --crossed;
    }
    if (!found) continue;
    lines.push_back(GridLine(best, grid));
    last = best;
  }
  return lines;
}

// The tiling of one polygon of the area: cut lines, the holes that lie within one cell of them (placed whole into
// their tile, never cut), and the tiles.
class PolygonTiles {
 public:
  PolygonTiles(const AreaPolygon& polygon, double grid) : m_polygon(polygon), m_grid(grid) {}

  void Make(Geos& geos) {
    std::size_t points = m_polygon.outer.size();
    for (const auto& hole : m_polygon.holes) points += hole.size();
    if (points <= kTilePoints || m_polygon.outer.size() < 3) {
      m_tiles.push_back(m_polygon);
      return;
    }
    double box[4] = {m_polygon.outer[0].x, m_polygon.outer[0].y, m_polygon.outer[0].x, m_polygon.outer[0].y};
    std::vector<long long> takenX, takenY;
    takenX.reserve(points);
    takenY.reserve(points);
    auto take = [&](const std::vector<PlanPoint>& ring) {
      for (const PlanPoint& p : ring) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
        takenX.push_back(std::llround(p.x / m_grid));
        takenY.push_back(std::llround(p.y / m_grid));
      }
    };
    take(m_polygon.outer);
    std::vector<long long> startsX, endsX, startsY, endsY;  // each hole's grid extent, as CutLines takes it
    for (auto* v : {&startsX, &endsX, &startsY, &endsY}) v->reserve(m_polygon.holes.size());
    for (const auto& hole : m_polygon.holes) {
      const std::size_t from = takenX.size();
      take(hole);
      if (takenX.size() == from) continue;
      const auto [lowX, highX] = std::minmax_element(takenX.begin() + from, takenX.end());
      const auto [lowY, highY] = std::minmax_element(takenY.begin() + from, takenY.end());
      startsX.push_back(*lowX);
      endsX.push_back(*highX + 1);
      startsY.push_back(*lowY);
      endsY.push_back(*highY + 1);
    }
    for (auto* v : {&takenX, &takenY, &startsX, &endsX, &startsY, &endsY}) std::sort(v->begin(), v->end());
    for (auto* taken : {&takenX, &takenY}) taken->erase(std::unique(taken->begin(), taken->end()), taken->end());
    const double width = std::max(box[2] - box[0], m_grid), height = std::max(box[3] - box[1], m_grid);
    const double side = std::sqrt(width * height / std::ceil(static_cast<double>(points) / kTilePoints));
    m_xs = CutLines(box[0], box[2], side, m_grid, takenX, startsX, endsX);
    m_ys = CutLines(box[1], box[3], side, m_grid, takenY, startsY, endsY);
    m_rows = m_ys.size() + 1;
    const std::size_t cells = (m_xs.size() + 1) * m_rows;

    // Holes within one cell wait for their tile; the others are cut with the outline.
    AreaPolygon cut;
    cut.outer = m_polygon.outer;
    std::vector<std::size_t> cellOf(m_polygon.holes.size(), cells);
    std::vector<std::size_t> pointsIn(cells, 0);
    for (std::size_t h = 0; h < m_polygon.holes.size(); ++h) {
      const auto& hole = m_polygon.holes[h];
      double low[2] = {hole[0].x, hole[0].y}, high[2] = {hole[0].x, hole[0].y};
      for (const PlanPoint& p : hole) {
        low[0] = std::min(low[0], p.x);
        low[1] = std::min(low[1], p.y);
        high[0] = std::max(high[0], p.x);
        high[1] = std::max(high[1], p.y);
      }
      const std::size_t i = std::lower_bound(m_xs.begin(), m_xs.end(), low[0]) - m_xs.begin();
      const std::size_t j = std::lower_bound(m_ys.begin(), m_ys.end(), low[1]) - m_ys.begin();
      if ((i == m_xs.size() || high[0] < m_xs[i]) && (j == m_ys.size() || high[1] < m_ys[j])) {
        cellOf[h] = i * m_rows + j;
        pointsIn[cellOf[h]] += hole.size();
      } else {
        cut.holes.push_back(hole);
      }
    }
    // The placed holes by cell (in their order within a cell), and the points they hold over any block of cells.
    m_cellStart.assign(cells + 1, 0);
    for (std::size_t h = 0; h < cellOf.size(); ++h) {
      if (cellOf[h] < cells) ++m_cellStart[cellOf[h] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_placed.resize(m_cellStart[cells]);
    std::vector<std::size_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
    for (std::size_t h = 0; h < cellOf.size(); ++h) {
      if (cellOf[h] < cells) m_placed[fill[cellOf[h]]++] = h;
    }
    m_sums.assign((m_xs.size() + 2) * (m_rows + 1), 0);
    for (std::size_t i = 0; i <= m_xs.size(); ++i) {
      for (std::size_t j = 0; j < m_rows; ++j) {
        m_sums[(i + 1) * (m_rows + 1) + j + 1] = pointsIn[i * m_rows + j] + m_sums[i * (m_rows + 1) + j + 1] +
                                                 m_sums[(i + 1) * (m_rows + 1) + j] - m_sums[i * (m_rows + 1) + j];
      }
    }

    Geometry shape = geos.Own(PolygonOf(geos, cut));
    if (shape == nullptr) return;
    const double margin = std::max(width, height);
    const double outer[4] = {box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin};
    Split(geos, shape.get(), 0, m_xs.size() + 1, 0, m_rows, outer);
  }

  const std::vector<double>& Xs() const { return m_xs; }
  const std::vector<double>& Ys() const { return m_ys; }
  std::vector<AreaPolygon>& Tiles() { return m_tiles; }

 private:
  // The points of the placed holes in columns i0..i1 and rows j0..j1 (ends excluded).
  std::size_t PlacedPoints(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) const {
    const std::size_t r = m_rows + 1;
    return m_sums[i1 * r + j1] - m_sums[i0 * r + j1] - m_sums[i1 * r + j0] + m_sums[i0 * r + j0];
  }

  // Halves `g` along the cut lines until a piece, with the holes placed in its cells, has at most kTilePoints
  // points or is one cell. `box` bounds the block of cells.
  void Split(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1,
             const double box[4]) {
    const std::size_t points = static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, g), 0));
    if (points + PlacedPoints(i0, i1, j0, j1) <= kTilePoints || (i1 - i0 <= 1 && j1 - j0 <= 1)) {
      Leaf(geos, g, i0, i1, j0, j1);
      return;
    }
    const bool across = i1 - i0 >= j1 - j0;  // cut along x (a vertical line)
    const std::size_t mid = across ? (i0 + i1) / 2 : (j0 + j1) / 2;
    const double cut = across ? m_xs[mid - 1] : m_ys[mid - 1];
    double low[4] = {box[0], box[1], box[2], box[3]}, high[4] = {box[0], box[1], box[2], box[3]};
    (across ? low[2] : low[3]) = cut;
    (across ? high[0] : high[1]) = cut;
    for (const double* half : {low, high}) {
      Geometry piece = geos.Own(GEOSClipByRect_r(*geos, g, half[0], half[1], half[2], half[3]));
      if (piece == nullptr) throw std::runtime_error(geos.TakeError());
      if (GEOSisEmpty_r(*geos, piece.get()) == 1) continue;
      const bool first = half == low;
      if (across) {
        Split(geos, piece.get(), first ? i0 : mid, first ? mid : i1, j0, j1, half);
      } else {
        Split(geos, piece.get(), i0, i1, first ? j0 : mid, first ? mid : j1, half);
      }
    }
  }

  // A finished piece of the outline: its polygons, each with the placed holes that lie in it.
  void Leaf(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) {
    const std::size_t first = m_tiles.size();
    Collect(geos, g, m_tiles);
    std::vector<std::size_t> holes;
    for (std::size_t i = i0; i < i1; ++i) {
      for (std::size_t j = j0; j < j1; ++j) {
        const std::size_t c = i * m_rows + j;
        holes.insert(holes.end(), m_placed.begin() + m_cellStart[c], m_placed.begin() + m_cellStart[c + 1]);
      }
    }
    if (holes.empty() || m_tiles.size() == first) return;
    if (m_tiles.size() == first + 1) {
      for (std::size_t h : holes) m_tiles[first].holes.push_back(m_polygon.holes[h]);
      return;
    }
    // Several polygons: each hole goes to the one whose outline holds it (it lies wholly inside exactly one).
    std::vector<Geometry> outlines;
    std::vector<const GEOSPreparedGeometry*> prepared;
    for (std::size_t t = first; t < m_tiles.size(); ++t) {
      AreaPolygon outline;
      outline.outer = m_tiles[t].outer;
      outlines.push_back(geos.Own(PolygonOf(geos, outline)));
      prepared.push_back(outlines.back() != nullptr ? GEOSPrepare_r(*geos, outlines.back().get()) : nullptr);
    }
    for (std::size_t h : holes) {
      AreaPolygon hole;
      hole.outer = m_polygon.holes[h];
      Geometry probe = geos.Own(PolygonOf(geos, hole));
      std::size_t owner = 0;
      for (std::size_t t = 0; t < prepared.size() && probe != nullptr; ++t) {
        if (prepared[t] != nullptr && GEOSPreparedContains_r(*geos, prepared[t], probe.get()) == 1) {
          owner = t;
          break;
        }
      }
      m_tiles[first + owner].holes.push_back(m_polygon.holes[h]);
    }
    for (const GEOSPreparedGeometry* p : prepared) {
      if (p != nullptr) GEOSPreparedGeom_destroy_r(*geos, p);
    }
  }

  const AreaPolygon& m_polygon;
  const double m_grid;
  std::vector<double> m_xs, m_ys;
  std::size_t m_rows = 1;
  std::vector<std::size_t> m_cellStart, m_placed, m_sums;
  std::vector<AreaPolygon> m_tiles;
};

// Rounds a tile to the grid. Rounding can spoil a tile where its features are narrower than the grid; such a tile
// is snapped by GEOS's noding instead, which keeps it valid, then put on the grid's own numbers.
void RoundTile(Geos& geos, AreaPolygon& tile, double grid, std::vector<AreaPolygon>& extra) {
  AreaPolygon rounded = tile;
  if (RoundPolygon(rounded, grid)) {
    Geometry check = geos.Own(PolygonOf(geos, rounded));
    if (check != nullptr && GEOSisValid_r(*geos, check.get()) == 1) {
      tile = std::move(rounded);
      return;
    }
  }
  Geometry original = geos.Own(PolygonOf(geos, tile));
  std::vector<AreaPolygon> snapped;
  if (original != nullptr) {
    Geometry fixed = geos.Own(GEOSGeom_setPrecision_r(*geos, original.get(), grid, 0));
    if (fixed == nullptr) {
      throw std::runtime_error("cannot snap the area to a grid of " + text::MessageNumber(grid) + ": " +
                               geos.TakeError());
    }
    Collect(geos, fixed.get(), snapped);
  }
  tile = AreaPolygon();
  for (AreaPolygon& piece : snapped) {
    if (!RoundPolygon(piece, grid)) continue;
    if (tile.outer.empty()) {
      tile = std::move(piece);
    } else {
      extra.push_back(std::move(piece));
    }
  }
}

// Adds to each ring, on its edges that run along a cut line, the points of other pieces on that line between the
// edge's ends: then neighbouring tiles share every point of their common edges and no edge ends in the middle of
// another.
void JoinTileEdges(AreaPolygon* begin, AreaPolygon* end, const std::vector<double>& xs, const std::vector<double>& ys) {
  std::map<double, std::vector<double>> onX, onY;  // line -> the other coordinate of the points on it
  for (double x : xs) onX[x];
  for (double y : ys) onY[y];
  auto gather = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) {
      if (auto it = onX.find(p.x); it != onX.end()) it->second.push_back(p.y);
      if (auto it = onY.find(p.y); it != onY.end()) it->second.push_back(p.x);
    }
  };
  for (const AreaPolygon* piece = begin; piece != end; ++piece) {
    gather(piece->outer);
    for (const auto& hole : piece->holes) gather(hole);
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
      auto first = std::upper_bound(values->begin(), values->end(), lo);
      auto last = std::lower_bound(values->begin(), values->end(), hi);
      if (!(lo < hi) || first >= last) continue;
      std::vector<double> between(first, last);
      if (from > to) std::reverse(between.begin(), between.end());
      for (double v : between) filled.push_back(alongX ? PlanPoint{v, a.y} : PlanPoint{a.x, v});
    }
    ring = std::move(filled);
  };
  for (AreaPolygon* piece = begin; piece != end; ++piece) {
    fill(piece->outer);
    for (auto& hole : piece->holes) fill(hole);
  }
}

// The triangles of one tile, three corners each, appended to `out`. Where the ear clipping gives up, the tile
// is halved across its longer side along a grid line through none of its points, the halves are rounded to the
// grid (both get the same points on the line), and each half is tried again, at most six times deep; `halved`
// is then set. Halving puts points on the tile's own edges that the tiles beside it lack (SplitAtTJunctions
// mends that once the mesh is whole).
bool TrianglesOf(Geos& geos, const AreaPolygon& tile, double grid, int depth, std::vector<PlanPoint>& out,
                 std::string* error, bool* halved) {
  if (TileTriangles(tile, &out, error)) return true;
  *halved = true;
  Geometry polygon = geos.Own(PolygonOf(geos, tile));
  double box[4];
  if (depth >= 6 || polygon == nullptr || GEOSGeom_getXMin_r(*geos, polygon.get(), &box[0]) != 1 ||
      GEOSGeom_getYMin_r(*geos, polygon.get(), &box[1]) != 1 ||
      GEOSGeom_getXMax_r(*geos, polygon.get(), &box[2]) != 1 ||
      GEOSGeom_getYMax_r(*geos, polygon.get(), &box[3]) != 1) {
    return false;
  }
  const bool across = box[2] - box[0] >= box[3] - box[1];
  std::vector<long long> taken;
  auto take = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) taken.push_back(std::llround((across ? p.x : p.y) / grid));
  };
  take(tile.outer);
  for (const auto& hole : tile.holes) take(hole);
  std::sort(taken.begin(), taken.end());
  const std::vector<double> cut = across ? CutLines(box[0], box[2], (box[2] - box[0]) / 2, grid, taken)
                                         : CutLines(box[1], box[3], (box[3] - box[1]) / 2, grid, taken);
  if (cut.empty()) return false;
  std::vector<AreaPolygon> parts;
  for (int half = 0; half < 2; ++half) {
    double r[4] = {box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1};
    r[across ? (half == 0 ? 2 : 0) : (half == 0 ? 3 : 1)] = cut[0];
    Geometry piece = geos.Own(GEOSClipByRect_r(*geos, polygon.get(), r[0], r[1], r[2], r[3]));
    if (piece == nullptr) return false;
    Collect(geos, piece.get(), parts);
  }
  std::size_t kept = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!RoundPolygon(parts[p], grid)) continue;
    if (p != kept) parts[kept] = std::move(parts[p]);
    ++kept;
  }
  parts.resize(kept);
  JoinTileEdges(parts.data(), parts.data() + parts.size(), across ? cut : std::vector<double>(),
                across ? std::vector<double>() : cut);
  for (const AreaPolygon& part : parts) {
    if (!TrianglesOf(geos, part, grid, depth + 1, out, error, halved)) return false;
  }
  return true;
}

// A tile's triangles over its own places: the global mesh then looks each place up once.
struct TileMesh {
  std::vector<PlanPoint> places;
  std::vector<std::uint32_t> corners;
  std::string failure;
  bool halved = false;  // see TrianglesOf
};

// Splits every triangle that has a vertex of the mesh inside one of its edges (a T-junction) into a fan from the
// opposite corner, so that triangles meet edge to edge. Such vertices come from halving a tile (TrianglesOf)
// and lie on lines along the axes, so only the edges along the axes are looked at. The split triangles keep
// their turn (the points inside an edge lie on it exactly) and their place in the order.
void SplitAtTJunctions(AreaMesh& mesh) {
  const std::vector<PlanPoint>& v = mesh.vertices;
  std::vector<std::uint32_t> byX(v.size());
  std::iota(byX.begin(), byX.end(), 0u);
  std::vector<std::uint32_t> byY = byX;
  std::sort(byX.begin(), byX.end(),
            [&](std::uint32_t a, std::uint32_t b) { return v[a].x < v[b].x || (v[a].x == v[b].x && v[a].y < v[b].y); });
  std::sort(byY.begin(), byY.end(),
            [&](std::uint32_t a, std::uint32_t b) { return v[a].y < v[b].y || (v[a].y == v[b].y && v[a].x < v[b].x); });
  // The vertices strictly inside the edge from a to b, in order from a; empty unless the edge runs along an axis.
  std::vector<std::uint32_t> inside;
  auto within = [&](std::uint32_t a, std::uint32_t b) {
    inside.clear();
    const PlanPoint p = v[a], q = v[b];
    const bool vertical = p.x == q.x;
    if (!vertical && p.y != q.y) return;
    const std::vector<std::uint32_t>& order = vertical ? byX : byY;
    // Points compared along the line's axis first, then across it.
    auto less = [&](const PlanPoint& s, const PlanPoint& t) {
      return vertical ? (s.x < t.x || (s.x == t.x && s.y < t.y)) : (s.y < t.y || (s.y == t.y && s.x < t.x));
    };
    const PlanPoint low = less(p, q) ? p : q, high = less(p, q) ? q : p;
    auto first = std::upper_bound(order.begin(), order.end(), low,
                                  [&](const PlanPoint& s, std::uint32_t t) { return less(s, v[t]); });
    auto last = std::lower_bound(order.begin(), order.end(), high,
                                 [&](std::uint32_t t, const PlanPoint& s) { return less(v[t], s); });
    if (first >= last) return;
    inside.assign(first, last);
    if (less(q, p)) std::reverse(inside.begin(), inside.end());
  };
  std::vector<std::uint32_t> split;
  split.reserve(mesh.triangles.size() + mesh.triangles.size() / 8);
  std::vector<std::uint32_t> pending;
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    // Each piece is looked at again (another of its edges may hold vertices); pieces go out in fan order.
    pending.assign({mesh.triangles[t + 2], mesh.triangles[t + 1], mesh.triangles[t]});
    while (!pending.empty()) {
      const std::uint32_t c[3] = {pending[pending.size() - 1], pending[pending.size() - 2],
                                  pending[pending.size() - 3]};
      pending.resize(pending.size() - 3);
      bool whole = true;
      for (int k = 0; k < 3 && whole; ++k) {
        const std::uint32_t a = c[k], b = c[(k + 1) % 3], opposite = c[(k + 2) % 3];
        within(a, b);
        if (inside.empty()) continue;
        whole = false;
        // The fan a, inside..., b around `opposite`, pushed last piece first so that the first comes out first.
        std::vector<std::uint32_t> chain{a};
        chain.insert(chain.end(), inside.begin(), inside.end());
        chain.push_back(b);
        for (std::size_t i = chain.size() - 1; i > 0; --i)
          pending.insert(pending.end(), {opposite, chain[i], chain[i - 1]});
      }
      if (whole) split.insert(split.end(), c, c + 3);
    }
  }
  mesh.triangles = std::move(split);
}

}  // namespace

namespace {

bool Triangulate(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error) {
  // Each polygon of the area cut into tiles (the polygons on several threads).
  std::vector<std::unique_ptr<PolygonTiles>> tilings;
  tilings.reserve(polygons.size());
  for (const AreaPolygon& p : polygons) tilings.push_back(std::make_unique<PolygonTiles>(p, grid));
  std::size_t points = 0;
  for (const AreaPolygon& p : polygons) {
    points += p.outer.size();
    for (const auto& hole : p.holes) points += hole.size();
  }
  ForEachIndex(tilings.size(), points, [&](Geos& geos, std::size_t i) { tilings[i]->Make(geos); });

  // Every tile rounded to the grid (snapped where rounding would spoil it), then the tiles of each polygon made
  // to share the points on their common edges.
  std::vector<std::pair<std::size_t, std::size_t>> tileAt;  // (polygon, tile)
  for (std::size_t i = 0; i < tilings.size(); ++i) {
    for (std::size_t t = 0; t < tilings[i]->Tiles().size(); ++t) tileAt.emplace_back(i, t);
  }
  std::vector<std::vector<AreaPolygon>> extra(tileAt.size());
  ForEachIndex(tileAt.size(), points, [&](Geos& geos, std::size_t k) {
    RoundTile(geos, tilings[tileAt[k].first]->Tiles()[tileAt[k].second], grid, extra[k]);
  });
  std::vector<AreaPolygon> pieces;
  pieces.reserve(tileAt.size());
  std::vector<std::size_t> firstPiece;  // of each polygon, then the end
  for (std::size_t i = 0, k = 0; i < tilings.size(); ++i) {
    firstPiece.push_back(pieces.size());
    for (AreaPolygon& tile : tilings[i]->Tiles()) {
      if (!tile.outer.empty()) pieces.push_back(std::move(tile));
      for (AreaPolygon& more : extra[k]) pieces.push_back(std::move(more));
      ++k;
    }
  }
  firstPiece.push_back(pieces.size());
  ForEachIndex(tilings.size(), points, [&](Geos&, std::size_t i) {
    if (tilings[i]->Xs().empty() && tilings[i]->Ys().empty()) return;
    JoinTileEdges(pieces.data() + firstPiece[i], pieces.data() + firstPiece[i + 1], tilings[i]->Xs(), tilings[i]->Ys());
  });
  tilings.clear();

  // The tiles' triangles, each tile over its own places.
  std::vector<TileMesh> found(pieces.size());
  ForEachIndex(pieces.size(), points, [&](Geos& geos, std::size_t i) {
    std::vector<PlanPoint> corners;
    std::string why;
    if (!TrianglesOf(geos, pieces[i], grid, 0, corners, &why, &found[i].halved)) {
      found[i].failure = "cannot triangulate the area near " + Place(pieces[i].outer[0].x, pieces[i].outer[0].y) +
                         ": " + (why.empty() ? geos.TakeError() : why);
      return;
    }
    PlaceIndex local(&found[i].places, corners.size() / 2);
    found[i].corners.reserve(corners.size());
    for (const PlanPoint& c : corners) found[i].corners.push_back(local.Of(c));
  });
  for (const TileMesh& tile : found) {
    if (!tile.failure.empty()) {
      *error = tile.failure;
      return false;
    }
  }

  // One vertex per place, numbered in the order the tiles' triangles reach them.
  mesh->vertices.clear();
  mesh->triangles.clear();
  std::size_t places = 0, corners = 0;
  for (const TileMesh& tile : found) {
    places += tile.places.size();
    corners += tile.corners.size();
  }
  mesh->vertices.reserve(places);
  mesh->triangles.reserve(corners);
  PlaceIndex index(&mesh->vertices, places);
  std::vector<std::uint32_t> global;
  for (const TileMesh& tile : found) {
    global.clear();
    for (const PlanPoint& p : tile.places) global.push_back(index.Of(p));
    for (std::uint32_t c : tile.corners) mesh->triangles.push_back(global[c]);
  }
  if (std::any_of(found.begin(), found.end(), [](const TileMesh& tile) { return tile.halved; })) {
    SplitAtTJunctions(*mesh);
  }
  if (mesh->triangles.empty()) {
    *error = "the area gives no triangles";
    return false;
  }
  return true;
}

}  // namespace

bool TriangulateArea(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error) {
  try {
    return Triangulate(polygons, grid, mesh, error);
  } catch (const std::bad_alloc&) {
    *error = "there is not enough memory to triangulate the area";
  } catch (const std::exception& e) {
    *error = std::string("cannot triangulate the area: ") + e.what();
  }
  return false;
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
