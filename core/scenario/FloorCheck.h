// A scenario checked against its floor, as a command does before it writes and the dialog does whenever the
// scenario changes: the people in no group stood on the floor when the scenario asks (Scatter.h; a floor without
// an outline leaves them to the script's square), everyone's walks to the exits (analysis/ScenarioAnalysis.h), and
// the checks' findings over both (Checks.h). The most remote walkable point (which needs the map of walks) is looked
// for only when the scenario sets a walking limit, or when asked.
//
// Pure: no windows, no disk, no exceptions. An Analyser given keeps the walking space and the exits' fields from
// one check to the next (the dialog's), so a check after a small change costs little.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "floorplan/FloorReader.h"
#include "floorplan/OutlineIndex.h"
#include "floorplan/PlanFile.h"
#include "model/Scenario.h"
#include "scenario/Checks.h"
#include "scenario/Scatter.h"

namespace egressa {

struct FloorCheckOptions {
  double clearance = analysis::kDefaultClearance;           // metres
  double unitsPerMetre = kWorldUnitsPerMetre;               // the floor's
  bool unitsFromPlan = false;                               // its import gave them (the plan file beside it)
  std::vector<ExitDoor> openings;                           // the plan's openings (its exits), or none
  std::function<std::string(const WorldPosition&)> roomAt;  // the plan's room at a point (Checks.h), or none
  bool mostRemote = false;                                  // look for the most remote point even without a limit
  bool userSelected = false;                                // the dialog's "User Selected" is checked
  bool showingDefaultFloor = false;                         // the floor checked is the default one
};

struct FloorCheck {
  std::vector<FloorEdge> outline;
  Scenario checked;         // the scenario as checked: scattered over the square on a floor without outline
  ScatterResult scattered;  // where the people no group takes stand, when the scenario scatters them
  analysis::ScenarioAnalysis walking;
  std::vector<CheckFinding> findings;

  std::vector<std::string> Warnings() const;
};

// The plan file's facts in `options`: its units per metre (when it gives them) and its openings.
void UsePlan(const PlanFacts& plan, FloorCheckOptions* options);

// `index`: the outline's index (OutlineIndex.h) when the caller keeps one for this floor; else one is made.
FloorCheck CheckOnFloor(const Scenario& scenario, const FloorRead& floor, const FloorCheckOptions& options,
                        analysis::Analyser* analyser = nullptr, const OutlineIndex* index = nullptr);

}  // namespace egressa
