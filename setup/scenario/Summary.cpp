// Scenario summary: the startup script's sharing of people and exits, in numbers and words.
#include "scenario/Summary.h"

#include <algorithm>

namespace egressa {

ScenarioSummary Summarize(int32_t pairs, int32_t adults, int32_t children, int32_t groupCount,
                          int32_t exitCount) {
  ScenarioSummary summary;
  // For 10 pairs, 3 adults and 2 children the total is 25; with 2 groups that makes 2 clusters and
  // 5 people outside them.
  summary.people = SplitPeople(pairs, adults, children, groupCount);
  summary.groupsPlaced = groupCount;
  summary.exitsPlaced = exitCount;
  // Any count other than 1 or 2 means two defaults, as in ExitsTheScriptUses; plain subtraction
  // would give -1 for 3.
  summary.defaultExits = exitCount == 2 ? 0 : exitCount == 1 ? 1 : 2;
  return summary;
}

std::string SummaryLine(const ScenarioSummary& s) {
  std::string line = "people " + std::to_string(s.people.total) + ", clusters " +
                     std::to_string(s.people.clusters) + ", non-clustered " +
                     std::to_string(s.people.nonClustered) + ", exits " +
                     std::to_string(s.exitsPlaced);
  if (s.defaultExits > 0) line += ", default exits " + std::to_string(s.defaultExits);
  line += ", groups " + std::to_string(s.groupsPlaced);
  return line;
}

// The empty check is needed because all_of is true for an empty range. Signs and spaces fail too,
// so "-5" and " 7" are not plain.
bool IsPlainCount(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The caller supplies countsAs; the text is not parsed here.
std::string CountNote(std::string_view field, std::string_view text, int32_t countsAs) {
  if (IsPlainCount(text)) return std::string();
  return std::string(field) + " \"" + std::string(text) + "\" counts as " +
         std::to_string(countsAs);
}

}  // namespace egressa
