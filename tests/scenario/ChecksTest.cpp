// Checks before writing: placements and default exits against the floor outline, the floor shown, and people
// no group takes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "ScenarioFixtures.h"
#include "scenario/Checks.h"

namespace {

using namespace egressa;

// The square -20 .. 20 with a square hole -5 .. 5, as edges in the x-z plane.
std::vector<FloorEdge> HallWithHole() {
  // Appends the four sides of an axis-aligned square of half-width h at height 0. The index (i +
  // 1) % 4 joins corner 3 back to corner 0, so the loop is closed.
  auto square = [](float h, std::vector<FloorEdge>& edges) {
    const FloorVertex c[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    for (int i = 0; i < 4; ++i) edges.push_back({c[i], c[(i + 1) % 4]});
  };
  std::vector<FloorEdge> edges;
  square(20.0f, edges);
  // The hole is just a second closed loop in the same list, wound the same way as the wall. Only
  // counting crossings tells it apart: from (0, 1) one inner and one outer side lie in the way, an
  // even number, so the point is outside.
  square(5.0f, edges);
  return edges;
}

struct PointCase {
  const char* name;
  double x, z;
  bool inside;
};
// googletest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class InsideOutlineTest : public testing::TestWithParam<PointCase> {};

TEST_P(InsideOutlineTest, ReadsTheEdgesAsOneEvenOddRegion) {
  EXPECT_EQ(InsideOutline(HallWithHole(), GetParam().x, GetParam().z), GetParam().inside);
}

// The wall stands at 20, so 20.4 accepted and 20.6 refused pin the tolerance between 0.4 and 0.6.
// The point in the hole is 4 away from the nearest inner side, beyond that tolerance. The point
// level with a corner shares its z with two corners and a whole side, where a crossing count
// easily goes wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsideOutlineTest,
    testing::Values(PointCase{"on_the_floor", 12.0, -3.0, true}, PointCase{"beyond_the_wall", 25.0, 0.0, false},
                    PointCase{"in_the_hole", 0.0, 1.0, false}, PointCase{"on_the_outer_wall", 20.0, 7.0, true},
                    PointCase{"just_within_reach_of_the_wall", 20.4, 7.0, true},
                    PointCase{"beyond_reach_of_the_wall", 20.6, 7.0, false},
                    PointCase{"level_with_a_corner", -25.0, 20.0, false},
                    PointCase{"the_default_exit_far_outside", 0.0, 65.0, false}),
    testing_support::CaseName());

TEST(ScenarioWarnings, NameEachProblemOnceInOrder) {
  const std::vector<FloorEdge> outline = HallWithHole();
  // 20 people: two clusters, none scattered
  const Scenario s = testing_support::ScenarioWith(5, 5, 5, {{10.0f, 10.0f}, {31.9f, -30.9f}, {0.0f, 0.0f}},
                                                   {{-12.0f, 40.0f}});
  CheckInput in;
  // The input holds pointers, so the outline and the scenario must outlive it.
  in.outline = &outline;
  in.scenario = &s;
  in.userSelected = true;
  in.showingDefaultFloor = true;
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  // Group 1 at (10, 10) is between hole and wall and gives no warning. The single placed exit
  // leaves one default exit in use, which is judged as well.
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_EQ(warnings[0], "Group 2 at (31.9, -30.9) lies outside the floor.");
  EXPECT_EQ(warnings[1], "Group 3 at (0.0, 0.0) lies outside the floor.");
  EXPECT_EQ(warnings[2], "Exit 1 at (-12.0, 40.0) lies outside the floor.");
  EXPECT_EQ(warnings[3],
            "The default exit at (0.0, -65.0) lies outside the floor (fewer than 2 exits are placed).");
  EXPECT_NE(warnings[4].find("\"User Selected\" is checked, but the floor shown is the default floor"),
            std::string::npos);

  const std::string message = WarningMessage(warnings);
  EXPECT_NE(message.find("\n- Group 2 at"), std::string::npos);
  EXPECT_NE(message.find("Go on and write the project as it is, or go back"), std::string::npos);
}

TEST(ScenarioWarnings, PeopleNoGroupTakesAreCounted) {
  Scenario s = testing_support::ScenarioWith(0, 44, 0, 4, 2);
  CheckInput in;
  // The pointer stays on s, so each later assignment to s is what the next call checks.
  in.scenario = &s;
  const std::vector<std::string> warnings = ScenarioWarnings(in);  // no outline: no position is judged
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "4 people are in no placed group and will be scattered at random between -60 and 60 on x and z.");
  // With no group placed nobody can be taken, and a single person needs the singular wording; the
  // first 12 characters cover it.
  s = testing_support::ScenarioWith(0, 1, 0, 0, 2);
  EXPECT_EQ(ScenarioWarnings(in)[0].substr(0, 12), "1 person is ");
  // Four groups take ten people each, so 40 leave nobody over, where 44 left 4.
  s = testing_support::ScenarioWith(0, 40, 0, 4, 2);
  EXPECT_TRUE(ScenarioWarnings(in).empty());
}

}  // namespace
