// The dialog's walks: the check kept up to date, the map's range and contour, the cursor's walk, a group's path.
#include "editing/ScenarioWalks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/ScriptPeople.h"
#include "scenario/Summary.h"

namespace egressa {

namespace {

bool SameOutline(const std::vector<FloorEdge>& a, const std::vector<FloorEdge>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(FloorEdge)) == 0);
}

bool SameOptions(const FloorCheckOptions& a, const FloorCheckOptions& b) {
  // A difference in an option left out of this comparison would let Update keep the old check. The
  // sizes are compared before std::equal because it walks the length of the first list.
  return a.clearance == b.clearance && a.unitsPerMetre == b.unitsPerMetre && a.unitsFromPlan == b.unitsFromPlan &&
         a.mostRemote == b.mostRemote && a.userSelected == b.userSelected &&
         a.showingDefaultFloor == b.showingDefaultFloor && a.openings.size() == b.openings.size() &&
         std::equal(a.openings.begin(), a.openings.end(), b.openings.begin(), [](const ExitDoor& x, const ExitDoor& y) {
           return x.x == y.x && x.z == y.z && x.width == y.width && x.direction == y.direction;
         });
}

// The smallest of 1, 2 and 5 times a power of ten that is at least `value` (> 0).
double RoundUp(double value) {
  // For 37 the power is 10: 10 and 20 fall short and 50 is returned. For 70 the step 10 answers
  // with 100.
  const double power = std::pow(10.0, std::floor(std::log10(value)));
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    // The tolerance keeps a value that rounding has pushed a hair above a round number from
    // jumping to the next step.
    if (step * power >= value * (1.0 - 1e-9)) return step * power;
  }
  return 10.0 * power;
}

WorldPosition Position(const analysis::Point& p) { return {static_cast<float>(p.x), static_cast<float>(p.z)}; }

}  // namespace

// Compares the inputs with the copies kept from the last check and returns early when they match.
// The other methods answer from that check, the kept scenario and the analyser, so this must run
// before them after any change.
void ScenarioWalks::Update(const Scenario& scenario, const FloorRead& floor, const FloorCheckOptions& options,
                           const OutlineIndex* index) {
  const std::vector<FloorEdge> outline = OutlineEdges(floor);
  // m_checked is needed because an empty scenario on an empty floor could equal the members'
  // initial values. `index` is not compared: a new index alone brings no new check.
  if (m_checked && scenario == m_scenario && SameOptions(options, m_options) && SameOutline(outline, m_outline) &&
      floor.warnings == m_floorWarnings) {
    return;
  }
  // The analyser handed over here is the one that Map, WalkText and GroupPath ask later.
  m_check = CheckOnFloor(scenario, floor, options, &m_analyser, index);
  m_checked = true;
  m_scenario = scenario;
  m_options = options;
  m_outline = outline;
  m_floorWarnings = floor.warnings;
}

// Returns a reference in both cases, hence the static empty map for when the walks are not known.
const analysis::DistanceMap& ScenarioWalks::Map() {
  static const analysis::DistanceMap kNone;
  return Walking().ok ? m_analyser.Map() : kNone;
}

double ScenarioWalks::MapTop() {
  const analysis::DistanceMap& map = Map();
  double longest = 0.0;
  for (float w : map.walk) {
    if (std::isfinite(w)) longest = std::max(longest, static_cast<double>(w));
  }
  // The map holds world units and the limit metres, so the longest walk is converted before the
  // two are compared. A longest walk of 37 m under a limit of 45 m gives 50.
  longest /= Walking().unitsPerMetre;
  longest = std::max(longest, m_scenario.maxWalk);
  return longest > 0.0 ? RoundUp(longest) : 0.0;
}

std::vector<WorldPosition> ScenarioWalks::LimitContour() {
  std::vector<WorldPosition> line;
  if (m_scenario.maxWalk <= 0.0 || !Walking().ok) return line;
  for (const analysis::Point& p : analysis::ContourSegments(Map(), m_scenario.maxWalk * Walking().unitsPerMetre)) {
    line.push_back(Position(p));
  }
  return line;
}

std::string ScenarioWalks::WalkText(WorldPosition at) const {
  if (!Walking().ok) return std::string();
  const double walk = m_analyser.WalkAt({at.x, at.z});
  // NaN is tested first and apart, since it equals nothing, not even itself.
  if (std::isnan(walk)) return std::string();
  if (walk == analysis::kUnreachable) return "no way out";
  return "walk " + OneDecimal(walk) + " m";
}

// Gives 0 for a group that does not exist, which is also the number of the first exit; GroupPath
// and GroupWalk therefore check the range themselves.
int ScenarioWalks::GroupExit(int group) const {
  if (group < 0 || static_cast<std::size_t>(group) >= m_scenario.groups.size()) return 0;
  const WorldPosition& c = m_scenario.groups[static_cast<std::size_t>(group)];
  // Centre and exits both go through the script's written form, so a centre nearly midway between
  // two exits is judged on the same numbers.
  return analysis::ScriptExitFor({analysis::AsWritten(c.x), analysis::AsWritten(c.z)},
                                 analysis::ExitsAsWritten(m_scenario));
}

std::vector<WorldPosition> ScenarioWalks::GroupPath(int group) const {
  std::vector<WorldPosition> path;
  if (!Walking().ok || group < 0 || static_cast<std::size_t>(group) >= m_scenario.groups.size()) return path;
  const WorldPosition& c = m_scenario.groups[static_cast<std::size_t>(group)];
  for (const analysis::Point& p :
       m_analyser.PathFrom({analysis::AsWritten(c.x), analysis::AsWritten(c.z)}, GroupExit(group))) {
    path.push_back(Position(p));
  }
  return path;
}

double ScenarioWalks::GroupWalk(int group) const {
  if (!Walking().ok || group < 0 || static_cast<std::size_t>(group) >= m_scenario.groups.size()) {
    return analysis::kUnreachable;
  }
  const WorldPosition& c = m_scenario.groups[static_cast<std::size_t>(group)];
  // Measured on the analyser's own points rather than on GroupPath's, which are narrowed to float.
  // A path of a single point has length 0 and is still a path.
  const std::vector<analysis::Point> path =
      m_analyser.PathFrom({analysis::AsWritten(c.x), analysis::AsWritten(c.z)}, GroupExit(group));
  if (path.empty()) return analysis::kUnreachable;
  double length = 0.0;
  for (std::size_t i = 1; i < path.size(); ++i) length += analysis::Distance(path[i - 1], path[i]);
  return length / Walking().unitsPerMetre;
}

std::string ScenarioWalks::SummaryText() const { return WalkLine(Walking()); }

std::string ScenarioWalks::ChecksText(const std::string& listKey) const {
  const std::vector<CheckFinding>& findings = Findings();
  if (findings.empty()) return std::string();
  // The hint with the key is added from two findings on; a single one is already shown whole.
  std::string text = findings.size() == 1 ? std::string("1 check: ") : std::to_string(findings.size()) + " checks: ";
  text += findings.front().text;
  if (findings.size() > 1) text += " (" + listKey + " lists all)";
  return text;
}

}  // namespace egressa
