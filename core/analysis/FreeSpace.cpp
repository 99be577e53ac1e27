// The floor and its walkable space with GEOS: faces of the outline taken even-odd, shrunk by the clearance.
#include "analysis/FreeSpace.h"

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace egressa::analysis {

namespace {

// GEOS geometries owned by the context they were made in.
struct GeometryDeleter {
  // Freeing a geometry needs its context, so the deleter carries the handle along whenever a
  // Geometry is moved.
  GEOSContextHandle_t handle = nullptr;
  void operator()(GEOSGeometry* g) const {
    if (g != nullptr) GEOSGeom_destroy_r(handle, g);
  }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

// Whether p lies inside an odd number of the outline's loops: a ray to +x crosses an odd number of its edges.
bool InsideEvenOdd(const std::vector<FloorEdge>& outline, Point p) {
  bool inside = false;
  for (const FloorEdge& e : outline) {
    const double az = e.a.z, bz = e.b.z;
    // An end at p's own height counts as not above it. For p.z = 2, edges from 0 to 2 and from 2
    // to 4 meeting there count once, not twice. Level edges are skipped too, which keeps the
    // division below from dividing by zero.
    if ((az > p.z) == (bz > p.z)) continue;
    const double x = e.a.x + (p.z - az) / (bz - az) * (static_cast<double>(e.b.x) - e.a.x);
    if (x > p.x) inside = !inside;
  }
  return inside;
}

double SignedArea(const Ring& ring) {
  double twice = 0.0;
  // The shoelace sum, closing the ring from its last point to its first. Its sign gives the ring's
  // direction, which PolygonRings relies on; an empty ring gives 0.
  for (std::size_t i = 0, n = ring.size(); i < n; ++i) twice += Cross(ring[i], ring[(i + 1) % n]);
  return twice / 2.0;
}

}  // namespace

struct FreeSpace::Impl {
  GEOSContextHandle_t handle = nullptr;
  std::string error;        // why the building failed; empty when it succeeded
  std::string lastMessage;  // GEOS's last complaint
  double clearance = 0.0;
  std::vector<Ring> floor;
  std::vector<Ring> walkable;
  double walkableArea = 0.0;
  Geometry walkableGeometry;

  // GEOS keeps this address for its messages, so an Impl must stay where it was made. FreeSpace
  // holds it by pointer and can move without moving it.
  Impl() : handle(GEOS_init_r()) { GEOSContext_setErrorMessageHandler_r(handle, &Impl::OnError, this); }
  ~Impl() {
    // Members are destroyed after this body has run, so the geometry must be released here, while
    // its context still exists.
    walkableGeometry.reset();
    GEOS_finish_r(handle);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  static void OnError(const char* message, void* self) {
    if (message != nullptr) static_cast<Impl*>(self)->lastMessage = message;
  }
  Geometry Own(GEOSGeometry* g) const { return Geometry(g, GeometryDeleter{handle}); }
  bool Fail(const std::string& what) {
    // The text is never empty, which Ok() relies on to tell failure from success.
    error = what + ": " + (lastMessage.empty() ? std::string("the geometry library failed") : lastMessage);
    return false;
  }

  GEOSGeometry* Line(Point a, Point b) const {
    const double xy[4] = {a.x, a.z, b.x, b.z};
    // GEOS's y holds the floor's z. The line takes over the sequence, and the caller must take
    // over the line.
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(handle, xy, 2, 0, 0);
    return seq != nullptr ? GEOSGeom_createLineString_r(handle, seq) : nullptr;
  }

  // Every coordinate of g, ring by ring; polygons' rings are kept as rings (without their closing point).
  void Rings(const GEOSGeometry* g, std::vector<Ring>* rings) const {
    const int type = GEOSGeomTypeId_r(handle, g);
    if (type == GEOS_POLYGON) {
      // Exterior rings, holes and parts still belong to g, so they are not wrapped in a Geometry,
      // which would free them a second time.
      const GEOSGeometry* outer = GEOSGetExteriorRing_r(handle, g);
      if (outer != nullptr) rings->push_back(RingPoints(outer));
      const int holes = GEOSGetNumInteriorRings_r(handle, g);
      for (int i = 0; i < holes; ++i) {
        if (const GEOSGeometry* hole = GEOSGetInteriorRingN_r(handle, g, i)) rings->push_back(RingPoints(hole));
      }
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION || type == GEOS_MULTILINESTRING ||
               type == GEOS_MULTIPOINT) {
      const int parts = GEOSGetNumGeometries_r(handle, g);
      for (int i = 0; i < parts; ++i) Rings(GEOSGetGeometryN_r(handle, g, i), rings);
    } else if (type == GEOS_LINESTRING || type == GEOS_LINEARRING || type == GEOS_POINT) {
      rings->push_back(RingPoints(g));
    }
  }

  Ring RingPoints(const GEOSGeometry* g) const {
    Ring ring;
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(handle, g);
    unsigned int size = 0;
    if (seq == nullptr || GEOSCoordSeq_getSize_r(handle, seq, &size) == 0) return ring;
    ring.reserve(size);
    for (unsigned int i = 0; i < size; ++i) {
      double x = 0, z = 0;
      if (GEOSCoordSeq_getXY_r(handle, seq, i, &x, &z) == 0) continue;
      // Drops a point equal to the one before it, so no edge between neighbours has zero length.
      // The closing point goes after the loop: (0,0), (1,0), (1,1), (0,0) becomes three points.
      if (!ring.empty() && ring.back().x == x && ring.back().z == z) continue;
      ring.push_back({x, z});
    }
    if (ring.size() > 1 && ring.front() == ring.back()) ring.pop_back();
    return ring;
  }

  // Polygon rings with their region on the left: outer rings (the first of each polygon) counter-clockwise, holes
  // clockwise.
  void PolygonRings(const GEOSGeometry* g, std::vector<Ring>* rings) const {
    const int type = GEOSGeomTypeId_r(handle, g);
    if (type == GEOS_POLYGON) {
      // The list may already hold other polygons' rings, so this polygon's outer ring is the one
      // at `first`, not at 0.
      const std::size_t first = rings->size();
      Rings(g, rings);
      for (std::size_t i = first; i < rings->size(); ++i) {
        Ring& ring = (*rings)[i];
        const bool outer = i == first;
        if ((SignedArea(ring) > 0.0) != outer) std::reverse(ring.begin(), ring.end());
      }
    } else if (type == GEOS_MULTIPOLYGON || type == GEOS_GEOMETRYCOLLECTION) {
      const int parts = GEOSGetNumGeometries_r(handle, g);
      for (int i = 0; i < parts; ++i) PolygonRings(GEOSGetGeometryN_r(handle, g, i), rings);
    }
  }

  bool Build(const std::vector<FloorEdge>& outline, double shrinkBy) {
    clearance = shrinkBy;
    std::vector<GEOSGeometry*> lines;
    lines.reserve(outline.size());
    for (const FloorEdge& e : outline) {
      if (e.a.x == e.b.x && e.a.z == e.b.z) continue;
      if (GEOSGeometry* line = Line({e.a.x, e.a.z}, {e.b.x, e.b.z})) lines.push_back(line);
    }
    // An empty outline is a success with no rings and an area of 0, as is one that encloses no
    // face further on.
    if (lines.empty()) return true;  // no outline: nowhere to walk
    Geometry all = Own(
        GEOSGeom_createCollection_r(handle, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size())));
    if (all == nullptr) return Fail("cannot gather the floor's outline");
    // Edges that cross or meet inside are split where they meet; the faces they bound are taken even-odd.
    Geometry noded = Own(GEOSUnaryUnion_r(handle, all.get()));
    if (noded == nullptr) return Fail("cannot split the floor's outline where its edges cross");
    const GEOSGeometry* input = noded.get();
    // Gives the bounded faces, those inside holes included: a pillar in a room is a face of its
    // own, and the even-odd test below leaves it out.
    Geometry faces = Own(GEOSPolygonize_r(handle, &input, 1));
    if (faces == nullptr) return Fail("cannot form the floor's faces");
    std::vector<GEOSGeometry*> kept;
    const int count = GEOSGetNumGeometries_r(handle, faces.get());
    for (int i = 0; i < count; ++i) {
      const GEOSGeometry* face = GEOSGetGeometryN_r(handle, faces.get(), i);
      // A centroid could fall outside an L-shaped face or into its hole; this point lies on the
      // face. One point is enough, because the loops' edges bound the faces and do not run through
      // them.
      Geometry inner = Own(GEOSPointOnSurface_r(handle, face));
      double x = 0, z = 0;
      if (inner == nullptr || GEOSGeomGetX_r(handle, inner.get(), &x) == 0 ||
          GEOSGeomGetY_r(handle, inner.get(), &z) == 0)
        continue;
      // The face belongs to `faces`, while the collection made below takes over what it is given,
      // so it needs a copy.
      if (InsideEvenOdd(outline, {x, z})) kept.push_back(GEOSGeom_clone_r(handle, face));
    }
    if (kept.empty()) return true;
    Geometry chosen =
        Own(GEOSGeom_createCollection_r(handle, GEOS_MULTIPOLYGON, kept.data(), static_cast<unsigned>(kept.size())));
    if (chosen == nullptr) return Fail("cannot gather the floor's faces");
    // Two rooms outlined along the same line give two kept faces. Joining them removes that line,
    // which would otherwise be treated as a wall when the floor is shrunk.
    Geometry floorArea = Own(GEOSUnaryUnion_r(handle, chosen.get()));
    if (floorArea == nullptr) return Fail("cannot join the floor's faces");
    PolygonRings(floorArea.get(), &floor);

    if (shrinkBy > 0.0) {
      // A negative distance shrinks. With a clearance of 0.3, a passage 0.5 wide closes, which may
      // split the space into several polygons or leave none; an empty result is still a success.
      walkableGeometry = Own(GEOSBufferWithStyle_r(handle, floorArea.get(), -shrinkBy, kArcSegments, GEOSBUF_CAP_ROUND,
                                                   GEOSBUF_JOIN_ROUND, 5.0));
      if (walkableGeometry == nullptr) return Fail("cannot keep the clearance from the walls");
    } else {
      // The floor's rings were read above, since floorArea is empty after this move.
      walkableGeometry = std::move(floorArea);
    }
    PolygonRings(walkableGeometry.get(), &walkable);
    double area = 0.0;
    if (GEOSArea_r(handle, walkableGeometry.get(), &area) != 0) walkableArea = area;
    return true;
  }
};

FreeSpace::FreeSpace(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// A moved-from FreeSpace has no Impl, and the accessors below do not check for that: it may only
// be assigned to or destroyed.
FreeSpace::FreeSpace(FreeSpace&&) noexcept = default;
FreeSpace& FreeSpace::operator=(FreeSpace&&) noexcept = default;
FreeSpace::~FreeSpace() = default;

FreeSpace FreeSpace::Of(const std::vector<FloorEdge>& outline, double clearance) {
  auto impl = std::make_unique<Impl>();
  // Finiteness is tested first because std::max would pass a NaN through; NaN, infinite and
  // negative clearances become 0. After a failure, rings already gathered are dropped, so callers
  // see the error and no half-built floor.
  if (!impl->Build(outline, std::isfinite(clearance) ? std::max(clearance, 0.0) : 0.0)) {
    impl->floor.clear();
    impl->walkable.clear();
    impl->walkableGeometry.reset();
  }
  return FreeSpace(std::move(impl));
}

bool FreeSpace::Ok() const { return m_impl->error.empty(); }
const std::string& FreeSpace::Error() const { return m_impl->error; }
double FreeSpace::Clearance() const { return m_impl->clearance; }
const std::vector<Ring>& FreeSpace::Floor() const { return m_impl->floor; }
const std::vector<Ring>& FreeSpace::Walkable() const { return m_impl->walkable; }
double FreeSpace::WalkableArea() const { return m_impl->walkableArea; }

std::vector<Point> FreeSpace::CornersNear(Point a, Point b, double reach) const {
  std::vector<Point> corners;
  Impl& impl = *m_impl;
  if (impl.walkableGeometry == nullptr) return corners;
  // A bar without length would not make a valid line, so its end is moved by a billionth of the
  // reach.
  Geometry bar = impl.Own(impl.Line(a, b == a ? Point{a.x + reach * 1e-9, a.z} : b));
  if (bar == nullptr) return corners;
  Geometry zone =
      impl.Own(GEOSBufferWithStyle_r(impl.handle, bar.get(), reach, 8, GEOSBUF_CAP_ROUND, GEOSBUF_JOIN_ROUND, 5.0));
  if (zone == nullptr) return corners;
  // The corners found are the walkable space's own within the zone, and also the points where the
  // zone's outline cuts its boundary.
  Geometry part = impl.Own(GEOSIntersection_r(impl.handle, impl.walkableGeometry.get(), zone.get()));
  if (part == nullptr) return corners;
  std::vector<Ring> rings;
  // Rings also takes lines and points, which PolygonRings would drop: a zone that merely touches
  // the walkable space meets it in these. Direction does not matter, as the points are gathered
  // into one list.
  impl.Rings(part.get(), &rings);
  for (const Ring& ring : rings) corners.insert(corners.end(), ring.begin(), ring.end());
  return corners;
}

}  // namespace egressa::analysis
