// Checks run before a command writes a project: what the simulator would get that the user may
// not mean. The dialog and egressa-batch run the same checks (ScenarioWarnings); the dialog shows
// them in one message and goes back or on, egressa-batch prints each as a warning (or, with
// --strict, refuses).
//
// ScenarioWarnings lists, each once and in this order:
//  - each group that gets people with some of its ten people outside the floor (how many);
//  - groups that get people whose rings overlap;
//  - the groups that get nobody (the people fill fewer groups than are placed);
//  - each placed exit outside the floor, or farther than kExitReachMetres from the floor's edge and in no opening
//    of the plan; an exit in an opening of the plan that is wider than that opening;
//  - each default exit the simulator adds (fewer than 2 placed): where it stands and what it stands in (off the
//    floor, on its edge, inside it and how far from the edge, the room the plan names there);
//  - with the walking analysis (analysis/ScenarioAnalysis.h, WalkFindings below): people who can reach no exit,
//    people the script sends to an exit more than kFartherExit times as far to walk as the other, walks beyond the
//    scenario's walking limit, and the floor's most remote walkable point beyond it;
//  - people scattered over the square: how much of the square lies off the floor; people
//    scattered on the floor that found no room (see Scatter.h);
//  - a floor whose size suggests millimetres or centimetres (ScaleWarning), and the floor reader's own
//    warnings;
//  - the default floor shown although "User Selected" is checked (the dialog only).
// Positions are judged against the outline (OutlineGeometry.h, through its index OutlineIndex.h,
// so a floor of a million edges is checked in milliseconds); with no outline nothing is said about
// them. Positions and lengths are worded in metres at the floor's units per metre (Metres.h). Each
// finding carries the people and places it concerns, for the view to mark. No windows, no disk, no
// exceptions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "floorplan/OutlineGeometry.h"
#include "floorplan/OutlineIndex.h"
#include "model/Scenario.h"

namespace egressa {

// How far from the floor's edge (or from an opening of the plan) an exit may stand before it is
// taken for an exit in the middle of a room, in metres.
constexpr double kExitReachMetres = 0.5;
// How much wider than its opening an exit may be before the checks say so: a share of the opening's
// width, for the rounding of drawings.
constexpr double kWiderTolerance = 0.02;
// A person sent to an exit this many times as far to walk as the other is sent the wrong way.
constexpr double kFartherExit = 1.5;

struct CheckInput {
  const std::vector<FloorEdge>* outline = nullptr;  // the floor's outline, or none
  const OutlineIndex* index = nullptr;              // the outline's index (outline is then not read), or none
  const Scenario* scenario = nullptr;
  const std::vector<std::string>* floorWarnings = nullptr;  // the floor reader's, or none
  int64_t scatteredUnplaced = 0;                            // people scattered on the floor that found no room
  bool userSelected = false;                                // "User Selected" is checked
  bool showingDefaultFloor = false;                         // the floor shown (and written) is the default one
  const analysis::ScenarioAnalysis* walking = nullptr;      // the walks over this floor, or none
  double unitsPerMetre = kWorldUnitsPerMetre;               // the floor's
  bool unitsFromPlan = false;                               // the floor's import gave them: its unit is known
  const std::vector<ExitDoor>* openings = nullptr;          // the openings of the plan (its exits), or none
  // The name of the room of the plan at a point, "" for none; empty: the plan names no rooms.
  std::function<std::string(const WorldPosition&)> roomAt;
};

// What one check says and where: the people (where the script stands them) or places it concerns, in world units.
struct CheckFinding {
  std::string text;
  std::vector<WorldPosition> places;
};

std::vector<CheckFinding> ScenarioFindings(const CheckInput& input);
// The findings' texts.
std::vector<std::string> ScenarioWarnings(const CheckInput& input);

// The walking checks of ScenarioFindings alone, over `walking`, the walks of `scenario` (its limit maxWalk).
// Places are worded in metres at the analysis's units per metre.
std::vector<CheckFinding> WalkFindings(const Scenario& scenario, const analysis::ScenarioAnalysis& walking);

// The warning for a floor that looks drawn in a smaller unit than the world's (GuessSmallerUnit,
// floorplan/FloorMend.h, the rule the floor mends use too): its width, the unit, the factor and the
// width it would then have, as one sentence; empty otherwise. `across` is the larger side of the
// floor's extent; an outline gives its bounds' larger side. One of ScenarioWarnings; the dialog's
// floor note shows it too.
std::string FloorScaleWarning(double across);
std::string FloorScaleWarning(const std::vector<FloorEdge>& outline);

// The one message that shows the warnings: each on its own line, then the question.
std::string WarningMessage(const std::vector<std::string>& warnings);

}  // namespace egressa
