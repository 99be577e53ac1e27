// Openings: the places of a plan where people can leave it, found in the drawing, as doors (a centre, a width and
// the direction the opening runs in), with GEOS.
//
// Three kinds, found in drawing units from what the import made:
// - gaps: the openings the walls leave, up to the door width (the nearly rectangular pieces that closing the wall
//   material over that width adds: the opening runs from one jamb to the other);
// - doors: each door drawn on a door layer (its paths that touch one another, a block's leaf and swing together):
//   the gap it stands in, or else the straight side of its outline that lies along the wall (the closed leaf);
// - exit lines: every path on a layer given for exits, from its first point to its last (a closed one along its
//   longer side).
// A gap or a door is an opening that leads out only when the floor lies on one side of it and nothing of the
// building (no floor, no wall, nothing within the floor's outer outline: a hole of the floor, a shaft or a stair's
// enclosure, is inside) on the other, looked for a probe's length beyond the wall's faces: a door between two rooms,
// or into a shaft, is none. Exit lines always lead out. An opening found twice (a door in its gap, an exit line across
// a door) is given once, the gap's shape and the more telling kind (exit line, then door, then gap). The openings are
// in the order of the plan read from its top left: by descending Y, then ascending X (of their centres rounded to the
// probe's length), so their numbers do not depend on the drawing's entity order.
//
// Contract: pure, no exceptions (a GEOS failure leaves the openings it found before it, and says why in `error`);
// polls the cancellation flag. Time about n log n in the wall material's points.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/PlanPaths.h"
#include "cad/RoleArea.h"

namespace egressa::cad {

enum class OpeningKind { kGap, kDoor, kExitLine };

// "gap", "door", "exit line": the plan file's and the report's words.
const char* OpeningKindName(OpeningKind kind);

struct FoundOpening {
  PlanPoint centre;      // drawing units
  double width = 0;      // drawing units
  double direction = 0;  // the way it runs, degrees from +X toward +Y, within [0, 180)
  OpeningKind kind = OpeningKind::kGap;
  std::string layer, source;  // of the door or exit line it came from; empty for a gap
};

struct OpeningsInput {
  const std::vector<AreaPolygon>* floor = nullptr;  // the walkable area
  const std::vector<AreaPolygon>* walls = nullptr;  // the wall material (may be empty)
  const std::vector<RolePath>* doors = nullptr;     // the paths of the door layers (may be empty)
  std::vector<PlanPath> exitLines;                  // the paths of the exit layers
  double doorWidth = 0;                             // the widest gap in the walls taken for an opening
  double leastPassage = 0;  // the narrowest opening anyone passes (a narrower gap or door is none)
  double probe = 0;         // how far beyond a wall's face the floor and the outside are looked for
  double join = 0;          // ends this near count as touching (a door's paths)
  const std::atomic<bool>* cancel = nullptr;
};

struct OpeningsResult {
  std::vector<FoundOpening> openings;  // those that lead out, in the plan's order
  std::string error;                   // what GEOS could not do, when it failed
};

OpeningsResult FindOpenings(const OpeningsInput& input);

}  // namespace egressa::cad
