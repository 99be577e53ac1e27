// Scenario picture: turns a scenario's placements (world units) and head counts into what the floor view
// draws, so the view shows what the simulator will get: the groups in placing order with the first ones that
// the cluster rule gives people, the two exits the startup script uses (placed or default) and the people no
// group takes: each where it will stand when they are scattered on the floor (Scatter.h, over the given
// outline), or the square the script scatters them over. Pure: no windows, no GL.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/OutlineIndex.h"
#include "floorplan/ScenePicture.h"
#include "model/Scenario.h"

namespace egressa {

ScenePicture PictureOf(const Scenario& scenario, const OutlineIndex& outline);
ScenePicture PictureOf(const Scenario& scenario, const std::vector<FloorEdge>& outline);
// The same without a floor: people scattered on the floor are not drawn.
ScenePicture PictureOf(const Scenario& scenario);

}  // namespace egressa
