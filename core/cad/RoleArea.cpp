#include "cad/RoleArea.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "cad/detail/Cancel.h"
#include "cad/detail/Geos.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

// A GEOS failure, carried to the one place that turns it into the result's error.
struct Failed {
  std::string what;
};

class Work {
 public:
  explicit Work(const RoleAreaOptions& options) : m_options(options), m_geos(options.cancel) {}

  RoleAreaResult Run(const RolePaths& paths);

 private:
  Geometry Own(GEOSGeometry* g) const { return m_geos.Own(g); }
  Geometry Must(GEOSGeometry* g, const char* step) {
    if (g == nullptr) throw Failed{std::string(step) + ": " + m_geos.TakeError()};
    return Own(g);
  }
  Geometry Empty() { return Must(GEOSGeom_createEmptyPolygon_r(*m_geos), "an empty area"); }
  Prepared Prepare(const GEOSGeometry* g) const { return m_geos.Prepare(g); }

  // ---- shapes ----
  Geometry Line(const std::vector<PlanPoint>& points, bool closed);
  Geometry RingPolygon(const std::vector<PlanPoint>& points);
  std::vector<Geometry> Repaired(const RolePath& path, std::vector<OutlineFault>& faults, std::size_t* degenerate);
  Geometry Collection(std::vector<Geometry>& parts, int type);
  Geometry Union(std::vector<Geometry>& parts);
  Geometry Fill(const GEOSGeometry* g);
  double Area(const GEOSGeometry* g);
  std::vector<const GEOSGeometry*> Parts(const GEOSGeometry* g);
  std::vector<PlanPoint> Points(const GEOSGeometry* ring);
  void Collect(const GEOSGeometry* g, std::vector<AreaPolygon>& out);
  Geometry FromPolygons(const std::vector<AreaPolygon>& polygons);

  // ---- the arrangement of lines ----
  struct Faces {
    std::vector<Geometry> faces;
    Geometry noded;
  };
  // `names`: the layer and entity of each open line, for OpenPieces (or empty).
  Faces Arrange(std::vector<std::vector<PlanPoint>> openLines, std::vector<Geometry> fixedLines, OpenPieces* open,
                const std::vector<const PlanPath*>& names = {});
  bool Thin(const GEOSGeometry* face);
  std::vector<int> HoleDepths(const std::vector<Geometry>& faces);

  // ---- the roles ----
  Geometry FloorRegion(const std::vector<RolePath>& floor, const std::vector<RolePath>& doors, RoleAreaResult& result);
  Geometry Walls(const std::vector<RolePath>& walls, RoleAreaResult& result);
  Geometry Obstacles(const std::vector<RolePath>& obstacles, RoleAreaResult& result);
  Geometry EnclosedByWalls(const GEOSGeometry* walls, double doorWidth);
  Geometry NestedOutlines(std::vector<PlanPath> rings, std::size_t* duplicates, std::size_t* degenerate);

  const RoleAreaOptions& m_options;
  Geos m_geos;
  double m_grid = 0;  // the precision lines are noded at
};

Geometry Work::Line(const std::vector<PlanPoint>& points, bool closed) {
  std::vector<double> xy;
  xy.reserve((points.size() + 1) * 2);
  for (const PlanPoint& p : points) {
    if (!xy.empty() && xy[xy.size() - 2] == p.x && xy.back() == p.y) continue;
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  if (closed && xy.size() >= 4 && (xy[0] != xy[xy.size() - 2] || xy[1] != xy.back())) {
    xy.push_back(xy[0]);
    xy.push_back(xy[1]);
  }
  if (xy.size() < 4) return Own(nullptr);
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*m_geos, xy.data(), xy.size() / 2, 0, 0);
  if (seq == nullptr) return Own(nullptr);
  return Own(GEOSGeom_createLineString_r(*m_geos, seq));
}

Geometry Work::RingPolygon(const std::vector<PlanPoint>& points) {
  std::vector<double> xy;
  xy.reserve((points.size() + 1) * 2);
  for (const PlanPoint& p : points) {
    if (!xy.empty() && xy[xy.size() - 2] == p.x && xy.back() == p.y) continue;
    xy.push_back(p.x);
    xy.push_back(p.y);
  }
  while (xy.size() >= 4 && xy[0] == xy[xy.size() - 2] && xy[1] == xy.back()) xy.resize(xy.size() - 2);
  if (xy.size() < 6) return Own(nullptr);
  xy.push_back(xy[0]);
  xy.push_back(xy[1]);
  GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*m_geos, xy.data(), xy.size() / 2, 0, 0);
  if (seq == nullptr) return Own(nullptr);
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(*m_geos, seq);
  if (ring == nullptr) return Own(nullptr);
  return Own(GEOSGeom_createPolygon_r(*m_geos, ring, nullptr, 0));
}

double Work::Area(const GEOSGeometry* g) {
  double a = 0;
  if (g == nullptr || GEOSArea_r(*m_geos, g, &a) != 1) return 0;
  return a;
}

std::vector<const GEOSGeometry*> Work::Parts(const GEOSGeometry* g) {
  std::vector<const GEOSGeometry*> parts;
  if (g == nullptr || GEOSisEmpty_r(*m_geos, g) == 1) return parts;
  const int type = GEOSGeomTypeId_r(*m_geos, g);
  if (type == GEOS_POLYGON) {
    parts.push_back(g);
  } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
    const int n = GEOSGetNumGeometries_r(*m_geos, g);
    for (int i = 0; i < n; ++i) {
      for (const GEOSGeometry* p : Parts(GEOSGetGeometryN_r(*m_geos, g, i))) parts.push_back(p);
    }
  }
  return parts;
}

std::vector<PlanPoint> Work::Points(const GEOSGeometry* ring) {
  std::vector<PlanPoint> points;
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*m_geos, ring);
  unsigned int size = 0;
  if (seq == nullptr || GEOSCoordSeq_getSize_r(*m_geos, seq, &size) != 1 || size == 0) return points;
  std::vector<double> xy(static_cast<std::size_t>(size) * 2);
  if (GEOSCoordSeq_copyToBuffer_r(*m_geos, seq, xy.data(), 0, 0) != 1) return points;
  points.reserve(size);
  for (unsigned int i = 0; i + 1 < size; ++i) points.push_back({xy[2 * i], xy[2 * i + 1]});
  return points;
}

void Work::Collect(const GEOSGeometry* g, std::vector<AreaPolygon>& out) {
  for (const GEOSGeometry* p : Parts(g)) {
    AreaPolygon polygon;
    polygon.outer = Points(GEOSGetExteriorRing_r(*m_geos, p));
    if (polygon.outer.size() < 3) continue;
    const int holes = GEOSGetNumInteriorRings_r(*m_geos, p);
    for (int i = 0; i < holes; ++i) polygon.holes.push_back(Points(GEOSGetInteriorRingN_r(*m_geos, p, i)));
    out.push_back(std::move(polygon));
  }
}

Geometry Work::FromPolygons(const std::vector<AreaPolygon>& polygons) {
  std::vector<Geometry> parts;
  for (const AreaPolygon& p : polygons) {
    Geometry shell = RingPolygon(p.outer);
    if (shell == nullptr) continue;
    std::vector<Geometry> holes;
    for (const auto& h : p.holes) {
      if (Geometry hole = RingPolygon(h)) holes.push_back(std::move(hole));
    }
    if (holes.empty()) {
      parts.push_back(std::move(shell));
    } else {
      Geometry cut = Union(holes);
      parts.push_back(Must(GEOSDifference_r(*m_geos, shell.get(), cut.get()), "cutting the holes"));
    }
  }
  return Union(parts);
}

Geometry Work::Collection(std::vector<Geometry>& parts, int type) {
  std::vector<GEOSGeometry*> raw;
  raw.reserve(parts.size());
  for (Geometry& g : parts) {
    if (g != nullptr) raw.push_back(g.release());
  }
  parts.clear();
  return Must(GEOSGeom_createCollection_r(*m_geos, type, raw.data(), static_cast<unsigned>(raw.size())),
              "gathering the shapes");
}

Geometry Work::Union(std::vector<Geometry>& parts) {
  if (parts.empty()) return Empty();
  if (parts.size() == 1) {
    Geometry one = std::move(parts[0]);
    parts.clear();
    return one;
  }
  Geometry all = Collection(parts, GEOS_GEOMETRYCOLLECTION);
  return Must(GEOSUnaryUnion_r(*m_geos, all.get()), "merging the shapes");
}

// The polygons of `g` without their holes, merged.
Geometry Work::Fill(const GEOSGeometry* g) {
  std::vector<Geometry> shells;
  for (const GEOSGeometry* p : Parts(g)) {
    Geometry ring = Must(GEOSGeom_clone_r(*m_geos, GEOSGetExteriorRing_r(*m_geos, p)), "taking an outline");
    GEOSGeometry* shell = GEOSGeom_createPolygon_r(*m_geos, ring.release(), nullptr, 0);
    shells.push_back(Must(shell, "filling an outline"));
  }
  return Union(shells);
}

// A closed path as the valid polygons it stands for: as it is, or made valid; none when it has no area. What was
// wrong is recorded.
std::vector<Geometry> Work::Repaired(const RolePath& role, std::vector<OutlineFault>& faults, std::size_t* degenerate) {
  std::vector<Geometry> out;
  const PlanPath& path = role.path;
  auto fault = [&](double x, double y, std::string what, bool repaired) {
    faults.push_back(OutlineFault{path.layer, path.source, x, y, std::move(what), repaired});
  };
  Geometry polygon = RingPolygon(path.points);
  if (polygon == nullptr) {
    ++*degenerate;
    if (!path.points.empty()) fault(path.points[0].x, path.points[0].y, "has no area", false);
    return out;
  }
  const Validity validity = CheckValidity(m_geos, polygon.get());
  const std::string why = validity.reason.empty() ? std::string("is not a valid outline") : validity.reason;
  double x = path.points[0].x, y = path.points[0].y;
  if (validity.where) {
    x = validity.where->first;
    y = validity.where->second;
  }
  if (validity.state == Validity::kValid) {
    if (Area(polygon.get()) > 0) {
      out.push_back(std::move(polygon));
    } else {
      ++*degenerate;
      fault(x, y, "has no area", false);
    }
    return out;
  }
  Geometry made = Own(GEOSMakeValid_r(*m_geos, polygon.get()));
  std::vector<const GEOSGeometry*> parts = Parts(made.get());
  double area = 0;
  for (const GEOSGeometry* p : parts) area += Area(p);
  if (parts.empty() || !(area > 0)) {
    fault(x, y, why + " and has no area once mended", false);
    return out;
  }
  for (const GEOSGeometry* p : parts) out.push_back(Must(GEOSGeom_clone_r(*m_geos, p), "keeping a mended outline"));
  fault(x, y, why, true);
  return out;
}

// Closed outlines nested even-odd as floor outlines nest (PlanArea.h); when two of different depths cross, which
// side they enclose is unclear, and they are merged instead.
Geometry Work::NestedOutlines(std::vector<PlanPath> rings, std::size_t* duplicates, std::size_t* degenerate) {
  if (rings.empty()) return Empty();
  AreaResult nested = BuildArea(rings, {}, m_options.cancel);
  if (duplicates != nullptr) *duplicates += nested.duplicates;
  if (degenerate != nullptr) *degenerate += nested.degenerate;
  if (nested.ok) return FromPolygons(nested.polygons);
  std::vector<Geometry> all;
  for (const PlanPath& ring : rings) {
    if (Geometry p = RingPolygon(ring.points)) {
      if (GEOSisValid_r(*m_geos, p.get()) == 1) all.push_back(std::move(p));
    }
  }
  return Union(all);
}

// Lines as a planar arrangement: open ends within the join tolerance of another line moved onto it, everything
// noded, then the faces. `fixedLines` take part as they are (the outlines of wall material, say).
Work::Faces Work::Arrange(std::vector<std::vector<PlanPoint>> openLines, std::vector<Geometry> fixedLines,
                          OpenPieces* open, const std::vector<const PlanPath*>& names) {
  const double join = m_options.join;
  std::vector<Geometry> lines;
  lines.reserve(openLines.size() + fixedLines.size());
  for (auto& points : openLines) {
    // A chain whose ends meet within the tolerance closes on itself.
    if (points.size() >= 3 &&
        std::hypot(points.front().x - points.back().x, points.front().y - points.back().y) <= join)
      points.back() = points.front();
    lines.push_back(Line(points, false));
  }
  const std::size_t openCount = lines.size();
  for (Geometry& g : fixedLines) lines.push_back(std::move(g));

  // Each open end near another line moves onto the nearest point of it.
  std::unique_ptr<GEOSSTRtree, TreeDeleter> tree(GEOSSTRtree_create_r(*m_geos, 10), TreeDeleter{*m_geos});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != nullptr) GEOSSTRtree_insert_r(*m_geos, tree.get(), lines[i].get(), reinterpret_cast<void*>(i + 1));
  }
  struct Hits {
    std::vector<std::size_t> found;
  };
  auto visit = [](void* item, void* data) {
    static_cast<Hits*>(data)->found.push_back(reinterpret_cast<std::size_t>(item) - 1);
  };
  std::vector<std::pair<std::size_t, int>> freeEnds;  // (line, 0 start / 1 end) not joined
  for (std::size_t i = 0; i < openCount; ++i) {
    m_geos.CheckCancel();
    std::vector<PlanPoint>& points = openLines[i];
    if (lines[i] == nullptr || points.size() < 2) continue;
    if (points.size() >= 3 && points.front().x == points.back().x && points.front().y == points.back().y) continue;
    if (!(join > 0)) {
      freeEnds.emplace_back(i, 0);
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      PlanPoint& end = side == 0 ? points.front() : points.back();
      Geometry probe = Must(GEOSGeom_createRectangle_r(*m_geos, end.x - join, end.y - join, end.x + join, end.y + join),
                            "a search box");
      Geometry at = Must(GEOSGeom_createPointFromXY_r(*m_geos, end.x, end.y), "a point");
      Hits hits;
      GEOSSTRtree_query_r(*m_geos, tree.get(), probe.get(), visit, &hits);
      std::sort(hits.found.begin(), hits.found.end());
      double best = join;
      std::size_t nearest = lines.size();
      for (std::size_t k : hits.found) {
        if (k == i) continue;
        double d = 0;
        if (GEOSDistance_r(*m_geos, at.get(), lines[k].get(), &d) == 1 && d <= best) {
          if (d < best || nearest == lines.size()) nearest = k;
          best = d;
        }
      }
      if (nearest == lines.size()) {
        freeEnds.emplace_back(i, side);
        continue;
      }
      if (best > 0) {
        GEOSCoordSequence* pair = GEOSNearestPoints_r(*m_geos, lines[nearest].get(), at.get());
        if (pair != nullptr) {
          double x = end.x, y = end.y;
          GEOSCoordSeq_getXY_r(*m_geos, pair, 0, &x, &y);
          GEOSCoordSeq_destroy_r(*m_geos, pair);
          end = PlanPoint{x, y};
        }
      }
    }
  }
  for (std::size_t i = 0; i < openCount; ++i) {
    if (lines[i] != nullptr) lines[i] = Line(openLines[i], false);
  }
  tree.reset();

  Faces out;
  std::vector<Geometry> kept;
  for (Geometry& g : lines) {
    if (g != nullptr) kept.push_back(std::move(g));
  }
  if (kept.empty()) {
    out.noded = Empty();
    return out;
  }
  Geometry all = Collection(kept, GEOS_GEOMETRYCOLLECTION);
  out.noded = Must(m_grid > 0 ? GEOSUnaryUnionPrec_r(*m_geos, all.get(), m_grid) : GEOSUnaryUnion_r(*m_geos, all.get()),
                   "noding the lines");
  GEOSGeometry* cuts = nullptr;
  GEOSGeometry* dangles = nullptr;
  GEOSGeometry* invalid = nullptr;
  Geometry faces = Must(GEOSPolygonize_full_r(*m_geos, out.noded.get(), &cuts, &dangles, &invalid), "forming faces");
  Own(cuts);
  Own(dangles);
  Own(invalid);
  for (const GEOSGeometry* p : Parts(faces.get())) {
    if (Area(p) > 0) out.faces.push_back(Must(GEOSGeom_clone_r(*m_geos, p), "keeping a face"));
  }

  // The open pieces that closed nothing, and the nearest gap that joining would close.
  if (open != nullptr) {
    std::vector<Geometry> faceLines;
    for (const Geometry& f : out.faces) faceLines.push_back(Must(GEOSBoundary_r(*m_geos, f.get()), "a face's outline"));
    Geometry bounds = Union(faceLines);
    const Prepared boundary = Prepare(bounds.get());
    auto counted = [&](std::size_t i) { return names.empty() || (i < names.size() && names[i] != nullptr); };
    for (std::size_t i = 0; i < openCount; ++i) {
      const std::vector<PlanPoint>& points = openLines[i];
      if (points.size() < 2 || !counted(i)) continue;
      const PlanPoint mid = points[points.size() / 2 - (points.size() % 2 == 0 ? 1 : 0)];
      const PlanPoint next = points[std::min(points.size() - 1, points.size() / 2)];
      Geometry probe =
          Must(GEOSGeom_createPointFromXY_r(*m_geos, (mid.x + next.x) / 2, (mid.y + next.y) / 2), "a point");
      double d = 0;
      if (bounds != nullptr && GEOSisEmpty_r(*m_geos, bounds.get()) != 1 &&
          GEOSDistance_r(*m_geos, probe.get(), bounds.get(), &d) == 1 && d <= std::max(m_grid * 4, 1e-9)) {
        continue;  // it bounds a face
      }
      ++open->count;
    }
    for (const auto& [i, side] : freeEnds) {
      if (!counted(i)) continue;
      const std::vector<PlanPoint>& points = openLines[i];
      const PlanPoint& end = side == 0 ? points.front() : points.back();
      const PlanPoint& other = side == 0 ? points.back() : points.front();
      // Closing the chain on itself gives an outline when it has some breadth.
      double gap = std::hypot(end.x - other.x, end.y - other.y);
      Geometry closedChain = RingPolygon(points);
      if (points.size() < 3 || closedChain == nullptr || !(Area(closedChain.get()) > 0)) gap = -1;
      if (gap >= 0 && (open->nearestGap < 0 || gap < open->nearestGap)) {
        open->nearestGap = gap;
        open->gapX = end.x;
        open->gapY = end.y;
        if (i < names.size() && names[i] != nullptr) {
          open->gapLayer = names[i]->layer;
          open->gapSource = names[i]->source;
        }
      }
    }
  }
  return out;
}

// A face too narrow to walk through.
bool Work::Thin(const GEOSGeometry* face) {
  const double least = m_options.leastPassage;
  if (!(least > 0)) return false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  GEOSGeom_getXMin_r(*m_geos, face, &minX);
  GEOSGeom_getYMin_r(*m_geos, face, &minY);
  GEOSGeom_getXMax_r(*m_geos, face, &maxX);
  GEOSGeom_getYMax_r(*m_geos, face, &maxY);
  if (std::min(maxX - minX, maxY - minY) < least) return true;
  double length = 0;
  GEOSLength_r(*m_geos, face, &length);
  // A polygon's inscribed circle is at most twice its area over its perimeter in radius.
  if (length > 0 && 4 * Area(face) / length < least) return true;
  // A face is too narrow when no point of it lies half the passage from its edges: eroded by that, nothing is
  // left. The erosion costs n log n in the face's vertices whatever its size; an inscribed circle searched to a
  // fixed tolerance costs the square of size over tolerance, unbounded on a large face of a fine drawing.
  Geometry eroded = Own(GEOSBuffer_r(*m_geos, face, -least / 2, 4));
  if (eroded == nullptr) return false;
  return GEOSisEmpty_r(*m_geos, eroded.get()) == 1;
}

// For each face, how deep it lies in faces that it fills a hole of exactly: 0 for a face that fills no hole.
std::vector<int> Work::HoleDepths(const std::vector<Geometry>& faces) {
  const std::size_t n = faces.size();
  std::vector<double> areas(n);
  std::multimap<long long, std::size_t> byArea;  // outlines' areas, on a coarse key, to find equal ones
  auto key = [](double area) { return static_cast<long long>(std::floor(std::log2(std::max(area, 1e-300)) * 64)); };
  for (std::size_t i = 0; i < n; ++i) {
    // The area the face's outline encloses, holes included.
    Geometry shell = Fill(faces[i].get());
    areas[i] = Area(shell.get());
    byArea.emplace(key(areas[i]), i);
  }
  std::vector<std::size_t> parent(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    m_geos.CheckCancel();
    const int holes = GEOSGetNumInteriorRings_r(*m_geos, faces[j].get());
    for (int h = 0; h < holes; ++h) {
      std::vector<PlanPoint> ring = Points(GEOSGetInteriorRingN_r(*m_geos, faces[j].get(), h));
      Geometry hole = RingPolygon(ring);
      const double a = Area(hole.get());
      for (long long k = key(a) - 1; k <= key(a) + 1; ++k) {
        auto [from, to] = byArea.equal_range(k);
        for (auto it = from; it != to; ++it) {
          const std::size_t i = it->second;
          if (i == j || parent[i] != n || std::fabs(areas[i] - a) > 1e-9 * std::max(a, 1e-300) + 1e-12) continue;
          Geometry shell = Fill(faces[i].get());
          if (GEOSEqualsExact_r(*m_geos, shell.get(), hole.get(), 0) == 1 ||
              GEOSEquals_r(*m_geos, shell.get(), hole.get()) == 1) {
            parent[i] = j;
            break;
          }
        }
      }
    }
  }
  std::vector<int> depth(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    // Walk up to a face of known depth (or the top), then down again.
    std::vector<std::size_t> chain;
    std::size_t at = i;
    while (at != n && depth[at] < 0 && chain.size() <= n) {
      chain.push_back(at);
      at = parent[at];
    }
    int d = at == n ? -1 : depth[at];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) depth[*it] = ++d;
  }
  return depth;
}

Geometry Work::FloorRegion(const std::vector<RolePath>& floor, const std::vector<RolePath>& doors,
                           RoleAreaResult& result) {
  std::vector<PlanPath> rings;
  std::vector<std::vector<PlanPoint>> open;
  std::vector<const PlanPath*> names;
  for (const RolePath& role : floor) {
    if (!role.path.closed) {
      open.push_back(role.path.points);
      names.push_back(&role.path);
      continue;
    }
    ++result.closedFloor;
    for (Geometry& piece : Repaired(role, result.faults, &result.degenerate)) {
      for (const GEOSGeometry* part : Parts(piece.get())) {
        PlanPath ring = role.path;
        ring.points = Points(GEOSGetExteriorRing_r(*m_geos, part));
        rings.push_back(ring);
        const int holes = GEOSGetNumInteriorRings_r(*m_geos, part);
        for (int h = 0; h < holes; ++h) {
          ring.points = Points(GEOSGetInteriorRingN_r(*m_geos, part, h));
          rings.push_back(ring);
        }
      }
    }
  }
  // Closed outlines alone, and ends that join into closed ones, nest as they always did.
  JoinResult joined = JoinPaths(
      [&] {
        std::vector<PlanPath> pieces;
        for (const RolePath& role : floor) {
          if (!role.path.closed) pieces.push_back(role.path);
        }
        return pieces;
      }(),
      m_options.join);
  if (doors.empty() && joined.open.empty()) {
    std::vector<PlanPath> all = rings;
    all.insert(all.end(), joined.closed.begin(), joined.closed.end());
    AreaResult nested = BuildArea(all, {}, m_options.cancel);
    if (nested.ok || open.empty()) {
      result.duplicates += nested.duplicates;
      result.degenerate += nested.degenerate;
      if (!nested.ok) {
        result.error = nested.error;
        return Own(nullptr);
      }
      return FromPolygons(nested.polygons);
    }
  }
  // Else the lines of the floor and the doors together, as faces.
  result.arrangement = true;
  std::vector<Geometry> fixed;
  for (const PlanPath& ring : rings) {
    if (Geometry line = Line(ring.points, true)) fixed.push_back(std::move(line));
  }
  for (const RolePath& door : doors) {
    open.push_back(door.path.points);
    names.push_back(nullptr);  // a door line that closes nothing is no fault
  }
  Faces arranged = Arrange(std::move(open), std::move(fixed), &result.openFloor, names);
  const std::vector<int> depth = HoleDepths(arranged.faces);
  std::vector<Geometry> kept;
  for (std::size_t i = 0; i < arranged.faces.size(); ++i) {
    m_geos.CheckCancel();
    if (depth[i] % 2 == 0 && !Thin(arranged.faces[i].get())) kept.push_back(std::move(arranged.faces[i]));
  }
  return Union(kept);
}

Geometry Work::Walls(const std::vector<RolePath>& walls, RoleAreaResult& result) {
  std::vector<PlanPath> rings;
  std::vector<std::vector<PlanPoint>> open;
  std::vector<Geometry> bands;
  std::size_t degenerate = 0;
  for (const RolePath& role : walls) {
    if (role.width > 0) {
      // A polyline drawn with a width covers a band of it.
      Geometry line = Line(role.path.points, role.path.closed);
      if (line == nullptr) continue;
      bands.push_back(
          Must(GEOSBufferWithStyle_r(*m_geos, line.get(), role.width / 2, 2, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 2.0),
               "the band of a wide polyline"));
      continue;
    }
    if (!role.path.closed) {
      open.push_back(role.path.points);
      continue;
    }
    for (Geometry& piece : Repaired(role, result.faults, &degenerate)) {
      for (const GEOSGeometry* part : Parts(piece.get())) {
        PlanPath ring = role.path;
        ring.points = Points(GEOSGetExteriorRing_r(*m_geos, part));
        rings.push_back(ring);
        const int holes = GEOSGetNumInteriorRings_r(*m_geos, part);
        for (int h = 0; h < holes; ++h) {
          ring.points = Points(GEOSGetInteriorRingN_r(*m_geos, part, h));
          rings.push_back(ring);
        }
      }
    }
  }
  std::vector<Geometry> material;
  Geometry outlined = NestedOutlines(rings, nullptr, nullptr);
  if (!open.empty()) {
    // Face lines and single lines: the faces they form that are too narrow to walk are wall material; a line that
    // bounds no such face (nor outlined material) is a wall of the wall thickness.
    std::vector<Geometry> fixed;
    if (GEOSisEmpty_r(*m_geos, outlined.get()) != 1)
      fixed.push_back(Must(GEOSBoundary_r(*m_geos, outlined.get()), "outlines"));
    Faces arranged = Arrange(open, std::move(fixed), nullptr);
    std::vector<Geometry> thin;
    for (Geometry& face : arranged.faces) {
      if (Thin(face.get())) thin.push_back(std::move(face));
    }
    Geometry thinFaces = Union(thin);
    std::vector<Geometry> bounded;
    if (GEOSisEmpty_r(*m_geos, thinFaces.get()) != 1)
      bounded.push_back(Must(GEOSBoundary_r(*m_geos, thinFaces.get()), "face lines"));
    if (GEOSisEmpty_r(*m_geos, outlined.get()) != 1)
      bounded.push_back(Must(GEOSBoundary_r(*m_geos, outlined.get()), "outlines"));
    Geometry bounds = Union(bounded);
    const bool anyBounds = GEOSisEmpty_r(*m_geos, bounds.get()) != 1;
    const Prepared near = anyBounds ? Prepare(bounds.get()) : Prepared(nullptr, PreparedDeleter{*m_geos});
    const double slack = std::max(m_grid * 4, 1e-9);
    std::vector<Geometry> single;
    const int edges = GEOSGetNumGeometries_r(*m_geos, arranged.noded.get());
    for (int e = 0; e < edges; ++e) {
      const GEOSGeometry* edge = GEOSGetGeometryN_r(*m_geos, arranged.noded.get(), e);
      if (GEOSGeomTypeId_r(*m_geos, edge) != GEOS_LINESTRING) continue;
      bool alongBounds = false;
      if (anyBounds) {
        // The middle of the edge's first segment tells on which lines it runs.
        const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*m_geos, edge);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        GEOSCoordSeq_getXY_r(*m_geos, seq, 0, &x0, &y0);
        GEOSCoordSeq_getXY_r(*m_geos, seq, 1, &x1, &y1);
        Geometry mid = Must(GEOSGeom_createPointFromXY_r(*m_geos, (x0 + x1) / 2, (y0 + y1) / 2), "a point");
        alongBounds = GEOSPreparedDistanceWithin_r(*m_geos, near.get(), mid.get(), slack) == 1;
      }
      if (!alongBounds) single.push_back(Must(GEOSGeom_clone_r(*m_geos, edge), "a wall line"));
    }
    if (!single.empty() && m_options.wallThickness > 0) {
      Geometry lines = Collection(single, GEOS_GEOMETRYCOLLECTION);
      material.push_back(Must(GEOSBuffer_r(*m_geos, lines.get(), m_options.wallThickness / 2, 2), "single-line walls"));
    }
    material.push_back(std::move(thinFaces));
  }
  material.push_back(std::move(outlined));
  for (Geometry& band : bands) material.push_back(std::move(band));
  return Union(material);
}

Geometry Work::Obstacles(const std::vector<RolePath>& obstacles, RoleAreaResult& result) {
  std::vector<PlanPath> pieces;
  std::vector<Geometry> parts;
  for (const RolePath& role : obstacles) {
    if (!role.path.closed) {
      pieces.push_back(role.path);
      continue;
    }
    ++result.closedObstacles;
    for (Geometry& g : Repaired(role, result.faults, &result.degenerate)) parts.push_back(std::move(g));
  }
  JoinResult joined = JoinPaths(std::move(pieces), m_options.join, m_options.cancel);
  result.openObstacles.count += joined.open.size();
  // Chains joined from open pieces that enclose nothing were never drawn as outlines: no fault of the drawing.
  std::vector<OutlineFault> chainFaults;
  std::size_t chainsWithoutArea = 0;
  for (const PlanPath& chain : joined.closed) {
    std::vector<Geometry> made = Repaired(RolePath{chain, 0, false}, chainFaults, &chainsWithoutArea);
    if (made.empty()) {
      ++result.openObstacles.count;
      continue;
    }
    ++result.closedObstacles;
    for (Geometry& g : made) parts.push_back(std::move(g));
  }
  return Union(parts);
}

// The area the walls enclose, less the walls: see the header.
Geometry Work::EnclosedByWalls(const GEOSGeometry* walls, double doorWidth) {
  const double r = doorWidth / 2;
  Geometry grown = Must(GEOSBuffer_r(*m_geos, walls, r, 4), "closing the openings");
  Geometry closed = Must(GEOSBuffer_r(*m_geos, grown.get(), -r, 4), "closing the openings");
  grown.reset();
  Geometry outline = Fill(closed.get());
  Geometry inside = Must(GEOSDifference_r(*m_geos, outline.get(), walls), "taking out the walls");
  std::vector<const GEOSGeometry*> pieces = Parts(inside.get());
  // What only closing made: nothing of it lies in a hole of the closed walls.
  std::vector<bool> keep(pieces.size(), false);
  const double tiny = m_options.join > 0 ? m_options.join * m_options.join : 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    Geometry beyond = Must(GEOSDifference_r(*m_geos, pieces[i], closed.get()), "the enclosed rooms");
    keep[i] = Area(beyond.get()) > tiny;
  }
  // Pieces in a hole of another piece (a courtyard in the ring of rooms around it) are not floor; those in a hole
  // of such a piece are floor again.
  std::vector<Geometry> fills;
  for (const GEOSGeometry* p : pieces) fills.push_back(Fill(p));
  std::vector<Prepared> prepared;
  for (const Geometry& f : fills) prepared.push_back(Prepare(f.get()));
  std::unique_ptr<GEOSSTRtree, TreeDeleter> tree(GEOSSTRtree_create_r(*m_geos, 10), TreeDeleter{*m_geos});
  for (std::size_t i = 0; i < fills.size(); ++i) {
    GEOSSTRtree_insert_r(*m_geos, tree.get(), fills[i].get(), reinterpret_cast<void*>(i + 1));
  }
  struct Hits {
    std::vector<std::size_t> found;
  };
  auto visit = [](void* item, void* data) {
    static_cast<Hits*>(data)->found.push_back(reinterpret_cast<std::size_t>(item) - 1);
  };
  std::vector<Geometry> floor;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!keep[i]) continue;
    Geometry probe = Must(GEOSPointOnSurface_r(*m_geos, pieces[i]), "a point of a room");
    Hits hits;
    GEOSSTRtree_query_r(*m_geos, tree.get(), probe.get(), visit, &hits);
    int depth = 0;
    for (std::size_t j : hits.found) {
      if (j != i && keep[j] && GEOSPreparedContains_r(*m_geos, prepared[j].get(), probe.get()) == 1) ++depth;
    }
    if (depth % 2 == 0) floor.push_back(Must(GEOSGeom_clone_r(*m_geos, pieces[i]), "a room"));
  }
  return Union(floor);
}

RoleAreaResult Work::Run(const RolePaths& paths) {
  RoleAreaResult result;
  // Lines are noded on a grid of a quarter of the join tolerance (robust snap rounding), or of a billionth of the
  // plan's size, whichever is larger.
  double extent = 0;
  for (const auto* role : {&paths.floor, &paths.walls, &paths.obstacles, &paths.doors}) {
    for (const RolePath& p : *role) {
      for (const PlanPoint& q : p.path.points) extent = std::max({extent, std::fabs(q.x), std::fabs(q.y)});
    }
  }
  m_grid = std::max(m_options.join / 4, extent * 1e-9);

  const bool walls = !paths.walls.empty();
  const bool floorGiven = !paths.floor.empty();
  if (!walls && paths.doors.empty() && floorGiven) {
    // A plan of outlines alone: floor outlines nest, obstacles are cut out, as they always were.
    std::vector<PlanPath> floorRings, obstacleRings, floorOpen, obstacleOpen;
    // First as drawn, which is all a tidy drawing needs; the outlines are mended only when one crosses itself.
    bool repair = false;
  again:
    floorRings.clear();
    obstacleRings.clear();
    floorOpen.clear();
    obstacleOpen.clear();
    result.faults.clear();
    result.degenerate = 0;
    result.closedFloor = result.closedObstacles = 0;
    auto ringsOf = [&](const std::vector<RolePath>& roles, std::vector<PlanPath>& rings, std::vector<PlanPath>& pieces,
                       std::size_t* closedCount) {
      for (const RolePath& role : roles) {
        if (!role.path.closed) {
          pieces.push_back(role.path);
          continue;
        }
        ++*closedCount;
        if (!repair) {
          rings.push_back(role.path);
          continue;
        }
        const std::size_t faultsBefore = result.faults.size();
        std::vector<Geometry> repaired = Repaired(role, result.faults, &result.degenerate);
        if (result.faults.size() == faultsBefore && repaired.size() == 1) {
          rings.push_back(role.path);  // as drawn: the floor is the one it always was
          continue;
        }
        for (const Geometry& piece : repaired) {
          for (const GEOSGeometry* part : Parts(piece.get())) {
            PlanPath ring = role.path;
            ring.points = Points(GEOSGetExteriorRing_r(*m_geos, part));
            rings.push_back(ring);
            const int holes = GEOSGetNumInteriorRings_r(*m_geos, part);
            for (int h = 0; h < holes; ++h) {
              ring.points = Points(GEOSGetInteriorRingN_r(*m_geos, part, h));
              rings.push_back(ring);
            }
          }
        }
      }
    };
    ringsOf(paths.floor, floorRings, floorOpen, &result.closedFloor);
    ringsOf(paths.obstacles, obstacleRings, obstacleOpen, &result.closedObstacles);
    // Moved, not copied: a drawing of a million pieces holds them once less.
    JoinResult floorJoined = JoinPaths(std::move(floorOpen), m_options.join, m_options.cancel);
    JoinResult obstacleJoined = JoinPaths(std::move(obstacleOpen), m_options.join, m_options.cancel);
    if (floorJoined.open.empty()) {
      result.closedFloor += floorJoined.closed.size();
      result.closedObstacles += obstacleJoined.closed.size();
      result.openObstacles.count = obstacleJoined.open.size();
      floorRings.insert(floorRings.end(), floorJoined.closed.begin(), floorJoined.closed.end());
      obstacleRings.insert(obstacleRings.end(), obstacleJoined.closed.begin(), obstacleJoined.closed.end());
      // Closed outlines without area were counted as faults; BuildArea counts them again.
      const std::size_t before = result.degenerate;
      AreaResult area = BuildArea(floorRings, obstacleRings, m_options.cancel);
      if (!area.ok && !repair && area.outlineInvalid) {
        repair = true;
        goto again;
      }
      result.degenerate = std::max(before, area.degenerate);
      result.duplicates = area.duplicates;
      if (!area.ok) {
        result.error = area.error;
        return result;
      }
      result.floor = std::move(area.polygons);
      result.area = area.area;
      // The obstacles for the preview as drawn (the floor's holes already take them out), and the area within
      // the floor's outer outlines.
      std::size_t points = 0;
      for (const PlanPath& ring : obstacleRings) points += ring.points.size();
      if (points > m_options.shapePoints) {
        if (m_options.shapePoints > 0) result.shapesLeftOut = points;
      } else {
        for (const PlanPath& ring : obstacleRings) result.obstacles.push_back(AreaPolygon{ring.points, {}});
      }
      for (const AreaPolygon& piece : result.floor) {
        double twice = 0;
        for (std::size_t k = 0; k < piece.outer.size(); ++k) {
          const PlanPoint& a = piece.outer[k];
          const PlanPoint& b = piece.outer[(k + 1) % piece.outer.size()];
          twice += a.x * b.y - b.x * a.y;
        }
        result.enclosed += std::fabs(twice) / 2;
      }
      result.ok = true;
      return result;
    }
    // Open pieces left over: the floor is formed as an arrangement below.
    result.faults.clear();
    result.degenerate = 0;
    result.closedFloor = result.closedObstacles = 0;
  }

  Geometry region = floorGiven ? FloorRegion(paths.floor, paths.doors, result) : Empty();
  if (!result.error.empty()) return result;
  if (floorGiven && !(Area(region.get()) > 0)) {
    result.noRegion = true;
    result.error = "no closed outline";
    return result;
  }
  Geometry wallShape = walls ? Walls(paths.walls, result) : Empty();
  Geometry blocked = Obstacles(paths.obstacles, result);
  Geometry floor;
  if (floorGiven) {
    floor = Must(GEOSDifference_r(*m_geos, region.get(), wallShape.get()), "taking out the walls");
  } else if (walls) {
    result.fromWalls = true;
    floor = EnclosedByWalls(wallShape.get(), m_options.doorWidth);
    region = Fill(floor.get());
    // Openings wider than a door leave what lies behind them outside: how much more twice the width would take.
    if (Geometry wider = EnclosedByWalls(wallShape.get(), 2 * m_options.doorWidth)) {
      const double now = Area(floor.get()), then = Area(wider.get());
      if (then > 1.2 * now && then - now > 4 * m_options.doorWidth * m_options.doorWidth) {
        result.widerDoorGain = then - now;
      }
    }
  } else {
    result.error = "no layer gives the floor: choose floor layers, or the layers that hold the walls";
    return result;
  }
  floor = Must(GEOSDifference_r(*m_geos, floor.get(), blocked.get()), "cutting out the obstacles");
  if (m_options.precision > 0) {
    // Holes that touch the outline or one another in a point are parted by a few grid steps (shrunk and grown
    // back with sharp corners), then every point goes onto the grid: the triangles are then cut from rings that
    // meet nowhere.
    const double apart = 2 * m_options.precision;
    floor = Must(GEOSBufferWithStyle_r(*m_geos, floor.get(), -apart, 1, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 10),
                 "parting touching holes");
    floor = Must(GEOSBufferWithStyle_r(*m_geos, floor.get(), apart, 1, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 10),
                 "parting touching holes");
    // Where GEOS cannot snap (a topology it finds conflicting), the floor stays as made: the triangles' own
    // rounding copes with most of it.
    if (Geometry snapped = Own(GEOSGeom_setPrecision_r(*m_geos, floor.get(), m_options.precision, 0))) {
      floor = std::move(snapped);
    } else {
      m_geos.TakeError();
    }
  }
  // Overlays give valid results; slivers thinner than the grid are dropped by the triangulation's rounding.
  Collect(floor.get(), result.floor);
  result.area = Area(floor.get());
  if (m_options.shapePoints > 0) {
    Geometry frame = Fill(region.get());
    Geometry wallsIn = Must(GEOSIntersection_r(*m_geos, wallShape.get(), frame.get()), "the walls");
    Collect(walls && floorGiven ? wallsIn.get() : wallShape.get(), result.walls);
    Geometry blockedIn = Must(GEOSIntersection_r(*m_geos, blocked.get(), frame.get()), "the obstacles");
    Collect(blockedIn.get(), result.obstacles);
    std::size_t points = 0;
    for (const auto* shapes : {&result.walls, &result.obstacles}) {
      for (const AreaPolygon& p : *shapes) {
        points += p.outer.size();
        for (const auto& hole : p.holes) points += hole.size();
      }
    }
    if (points > m_options.shapePoints) {
      result.walls.clear();
      result.obstacles.clear();
      result.shapesLeftOut = points;
    }
  }
  std::vector<Geometry> outer;
  outer.push_back(Fill(region.get()));
  outer.push_back(Fill(wallShape.get()));
  outer.push_back(Fill(blocked.get()));
  // Walls drawn as thin lines enclose nothing of their own: the hull of their material stands for what they span.
  if (result.fromWalls) outer.push_back(Must(GEOSConvexHull_r(*m_geos, wallShape.get()), "the walls' hull"));
  Geometry all = Union(outer);
  result.enclosed = Area(all.get());
  if (result.floor.empty() || !(result.area > 0)) {
    result.floor.clear();
    result.error =
        result.fromWalls ? "the walls enclose no floor" : "the area is empty: walls and obstacles cover the floor";
    return result;
  }
  result.ok = true;
  return result;
}

}  // namespace

RoleAreaResult BuildRoleArea(const RolePaths& paths, const RoleAreaOptions& options) {
  RoleAreaResult failed;
  try {
    Work work(options);
    return work.Run(paths);
  } catch (const Cancelled& cancelled) {
    failed.error = cancelled.what();
  } catch (const Failed& f) {
    failed.error = "the geometry failed while " + f.what;
  } catch (const std::bad_alloc&) {
    failed.error = "there is not enough memory to build the floor";
  } catch (const std::exception&) {
    // A library's own text names its internals, not the drawing: never shown.
    failed.error = "the geometry failed: an error of its own, please report it with the drawing";
  }
  return failed;
}

}  // namespace egressa::cad
