// Scenario picture: turns a scenario's placements (world units) and head counts into what the floor view
// draws, so the view shows what the simulator will get: the groups in slot order with the first ones that the
// cluster rule gives people, the two exits the startup script uses (placed or default) and, when people are
// scattered at random, the square they go to. Pure: no windows, no GL.
#pragma once

#include <cstdint>

#include "floorplan/ScenePicture.h"
#include "project/ProjectWriter.h"
#include "scenario/Summary.h"

namespace egressa {

// `groups` and `exits` hold at least groupCount and exitCount entries (or are null for none).
ScenePicture PictureOf(const WorldPosition* groups, int32_t groupCount, const WorldPosition* exits,
                       int32_t exitCount, const ScenarioSummary& summary);

}  // namespace egressa
