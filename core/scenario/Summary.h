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

}  // namespace egressa
