// What `egressa-batch analyse` prints of a scenario's walks (analysis/ScenarioAnalysis.h): a summary for people, or
// one JSON object for programs.
//
// The summary: a line of what was analysed (the floor, the clearance, the units), a line per exit (its place, its
// people, their farthest walk and the exit's estimate, saying whether the walk or the queue decides), a line over
// everyone (how many walk, the longest, mean and 95th percentile walk, how many can reach no exit), the most remote
// walkable point, and the estimate with the walking figures' own line (Summary.h's WalkLine, the dialog's too).
//
// The JSON object, on one line: "unit" ("m"), "clearance", "exits" ([{"x", "z", "width", "people", "max_walk",
// "estimate_s"}], the first exit first), "persons" ([{"x", "z", "group" (1-based, null when scattered), "exit" (1 or
// 2: the script's choice), "walk" (to that exit, null when it cannot be reached), "nearest_exit" (null when none),
// "nearest_walk", "reachable"}] in the order the script makes them), "most_remote" ({"x", "z", "walk"}, null when no
// walkable point reaches an exit), "max_walk", "mean_walk", "unreachable", "estimate_s". Positions are world units as
// the script holds them (six significant digits), lengths metres to the millimetre, times seconds to the hundredth.
#pragma once

#include <string>

#include "analysis/ScenarioAnalysis.h"

namespace egressa {

std::string AnalysisJson(const analysis::ScenarioAnalysis& walking);

// `floorName`: the floor as the user knows it (its path, or that it is the default floor).
std::string AnalysisText(const analysis::ScenarioAnalysis& walking, const std::string& floorName);

}  // namespace egressa
