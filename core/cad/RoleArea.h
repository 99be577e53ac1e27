// Role area: the walkable area of a plan from the paths of its layers by role (LayerRoles.h), with GEOS.
//
// Outlines are repaired first, on every role: a closed path that crosses or touches itself is made valid (GEOS's
// make-valid) and used as the polygons that gives; one with no area, or that make-valid leaves without area, is
// left out. Each is recorded as a fault (repaired or left out) with its layer, entity and place.
//
// The floor's region, from the floor paths and the door paths:
// - only closed outlines, no door paths: they nest even-odd as BuildArea() nests them (PlanArea.h: an outline
//   inside another is a hole, one inside that floor again; outlines at one depth merge), so tidy drawings give
//   the floor they always gave;
// - else as a planar arrangement: every line of the floor and door layers together (closed outlines' rings too),
//   an open end within the join tolerance of another line moved onto it, noded where lines cross, meet or run
//   into one another (T-junctions, shared walls, rooms closed by the door lines of another layer), split into
//   faces. A face narrower than the least passage (its inscribed circle) is wall, not floor. A face that exactly
//   fills a hole of another face is a hole of the floor (a courtyard, a column drawn as a square), one that fills a
//   hole of such a face is floor again; every other face is floor (the rooms of an island of shops).
// Wall material, from the wall paths: closed outlines and hatch boundaries, even-odd as above (a wall drawn as its
// outer and its inner face leaves the room inside); paths with a width, as the band they cover; lines (face lines
// with jambs, single lines) as an arrangement, where faces narrower than the least passage are wall material and
// every line that bounds no such face is a single-line wall of the wall thickness. Door paths are never walls.
// Obstacles: the closed outlines of the obstacle paths, merged.
//
// The floor is then the floor's region less the walls and the obstacles. Without floor paths it is the area the
// walls enclose: their material closed over openings up to the door width (so doors in the outer wall close the
// building's outline), filled, less the material; of the pieces that leaves, one that lies within a hole of
// another (a courtyard enclosed by a wall of its own) is not floor, one in a hole of that is floor again, and what
// only closing made (the fillets in the building's outer corners, shafts narrower than a door is wide) is left out.
//
// Contract: pure, no exceptions (GEOS's own failures come back as messages), bounded by GEOS's own time on the
// paths given: about n log n for plans whose outlines do not all overlap. Coordinates are drawing units. A
// cancellation flag (options.cancel) is polled in every long loop and by GEOS (detail/Cancel.h): once set, the
// call fails soon.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/PlanPaths.h"

namespace egressa::cad {

// A path with what the roles need beyond its points.
struct RolePath {
  PlanPath path;
  double width = 0;    // a polyline's width (walls: the band it covers); 0: none
  bool hatch = false;  // a hatch boundary (never an open piece)
};

struct RolePaths {
  std::vector<RolePath> floor, walls, obstacles, doors;
};

struct RoleAreaOptions {
  double join = 0;           // ends this near another line are joined to it
  double wallThickness = 0;  // single-line walls without a width of their own
  double doorWidth = 0;      // the widest opening closed when the outline is made from the walls
  double leastPassage = 0;   // faces narrower than this are wall, not floor
  // The grid the floor is snapped to once made (0: none): the floor file's grid in drawing units, so that slivers
  // thinner than the file can hold are gone before the floor is cut into triangles.
  double precision = 0;
  // Also the walls and the obstacles (RoleAreaResult::walls, obstacles) for a view, when they have at most this many
  // points (0: never; more: RoleAreaResult::shapesLeftOut).
  std::size_t shapePoints = 0;
  const std::atomic<bool>* cancel = nullptr;  // set by another thread to stop (the result then fails)
};

struct OutlineFault {
  std::string layer, source;  // as PlanPath holds them
  double x = 0, y = 0;        // where, in drawing units
  std::string what;           // "crosses or touches itself (Self-intersection)", "has no area"
  bool repaired = false;      // made valid and used; else left out
};

// Open pieces that closed nothing, and how far the nearest of them is from closing.
struct OpenPieces {
  std::size_t count = 0;
  double nearestGap = -1;  // the smallest gap that joining would close into an outline with area; -1: none
  double gapX = 0, gapY = 0;
  std::string gapLayer, gapSource;
};

struct RoleAreaResult {
  bool ok = false;
  std::string error;
  std::vector<AreaPolygon> floor;      // the walkable area
  std::vector<AreaPolygon> walls;      // wall material, for the preview (RoleAreaOptions::shapePoints)
  std::vector<AreaPolygon> obstacles;  // obstacles, merged, for the preview (RoleAreaOptions::shapePoints)
  std::size_t shapesLeftOut = 0;       // the points of the walls and obstacles, when more than shapePoints
  double area = 0;                     // of the floor, square drawing units
  double enclosed = 0;                 // the area within the outermost outlines of floor, walls and obstacles
  bool fromWalls = false;              // the floor is the area the walls enclose
  bool noRegion = false;               // the floor paths enclose nothing (error says so)
  double widerDoorGain = 0;            // from walls: how much more floor closing openings of twice the door
                                       // width would give, when that is much (0: not)
  bool arrangement = false;            // the floor's outlines were formed as an arrangement
  std::vector<OutlineFault> faults;    // in the paths' order: floor, walls, obstacles
  OpenPieces openFloor, openObstacles;
  std::size_t closedFloor = 0, closedObstacles = 0, duplicates = 0, degenerate = 0;
};

RoleAreaResult BuildRoleArea(const RolePaths& paths, const RoleAreaOptions& options);

}  // namespace egressa::cad
