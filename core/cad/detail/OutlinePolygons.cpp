/*
 * Turns closed paths into checked polygons, where index i means the same path in the input, the
 * polygons and the fault texts. The parallel pass only fills slots; a serial pass afterwards turns
 * them into the result.
 */
#include "cad/detail/OutlinePolygons.h"

#include "cad/detail/AreaThreads.h"
#include "cad/detail/Shapes.h"
#include "platform/MessageText.h"

namespace egressa::cad {

std::string OutlineName(const PlanPath& path) {
  return "the outline on layer " + text::Printable(path.layer) + " (" + path.source + ")";
}

namespace {

// Checks one closed path's polygon: empty when it is valid, else what is wrong and how to mend it.
std::string Fault(Geos& geos, const PlanPath& path, const GEOSGeometry* polygon) {
  const Validity validity = CheckValidity(geos, polygon);
  if (validity.state == Validity::kInvalid) {
    const std::string where = validity.where ? PlaceText(validity.where->first, validity.where->second) : "(?)";
    return OutlineName(path) + " " +
           (validity.reason.empty() ? std::string("is not a valid outline") : validity.reason) + " at " + where +
           ": redraw it as one loop that neither crosses nor touches itself";
  }
  // The error text is held by the context that ran the check, so it must be taken from that same
  // one.
  if (validity.state == Validity::kFailed) return "cannot check " + OutlineName(path) + ": " + geos.TakeError();
  return std::string();
}

}  // namespace

bool MakePolygons(Geos& geos, const std::vector<PlanPath>& paths, std::vector<Geometry>& polygons, AreaResult& result) {
  polygons.clear();
  polygons.reserve(paths.size());
  // Every slot exists before the threads start, so they assign to elements and never grow the
  // vector.
  for (std::size_t i = 0; i < paths.size(); ++i) polygons.push_back(geos.Own(nullptr));
  std::vector<std::string> faults(paths.size());
  std::size_t points = 0;
  for (const PlanPath& path : paths) points += path.points.size();
  ForEachIndex(geos.CancelFlag(), paths.size(), points, [&](Geos& local, std::size_t i) {
    Geometry polygon = PathPolygon(local, paths[i].points);
    // A null polygon is no fault: its slot stays null and is counted below.
    if (polygon == nullptr) return;
    faults[i] = Fault(local, paths[i], polygon.get());
    // Moves ownership to the caller's context, since the deleter would otherwise keep the handle
    // of `local`.
    polygons[i] = geos.Own(polygon.release());
  });
  // Scanning in path order makes the reported fault independent of thread timing.
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (!faults[i].empty()) {
      result.error = faults[i];
      result.outlineInvalid = true;
      return false;
    }
    if (polygons[i] == nullptr) ++result.degenerate;
  }
  return true;
}

}  // namespace egressa::cad
