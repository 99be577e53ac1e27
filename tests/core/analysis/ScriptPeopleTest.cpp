// The people and exits as the startup script makes them, from the text it is given, and its exit rule:
// ties, the two ends of an exit at one distance, one exit placed and the default second.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "ScenarioFixtures.h"
#include "analysis/ScriptPeople.h"

namespace {

// Not M_PI: the C library of the Windows cross build defines it only when asked.
constexpr double kPi = 3.14159265358979323846;

using namespace egressa;
using namespace egressa::analysis;
using testing_support::ScenarioWith;

TEST(ScriptPeople, NumbersAreTheTextTheScriptIsGiven) {
  EXPECT_EQ(AsWritten(12.3456789f), 12.3457);
  EXPECT_EQ(AsWritten(17.3f), 17.3);  // the float nearest 17.3 is written "17.3"
  EXPECT_EQ(AsWritten(-1428571.4f), -1.42857e6);
  EXPECT_TRUE(std::signbit(AsWritten(-0.0f)));
}

TEST(ScriptPeople, ScatteredFirstThenEachRingFromMinus180Degrees) {
  Scenario s = ScenarioWith(5, 7, 5, {{1.5f, 2.5f}, {-10, 7}, {30, -12.5f}});  // 22 people: 2 rings, 2 left over
  const std::vector<ScriptPerson> people = PeopleAsWritten(s, {{3, 4}, {-5.123456f, 6}});
  ASSERT_EQ(people.size(), 22u);
  EXPECT_EQ(people[0].group, -1);
  EXPECT_EQ(people[1].at.x, -5.12346);
  EXPECT_EQ(people[2].group, 0);
  EXPECT_DOUBLE_EQ(people[2].at.x, 1.5 - 15);  // -180 degrees
  EXPECT_NEAR(people[2].at.z, 2.5, 1e-12);
  EXPECT_NEAR(people[7].at.x, 1.5 + 15, 1e-12);                                 // 0 degrees
  EXPECT_NEAR(people[4].at.z, 2.5 - 15 * std::sin(72.0 / 180.0 * kPi), 1e-12);  // -108 degrees
  EXPECT_EQ(people[12].group, 1);
  EXPECT_EQ(people[21].group, 1);
}

TEST(ScriptPeople, ExitsAreTheEndsTheScriptIsGiven) {
  Scenario s = ScenarioWith(0, 0, 0, {}, {{12.3456789f, -40.5f}});
  const auto exits = ExitsAsWritten(s);
  EXPECT_EQ(exits[0].a.x, 17.3457);
  EXPECT_EQ(exits[0].b.x, 7.34568);
  EXPECT_EQ(exits[0].a.z, -40.5);
  EXPECT_FALSE(exits[0].isDefault);
  EXPECT_TRUE(exits[1].isDefault);
  EXPECT_EQ(exits[1].a.x, 5);
  EXPECT_EQ(exits[1].b.x, -5);
  EXPECT_EQ(exits[1].a.z, -65);
}

// A door turned along z reaches the analysis as the two ends the script gets, and its width as its own.
TEST(ScriptPeople, ADoorsEndsRunAlongItsDirection) {
  Scenario s = ScenarioWith(0, 0, 0, {}, {ExitDoor(12.3f, -40.5f, 25.0f, 90.0f)});
  const auto exits = ExitsAsWritten(s);
  EXPECT_EQ(exits[0].a.x, 12.3);
  EXPECT_EQ(exits[0].a.z, -28);
  EXPECT_EQ(exits[0].b.z, -53);
  EXPECT_EQ(exits[0].centre.z, -40.5);
  // Nearer the door's end (12.3, -28) than any end of the default second exit's.
  EXPECT_EQ(ScriptExitFor({12.3, -20}, exits), 0);
  EXPECT_EQ(ScriptExitFor({0, -60}, exits), 1);
}

struct RuleCase {
  const char* name;
  std::vector<ExitDoor> exits;
  double x, z;
  int exit;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class ExitRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(ExitRuleTest, IsTheNearerEndOfEachExitInAStraightLine) {
  const RuleCase& c = GetParam();
  EXPECT_EQ(ScriptExitFor({c.x, c.z}, ExitsAsWritten(ScenarioWith(0, 0, 0, {}, c.exits))), c.exit);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitRuleTest,
                         testing::Values(
                             // Ends (5, 30) and (35, 0) are both sqrt(450) from (20, 15): a tie goes to the first exit.
                             RuleCase{"tie", {{0, 30}, {40, 0}}, 20, 15, 0},
                             RuleCase{"nearer_the_second", {{0, 30}, {40, 0}}, 20.001, 15, 1},
                             // On the first exit's axis both its ends are as far; its distance is theirs.
                             RuleCase{"equal_ends", {{0, 30}, {40, 0}}, 0, 12, 0},
                             // The same place twice: every person goes to the first.
                             RuleCase{"one_place_twice", {{10, 10}, {10, 10}}, -50, 80, 0},
                             // One placed exit and the default second at (0, -65).
                             RuleCase{"default_second_nearer", {{0, 30}}, 3, -40, 1},
                             RuleCase{"placed_first_nearer", {{0, 30}}, 3, 0, 0},
                             // No exit placed: (0, 65) and (0, -65); on z = 0 they tie.
                             RuleCase{"two_defaults_tie", {}, 17, 0, 0}, RuleCase{"two_defaults", {}, 17, -0.5, 1},
                             // Nearer by the end, not by the middle: the second's end (55, 0) is 5 away, the first's
                             // ends 6.4 and its middle 4.
                             RuleCase{"by_the_nearer_end", {{50, 4}, {60, 0}}, 50, 0, 1},
                             // A door 40 wide at (75, 0) ends at (55, 0), 5 away, nearer than the first's 6.4; as a
                             // bar it would end at (70, 0).
                             RuleCase{"by_a_wide_doors_end", {{50, 4}, {75, 0, 40, 0}}, 50, 0, 1}),
                         testing_support::CaseName());

}  // namespace
