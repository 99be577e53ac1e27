// Count reading, count stepping, placement conversion, record filling and the people split,
// without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scenario/Scenario.h"

using namespace egressa;

namespace {

// Pins the steps that turn typed counts and placed points into the values handed on. ReadCount
// turns text into an int32, StepCount and ClampCount hold a count to 0..99, and the conversion
// functions scale view points by the floor extent into world positions. BuildScenario joins text,
// placements and extent into a Scenario, and MakeScenarioParams fills the final record from that.
// The tests share only these two limits, so they can run in any order.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(ReadCount, ReadsLikeTheCountEdits) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {
      {"5", 5},
      {"007", 7},
      {" 12", 12},
      {"\t 42", 42},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"- 5", 0},
      {"+5", 5},
      {"-4", -4},
      {"150", 150},
      {"12abc", 12},
      {"1 2", 1},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"99999999999999999999999", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"-99999999999999999999999", kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("text \"") + c.text + "\"");
    EXPECT_EQ(ReadCount(c.text), c.expected);
  }
}

// The value decides, not the length of the text: 100000 nines stop at the limit, while 100000
// zeros before "42" still read as 42. An accumulator that kept multiplying without a check would
// overflow on the first.
TEST(ReadCount, LongRunOfDigitsIsHeldAtTheTop) {
  EXPECT_EQ(ReadCount(std::string(100000, '9')), kMax);
  EXPECT_EQ(ReadCount(std::string(100000, '0') + "42"), 42);
}

// The expected result is current minus delta, held to 0..99 after the step and not before: 150
// with delta 1 is 149, so 99, where holding first would give 98. The kMax and kMin pairs have
// differences that do not fit in int32, so the subtraction needs a wider type.
TEST(StepCount, ArrowsMoveWithinZeroToNinetyNine) {
  // The upper arrow reports a negative delta, the lower arrow a positive one.
  struct Case {
    int32_t current, delta, expected;
  } cases[] = {
      {99, -1, 99}, {99, 1, 98}, {0, 1, 0},       {0, -1, 1},    {5, 0, 5},
      {50, -5, 55}, {3, 5, 0},   {150, 1, 99},    {-4, -1, 0},   {kMax, kMin, 99},
      {kMin, kMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("current " + std::to_string(c.current) + " delta " + std::to_string(c.delta));
    EXPECT_EQ(StepCount(c.current, c.delta), c.expected);
  }
}

TEST(ClampCount, HoldsWithinZeroToNinetyNine) {
  EXPECT_EQ(ClampCount(-4), 0);
  EXPECT_EQ(ClampCount(0), 0);
  EXPECT_EQ(ClampCount(99), 99);
  EXPECT_EQ(ClampCount(150), 99);
  EXPECT_EQ(ClampCount(kMin), 0);
}

TEST(Conversion, ExitOnAFloorOfExtentForty) {
  const WorldPosition w = ExitToWorld(ViewPoint{0.5f, -0.25f}, 40.0f);
  // World x is 0.5 * 40 * 0.86 = 17.2, and view y becomes world z with its sign kept: -0.25 * 40 *
  // 0.93 = -9.3. The exact comparison fixes the rounding; the EXPECT_NEAR lines tie the result to
  // the plain decimal numbers.
  EXPECT_EQ(w.x, static_cast<float>(20.0 * static_cast<double>(0.86f)));
  EXPECT_EQ(w.z, static_cast<float>(-10.0 * static_cast<double>(0.93f)));
  EXPECT_NEAR(w.x, 17.2, 1e-5);
  EXPECT_NEAR(w.z, -9.3, 1e-5);
}

// Groups use their own factors, 0.72 across and 0.78 in depth, so swapping the exit and group
// conversions would show here: -10.75 * 0.72 = -7.74 and 10.75 * 0.78 = 8.385.
TEST(Conversion, GroupOnAFloorOfExtentTenPointSevenFive) {
  const WorldPosition w = GroupToWorld(ViewPoint{-1.0f, 1.0f}, 10.75f);
  EXPECT_EQ(w.x, static_cast<float>(-10.75 * static_cast<double>(0.72f)));
  EXPECT_EQ(w.z, static_cast<float>(10.75 * static_cast<double>(0.78f)));
  EXPECT_NEAR(w.x, -7.74, 1e-5);
  EXPECT_NEAR(w.z, 8.385, 1e-5);
}

TEST(Conversion, ProductIsFormedInDoubleAndRoundedOnce) {
  // Here two float multiplications round differently from one double product.
  volatile float x = 0.005f, extent = 37.3f, factor = 0.86f;
  // The cast rounds the first product to float before the second multiplication, and volatile
  // keeps the operands from being folded at compile time. The inputs matter: with many other
  // values both ways round to the same float and the EXPECT_NE below would fail.
  const float inFloats = static_cast<float>(x * extent) * factor;
  const WorldPosition w = ExitToWorld(ViewPoint{0.005f, 0.0f}, 37.3f);
  EXPECT_EQ(w.x, static_cast<float>(static_cast<double>(0.005f) * static_cast<double>(37.3f) *
                                    static_cast<double>(0.86f)));
  EXPECT_NE(w.x, inFloats);
}

// A zero extent multiplies everything to zero. Negative coordinates may give -0.0f, which
// EXPECT_EQ treats as equal to 0.0f.
TEST(Conversion, NoFloorGivesTheOrigin) {
  const WorldPosition e = ExitToWorld(ViewPoint{0.7f, -0.3f}, 0.0f);
  const WorldPosition g = GroupToWorld(ViewPoint{-0.2f, 0.9f}, 0.0f);
  EXPECT_EQ(e.x, 0.0f);
  EXPECT_EQ(e.z, 0.0f);
  EXPECT_EQ(g.x, 0.0f);
  EXPECT_EQ(g.z, 0.0f);
}

// World positions are rounded to float, so the way back is compared within 1e-6 and not exactly.
TEST(Conversion, BackToViewCoordinatesUndoesEachConversion) {
  const ViewPoint points[] = {{0.5f, -0.25f}, {-1.0f, 1.0f}, {0.123456f, 0.987654f}};
  for (const float extent : {40.0f, 10.75f, 65.0f}) {
    for (const ViewPoint& p : points) {
      SCOPED_TRACE(::testing::Message() << "extent " << extent << " view (" << p.x << ", " << p.y << ")");
      const ViewPoint exit = ExitToView(ExitToWorld(p, extent), extent);
      const ViewPoint group = GroupToView(GroupToWorld(p, extent), extent);
      EXPECT_NEAR(exit.x, p.x, 1e-6);
      EXPECT_NEAR(exit.y, p.y, 1e-6);
      EXPECT_NEAR(group.x, p.x, 1e-6);
      EXPECT_NEAR(group.y, p.y, 1e-6);
    }
  }
  // Undoing the scaling by division would divide by zero here, so a zero extent needs a case of
  // its own.
  const ViewPoint none = GroupToView({12.0f, -3.0f}, 0.0f);  // no floor: the centre
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.y, 0.0f);
}

// -3.99 gives -3, where rounding down would give -4. Converting a float outside int32, or NaN, to
// an integer is undefined in C++, so the range must be settled before the cast. NaN compares false
// with both limits and has its own result, 0.
TEST(TruncateExtent, TowardZeroAndHeldInRange) {
  struct Case {
    float extent;
    int32_t expected;
  } cases[] = {
      {3.99f, 3},   {-3.99f, -3}, {0.0f, 0},      {40.0f, 40},
      {10.75f, 10}, {1e20f, kMax}, {-1e20f, kMin}, {std::numeric_limits<float>::infinity(), kMax},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("extent " + std::to_string(c.extent));
    EXPECT_EQ(TruncateExtent(c.extent), c.expected);
  }
}

TEST(MakeScenarioParams, RecordingSetsOneFlag) {
  struct Case {
    Recording recording;
    bool xsi, avi;
  } cases[] = {{Recording::kNone, false, false},
               {Recording::kXSI, true, false},
               {Recording::kAVI, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("recording " + std::to_string(static_cast<int>(c.recording)));
    Scenario s;
    s.recording = c.recording;
    const ScenarioParams p = MakeScenarioParams(s);
    EXPECT_EQ(p.dumpToXSI, c.xsi);
    EXPECT_EQ(p.dumpToAVI, c.avi);
  }
}

TEST(MakeScenarioParams, CarriesEverythingAndPointsIntoTheScenario) {
  Scenario s;
  s.pairs = 7;
  s.adults = 12;
  s.children = 0;
  s.exitCount = 1;
  s.exits[0] = WorldPosition{17.2f, -9.3f};
  s.groupCount = 2;
  s.groups[1] = WorldPosition{-7.74f, 8.385f};
  s.floorPath = "unchanged/floor.xsi";
  // More than 300 characters, to show that a long work directory arrives whole.
  s.workDir = "/tmp/" + std::string(300, 'd');
  s.floorExtent = 10.75f;
  const ScenarioParams p = MakeScenarioParams(s);
  EXPECT_EQ(p.pairs, 7);
  EXPECT_EQ(p.adults, 12);
  EXPECT_EQ(p.children, 0);
  EXPECT_EQ(p.exitCount, 1);
  EXPECT_EQ(p.groupCount, 2);
  // The record holds pointers to the scenario's own arrays, not copies of the positions. The
  // Scenario must therefore outlive the record, and later changes to its arrays show through it.
  EXPECT_EQ(p.exits, s.exits.data());
  EXPECT_EQ(p.groups, s.groups.data());
  EXPECT_EQ(p.floorPath, s.floorPath);
  EXPECT_EQ(p.workDir, s.workDir);
  EXPECT_EQ(p.extent, 10);
}

// Counts outside the arrays are held to 0..2 exits and 0..40 groups, so code that walks the arrays
// by these counts stays inside them: 7 becomes 2, -3 becomes 0 and 41 becomes 40.
TEST(MakeScenarioParams, PlacementCountsAreHeldWithinTheArrays) {
  Scenario s;
  s.exitCount = 7;
  s.groupCount = -3;
  ScenarioParams p = MakeScenarioParams(s);
  EXPECT_EQ(p.exitCount, 2);
  EXPECT_EQ(p.groupCount, 0);
  s.exitCount = -1;
  s.groupCount = 41;
  p = MakeScenarioParams(s);
  EXPECT_EQ(p.exitCount, 0);
  EXPECT_EQ(p.groupCount, 40);
}

TEST(BuildScenario, ReadsTheEditsAndConvertsEverySlot) {
  // The flag given to Place selects the ring: true adds an exit, false a group. Expected positions
  // come from the conversion functions, whose numbers the Conversion tests fix, so this test
  // checks that each slot gets the right conversion and extent.
  PlacementRings rings;
  rings.Place(ViewPoint{0.5f, -0.25f}, true);
  rings.Place(ViewPoint{-1.0f, 1.0f}, false);
  rings.Place(ViewPoint{0.25f, 0.5f}, false);
  const Scenario s = BuildScenario("007", " 12", "", Recording::kAVI, rings, 40.0f,
                                   "floors/a.xsi", "/work");
  EXPECT_EQ(s.pairs, 7);
  EXPECT_EQ(s.adults, 12);
  EXPECT_EQ(s.children, 0);
  EXPECT_EQ(s.recording, Recording::kAVI);
  EXPECT_EQ(s.exitCount, 1);
  EXPECT_EQ(s.groupCount, 2);
  EXPECT_EQ(s.exits[0].x, ExitToWorld(ViewPoint{0.5f, -0.25f}, 40.0f).x);
  EXPECT_EQ(s.exits[0].z, ExitToWorld(ViewPoint{0.5f, -0.25f}, 40.0f).z);
  EXPECT_EQ(s.groups[1].x, GroupToWorld(ViewPoint{0.25f, 0.5f}, 40.0f).x);
  EXPECT_EQ(s.groups[1].z, GroupToWorld(ViewPoint{0.25f, 0.5f}, 40.0f).z);
  EXPECT_EQ(s.floorPath, "floors/a.xsi");
  EXPECT_EQ(s.workDir, "/work");
  EXPECT_EQ(s.floorExtent, 40.0f);
}

// A pair counts as two people, and a cluster takes ten. The cases agree with clusters =
// min(groups, total / 10), the rest being non-clustered: 2 * 99 + 99 + 99 = 396 people fill 39 of
// 40 groups and leave 6. With 25 people and no groups there is no cluster, so all 25 are left
// over.
TEST(SplitPeople, FollowsTheClusterRule) {
  struct Case {
    int32_t pairs, adults, children, groups;
    int64_t total, clusters, nonClustered;
  };
  for (const Case& c : {Case{5, 3, 2, 3, 15, 1, 5}, Case{99, 99, 99, 40, 396, 39, 6}, Case{0, 0, 0, 0, 0, 0, 0},
                        Case{10, 0, 0, 2, 20, 2, 0}, Case{0, 9, 0, 5, 9, 0, 9}, Case{0, 25, 0, 0, 25, 0, 25}}) {
    SCOPED_TRACE(::testing::Message() << c.pairs << "/" << c.adults << "/" << c.children << " groups " << c.groups);
    PeopleSplit split = SplitPeople(c.pairs, c.adults, c.children, c.groups);
    EXPECT_EQ(split.total, c.total);
    EXPECT_EQ(split.clusters, c.clusters);
    EXPECT_EQ(split.nonClustered, c.nonClustered);
  }
}

}  // namespace
