// Checks run before a command writes a project: what the simulator would get that the user may not mean, and
// what would stop the project from being complete.
//
// ScenarioWarnings lists, each once and in this order: placements (groups and exits, by their world position)
// outside the floor outline; default exits outside the floor; the default floor shown although "User
// Selected" is checked (the chosen floor could not be read); people that no placed group takes (scattered at
// random). A point counts as inside when the outline's edges, read as one even-odd region in the x-z plane,
// hold it or when it lies within kOnEdge world units of an edge; with no outline nothing is said about it.
// The user sees the warnings in one message and goes back or on.
// No windows, no disk, no exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"
#include "model/Scenario.h"

namespace egressa {

constexpr double kOnEdge = 0.5;

// Whether world point (x, z) is on the floor the outline's edges bound (see above).
bool InsideOutline(const std::vector<FloorEdge>& outline, double x, double z);

struct CheckInput {
  const std::vector<FloorEdge>* outline = nullptr;  // the floor's outline, or none
  const Scenario* scenario = nullptr;
  bool userSelected = false;         // "User Selected" is checked
  bool showingDefaultFloor = false;  // the floor shown (and written) is the default one
};

std::vector<std::string> ScenarioWarnings(const CheckInput& input);

// The one message that shows the warnings: each on its own line, then the question.
std::string WarningMessage(const std::vector<std::string>& warnings);

}  // namespace egressa
