// Everyone the startup script makes, in its load order: the people no group takes first, then the
// clusters' rings; kinds handed out in that order (pairs' children and parents, adults, children).
#include "scenario/People.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"

using namespace egressa;

namespace {

struct PeopleCase {
  const char* name;
  int pairs, adults, children, groups;
  bool onFloor;  // the people no group takes were scattered on the floor by Egressa
  // The kinds in load order: C child of a pair, P its parent, A adult, K child; '.' placed by the
  // script on its square, 'o' stood where Egressa scattered them, 'r' on a group's ring.
  const char* kinds;
  const char* places;
};
void PrintTo(const PeopleCase& c, std::ostream* out) { *out << c.name; }

class PeopleOrderTest : public testing::TestWithParam<PeopleCase> {};

TEST_P(PeopleOrderTest, KindsAndPlacesFollowTheLoadOrder) {
  const PeopleCase& c = GetParam();
  Scenario s;
  s.pairs = c.pairs;
  s.adults = c.adults;
  s.children = c.children;
  for (int g = 0; g < c.groups; ++g) s.groups.push_back({100.0f * static_cast<float>(g), 0.0f});
  std::vector<WorldPosition> scattered;
  if (c.onFloor) {
    for (int64_t i = 0; i < s.People().nonClustered; ++i) scattered.push_back({-1.0f - static_cast<float>(i), 7.0f});
  }
  const std::vector<PersonPlace> people = PeopleInScriptOrder(s, scattered);
  std::string kinds, places;
  for (const PersonPlace& p : people) {
    kinds += "CPAK"[static_cast<int>(p.kind)];
    places += !p.placed ? '.' : p.group < 0 ? 'o' : 'r';
  }
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(places, c.places);
  // Scattered people stand where they were scattered, in order; ring people on their group's ring.
  std::size_t next = 0;
  for (const PersonPlace& p : people) {
    if (p.placed && p.group < 0) {
      EXPECT_EQ(p.at.x, scattered[next].x);
      ++next;
    } else if (p.group >= 0) {
      const WorldPosition& centre = s.groups[static_cast<std::size_t>(p.group)];
      EXPECT_NEAR(std::hypot(p.at.x - centre.x, p.at.z - centre.z), kGroupRadius, 1e-4);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(People, PeopleOrderTest,
                         testing::Values(PeopleCase{"nobody", 0, 0, 0, 2, false, "", ""},
                                         PeopleCase{"too_few_for_a_group", 1, 1, 1, 1, false, "CPAK", "...."},
                                         PeopleCase{"one_cluster_and_the_rest_first", 5, 3, 4, 1, false,
                                                    "CPCPCPCPCPAAAKKKK", ".......rrrrrrrrrr"},
                                         PeopleCase{"scattered_on_the_floor_first", 1, 2, 9, 1, true, "CPAAKKKKKKKKK",
                                                    "ooorrrrrrrrrr"},
                                         PeopleCase{"two_clusters_exactly", 0, 20, 0, 3, false, "AAAAAAAAAAAAAAAAAAAA",
                                                    "rrrrrrrrrrrrrrrrrrrr"}),
                         testing_support::CaseName());

TEST(PeopleOrder, TheRingStartsAtMinus180DegreesInStepsOf36) {
  const std::vector<WorldPosition> ring = RingPlaces({10.0f, 20.0f});
  ASSERT_EQ(ring.size(), static_cast<std::size_t>(kPeoplePerGroup));
  EXPECT_FLOAT_EQ(ring[0].x, 10.0f - kGroupRadius);
  EXPECT_NEAR(ring[0].z, 20.0f, 1e-5);
  EXPECT_NEAR(ring[5].x, 10.0f + kGroupRadius, 1e-5);
  // -180 + 36 * 2.5 = -90 lies between the third and fourth: the third is at -108 degrees.
  EXPECT_NEAR(ring[2].z, 20.0f + kGroupRadius * std::sin(-108.0 / 180.0 * 3.14159265358979323846), 1e-4);
}

}  // namespace
