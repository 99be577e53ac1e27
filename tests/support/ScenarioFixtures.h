// Scenario values for the tests: head counts with a number of placed groups and exits (placed at
// distinct points, since only how many matters to the code they feed), or with given positions.
#pragma once

#include <cstddef>
#include <vector>

#include "model/Scenario.h"

namespace testing_support {

inline egressa::Scenario ScenarioWith(int pairs, int adults, int children, std::vector<egressa::WorldPosition> groups,
                                      std::vector<egressa::ExitDoor> exits = {}) {
  egressa::Scenario s;
  s.pairs = pairs;
  s.adults = adults;
  s.children = children;
  s.groups = std::move(groups);
  s.exits = std::move(exits);
  return s;
}

inline egressa::Scenario ScenarioWith(int pairs, int adults, int children, std::size_t groups, std::size_t exits) {
  std::vector<egressa::WorldPosition> g;
  std::vector<egressa::ExitDoor> e;
  for (std::size_t i = 0; i < groups; ++i) g.push_back({static_cast<float>(i), -static_cast<float>(i)});
  for (std::size_t i = 0; i < exits; ++i) e.push_back({static_cast<float>(i) + 0.5f, 1.0f});
  return ScenarioWith(pairs, adults, children, std::move(g), std::move(e));
}

}  // namespace testing_support
