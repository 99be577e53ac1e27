// Scenario picture: placements and counts as the simulator will make them, for the floor view.
#include "scenario/Picture.h"

#include <algorithm>

namespace egressa {

namespace {
// Converts placements and head counts into plain drawing data, reducing positions to x and z and
// taking the exits from the same rule the startup script uses.
WorldXZ ToXZ(const WorldPosition& p) { return WorldXZ{p.x, p.z}; }
}  // namespace

ScenePicture PictureOf(const WorldPosition* groups, int32_t groupCount, const WorldPosition* exits,
                       int32_t exitCount, const ScenarioSummary& summary) {
  ScenePicture picture;
  if (groups != nullptr) {
    for (int32_t i = 0; i < groupCount; ++i) picture.groups.push_back(ToXZ(groups[i]));
  }
  // Clusters without a placed group cannot be drawn: 5 clusters and 3 groups give 3, while 2
  // clusters and 3 groups leave the last group without people.
  picture.groupsWithPeople =
      static_cast<int>(std::clamp<int64_t>(summary.people.clusters, 0, picture.groups.size()));
  picture.peoplePerGroup = kPeoplePerGroup;
  picture.ringRadius = kGroupRadius;
  const ExitsUsed used = ExitsTheScriptUses(exits, exitCount);
  picture.exits[0] = SceneExit{ToXZ(used.first), used.firstIsDefault};
  picture.exits[1] = SceneExit{ToXZ(used.second), used.secondIsDefault};
  picture.exitHalfWidth = kExitHalfWidth;
  picture.hasScatter = summary.people.nonClustered > 0;
  picture.scatter = WorldRect{kScatterMin, kScatterMax, kScatterMin, kScatterMax};
  return picture;
}

}  // namespace egressa
