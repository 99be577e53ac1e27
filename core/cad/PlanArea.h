// Plan area: the walkable area of a plan from its closed outlines, and its triangles, with GEOS.
//
// BuildArea() takes the closed outlines that make the floor and those of obstacles:
// - Floor outlines nest even-odd: an outline inside an odd number of others is a hole (a courtyard in a hall), one
//   inside an even number is floor again (a kiosk in the courtyard). Outlines at the same depth that touch or
//   overlap are merged; the same outline drawn twice counts once.
// - Obstacle outlines are merged and cut out of the floor, wherever they lie.
// - Refused, with the place in drawing units and what to mend: an outline that crosses itself; a floor outline
//   that crosses one of another depth (a courtyard outline running out through the hall's wall), since which
//   side is floor is then unclear; an empty result.
// TriangulateArea() snaps the area to a grid, held in single precision as the floor file holds it, and splits it
// into triangles: a large area is first cut into tiles along grid lines that pass through none of its points
// (holes that lie within one tile are not cut), each tile is triangulated by ear clipping (TileTriangles.h), and
// neighbouring tiles share the points on their common edges. No points are added but where the cut lines cross
// the area's outlines: the edges used by one triangle only are exactly the area's outlines, holes included, and
// every triangle turns counter-clockwise in the single-precision numbers.
//
// Contract: pure, no exceptions (GEOS's own failures come back as messages). Given a cancellation flag, each call
// stops soon after it is set and fails (the caller tells a cancelled import by the flag). The work of one call is
// spread over a few threads, each with its own GEOS context, and the results are gathered in a fixed order: the output
// does not depend on the threads. Calls may run on several threads at once. Time is about n log n in the outlines'
// points for plans whose outlines do not all overlap one another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cad/PlanPaths.h"

namespace egressa::cad {

struct AreaPolygon {
  std::vector<PlanPoint> outer;  // not repeating its first point
  std::vector<std::vector<PlanPoint>> holes;
};

struct AreaResult {
  bool ok = false;
  std::string error;
  std::vector<AreaPolygon> polygons;
  double area = 0;              // in square drawing units
  std::size_t duplicates = 0;   // outlines drawn twice (counted once)
  std::size_t degenerate = 0;   // closed outlines without area (fewer than three distinct points, or flat)
  bool outlineInvalid = false;  // !ok because an outline crosses or touches itself (the error names it)
};

AreaResult BuildArea(const std::vector<PlanPath>& floor, const std::vector<PlanPath>& obstacles,
                     const std::atomic<bool>* cancel = nullptr);

struct AreaMesh {
  std::vector<PlanPoint> vertices;
  std::vector<std::uint32_t> triangles;  // three vertex indices each, counter-clockwise in (x, y)
};

// Triangulates `polygons` after snapping every coordinate to a multiple of `grid` (> 0) and then to single
// precision; `grid` must be at least eight single-precision steps at the largest coordinate (see SnapGrid in
// CadImport.h), so that distinct grid points stay distinct.
bool TriangulateArea(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error,
                     const std::atomic<bool>* cancel = nullptr);

// The area enclosed by outline segments (pairs of points), taken even-odd as BuildArea takes floor outlines; for
// a mesh known only by its outline. Segments that enclose nothing are left out.
bool AreaFromSegments(const std::vector<PlanPoint>& segmentEnds, std::vector<AreaPolygon>* polygons,
                      std::string* error);

}  // namespace egressa::cad
