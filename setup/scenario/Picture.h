// Scenario picture: turns a scenario's placements (world units) and head counts into what the floor view
// draws, so the view shows what the simulator will get: the groups in placing order with the first ones that
// the cluster rule gives people, the two exits the startup script uses (placed or default) and, when people
// are scattered at random, the square they go to. Pure: no windows, no GL.
#pragma once

#include "floorplan/ScenePicture.h"
#include "model/Scenario.h"

namespace egressa {

ScenePicture PictureOf(const Scenario& scenario);

}  // namespace egressa
