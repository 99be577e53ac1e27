// People scattered on the floor: on the floor and clear of its walls, the same points for the same
// outline, count and seed (the algorithm's first points are fixed here, so a change to it shows),
// other seeds other points, and a floor without room named as such.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "floorplan/OutlineGeometry.h"
#include "scenario/Scatter.h"

namespace {

using namespace egressa;

// An L-shaped office, 0..40 x 0..30 without the quarter 20..40 x 15..30: its corner is the origin.
std::vector<FloorEdge> LOffice() {
  const FloorVertex v[6] = {{0, 0, 0}, {40, 0, 0}, {40, 0, 15}, {20, 0, 15}, {20, 0, 30}, {0, 0, 30}};
  std::vector<FloorEdge> edges;
  for (int i = 0; i < 6; ++i) edges.push_back({v[i], v[(i + 1) % 6]});
  return edges;
}

TEST(Scatter, EveryoneStandsOnTheFloorClearOfItsWalls) {
  const std::vector<FloorEdge> office = LOffice();
  const ScatterResult result = ScatterOnFloor(office, 297, 12345);
  ASSERT_EQ(result.people.size(), 297u);
  EXPECT_EQ(result.unplaced, 0);
  for (const WorldPosition& p : result.people) {
    EXPECT_TRUE(InsideOutline(office, p.x, p.z)) << p.x << ", " << p.z;
    EXPECT_GE(DistanceToOutline(office, p.x, p.z), kScatterMargin) << p.x << ", " << p.z;
    EXPECT_FALSE(p.x > 20.0f && p.z > 15.0f) << "in the missing quarter: " << p.x << ", " << p.z;
  }
}

// The first points of seed 0 and seed 7 over the L: fixed, since they are what projects hold.
TEST(Scatter, TheSameSeedGivesTheSamePointsEverywhere) {
  const std::vector<FloorEdge> office = LOffice();
  const ScatterResult a = ScatterOnFloor(office, 3, 0);
  const ScatterResult b = ScatterOnFloor(office, 3, 0);
  ASSERT_EQ(a.people.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(a.people[i].x, b.people[i].x);
    EXPECT_EQ(a.people[i].z, b.people[i].z);
  }
  const ScatterResult other = ScatterOnFloor(office, 3, 7);
  EXPECT_FALSE(other.people[0].x == a.people[0].x && other.people[0].z == a.people[0].z);
  // SplitMix64 from state 0 gives 0xe220a8397b1dcdaf first: u = 0.883311..., then v from the next draw.
  EXPECT_FLOAT_EQ(a.people[0].x, static_cast<float>(0.0 + (0xe220a8397b1dcdafull >> 11) * 0x1p-53 * 40.0));
}

TEST(Scatter, AFloorWithoutRoomIsCountedAndAnEmptyOneHoldsNobody) {
  // A corridor 1.5 units wide: no point is 1 unit from both walls.
  std::vector<FloorEdge> corridor;
  const FloorVertex v[4] = {{0, 0, 0}, {50, 0, 0}, {50, 0, 1.5f}, {0, 0, 1.5f}};
  for (int i = 0; i < 4; ++i) corridor.push_back({v[i], v[(i + 1) % 4]});
  const ScatterResult thin = ScatterOnFloor(corridor, 4, 1);
  ASSERT_EQ(thin.people.size(), 4u);
  EXPECT_EQ(thin.unplaced, 4);
  EXPECT_EQ(thin.people[0].x, 25.0f);
  EXPECT_EQ(thin.people[0].z, 0.75f);

  EXPECT_TRUE(ScatterOnFloor({}, 5, 1).people.empty());
  EXPECT_TRUE(ScatterOnFloor(LOffice(), 0, 1).people.empty());
}

}  // namespace
