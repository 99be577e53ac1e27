// Openings that lead out: the walls' gaps, the doors of the door layers and the lines of the exit layers, each
// looked at from both sides.
#include "cad/Openings.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <numeric>
#include <optional>

#include "cad/detail/Geos.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

const char* OpeningKindName(OpeningKind kind) {
  switch (kind) {
    case OpeningKind::kDoor:
      return "door";
    case OpeningKind::kExitLine:
      return "exit line";
    case OpeningKind::kGap:
      break;
  }
  return "gap";
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// What lies at a point of the plan.
enum class Place { kFloor, kWall, kOutside };

// The direction of (dx, dy) in degrees within [0, 180): a door runs both ways.
double DirectionOf(double dx, double dy) {
  double degrees = std::atan2(dy, dx) * 180.0 / kPi;
  if (degrees < 0) degrees += 180.0;
  if (degrees >= 180.0) degrees -= 180.0;
  return degrees;
}

class Finder {
 public:
  explicit Finder(const OpeningsInput& in) : m_in(in), m_geos(in.cancel) {}

  OpeningsResult Run() {
    OpeningsResult result;
    try {
      m_floor = Union(m_in.floor);
      m_walls = Union(m_in.walls);
      m_floorPrepared = m_geos.Prepare(m_floor.get());
      m_wallsPrepared = m_geos.Prepare(m_walls.get());
      // The building's shell: each piece of floor with its holes filled. A hole (a shaft, a stair's enclosure, a
      // column) is inside the building, never the outside a door leads to.
      std::vector<AreaPolygon> shells;
      if (m_in.floor != nullptr) {
        for (const AreaPolygon& p : *m_in.floor) shells.push_back(AreaPolygon{p.outer, {}});
      }
      m_shell = Union(&shells);
      m_shellPrepared = m_geos.Prepare(m_shell.get());
      Gaps();
      m_geos.CheckCancel();
      Doors();
      m_geos.CheckCancel();
      ExitLines();
    } catch (const Cancelled&) {
      result.error = "the search for openings was cancelled";
    } catch (const std::exception& e) {
      result.error = std::string("the search for openings failed: ") + e.what();
    }
    // The openings that lead out, each once, in the plan's order.
    std::vector<FoundOpening> found;
    for (const Candidate& c : m_candidates) {
      if (!c.leadsOut) continue;
      bool merged = false;
      for (FoundOpening& f : found) {
        const double apart = std::hypot(f.centre.x - c.opening.centre.x, f.centre.y - c.opening.centre.y);
        if (apart < 0.5 * std::max(f.width, c.opening.width)) {
          if (c.opening.kind > f.kind) {
            f.kind = c.opening.kind;
            f.layer = c.opening.layer;
            f.source = c.opening.source;
          }
          merged = true;
          break;
        }
      }
      if (!merged) found.push_back(c.opening);
    }
    const double cell = m_in.probe > 0 ? m_in.probe : 1.0;
    std::stable_sort(found.begin(), found.end(), [cell](const FoundOpening& a, const FoundOpening& b) {
      const double ay = std::round(a.centre.y / cell), by = std::round(b.centre.y / cell);
      if (ay != by) return ay > by;
      return std::round(a.centre.x / cell) < std::round(b.centre.x / cell);
    });
    result.openings = std::move(found);
    return result;
  }

 private:
  struct Candidate {
    FoundOpening opening;
    bool leadsOut = false;
    Geometry piece;  // a gap's piece, which a door may stand in
  };

  Geometry Must(GEOSGeometry* g, const char* what) {
    if (g == nullptr) {
      m_geos.CheckCancel();
      throw std::runtime_error(std::string(what) + ": " + m_geos.TakeError());
    }
    return m_geos.Own(g);
  }

  Geometry Empty() { return Must(GEOSGeom_createEmptyPolygon_r(*m_geos), "an empty shape"); }

  Geometry Union(const std::vector<AreaPolygon>* polygons) {
    if (polygons == nullptr || polygons->empty()) return Empty();
    std::vector<GEOSGeometry*> parts;
    for (const AreaPolygon& p : *polygons) {
      if (Geometry g = PolygonOf(m_geos, p)) parts.push_back(g.release());
    }
    if (parts.empty()) return Empty();
    Geometry all = Must(GEOSGeom_createCollection_r(*m_geos, GEOS_GEOMETRYCOLLECTION, parts.data(),
                                                    static_cast<unsigned>(parts.size())),
                        "the plan's shapes");
    return Must(GEOSUnaryUnion_r(*m_geos, all.get()), "the plan's shapes");
  }

  Geometry LineOf(const std::vector<PlanPoint>& points) {
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(*m_geos, static_cast<unsigned>(points.size()), 2);
    if (sequence == nullptr) return Geometry(nullptr, GeometryDeleter{});
    for (std::size_t i = 0; i < points.size(); ++i) {
      GEOSCoordSeq_setXY_r(*m_geos, sequence, static_cast<unsigned>(i), points[i].x, points[i].y);
    }
    return Must(GEOSGeom_createLineString_r(*m_geos, sequence), "the floor's outline");
  }

  // The first and the last point of a line.
  bool Ends(const GEOSGeometry* line, PlanPoint* first, PlanPoint* last) {
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(*m_geos, line);
    unsigned int size = 0;
    if (seq == nullptr || GEOSCoordSeq_getSize_r(*m_geos, seq, &size) != 1 || size < 2) return false;
    return GEOSCoordSeq_getXY_r(*m_geos, seq, 0, &first->x, &first->y) == 1 &&
           GEOSCoordSeq_getXY_r(*m_geos, seq, size - 1, &last->x, &last->y) == 1;
  }

  Geometry PointAt(double x, double y) { return Must(GEOSGeom_createPointFromXY_r(*m_geos, x, y), "a point"); }

  Place At(double x, double y) {
    Geometry p = PointAt(x, y);
    if (m_floorPrepared && GEOSPreparedIntersects_r(*m_geos, m_floorPrepared.get(), p.get()) == 1) return Place::kFloor;
    if (m_wallsPrepared && GEOSPreparedIntersects_r(*m_geos, m_wallsPrepared.get(), p.get()) == 1) return Place::kWall;
    if (m_shellPrepared && GEOSPreparedIntersects_r(*m_geos, m_shellPrepared.get(), p.get()) == 1) return Place::kWall;
    return Place::kOutside;
  }

  // What lies on one side of an opening: from its centre `c`, along the unit normal `n`, beyond `depth` (a wall's
  // half thickness), at three places across its width (`u` along it): the floor when any sample finds it at the
  // first distance that finds something other than wall, else outside.
  Place Side(PlanPoint c, PlanPoint u, PlanPoint n, double depth, double width) {
    const double probe = m_in.probe;
    for (double d : {0.15 * probe, 0.5 * probe, probe}) {
      bool floor = false, outside = false;
      for (double k : {-0.25, 0.0, 0.25}) {
        const double x = c.x + n.x * (depth + d) + u.x * k * width;
        const double y = c.y + n.y * (depth + d) + u.y * k * width;
        const Place p = At(x, y);
        floor = floor || p == Place::kFloor;
        outside = outside || p == Place::kOutside;
      }
      if (floor) return Place::kFloor;
      if (outside) return Place::kOutside;
    }
    return Place::kWall;
  }

  // An opening across which the floor lies on one side and the outside on the other.
  bool LeadsOut(PlanPoint c, PlanPoint u, double depth, double width) {
    const PlanPoint n{-u.y, u.x};
    const Place one = Side(c, u, n, depth, width), other = Side(c, u, PlanPoint{-n.x, -n.y}, depth, width);
    return (one == Place::kFloor && other == Place::kOutside) || (one == Place::kOutside && other == Place::kFloor);
  }

  double Distance(const GEOSGeometry* a, const GEOSGeometry* b) {
    double d = 0;
    if (GEOSDistance_r(*m_geos, a, b, &d) != 1) return std::numeric_limits<double>::infinity();
    return d;
  }

  std::vector<PlanPoint> ExteriorPoints(const GEOSGeometry* polygon) {
    if (polygon == nullptr || GEOSGeomTypeId_r(*m_geos, polygon) != GEOS_POLYGON) return {};
    return RingPoints(m_geos, GEOSGetExteriorRing_r(*m_geos, polygon));
  }

  // The gaps the walls leave up to the door width: the pieces of the floor's outline that no wall material lines
  // (the floor made from the walls is closed over its openings, so its outline crosses each of them), from the
  // jamb at one end to the jamb at the other.
  void Gaps() {
    if (GEOSisEmpty_r(*m_geos, m_walls.get()) == 1 || GEOSisEmpty_r(*m_geos, m_floor.get()) == 1 ||
        !(m_in.doorWidth > 0)) {
      return;
    }
    const double near = std::max(m_in.join, 0.01 * m_in.probe);
    // The outer outlines alone: a hole of the floor is an obstacle, or a courtyard nobody leaves by.
    std::vector<GEOSGeometry*> rings;
    for (const AreaPolygon& p : *m_in.floor) {
      std::vector<PlanPoint> ring = p.outer;
      if (ring.size() < 3) continue;
      ring.push_back(ring.front());
      if (Geometry line = LineOf(ring)) rings.push_back(line.release());
    }
    if (rings.empty()) return;
    Geometry outline = Must(
        GEOSGeom_createCollection_r(*m_geos, GEOS_MULTILINESTRING, rings.data(), static_cast<unsigned>(rings.size())),
        "the floor's outline");
    Geometry lined = Must(GEOSBuffer_r(*m_geos, m_walls.get(), near, 2), "the walls' faces");
    Geometry open = Must(GEOSDifference_r(*m_geos, outline.get(), lined.get()), "the floor's open outline");
    outline.reset();
    lined.reset();
    Geometry merged = Must(GEOSLineMerge_r(*m_geos, open.get()), "the floor's open outline");
    const int n = GEOSGetNumGeometries_r(*m_geos, merged.get());
    for (int i = 0; i < n; ++i) {
      m_geos.CheckCancel();
      const GEOSGeometry* part = GEOSGetGeometryN_r(*m_geos, merged.get(), i);
      if (part == nullptr || GEOSGeomTypeId_r(*m_geos, part) != GEOS_LINESTRING) continue;
      // The opening runs between the piece's ends, where the jambs stand (widened by the part the walls' faces
      // took from it).
      PlanPoint a, b;
      if (!Ends(part, &a, &b)) continue;
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      if (!(chord > 0)) continue;
      const double width = chord + 2 * near;
      if (width < m_in.leastPassage || width > m_in.doorWidth * 1.01) continue;
      const PlanPoint run{(b.x - a.x) / chord, (b.y - a.y) / chord};
      const PlanPoint centre{(a.x + b.x) / 2, (a.y + b.y) / 2};
      Candidate c;
      c.opening.centre = centre;
      c.opening.width = width;
      c.opening.direction = DirectionOf(run.x, run.y);
      c.opening.kind = OpeningKind::kGap;
      c.leadsOut = LeadsOut(centre, run, 0, width);
      c.piece = Must(GEOSGeom_clone_r(*m_geos, part), "an opening");
      m_candidates.push_back(std::move(c));
    }
  }

  // The doors of the door layers: their paths that touch one another, each such set one door.
  void Doors() {
    if (m_in.doors == nullptr || m_in.doors->empty()) return;
    const std::vector<RolePath>& doors = *m_in.doors;
    struct Box {
      double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const RolePath& d : doors) {
      Box b{0, 0, 0, 0};
      bool any = false;
      for (const PlanPoint& p : d.path.points) {
        if (!any) {
          b = Box{p.x, p.y, p.x, p.y};
          any = true;
        }
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
      }
      boxes.push_back(b);
    }
    // Sets of touching paths (their boxes, grown by the join tolerance, overlap): sorted by their left side, each
    // compared with those that start before it ends.
    std::vector<std::size_t> parent(doors.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](std::size_t i) {
      while (parent[i] != i) i = parent[i] = parent[parent[i]];
      return i;
    };
    std::vector<std::size_t> order(doors.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return boxes[a].x0 < boxes[b].x0; });
    const double j = m_in.join;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const Box& a = boxes[order[k]];
      for (std::size_t m = k + 1; m < order.size() && boxes[order[m]].x0 <= a.x1 + j; ++m) {
        const Box& b = boxes[order[m]];
        if (b.y0 <= a.y1 + j && a.y0 <= b.y1 + j) parent[root(order[m])] = root(order[k]);
      }
    }
    std::map<std::size_t, std::vector<std::size_t>> sets;
    for (std::size_t i = 0; i < doors.size(); ++i) sets[root(i)].push_back(i);
    for (const auto& [first, members] : sets) {
      m_geos.CheckCancel();
      Door(doors, members);
    }
  }

  void Door(const std::vector<RolePath>& doors, const std::vector<std::size_t>& members) {
    std::vector<GEOSGeometry*> points;
    for (std::size_t i : members) {
      for (const PlanPoint& p : doors[i].path.points) points.push_back(PointAt(p.x, p.y).release());
    }
    if (points.size() < 3) {
      for (GEOSGeometry* p : points) GEOSGeom_destroy_r(*m_geos, p);
      return;
    }
    Geometry cloud =
        Must(GEOSGeom_createCollection_r(*m_geos, GEOS_MULTIPOINT, points.data(), static_cast<unsigned>(points.size())),
             "a door's points");
    Geometry hull = Must(GEOSConvexHull_r(*m_geos, cloud.get()), "a door's outline");
    const RolePath& named = doors[members.front()];
    // A door in a gap of the walls is that gap.
    for (Candidate& c : m_candidates) {
      if (!c.piece || c.opening.kind != OpeningKind::kGap) continue;
      if (Distance(c.piece.get(), hull.get()) <= 0.5 * m_in.probe) {
        c.opening.kind = OpeningKind::kDoor;
        c.opening.layer = named.path.layer;
        c.opening.source = named.path.source;
        return;
      }
    }
    // Else the straight side of its outline that lies along the wall: of the two longest sides (a swing's leaf open
    // and closed, or a sliding door's two faces), the one with the floor on one side and the outside on the other.
    const std::vector<PlanPoint> ring = ExteriorPoints(hull.get());
    if (ring.size() < 3) return;
    std::vector<std::size_t> sides(ring.size());
    std::iota(sides.begin(), sides.end(), 0);
    auto length = [&](std::size_t i) {
      const PlanPoint& p = ring[i];
      const PlanPoint& q = ring[(i + 1) % ring.size()];
      return std::hypot(q.x - p.x, q.y - p.y);
    };
    std::stable_sort(sides.begin(), sides.end(), [&](std::size_t a, std::size_t b) { return length(a) > length(b); });
    for (std::size_t k = 0; k < 2 && k < sides.size(); ++k) {
      const std::size_t i = sides[k];
      const PlanPoint& p = ring[i];
      const PlanPoint& q = ring[(i + 1) % ring.size()];
      const double w = length(i);
      if (!(w >= m_in.leastPassage)) continue;
      const PlanPoint run{(q.x - p.x) / w, (q.y - p.y) / w};
      const PlanPoint centre{(p.x + q.x) / 2, (p.y + q.y) / 2};
      if (!LeadsOut(centre, run, 0, w)) continue;
      Candidate c;
      c.opening.centre = centre;
      c.opening.width = w;
      c.opening.direction = DirectionOf(run.x, run.y);
      c.opening.kind = OpeningKind::kDoor;
      c.opening.layer = named.path.layer;
      c.opening.source = named.path.source;
      c.leadsOut = true;
      m_candidates.push_back(std::move(c));
      return;
    }
  }

  // Every path of the exit layers: from its first point to its last; a closed one along the longer side of its
  // extent.
  void ExitLines() {
    for (const PlanPath& path : m_in.exitLines) {
      if (path.points.size() < 2) continue;
      PlanPoint a = path.points.front(), b = path.points.back();
      if (path.closed && path.points.size() >= 3) {
        std::vector<PlanPoint> points = path.points;
        Geometry ring = PathPolygon(m_geos, points);
        if (!ring) continue;
        Geometry box = Must(GEOSMinimumRotatedRectangle_r(*m_geos, ring.get()), "an exit's extent");
        const std::vector<PlanPoint> corners = ExteriorPoints(box.get());
        if (corners.size() != 4) continue;
        const double l1 = std::hypot(corners[1].x - corners[0].x, corners[1].y - corners[0].y);
        const double l2 = std::hypot(corners[2].x - corners[1].x, corners[2].y - corners[1].y);
        // The long side's middle line.
        if (l1 >= l2) {
          a = PlanPoint{(corners[0].x + corners[3].x) / 2, (corners[0].y + corners[3].y) / 2};
          b = PlanPoint{(corners[1].x + corners[2].x) / 2, (corners[1].y + corners[2].y) / 2};
        } else {
          a = PlanPoint{(corners[0].x + corners[1].x) / 2, (corners[0].y + corners[1].y) / 2};
          b = PlanPoint{(corners[3].x + corners[2].x) / 2, (corners[3].y + corners[2].y) / 2};
        }
      }
      const double w = std::hypot(b.x - a.x, b.y - a.y);
      if (!(w > 0)) continue;
      Candidate c;
      c.opening.centre = PlanPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
      c.opening.width = w;
      c.opening.direction = DirectionOf(b.x - a.x, b.y - a.y);
      c.opening.kind = OpeningKind::kExitLine;
      c.opening.layer = path.layer;
      c.opening.source = path.source;
      c.leadsOut = true;
      m_candidates.push_back(std::move(c));
    }
  }

  const OpeningsInput& m_in;
  Geos m_geos;
  Geometry m_floor{nullptr, GeometryDeleter{}}, m_walls{nullptr, GeometryDeleter{}};
  Geometry m_shell{nullptr, GeometryDeleter{}};
  Prepared m_floorPrepared{nullptr, PreparedDeleter{}}, m_wallsPrepared{nullptr, PreparedDeleter{}};
  Prepared m_shellPrepared{nullptr, PreparedDeleter{}};
  std::vector<Candidate> m_candidates;
};

}  // namespace

OpeningsResult FindOpenings(const OpeningsInput& input) {
  try {
    Finder finder(input);
    return finder.Run();
  } catch (const std::exception& e) {
    OpeningsResult failed;
    failed.error = std::string("the search for openings failed: ") + e.what();
    return failed;
  }
}

}  // namespace egressa::cad
