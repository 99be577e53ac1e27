// Everyone the startup script makes of a scenario, one by one in the order the script loads them
// (the order its kinds follow): first the people no group takes (scattered over the square by the
// script itself, or stood where Egressa scattered them on the floor), then each cluster's ten, group
// by group in placing order, each ring from -180 degrees on in steps of 36 (MyCluster).
//
// The kinds follow the load order as the script hands them out: the first 2 x pairs people are
// the pairs' children and parents in turn (child first), the next `adults` the adults, the rest
// children. People the script scatters itself have no known place (`placed` false). Pure.
#pragma once

#include <cstdint>
#include <vector>

#include "model/Scenario.h"

namespace egressa {

enum class PersonKind { kPairChild, kPairParent, kAdult, kChild };

struct PersonPlace {
  WorldPosition at;     // where the script stands them, when placed
  bool placed = false;  // false: scattered over the square by the script at run time
  int group = -1;       // the group (0-based, placing order) whose ring they stand on; -1 for none
  PersonKind kind = PersonKind::kAdult;
};

// `scattered`: where the people no group takes stand when Egressa scattered them on the floor
// (one per such person), or empty when the script scatters them over its square.
std::vector<PersonPlace> PeopleInScriptOrder(const Scenario& scenario, const std::vector<WorldPosition>& scattered);

// The ten places of a group's ring around `centre`, as MyCluster computes them.
std::vector<WorldPosition> RingPlaces(const WorldPosition& centre);

}  // namespace egressa
