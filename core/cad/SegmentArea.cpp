/*
 * Turns loose segments, given as consecutive pairs of end points, into the polygons they enclose.
 * Each pair becomes a GEOS line, a unary union nodes them all, and the polygonizer forms faces
 * that are copied out as AreaPolygon. The output is cleared only once the faces are formed, so a
 * failure before that leaves it untouched.
 */
#include "cad/PlanArea.h"

#include <string>
#include <vector>

#include "cad/detail/Geos.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

bool AreaFromSegments(const std::vector<PlanPoint>& ends, std::vector<AreaPolygon>* polygons, std::string* error) {
  Geos geos;
  std::vector<Geometry> lines;
  // A last point without a partner is ignored.
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    // Only exactly equal ends are skipped; such a segment has no length and bounds nothing.
    if (ends[i].x == ends[i + 1].x && ends[i].y == ends[i + 1].y) continue;
    const double xy[4] = {ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y};
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(*geos, xy, 2, 0, 0);
    if (seq == nullptr) continue;
    lines.push_back(geos.Own(GEOSGeom_createLineString_r(*geos, seq)));  // the line takes the sequence over
    // A line GEOS could not make is dropped, so the collection below receives no null.
    if (lines.back() == nullptr) lines.pop_back();
  }
  std::vector<GEOSGeometry*> taken;
  taken.reserve(lines.size());
  for (Geometry& line : lines) taken.push_back(line.release());  // the collection takes the lines over
  const Geometry all = geos.Own(
      GEOSGeom_createCollection_r(*geos, GEOS_MULTILINESTRING, taken.data(), static_cast<unsigned>(taken.size())));
  if (all == nullptr) {
    *error = "cannot build the outline: " + geos.TakeError();
    return false;
  }
  // Segments that cross or meet inside are split where they meet, then faces are formed even-odd.
  const Geometry noded = geos.Own(GEOSUnaryUnion_r(*geos, all.get()));
  if (noded == nullptr) {
    *error = "cannot node the outline: " + geos.TakeError();
    return false;
  }
  const GEOSGeometry* input = noded.get();
  const Geometry faces = geos.Own(GEOSPolygonize_valid_r(*geos, &input, 1));
  if (faces == nullptr) {
    *error = "cannot form faces from the outline: " + geos.TakeError();
    return false;
  }
  polygons->clear();
  CollectPolygons(geos, faces.get(), *polygons);
  if (polygons->empty()) {
    *error = "the outline encloses no area";
    return false;
  }
  return true;
}

}  // namespace egressa::cad
