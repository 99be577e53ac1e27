// The people and exits as the startup script makes them, and the exit it sends each person to.
//
// - Numbers the script is given are the text the project writer writes (six significant digits, NumberFormat.h):
//   AsWritten reads that text back, so positions here are the script's own, not the scenario's floats.
// - Exits: the two the script uses (ExitsTheScriptUses), each as its two ends (ExitEndsOf), as written.
// - People, in the order the script loads them: those Egressa scatters on the floor, in their order, then the ten
//   of each group that gets people, in placing order, each ring from -180 degrees on in steps of 36 (MyCluster:
//   x = cx + 15 cos(a), z = cz + 15 sin(a), from the centre as written). People the script scatters over its
//   square itself stand where its random numbers put them; they are not among these.
// - ScriptExitFor is the script's ClosestExit: each exit's distance is that of its nearer end, in the x-z plane;
//   the first exit when it is nearer or as near (a tie goes to the first), else the second.
// Pure, no exceptions.
#pragma once

#include <array>
#include <vector>

#include "analysis/Plane.h"
#include "model/Scenario.h"

namespace egressa::analysis {

// The value the script reads for `value`: its written text read back.
double AsWritten(float value);

struct ScriptExit {
  Point a, b;    // the ends, as written
  Point centre;  // the exit's place, as written (the middle of its ends)
  bool isDefault = true;
};
std::array<ScriptExit, 2> ExitsAsWritten(const Scenario& scenario);

struct ScriptPerson {
  Point at;
  int group = -1;  // the group (0 for the first), or -1 for a person scattered on the floor
};
// `scattered`: where Egressa stands the people no group takes (Scatter.h), empty when the script scatters them.
std::vector<ScriptPerson> PeopleAsWritten(const Scenario& scenario, const std::vector<WorldPosition>& scattered);

// 0 for the first exit, 1 for the second.
int ScriptExitFor(Point person, const std::array<ScriptExit, 2>& exits);

}  // namespace egressa::analysis
