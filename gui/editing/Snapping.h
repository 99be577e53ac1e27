// Snapping: where a placement made or dragged near the cursor goes.
//
// A placement goes to the first of these within `reach` world units of the cursor (the view's few pixels):
// - for an exit, an opening of the plan: its centre, and the exit becomes that door (its width and direction);
// - for an exit, the floor's edge: the nearest point of the nearest edge, and the exit turns along that edge
//   (keeping its width); a point where two edges meet counts as the nearer edge's;
// - for an exit or a group, a grid point, while the grid is shown.
// Otherwise, or when the user holds Shift (`free`), it goes where the cursor is. A group is not snapped to an edge
// or an opening: half its ring would stand in the wall.
//
// Grid points lie at whole multiples of the spacing (the view's, 1, 5 or 10 m by zoom) from the origin.
//
// Pure: no windows; nothing thrown.
#pragma once

#include <optional>
#include <vector>

#include "editing/EditableScenario.h"
#include "floorplan/OutlineIndex.h"
#include "model/ScenarioFacts.h"

namespace egressa {

// How near the cursor a snap target must be, in pixels.
constexpr double kSnapPixels = 8.0;

struct SnapSources {
  const OutlineIndex* outline = nullptr;            // the floor's edges, or none
  const std::vector<ExitDoor>* openings = nullptr;  // the plan's openings, or none
  double gridSpacing = 0;                           // world units; 0: no grid shown
};

enum class SnapKind { kFree, kOpening, kEdge, kGrid };

struct Snapped {
  WorldPosition at;  // where the placement goes
  SnapKind kind = SnapKind::kFree;
  int opening = -1;  // kOpening: which
  // For an exit: the door it becomes there (its centre `at`); `exit` is the door it was (or the default bar).
  ExitDoor door;
};

// Where a placement of `kind` (an exit being `exit`: its width and direction before the snap) made at `cursor`
// goes.
Snapped SnapPlacement(PlacementKind kind, WorldPosition cursor, double reach, const SnapSources& sources, bool free,
                      const ExitDoor& exit = ExitDoor());

}  // namespace egressa
