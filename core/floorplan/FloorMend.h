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
// looks drawn in a smaller unit than the world's (GuessSmallerUnit, the one rule that the checks before writing
// and the dialog's floor note use too), or it lies off the origin (the middle of its extent is farther from the
// origin than a quarter of its size).
//
// Contract: pure, no exceptions; only finite values in, only finite values out (a scale that would make a value
// overflow is refused by MendFloor returning false and leaving the vertices as they were).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "floorplan/FloorReader.h"

namespace egressa {

struct FloorMends {
  bool zUp = false;
  double scale = 1.0;
  bool centre = false;
};

bool MendFloor(std::vector<FloorVertex>& vertices, const FloorMends& mends);

// A world unit is a tenth of a metre, so a floor more than kLargestLikelyFloor units across (200 m) is taken for
// one drawn in a smaller unit: in centimetres (scale by 0.1) up to kMillimetreFloor units across, in millimetres
// (scale by 0.01) beyond. Between 2,000 and 10,000 units a plan could be a building of 20 to 100 m in
// centimetres or a room of 2 to 10 m in millimetres; a building is the likelier. "Across" is the larger side of
// the floor's extent as it lies (or would lie, once laid flat).
constexpr double kLargestLikelyFloor = 2000.0;
constexpr double kMillimetreFloor = 10000.0;

struct UnitGuess {
  std::string_view unit;  // "millimetres", "centimetres"
  double factor = 1.0;    // 0.01, 0.1
};

// The unit a floor `across` world units wide was probably drawn in; nothing when it is not too large.
std::optional<UnitGuess> GuessSmallerUnit(double across);

struct FloorDiagnosis {
  bool standsUpright = false;
  double across = 0;                     // the larger side of its extent, as it would lie flat
  std::optional<UnitGuess> smallerUnit;  // GuessSmallerUnit(across)
  bool offOrigin = false;
};

FloorDiagnosis DiagnoseFloor(const std::vector<FloorVertex>& vertices);

}  // namespace egressa
