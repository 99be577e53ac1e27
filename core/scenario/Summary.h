// Scenario summary: what the startup script makes of a scenario, in numbers and in one line.
//
// The numbers follow the script's own rules: total people = 2 x pairs + adults + children; one
// cluster of ten per placed group, in placing order, while there are people enough; the rest
// are scattered at random; with fewer than two exits placed the script takes the default exits
// for the missing ones. The dialog's live summary and egressa-batch's summary line both come
// from SummaryLine, so they never disagree. Pure: no windows, no GL, no exceptions.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/ScenarioAnalysis.h"
#include "model/Scenario.h"

namespace egressa {

struct ScenarioSummary {
  PeopleSplit people;
  int32_t groupsPlaced = 0;
  int32_t exitsPlaced = 0;
  int32_t defaultExits = 0;  // exits the script supplies itself: 2 - exits placed
};
ScenarioSummary Summarize(const Scenario& scenario);

// "people 15, clusters 1, non-clustered 5, exits 2, groups 3"; when the script supplies
// exits, ", default exits N" follows the placed exits: "exits 1, default exits 1, groups 2".
std::string SummaryLine(const ScenarioSummary& summary);

// What the walks come to, for the dialog's summary and egressa-batch analyse alike: "farthest walk 9.9 m, estimate
// 92.3 s" (the longest walk to the exits the script sends people to, one decimal, and the hand estimate), then
// ", 4 cannot get out" for people who can reach no exit; "nobody walks" without people whose walk is known; empty
// when the walks are not known (no analysis, or one that failed).
std::string WalkLine(const analysis::ScenarioAnalysis& walking);

// A length in metres or a time in seconds as the walking figures show it: one decimal, no trailing zero.
std::string OneDecimal(double value);

}  // namespace egressa
