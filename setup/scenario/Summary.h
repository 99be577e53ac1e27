// Scenario summary: what the startup script makes of a scenario, in numbers and in one line.
//
// The numbers follow the script's own rules: total people = 2 x pairs + adults + children; one
// cluster of ten per placed group, in slot order, while there are people enough; the rest are
// scattered at random in the square kScatterMin..kScatterMax on x and z; with fewer than two
// exits placed the script takes the default exits for the missing ones. The dialog's live
// summary and egressa-batch's summary line both come from SummaryLine, so they never disagree.
// Pure: no windows, no GL, no exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "scenario/ScenarioLimits.h"

namespace egressa {

// A group becomes kPeoplePerGroup people on a circle of this radius around its centre (world
// units), at -180, -144, ... 144 degrees: x = cx + r cos(a), z = cz + r sin(a).
constexpr float kGroupRadius = 15.0f;
// Each exit is a pair of points this far either side of its x, at its z.
constexpr float kExitHalfWidth = 5.0f;
// People not in a cluster get x and z each from kScatterMin up to (not including) kScatterMax.
constexpr float kScatterMin = -60.0f;
constexpr float kScatterMax = 60.0f;

// The people split (SplitPeople) and the exits the script uses (ExitsTheScriptUses) are in
// ScenarioLimits.h, where the project writer reads them too.

struct ScenarioSummary {
  PeopleSplit people;
  int32_t groupsPlaced = 0;
  int32_t exitsPlaced = 0;
  int32_t defaultExits = 0;  // exits the script supplies itself: 2 - exits placed, or 2
};
ScenarioSummary Summarize(int32_t pairs, int32_t adults, int32_t children, int32_t groupCount,
                          int32_t exitCount);

// "people 15, clusters 1, non-clustered 5, exits 2, groups 3"; when the script supplies
// exits, ", default exits N" follows the placed exits: "exits 1, default exits 1, groups 2".
std::string SummaryLine(const ScenarioSummary& summary);

// A count field's text is a plain number when it is one or more decimal digits and nothing
// else. For any other text, a note on what it counts as, e.g. `pairs "7 people" counts as 7`;
// empty for a plain number.
bool IsPlainCount(std::string_view text);
std::string CountNote(std::string_view field, std::string_view text, int32_t countsAs);

}  // namespace egressa
