// The walks the dialog shows, without a window: the scenario checked on the floor shown (scenario/FloorCheck.h),
// made again only when the scenario, the floor or the clearance changed, with its findings; the map of walks to the
// nearest exit with the range its colours span and the contour of the walking limit; the walk from the point under
// the cursor; the path of a group from its centre to the exit the script sends the centre to; and the lines the
// dialog shows of them.
//
// The walking space and each exit's field are kept while they stay valid (analysis::Analyser), so an exit dragged
// across the floor costs its own field, the people's walks and, while it is asked for, the map. Lengths shown are
// metres; positions world units. Pure logic: no windows, nothing thrown.
#pragma once

#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "floorplan/FloorReader.h"
#include "floorplan/OutlineIndex.h"
#include "model/Scenario.h"
#include "scenario/FloorCheck.h"

namespace egressa {

class ScenarioWalks {
 public:
  // Brings the check up to date with `scenario` on `floor`; `index` is the index of the floor's outline when the
  // caller keeps one (OutlineIndex.h: the scattered people and the checks ask it), else one is made each time.
  void Update(const Scenario& scenario, const FloorRead& floor, const FloorCheckOptions& options,
              const OutlineIndex* index = nullptr);

  const FloorCheck& Check() const { return m_check; }
  const analysis::ScenarioAnalysis& Walking() const { return m_check.walking; }
  const std::vector<CheckFinding>& Findings() const { return m_check.findings; }

  // The map of walks to the nearest exit, in world units (analysis::MapWalks); empty while the walks are not known.
  const analysis::DistanceMap& Map();
  // The walk in metres the map's colours end at: a round number (1, 2 or 5 times a power of ten) no shorter than
  // the longest walk on the map nor than the limit; 0 with no walk on the map.
  double MapTop();
  // The contour of the scenario's walking limit on the map, as pairs of world points; none without a limit.
  std::vector<WorldPosition> LimitContour();

  // What the cursor line says of the walk from `at`: "walk 8.7 m", "no way out" (on the floor, no exit reached),
  // or nothing off the floor or while the walks are not known.
  std::string WalkText(WorldPosition at) const;
  // The walk of group `group` (0 for the first) from its centre, as the script writes it, to the exit the script
  // sends its centre to: world points from the centre on; none when it reaches no exit or there is no such group.
  std::vector<WorldPosition> GroupPath(int group) const;
  // Its length in metres, kUnreachable without a path.
  double GroupWalk(int group) const;
  // The exit (0, 1) the script sends group `group`'s centre to.
  int GroupExit(int group) const;

  // The walking figures for the summary line (Summary.h's WalkLine): empty while the walks are not known.
  std::string SummaryText() const;
  // The checks as one line: "3 checks: <the first> (Ctrl+K lists all)", empty when none speaks.
  std::string ChecksText(const std::string& listKey) const;

 private:
  analysis::Analyser m_analyser;
  FloorCheck m_check;
  bool m_checked = false;
  Scenario m_scenario;
  FloorCheckOptions m_options;
  std::vector<FloorEdge> m_outline;
  std::vector<std::string> m_floorWarnings;
};

}  // namespace egressa
