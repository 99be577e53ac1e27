// The picture the floor view draws of a scenario: which groups get people, which exits are defaults, and
// when the scatter square shows.
#include <gtest/gtest.h>

#include "ScenarioFixtures.h"
#include "scenario/Picture.h"

namespace {

using namespace egressa;

TEST(Picture, ShowsTheGroupsTheCountsFillAndTheDefaultExits) {
  std::vector<WorldPosition> groups;
  for (int i = 0; i < 40; ++i) groups.push_back(WorldPosition{static_cast<float>(i), -static_cast<float>(i)});
  // 40 groups with 44 people: 4 clusters, the other 36 groups stay empty, 4 people are scattered.
  const ScenePicture picture = PictureOf(testing_support::ScenarioWith(0, 44, 0, groups, {{31.5f, -2.0f}}));
  ASSERT_EQ(picture.groups.size(), 40u);
  EXPECT_EQ(picture.groups[39].z, -39.0);
  EXPECT_EQ(picture.groupsWithPeople, 4);
  EXPECT_EQ(picture.ringRadius, 15.0);
  EXPECT_EQ(picture.peoplePerGroup, 10);
  EXPECT_FALSE(picture.exits[0].isDefault);
  EXPECT_EQ(picture.exits[0].at.x, 31.5);
  EXPECT_TRUE(picture.exits[1].isDefault);
  EXPECT_EQ(picture.exits[1].at.z, -65.0);
  EXPECT_EQ(picture.exits[0].at.width, kExitWidth);
  EXPECT_TRUE(picture.hasScatter);
  EXPECT_EQ(picture.scatter.left, -60.0);
  EXPECT_EQ(picture.scatter.bottom, 60.0);
}

TEST(Picture, NoScatterWhenEveryoneIsInAClusterAndNothingPlaced) {
  const ScenePicture full = PictureOf(testing_support::ScenarioWith(10, 0, 0, {{1, 1}, {2, 2}}));
  EXPECT_EQ(full.groupsWithPeople, 2);
  EXPECT_FALSE(full.hasScatter);
  EXPECT_TRUE(full.exits[0].isDefault && full.exits[1].isDefault);
  EXPECT_EQ(full.exits[0].at.z, 65.0);

  const ScenePicture empty = PictureOf(Scenario{});
  EXPECT_TRUE(empty.groups.empty());
  EXPECT_EQ(empty.groupsWithPeople, 0);
  EXPECT_FALSE(empty.hasScatter);
}

}  // namespace
