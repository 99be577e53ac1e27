// Floor mends: turning a floor that reads but is unusable into one the simulator places people on, and telling
// which mends a floor seems to need.
//
// The simulator's world is Y up, with the default exits, the scatter square and the camera placed around the
// origin, in units of a tenth of a metre or so. MendFloor() applies, in this order:
// - Z up to Y up: (x, y, z) becomes (x, z, -y), so a floor drawn in the x-y plane of a Z-up tool lies flat and
//   north (+y) points to -z, up the view;
// - a scale: every coordinate times K;
// - centring: the floor moved in x and z so that the middle of its extent is at the origin (y is kept).
// DiagnoseFloor() names the mends a read floor seems to need: it stands upright (not flat, but flat in x-y), it
// looks like millimetres (larger than kMillimetreExtent), or it lies off the origin (the middle of its extent is
// farther from the origin than a quarter of its size).
//
// Contract: pure, no exceptions; only finite values in, only finite values out (a scale that would make a value
// overflow is refused by MendFloor returning false and leaving the vertices as they were).
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"

namespace egressa {

struct FloorMends {
  bool zUp = false;
  double scale = 1.0;
  bool centre = false;
};

bool MendFloor(std::vector<FloorVertex>& vertices, const FloorMends& mends);

// A floor wider than this (in world units) is taken for one drawn in millimetres.
constexpr float kMillimetreExtent = 5000.0f;

struct FloorDiagnosis {
  bool standsUpright = false;
  bool looksLikeMillimetres = false;
  bool offOrigin = false;
};

FloorDiagnosis DiagnoseFloor(const std::vector<FloorVertex>& vertices);

}  // namespace egressa
