// A scenario's sheet content (SheetContent.h) from what the command procedure works out of it
// (scenario/ScenarioCommand.h: LookAtScenario): the floor's outline, the exits the script uses,
// the groups, everyone whose place is known by kind, the people the simulator scatters itself,
// the head counts, the checks, and the files named with their hashes. Pure.
#pragma once

#include <string>
#include <vector>

#include "analysis/DistanceMap.h"
#include "analysis/ScenarioAnalysis.h"
#include "model/Scenario.h"
#include "scenario/ScenarioCommand.h"
#include "sheet/SheetContent.h"

namespace egressa::sheet {

// What the sheet names besides the scenario itself.
struct SheetFacts {
  std::string title;            // the scenario's name (its file's name)
  std::string scenarioFile;     // the scenario file's path; empty when it has none
  std::string scenarioSha256;   // its bytes' hash, when known
  std::string floorSha256;      // the floor's bytes' hash, when known
  std::string treeSha256;       // the written project tree's hash, when one was written
  std::string program;          // "Egressa 1.0.0"
  std::string date;             // "YYYY-MM-DD HH:MM" (UTC)
  double unitsPerMetre = 10.0;  // world units in a metre
};

SheetContent SheetOfScenario(const Scenario& scenario, const ScenarioOnFloor& look, const SheetFacts& facts);

// The walking analysis's part of the sheet: the figures over the people (farthest, mean and 95th
// percentile walk, the people who reach no exit), per exit its people, width, farthest walk and
// estimate, the scenario's estimate; with `map` (world units, as the analysis makes it) the
// distance map under the plan, and the most remote point when the analysis found one.
void AddAnalysis(const analysis::ScenarioAnalysis& walks, const analysis::DistanceMap* map, SheetContent* content);

}  // namespace egressa::sheet
