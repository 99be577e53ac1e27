// Scene picture: what the floor view draws of a scenario, in world units, as the simulator will make it.
//
// Filled by the scenario layer (scenario/Picture.h) from the placements and the head counts; the floor scene
// only draws it. Groups are in placing order; the first groupsWithPeople of them get a ring of peoplePerGroup
// people at ringRadius around their centre, the others are drawn empty. The two exits are the ones the
// startup script uses (placed or default), each a door between its two ends (ExitEndsOf). The people
// no group takes are either `scattered`, each where it will stand, or (hasScatter) put at random in the square
// `scatter`. A picture of a floor alone (an import's preview) draws no exits. Plain data, no behaviour.
#pragma once

#include <array>
#include <vector>

#include "model/ScenarioFacts.h"

namespace egressa {

// A rectangle in world units: x from left to right, z from top (smallest) to bottom (largest).
struct WorldRect {
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

struct SceneExit {
  ExitDoor at;  // its centre, width and direction
  bool isDefault = true;
};

struct ScenePicture {
  std::vector<WorldPosition> groups;
  int groupsWithPeople = 0;
  int peoplePerGroup = kPeoplePerGroup;
  double ringRadius = kGroupRadius;
  std::array<SceneExit, 2> exits{};
  bool showExits = true;  // false: no exit is drawn (a floor shown on its own, before any scenario)
  std::vector<WorldPosition> scattered;
  bool hasScatter = false;
  WorldRect scatter;
};

}  // namespace egressa
