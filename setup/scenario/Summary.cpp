// Scenario summary: the startup script's sharing of people and exits, in numbers and words.
#include "scenario/Summary.h"

#include <algorithm>

namespace egressa {

PeopleSplit SplitPeople(int32_t pairs, int32_t adults, int32_t children, int32_t groupCount) {
  PeopleSplit split;
  split.total = 2 * static_cast<int64_t>(pairs) + adults + children;
  split.clusters = groupCount;
  if (split.total < kPeoplePerGroup * static_cast<int64_t>(groupCount)) {
    split.clusters = split.total / kPeoplePerGroup;
  }
  split.nonClustered = std::max<int64_t>(0, split.total - kPeoplePerGroup * split.clusters);
  return split;
}

ScenarioSummary Summarize(int32_t pairs, int32_t adults, int32_t children, int32_t groupCount,
                          int32_t exitCount) {
  ScenarioSummary summary;
  summary.people = SplitPeople(pairs, adults, children, groupCount);
  summary.groupsPlaced = groupCount;
  summary.exitsPlaced = exitCount;
  summary.defaultExits = exitCount == 2 ? 0 : exitCount == 1 ? 1 : 2;
  return summary;
}

ExitsUsed ExitsTheScriptUses(const WorldPosition* exits, int32_t exitCount) {
  ExitsUsed used;
  used.first = kDefaultFirstExit;
  used.second = kDefaultSecondExit;
  if (exits != nullptr && (exitCount == 1 || exitCount == 2)) {
    used.first = exits[0];
    used.firstIsDefault = false;
  }
  if (exits != nullptr && exitCount == 2) {
    used.second = exits[1];
    used.secondIsDefault = false;
  }
  return used;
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

bool IsPlainCount(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CountNote(std::string_view field, std::string_view text, int32_t countsAs) {
  if (IsPlainCount(text)) return std::string();
  return std::string(field) + " \"" + std::string(text) + "\" counts as " +
         std::to_string(countsAs);
}

}  // namespace egressa
