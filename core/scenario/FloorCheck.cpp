// A scenario checked against its floor: scattered, walked, judged.
#include "scenario/FloorCheck.h"

#include <cmath>
#include <optional>

namespace egressa {

std::vector<std::string> FloorCheck::Warnings() const {
  std::vector<std::string> texts;
  texts.reserve(findings.size());
  for (const CheckFinding& f : findings) texts.push_back(f.text);
  return texts;
}

// Units that are missing, zero, negative or not finite leave both unitsPerMetre and unitsFromPlan
// as the caller set them. The openings are replaced in either case, so a plan without openings
// empties the list.
void UsePlan(const PlanFacts& plan, FloorCheckOptions* options) {
  if (plan.unitsPerMetre && std::isfinite(*plan.unitsPerMetre) && *plan.unitsPerMetre > 0) {
    options->unitsPerMetre = *plan.unitsPerMetre;
    options->unitsFromPlan = true;
  }
  options->openings.clear();
  for (const PlanOpening& o : plan.openings) options->openings.push_back(ExitOfOpening(o));
}

FloorCheck CheckOnFloor(const Scenario& scenario, const FloorRead& floor, const FloorCheckOptions& options,
                        analysis::Analyser* analyser, const OutlineIndex* index) {
  FloorCheck check;
  check.outline = OutlineEdges(floor);
  std::optional<OutlineIndex> made;
  // `made` is declared outside this branch because `index` points into it until the findings are
  // worked out at the end of the function.
  if (index == nullptr) index = &made.emplace(check.outline);
  check.checked = scenario;
  // Without an outline there is no floor to scatter on: the script's square it is, as the checks say.
  if (check.outline.empty()) check.checked.scatter = Scatter::kSquare;
  if (check.checked.scatter == Scatter::kFloor) {
    check.scattered = ScatterOnFloor(*index, check.checked.People().nonClustered, check.checked.seed);
  }
  analysis::AnalysisSettings settings;
  settings.clearance = options.clearance;
  settings.unitsPerMetre = options.unitsPerMetre;
  // The walking limit needs the most remote point, so a limit above 0 turns the search on even
  // when the options don't ask for it.
  settings.mostRemote = options.mostRemote || scenario.maxWalk > 0.0;
  if (!check.outline.empty()) {
    analysis::Analyser own;
    check.walking =
        (analyser != nullptr ? *analyser : own).Analyse(check.checked, check.outline, check.scattered.people, settings);
  }
  // Most of these fields are pointers into `check`, `floor` and `options`, so ScenarioFindings has
  // to run while all three are alive, and after the scatter and the walks have filled `check`.
  CheckInput input;
  input.index = index;
  input.scenario = &check.checked;
  input.floorWarnings = &floor.warnings;
  input.scatteredUnplaced = check.scattered.unplaced;
  input.userSelected = options.userSelected;
  input.showingDefaultFloor = options.showingDefaultFloor;
  input.walking = &check.walking;
  input.unitsPerMetre = options.unitsPerMetre;
  input.unitsFromPlan = options.unitsFromPlan;
  // Null, not an empty list, tells the checks that the plan gave no openings.
  input.openings = options.openings.empty() ? nullptr : &options.openings;
  input.roomAt = options.roomAt;
  check.findings = ScenarioFindings(input);
  return check;
}

}  // namespace egressa
