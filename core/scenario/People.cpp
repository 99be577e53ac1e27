// The people of a scenario in the script's load order, with their places and kinds.
#include "scenario/People.h"

#include <algorithm>
#include <cmath>

namespace egressa {

std::vector<WorldPosition> RingPlaces(const WorldPosition& centre) {
  constexpr double kPi = 3.14159265358979323846;
  std::vector<WorldPosition> places;
  places.reserve(kPeoplePerGroup);
  for (int i = 0; i < kPeoplePerGroup; ++i) {
    // With ten people the angles run -180, -144, and so on to 144 degrees, so the first place lies
    // at centre.x - kGroupRadius. The 360.0 keeps the division in floating point.
    const double a = (-180.0 + 360.0 * i / kPeoplePerGroup) / 180.0 * kPi;
    places.push_back({static_cast<float>(centre.x + kGroupRadius * std::cos(a)),
                      static_cast<float>(centre.z + kGroupRadius * std::sin(a))});
  }
  return places;
}

std::vector<PersonPlace> PeopleInScriptOrder(const Scenario& scenario, const std::vector<WorldPosition>& scattered) {
  const PeopleSplit split = scenario.People();
  std::vector<PersonPlace> people;
  // A negative total cast to std::size_t would ask for an enormous reservation, hence the floor of
  // 0.
  people.reserve(static_cast<std::size_t>(std::max<int64_t>(0, split.total)));
  for (int64_t i = 0; i < split.nonClustered; ++i) {
    PersonPlace person;
    // People beyond the end of `scattered` still get an entry, unplaced, because the kinds below
    // go by position in the list.
    if (static_cast<std::size_t>(i) < scattered.size()) {
      person.at = scattered[static_cast<std::size_t>(i)];
      person.placed = true;
    }
    people.push_back(person);
  }
  // Clusters beyond the groups placed add nobody, since there is no centre to stand them around.
  for (int64_t g = 0; g < split.clusters && g < static_cast<int64_t>(scenario.groups.size()); ++g) {
    for (const WorldPosition& at : RingPlaces(scenario.groups[static_cast<std::size_t>(g)])) {
      PersonPlace person;
      person.at = at;
      person.placed = true;
      person.group = static_cast<int>(g);
      people.push_back(person);
    }
  }
  // With 2 pairs and 3 adults, people 0 and 2 are pair children, 1 and 3 pair parents, 4 to 6
  // adults, and everyone from 7 on a child.
  const int64_t pairPeople = 2 * static_cast<int64_t>(scenario.pairs);
  for (std::size_t i = 0; i < people.size(); ++i) {
    const int64_t n = static_cast<int64_t>(i);
    if (n < pairPeople) {
      people[i].kind = n % 2 == 0 ? PersonKind::kPairChild : PersonKind::kPairParent;
    } else if (n < pairPeople + scenario.adults) {
      people[i].kind = PersonKind::kAdult;
    } else {
      people[i].kind = PersonKind::kChild;
    }
  }
  return people;
}

}  // namespace egressa
