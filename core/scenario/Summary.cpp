// Scenario summary: the startup script's sharing of people and exits, in numbers and words.
#include "scenario/Summary.h"

#include <algorithm>
#include <cmath>

#include "platform/MessageText.h"

namespace egressa {

ScenarioSummary Summarize(const Scenario& scenario) {
  ScenarioSummary summary;
  summary.people = scenario.People();
  // The count is capped while still a size_t, so the narrowing to int32_t sees at most kMaxGroups;
  // groups past that limit are left out of the summary.
  summary.groupsPlaced = static_cast<int32_t>(std::min<std::size_t>(scenario.groups.size(), kMaxGroups));
  summary.exitsPlaced = static_cast<int32_t>(std::min<std::size_t>(scenario.exits.size(), kMaxExits));
  // Cannot go negative, because exitsPlaced is already capped at kMaxExits; three exits in the
  // scenario give 0 here.
  summary.defaultExits = kMaxExits - summary.exitsPlaced;
  return summary;
}

std::string SummaryLine(const ScenarioSummary& s) {
  std::string line = "people " + std::to_string(s.people.total) + ", clusters " + std::to_string(s.people.clusters) +
                     ", non-clustered " + std::to_string(s.people.nonClustered) + ", exits " +
                     std::to_string(s.exitsPlaced);
  if (s.defaultExits > 0) line += ", default exits " + std::to_string(s.defaultExits);
  line += ", groups " + std::to_string(s.groupsPlaced);
  return line;
}

// std::round takes halves away from zero: 9.86 becomes 98.6, then 99, then 9.9.
std::string OneDecimal(double value) { return text::MessageNumber(std::round(value * 10.0) / 10.0); }

std::string WalkLine(const analysis::ScenarioAnalysis& w) {
  if (!w.ok) return std::string();
  std::string line = w.walking == 0
                         ? std::string("nobody walks")
                         : "farthest walk " + OneDecimal(w.maxWalk) + " m, estimate " + OneDecimal(w.estimate) + " s";
  // Added to either wording, so a scenario where nobody walks can still read "nobody walks, 4
  // cannot get out".
  if (w.unreachable > 0) line += ", " + std::to_string(w.unreachable) + " cannot get out";
  return line;
}

}  // namespace egressa
