// People scattered on the floor: on the floor and clear of its walls, the same points for the same
// outline, count and seed (the algorithm's first points are fixed here, so a change to it shows, and
// a digest of every point over a drawn floor), other seeds other points, and a floor without room
// named as such.
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "floorplan/OutlineGeometry.h"
#include "floorplan/OutlineIndex.h"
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

// A floor plan drawn the way imported floors are: a hall with rooms, desks and round columns cut out
// of it, and a curved wing of many short edges.
std::vector<FloorEdge> DrawnFloor() {
  std::vector<FloorEdge> edges;
  const auto loop = [&](const std::vector<FloorVertex>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) edges.push_back({v[i], v[(i + 1) % v.size()]});
  };
  const auto square = [&](float x, float z, float w, float h) {
    loop({{x, 0, z}, {x + w, 0, z}, {x + w, 0, z + h}, {x, 0, z + h}});
  };
  square(-300, -120, 600, 240);
  for (int i = 0; i < 40; ++i) {
    for (int j = 0; j < 10; ++j) square(-290.0f + 14.5f * i, -110.0f + 21.0f * j, 9.0f, 4.5f);
  }
  for (int c = 0; c < 12; ++c) {
    std::vector<FloorVertex> round;
    for (int k = 0; k < 32; ++k) {
      const double a = 2 * 3.14159265358979323846 * k / 32;
      round.push_back(
          {static_cast<float>(-275 + 50 * c + 2.5 * std::cos(a)), 0, static_cast<float>(105 + 2.5 * std::sin(a))});
    }
    loop(round);
  }
  std::vector<FloorVertex> wing;
  for (int k = 0; k <= 400; ++k) {
    const double a = 3.14159265358979323846 * k / 400;
    wing.push_back({static_cast<float>(300 + 150 * std::sin(a)), 0, static_cast<float>(-150 * std::cos(a))});
  }
  for (int k = 400; k >= 0; --k) {
    const double a = 3.14159265358979323846 * k / 400;
    wing.push_back({static_cast<float>(300 + 60 * std::sin(a)), 0, static_cast<float>(-60 * std::cos(a))});
  }
  loop(wing);
  return edges;
}

// Every point of a scatter over a drawn floor, as a digest of their bits: the values are those the
// algorithm gave when it tested each candidate against every edge, before the outline had an index,
// so they show that the index changes no project.
TEST(Scatter, TheOutlinesIndexLeavesEveryPointWhereItWas) {
  struct Pinned {
    std::uint32_t seed;
    std::int64_t count;
    std::uint64_t digest;
  };
  const Pinned pinned[] = {{0, 1, 0xc250a0191e9fc5b5ull},         {0, 50, 0x226919bce1443c3aull},
                           {0, 396, 0x3851f36fce30d825ull},       {7, 1, 0x9fedfd5143236a93ull},
                           {7, 50, 0x91c129dafad00294ull},        {7, 396, 0x01975a426da1d575ull},
                           {20261216, 1, 0xee2635b31452067aull},  {20261216, 50, 0xfbdc44ea632fd8faull},
                           {20261216, 396, 0xc6d375a2ddcfba80ull}};
  const std::vector<FloorEdge> floor = DrawnFloor();
  const OutlineIndex index(floor);
  for (const Pinned& p : pinned) {
    const ScatterResult result = ScatterOnFloor(index, p.count, p.seed);
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over each point's x and z bits, then the unplaced count
    const auto mix = [&](const void* bytes, std::size_t n) {
      for (std::size_t i = 0; i < n; ++i) {
        h ^= static_cast<const unsigned char*>(bytes)[i];
        h *= 1099511628211ull;
      }
    };
    for (const WorldPosition& person : result.people) {
      mix(&person.x, sizeof person.x);
      mix(&person.z, sizeof person.z);
    }
    mix(&result.unplaced, sizeof result.unplaced);
    EXPECT_EQ(h, p.digest) << "seed " << p.seed << ", " << p.count << " people";
  }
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

  EXPECT_TRUE(ScatterOnFloor(std::vector<FloorEdge>{}, 5, 1).people.empty());
  EXPECT_TRUE(ScatterOnFloor(LOffice(), 0, 1).people.empty());
}

}  // namespace
