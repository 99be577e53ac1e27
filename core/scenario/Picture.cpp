// Scenario picture: placements and counts as the simulator will make them, for the floor view.
#include "scenario/Picture.h"

#include <algorithm>

#include "scenario/Scatter.h"

namespace egressa {

ScenePicture PictureOf(const Scenario& scenario) { return PictureOf(scenario, OutlineIndex()); }

ScenePicture PictureOf(const Scenario& scenario, const std::vector<FloorEdge>& outline) {
  // The index only where people are scattered on the floor: nothing else here asks about it.
  if (scenario.scatter != Scatter::kFloor || outline.empty()) return PictureOf(scenario, OutlineIndex());
  return PictureOf(scenario, OutlineIndex(outline));
}

ScenePicture PictureOf(const Scenario& scenario, const OutlineIndex& outline) {
  const PeopleSplit people = scenario.People();
  ScenePicture picture;
  const std::size_t groups = std::min<std::size_t>(scenario.groups.size(), kMaxGroups);
  picture.groups.assign(scenario.groups.begin(), scenario.groups.begin() + static_cast<std::ptrdiff_t>(groups));
  picture.groupsWithPeople = static_cast<int>(std::clamp<int64_t>(people.clusters, 0, picture.groups.size()));
  const ExitsUsed used = ExitsTheScriptUses(scenario.exits);
  picture.exits[0] = SceneExit{used.first, used.firstIsDefault};
  picture.exits[1] = SceneExit{used.second, used.secondIsDefault};
  // Without an outline the people no group takes go to the script's square, as the command writes.
  if (scenario.scatter == Scatter::kFloor && !outline.Empty()) {
    picture.scattered = ScatterOnFloor(outline, people.nonClustered, scenario.seed).people;
  } else {
    picture.hasScatter = people.nonClustered > 0;
    picture.scatter = WorldRect{kScatterMin, kScatterMax, kScatterMin, kScatterMax};
  }
  return picture;
}

}  // namespace egressa
