// Checks before writing: every person of the rings against the floor outline, overlapping rings, groups
// that get nobody, exits off the floor or away from its edge, the default exits, the people scattered
// over the square, a floor that looks drawn in millimetres (one rule with the floor mends' diagnosis), the floor's
// own warnings and the floor shown.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "ScenarioFixtures.h"
#include "floorplan/FloorMend.h"
#include "scenario/Checks.h"

namespace {

using namespace egressa;
using testing_support::ScenarioWith;

// A square of half-width h centred on (cx, cz), as edges in the x-z plane.
void Square(float cx, float cz, float h, std::vector<FloorEdge>& edges) {
  const FloorVertex c[4] = {{cx - h, 0, cz - h}, {cx + h, 0, cz - h}, {cx + h, 0, cz + h}, {cx - h, 0, cz + h}};
  for (int i = 0; i < 4; ++i) edges.push_back({c[i], c[(i + 1) % 4]});
}

// The square -100 .. 100 with a square hole -20 .. 20.
std::vector<FloorEdge> HallWithHole() {
  std::vector<FloorEdge> edges;
  Square(0, 0, 100, edges);
  Square(0, 0, 20, edges);
  return edges;
}

struct PointCase {
  const char* name;
  double x, z;
  bool inside;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class InsideOutlineTest : public testing::TestWithParam<PointCase> {};

TEST_P(InsideOutlineTest, ReadsTheEdgesAsOneEvenOddRegion) {
  EXPECT_EQ(InsideOutline(HallWithHole(), GetParam().x, GetParam().z), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsideOutlineTest,
                         testing::Values(PointCase{"on_the_floor", 52.0, -3.0, true},
                                         PointCase{"beyond_the_wall", 105.0, 0.0, false},
                                         PointCase{"in_the_hole", 0.0, 1.0, false},
                                         PointCase{"on_the_outer_wall", 100.0, 7.0, true},
                                         PointCase{"just_within_reach_of_the_wall", 100.4, 7.0, true},
                                         PointCase{"beyond_reach_of_the_wall", 100.6, 7.0, false},
                                         PointCase{"level_with_a_corner", -105.0, 100.0, false}),
                         testing_support::CaseName());

// Both exits placed on the outer wall: no exit check speaks.
const std::vector<ExitDoor> kWallExits = {{100.0f, 50.0f}, {-100.0f, -50.0f}};

struct WarningCase {
  const char* name;
  Scenario scenario;
  std::vector<std::string> said;  // one warning each, in order; parts of their text
};
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.name; }

class ScenarioWarningsTest : public testing::TestWithParam<WarningCase> {};

TEST_P(ScenarioWarningsTest, SayWhatTheSimulatorWouldGetThatIsNotMeant) {
  const WarningCase& c = GetParam();
  const std::vector<FloorEdge> outline = HallWithHole();
  CheckInput in;
  in.outline = &outline;
  in.scenario = &c.scenario;
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), c.said.size()) << testing::PrintToString(warnings);
  for (std::size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_NE(warnings[i].find(c.said[i]), std::string::npos) << warnings[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScenarioWarningsTest,
    testing::Values(
        WarningCase{"EveryoneWellPlaced", ScenarioWith(10, 0, 0, {{60, 60}, {-60, -60}}, kWallExits), {}},
        // The centre on the floor, but the ring reaches over the outer wall at x = 100.
        WarningCase{"RingOverTheWall",
                    ScenarioWith(5, 0, 0, {{90, 60}}, kWallExits),
                    {"Group 1 at (9, 6) m: 3 of its 10 people stand outside the floor."}},
        WarningCase{"RingInTheHole",
                    ScenarioWith(5, 0, 0, {{0, 0}}, kWallExits),
                    {"Group 1 at (0, 0) m: all 10 of its people stand outside the floor."}},
        WarningCase{
            "RingsOverlap",
            ScenarioWith(10, 0, 0, {{60, 60}, {60, 80}}, kWallExits),
            {"The rings of groups 1 and 2 (2 m apart) overlap; rings of radius 1.5 m need their centres 3 m apart."}},
        WarningCase{"ManyOverlapsInOneWarning",
                    ScenarioWith(15, 0, 0, {{50, 50}, {55, 50}, {60, 50}}, kWallExits),
                    {"The rings of 3 pairs of groups overlap: 1 and 2 (0.5 m apart), 1 and 3 (1 m apart), 2 and 3"}},
        WarningCase{"GroupsGetNobody",
                    ScenarioWith(5, 0, 0, {{60, 60}, {-60, -60}, {60, -60}}, kWallExits),
                    {"Groups 2 and 3 get nobody: the 10 people of the counts fill 1 group of 10."}},
        WarningCase{"ExitOffTheFloor",
                    ScenarioWith(0, 0, 0, std::vector<WorldPosition>{}, {{130, 0}, {100, 0}}),
                    {"Exit 1 at (13, 0) m lies outside the floor."}},
        WarningCase{"ExitInTheMiddleOfTheRoom",
                    ScenarioWith(0, 0, 0, std::vector<WorldPosition>{}, {{60, 60}, {100, 0}}),
                    {"Exit 1 at (6, 6) m is 4 m from the floor's edge: an exit in the middle of the room?"}},
        WarningCase{
            "DefaultExits",
            ScenarioWith(0, 0, 0, 0, 0),
            {"the simulator adds exit 1 at (0, 6.5) m, inside the floor 3.5 m from its edge; place the exits where "
             "the doors are.",
             "the simulator adds exit 2 at (0, -6.5) m, inside the floor 3.5 m from its edge;"}},
        // 20 people scattered over the square -60 .. 60: the hole takes (40 x 40) / (120 x 120) of it, less the
        // strip within reach of its walls.
        WarningCase{"ScatteredOverTheSquare",
                    ScenarioWith(10, 0, 0, std::vector<WorldPosition>{}, kWallExits),
                    {"20 people are in no placed group and will be scattered at random between -6 and 6 m on x "
                     "and z, a square 10 % of which lies off the floor."}}),
    testing_support::CaseName());

// On a floor imported at 100 world units to the metre every place and length is worded in its metres, and the
// reach of an exit from the floor's edge is the same half metre, 50 units: an exit 40 units from the wall stands
// on it there, and 4 m from it on a floor of 10 units to the metre.
TEST(ScenarioWarnings, AFloorOfAHundredUnitsToTheMetreIsWordedInItsMetres) {
  std::vector<FloorEdge> hall;
  Square(0, 0, 1000, hall);
  const Scenario s = ScenarioWith(5, 0, 0, {{990, 0}}, {{1000, 40}, {960, 500}});
  CheckInput in;
  in.outline = &hall;
  in.scenario = &s;
  in.unitsPerMetre = 100;
  in.unitsFromPlan = true;  // its import's unit: no guess at millimetres for a floor 2000 units across
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].find("Group 1 at (9.9, 0) m: 3 of its 10 people"), 0u) << warnings[0];
  in.unitsPerMetre = 10;
  const std::vector<std::string> atTen = ScenarioWarnings(in);
  ASSERT_EQ(atTen.size(), 2u) << testing::PrintToString(atTen);
  EXPECT_EQ(atTen[0].find("Group 1 at (99, 0) m: "), 0u) << atTen[0];
  EXPECT_EQ(atTen[1].find("Exit 2 at (96, 50) m is 4 m from the floor's edge"), 0u) << atTen[1];
}

// The default exits say where they stand: on the floor's edge, inside it and how far from the edge, in a room of the
// plan, or off the floor.
TEST(ScenarioWarnings, TheDefaultExitsSayWhereTheyStand) {
  std::vector<FloorEdge> narrow;
  Square(0, 0, 65, narrow);  // the default exits (0, 65) and (0, -65) on its edge
  std::vector<FloorEdge> small;
  Square(0, 0, 30, small);  // both off the floor
  std::vector<FloorEdge> wide;
  Square(0, 0, 100, wide);
  const Scenario none = ScenarioWith(0, 0, 0, 0, 0);
  CheckInput in;
  in.scenario = &none;
  for (const auto& [floor, said] : {std::pair{&narrow, "exit 1 at (0, 6.5) m, on the floor's edge;"},
                                    std::pair{&small, "exit 1 at (0, 6.5) m, which lies outside the floor;"},
                                    std::pair{&wide, "exit 1 at (0, 6.5) m, inside the floor 3.5 m from its edge;"}}) {
    in.outline = floor;
    const std::vector<std::string> warnings = ScenarioWarnings(in);
    ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(warnings);
    EXPECT_NE(warnings[0].find(said), std::string::npos) << warnings[0];
  }
  in.outline = &wide;
  in.roomAt = [](const WorldPosition& at) { return at.z > 0 ? std::string("\"Kitchen\"") : std::string(); };
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("3.5 m from its edge, in the room \"Kitchen\";"), std::string::npos) << warnings[0];
  EXPECT_EQ(warnings[1].find("room"), std::string::npos) << warnings[1];
}

// With the plan's openings, an exit in one is in its place however far from the outline, and one wider than its
// opening is said to be.
TEST(ScenarioWarnings, AnExitInAnOpeningOfThePlanNoWiderThanIt) {
  std::vector<FloorEdge> hall;
  Square(0, 0, 100, hall);
  const std::vector<ExitDoor> openings = {ExitDoor(40.0f, 0.0f, 9.0f, 90.0f), ExitDoor(-100.0f, 50.0f, 20.0f, 90.0f)};
  Scenario s = ScenarioWith(0, 0, 0, 0, 0);
  s.exits = {ExitDoor(40.0f, 1.0f, 9.0f, 90.0f), ExitDoor(-100.0f, 50.0f, 25.0f, 90.0f)};
  CheckInput in;
  in.outline = &hall;
  in.scenario = &s;
  in.openings = &openings;
  std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].find("Exit 2 at (-10, 5) m is 2.5 m wide, wider than the 2 m of opening 2 of the plan"), 0u)
      << warnings[0];
  s.exits[0] = ExitDoor(20.0f, 20.0f);  // in the middle of the room, in no opening
  warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 2u) << testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("is 8 m from the floor's edge and in no opening of the plan"), std::string::npos)
      << warnings[0];
}

TEST(ScenarioWarnings, PeopleScatteredOnTheFloorAreNotWarnedAbout) {
  const std::vector<FloorEdge> outline = HallWithHole();
  Scenario s = ScenarioWith(10, 0, 0, std::vector<WorldPosition>{}, kWallExits);
  s.scatter = Scatter::kFloor;
  CheckInput in;
  in.outline = &outline;
  in.scenario = &s;
  EXPECT_TRUE(ScenarioWarnings(in).empty());
  in.scatteredUnplaced = 3;
  ASSERT_EQ(ScenarioWarnings(in).size(), 1u);
  EXPECT_NE(ScenarioWarnings(in)[0].find("3 people in no placed group found no room"), std::string::npos);
}

TEST(ScenarioWarnings, TheFloorItselfInOrderAfterThePlacements) {
  // A floor 40000 units across: millimetres, by its size.
  std::vector<FloorEdge> outline;
  Square(0, 0, 20000, outline);
  const Scenario s = ScenarioWith(0, 0, 0, std::vector<WorldPosition>{}, {{20000, 0}, {-20000, 0}});
  const std::vector<std::string> floorWarnings = {"the floor does not lie flat"};
  CheckInput in;
  in.outline = &outline;
  in.scenario = &s;
  in.floorWarnings = &floorWarnings;
  in.userSelected = true;
  in.showingDefaultFloor = true;
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 3u) << testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("40000 units across: it looks drawn in millimetres; scaled by 0.01 it would be 400"),
            std::string::npos)
      << warnings[0];
  EXPECT_EQ(warnings[1], "The floor: the floor does not lie flat");
  EXPECT_NE(warnings[2].find("\"User Selected\" is checked, but the floor shown is the default floor"),
            std::string::npos);

  const std::string message = WarningMessage(warnings);
  EXPECT_NE(message.find("\n- The floor: the floor does not lie flat"), std::string::npos);
  EXPECT_NE(message.find("Go on and write the project as it is, or go back"), std::string::npos);
}

struct SizeCase {
  const char* name;
  double across;
  const char* warning;  // FloorScaleWarning's sentence; "" for none
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class FloorSizeTest : public testing::TestWithParam<SizeCase> {};

// The checks before writing, the dialog's floor note and the mend offers (DiagnoseFloor) judge a floor's size by
// one rule: so a floor gets the note's warning exactly when it gets the offer to scale it, with the same factor.
TEST_P(FloorSizeTest, OneRuleForTheWarningAndTheMend) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(FloorScaleWarning(c.across), c.warning);
  // A flat floor of that size, off the origin in neither axis.
  const float h = static_cast<float>(c.across / 2);
  const FloorDiagnosis d = DiagnoseFloor({{-h, 0, -h / 2}, {h, 0, -h / 2}, {h, 0, h / 2}, {-h, 0, h / 2}});
  EXPECT_EQ(d.smallerUnit.has_value(), *c.warning != '\0');
  std::vector<FloorEdge> outline;
  Square(0, 0, h, outline);
  const Scenario s = ScenarioWith(0, 0, 0, std::vector<WorldPosition>{}, {{0, h}, {0, -h}});
  CheckInput in;
  in.outline = &outline;
  in.scenario = &s;
  EXPECT_EQ(FloorScaleWarning(outline), c.warning);
  bool warned = false;
  for (const std::string& w : ScenarioWarnings(in)) warned = warned || w == c.warning;
  EXPECT_EQ(warned, *c.warning != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, FloorSizeTest,
    testing::Values(
        SizeCase{"the_default_floor", 130, ""}, SizeCase{"a_hall_of_200_m", 2000, ""},
        SizeCase{"just_beyond", 2001,
                 "The floor is 2001 units across: it looks drawn in centimetres; scaled by 0.1 it would be 200 units "
                 "(world units are a tenth of a metre)."},
        SizeCase{"a_building_in_centimetres", 10000,
                 "The floor is 10000 units across: it looks drawn in centimetres; scaled by 0.1 it would be 1000 units "
                 "(world units are a tenth of a metre)."},
        SizeCase{"a_room_in_millimetres", 12000,
                 "The floor is 12000 units across: it looks drawn in millimetres; scaled by 0.01 it would be 120 units "
                 "(world units are a tenth of a metre)."},
        SizeCase{"a_hall_in_millimetres", 40000,
                 "The floor is 40000 units across: it looks drawn in millimetres; scaled by 0.01 it would be 400 units "
                 "(world units are a tenth of a metre)."}),
    testing_support::CaseName());

TEST(FloorSize, NothingIsGuessedForSizesThatAreNoNumbers) {
  for (double across : {std::nan(""), HUGE_VAL, -5000.0}) {
    EXPECT_FALSE(GuessSmallerUnit(across)) << across;
    EXPECT_EQ(FloorScaleWarning(across), "") << across;
  }
}

TEST(ScenarioWarnings, WithoutAnOutlineNoPositionIsJudged) {
  const Scenario s = ScenarioWith(0, 44, 0, {{1000, 1000}, {2000, 2000}, {3000, 3000}, {4000, 4000}}, kWallExits);
  CheckInput in;
  in.scenario = &s;
  const std::vector<std::string> warnings = ScenarioWarnings(in);
  ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].find("4 people are in no placed group"), 0u) << warnings[0];
}

}  // namespace
