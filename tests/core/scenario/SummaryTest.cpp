// The summary of a scenario: the startup script's sharing of people and exits, and the line
// the dialog shows and egressa-batch prints.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "ScenarioFixtures.h"
#include "project/FixedFiles.h"
#include "scenario/Summary.h"

namespace {

using namespace egressa;

// One scenario given by its counts, with the whole line expected for it. The numbers of groups and
// exits are handed on as sizes, so they must not be negative.
struct LineCase {
  const char* name;
  int32_t pairs, adults, children, groups, exits;
  const char* line;
};
// Without this, a failing case would be printed as the raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SummaryLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SummaryLineTest, SaysWhatTheScriptMakesOfTheScenario) {
  const LineCase& c = GetParam();
  EXPECT_EQ(SummaryLine(Summarize(testing_support::ScenarioWith(
                c.pairs, c.adults, c.children, static_cast<std::size_t>(c.groups), static_cast<std::size_t>(c.exits)))),
            c.line);
}

// People are 2 x pairs + adults + children, and a cluster is a group that gets its full ten. 5
// pairs, 3 adults and 2 children make 15 people, so the 1 group is filled and 5 are left over. In
// the largest case 4 x 99 = 396 people fill 39 of the 40 groups and 6 remain. The part about
// default exits is left out of the line once 2 exits are placed.
INSTANTIATE_TEST_SUITE_P(
    Cases, SummaryLineTest,
    testing::Values(LineCase{"nothing_placed_two_default_exits", 0, 0, 0, 0, 0,
                             "people 0, clusters 0, non-clustered 0, exits 0, default exits 2, groups 0"},
                    LineCase{"every_group_filled_rest_scattered", 5, 3, 2, 1, 2,
                             "people 15, clusters 1, non-clustered 5, exits 2, groups 1"},
                    LineCase{"forty_groups_forty_four_people_four_clusters", 0, 44, 0, 40, 1,
                             "people 44, clusters 4, non-clustered 4, exits 1, default exits 1, groups 40"},
                    LineCase{"exactly_ten_per_group_none_scattered", 10, 10, 0, 3, 2,
                             "people 30, clusters 3, non-clustered 0, exits 2, groups 3"},
                    LineCase{"fewer_than_ten_no_cluster", 4, 0, 1, 2, 2,
                             "people 9, clusters 0, non-clustered 9, exits 2, groups 2"},
                    LineCase{"largest_counts", 99, 99, 99, 40, 2,
                             "people 396, clusters 39, non-clustered 6, exits 2, groups 40"}),
    testing_support::CaseName());

TEST(ExitsTheScriptUses, DefaultsFillWhatIsNotPlaced) {
  const std::vector<ExitDoor> placed = {{1.5f, -2.5f}, {3.0f, 4.0f}, {5.0f, 6.0f}};
  // Copies the first n placed exits; n must not exceed the 3 in the list.
  auto first = [&placed](std::size_t n) { return std::vector<ExitDoor>(placed.begin(), placed.begin() + n); };
  const ExitsUsed none = ExitsTheScriptUses(first(0));
  EXPECT_TRUE(none.firstIsDefault && none.secondIsDefault);
  EXPECT_EQ(none.first.z, 65.0f);
  EXPECT_EQ(none.second.z, -65.0f);

  const ExitsUsed one = ExitsTheScriptUses(first(1));
  EXPECT_FALSE(one.firstIsDefault);
  EXPECT_EQ(one.first.x, 1.5f);
  EXPECT_TRUE(one.secondIsDefault);
  EXPECT_EQ(one.second.z, -65.0f);

  const ExitsUsed two = ExitsTheScriptUses(first(2));
  EXPECT_FALSE(two.firstIsDefault || two.secondIsDefault);
  EXPECT_EQ(two.second.z, 4.0f);

  // A count the script does not know (out of range) gives both defaults, as in the script.
  EXPECT_TRUE(ExitsTheScriptUses(first(3)).firstIsDefault);
}

// The ring and the scatter square drawn in the view are the ones the script's text makes.
TEST(SummaryConstants, MatchTheStartupScriptText) {
  const std::string tail(fixed_files::kStartupTail);
  EXPECT_NE(tail.find("center.x+15*Math.Cos(i/180.0*PI)"), std::string::npos);
  EXPECT_NE(tail.find("for (var i=-180.0; i<180.0; i+=36)"), std::string::npos);
  EXPECT_NE(tail.find("mat.position.x = -60 + Math.Rand()%120;"), std::string::npos);
  EXPECT_EQ(kGroupRadius, 15.0f);
  // The script's loop runs from -180 in steps of 36 and stops before 180, which gives ten places
  // on the ring: -180, -144 and so on to 144.
  EXPECT_EQ(kPeoplePerGroup, 360 / 36);
  EXPECT_EQ(kScatterMin, -60.0f);
  // A remainder of 120 added to -60 stays below 60, so the square is 120 wide.
  EXPECT_EQ(kScatterMax - kScatterMin, 120.0f);
}

}  // namespace
