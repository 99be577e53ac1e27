// A scenario's walks: each person where the script stands them and the exit it sends them to, the exits' people
// and hand estimates, the figures over everyone, people who reach no exit, the units of the floor, and an analyser
// that keeps what did not change giving what a fresh one gives.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "FloorFixtures.h"
#include "ScenarioFixtures.h"
#include "analysis/ScenarioAnalysis.h"

namespace {

// Not M_PI: the C library of the Windows cross build defines it only when asked.
constexpr double kPi = 3.14159265358979323846;

using namespace egressa;
using namespace egressa::analysis;
using analysis_fixtures::Outline;
using analysis_fixtures::Rect;
using testing_support::ScenarioWith;

// A corridor 4 m wide and 20 m long with an exit on each end wall, a group of ten near each end.
std::vector<FloorEdge> WideCorridor() { return Outline({Rect(-20, 0, 20, 200)}); }
Scenario TwoEnds() { return ScenarioWith(5, 5, 5, {{0, 150}, {0, 40}}, {{0, 200}, {0, 0}}); }  // 20 people

TEST(ScenarioAnalysis, EachExitGetsItsPeopleAndTheLongerOfWalkAndQueue) {
  const ScenarioAnalysis a = AnalyseScenario(TwoEnds(), WideCorridor(), {}, {});
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.persons.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(a.persons[i].group, i / 10);
    EXPECT_EQ(a.persons[i].exit, i / 10) << "person " << i;
    EXPECT_EQ(a.persons[i].nearestExit, i / 10);
    EXPECT_TRUE(a.persons[i].reachable);
  }
  // The first ring's people at -108 and -72 degrees stand at z = 150 - 15 sin 72, within the bar's x: their walk
  // ends the clearance short of the end wall. The second ring's at 72 and 108 degrees are as far from theirs.
  const double far = (200 - 150 + 15 * std::sin(72 / 180.0 * kPi) - 2.5) / 10;
  EXPECT_NEAR(a.persons[2].walk, far, 1e-5);
  EXPECT_NEAR(a.exits[0].maxWalk, far, 1e-5);
  EXPECT_NEAR(a.exits[1].maxWalk, far - 1.0, 1e-5);
  EXPECT_EQ(a.exits[0].people, 10);
  EXPECT_DOUBLE_EQ(a.exits[0].width, 1.0);
  EXPECT_NEAR(a.exits[0].walkTime, a.exits[0].maxWalk / 1.34, 1e-12);
  EXPECT_NEAR(a.exits[0].flowTime, 10 / 1.3, 1e-9);  // ten people through 1 m at 1.3 a second
  EXPECT_NEAR(a.exits[0].estimate, 10 / 1.3, 1e-9);
  EXPECT_NEAR(a.estimate, 10 / 1.3, 1e-9);
  EXPECT_EQ(a.walking, 20);
  EXPECT_EQ(a.maxWalk, a.exits[0].maxWalk);
  EXPECT_GT(a.p95Walk, a.meanWalk);
  EXPECT_LE(a.p95Walk, a.maxWalk);
  EXPECT_EQ(a.unreachable, 0);
  // Halfway along, at the clearance from a side wall, to where the walkable space meets either bar's reach in front
  // of its end: 12.5 across and 97.5 along.
  ASSERT_TRUE(a.hasMostRemote);
  ASSERT_TRUE(a.mostRemote.found);
  const double corner = std::hypot(12.5, 97.5) / 10;
  EXPECT_NEAR(a.mostRemote.walk, corner, 0.05);
  EXPECT_LE(a.mostRemote.walk, corner + 1e-4);
}

// A room with a wall across, open at its right: the person at (20, 30) below the wall is nearer the exit above it
// in a straight line, so the script sends them there, around the wall's end; the exit at the bottom is nearer on
// foot.
TEST(ScenarioAnalysis, TheScriptsExitAndTheNearestByWalkingDiffer) {
  const std::vector<FloorEdge> floor =
      Outline({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 52}, {70, 52}, {70, 48}, {0, 48}}});
  Scenario s = ScenarioWith(0, 10, 0, {{35, 25}}, {{10, 60}, {90, 0}});
  const ScenarioAnalysis a = AnalyseScenario(s, floor, {}, {});
  ASSERT_TRUE(a.ok) << a.error;
  const PersonWalk& p = a.persons[0];  // at -180 degrees: (20, 25)
  EXPECT_EQ(p.exit, 0);
  EXPECT_EQ(p.nearestExit, 1);
  EXPECT_GT(p.walk, 1.5 * p.nearestWalk);
  // The bar lies on the bottom wall: the walk ends where the walkable space, 2.5 above the wall, meets its reach.
  EXPECT_NEAR(p.nearestWalk, std::hypot(85 - 20, 25 - 2.5) / 10, 1e-4);
}

TEST(ScenarioAnalysis, PeopleWhoReachNoExitAreCountedAndWalkNowhere) {
  // The second group's ring stands in a room walled in; the first exit's bar lies off the floor.
  const std::vector<FloorEdge> floor = Outline({Rect(0, 0, 200, 100), Rect(110, 10, 190, 90), Rect(115, 15, 185, 85)});
  Scenario s = ScenarioWith(0, 20, 0, {{50, 50}, {150, 50}}, {{50, 300}, {50, 100}});
  const ScenarioAnalysis a = AnalyseScenario(s, floor, {}, {});
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_EQ(a.unreachable, 10);
  for (int i = 10; i < 20; ++i) {
    EXPECT_FALSE(a.persons[i].reachable);
    EXPECT_EQ(a.persons[i].walk, kUnreachable);
    EXPECT_EQ(a.persons[i].nearestExit, -1);
  }
  EXPECT_EQ(a.exits[0].reaching, 0);
  EXPECT_EQ(a.exits[1].reaching, 10);
  EXPECT_EQ(a.walking, 10);
}

TEST(ScenarioAnalysis, PeopleTheScriptScattersItselfAreNotPlaced) {
  Scenario s = ScenarioWith(0, 17, 0, {{0, 100}}, {{0, 200}, {0, 0}});
  EXPECT_EQ(AnalyseScenario(s, WideCorridor(), {}, {}).notPlaced, 7);
  const ScenarioAnalysis onFloor =
      AnalyseScenario(s, WideCorridor(), {{0, 20}, {0, 30}, {0, 40}, {0, 50}, {0, 60}, {0, 70}, {0, 80}}, {});
  EXPECT_EQ(onFloor.notPlaced, 0);
  ASSERT_EQ(onFloor.persons.size(), 17u);
  EXPECT_EQ(onFloor.persons[0].group, -1);
  EXPECT_NEAR(onFloor.persons[0].walk, 1.75, 1e-5);
}

TEST(ScenarioAnalysis, WalksAreInTheMetresOfTheFloor) {
  // The same corridor drawn at 100 units to the metre: the same walks in metres, the exits' bars 0.1 m wide.
  AnalysisSettings settings;
  settings.unitsPerMetre = 100;
  const ScenarioAnalysis big = AnalyseScenario(ScenarioWith(0, 10, 0, {{0, 1500}}, {{0, 2000}, {0, 0}}),
                                               Outline({Rect(-200, 0, 200, 2000)}), {}, settings);
  ASSERT_TRUE(big.ok);
  EXPECT_NEAR(big.persons[2].walk, (2000 - 1500 + 15 * std::sin(72 / 180.0 * kPi) - 25) / 100, 1e-5);
  EXPECT_NEAR(big.exits[0].width, 0.1, 1e-12);
  EXPECT_NEAR(big.mostRemote.walk, std::hypot(170, 975) / 100, 0.05);
}

TEST(ScenarioAnalysis, AnAnalyserKeepingItsSpaceGivesWhatAFreshOneGives) {
  const std::vector<FloorEdge> floor = Outline({Rect(0, 0, 200, 100), Rect(60, 40, 80, 60), Rect(120, 40, 140, 60)});
  Scenario s = ScenarioWith(3, 10, 4, {{30, 50}, {170, 30}}, {{100, 100}, {0, 50}});
  Analyser kept;
  ASSERT_TRUE(kept.Analyse(s, floor, {}, {}).ok);
  for (WorldPosition moved : {WorldPosition{150, 0}, WorldPosition{100, 100}, WorldPosition{199, 60}}) {
    s.exits[0] = moved;
    const ScenarioAnalysis again = kept.Analyse(s, floor, {}, {});
    const ScenarioAnalysis fresh = AnalyseScenario(s, floor, {}, {});
    ASSERT_EQ(again.persons.size(), fresh.persons.size());
    for (std::size_t i = 0; i < fresh.persons.size(); ++i) {
      EXPECT_EQ(again.persons[i].walk, fresh.persons[i].walk) << i;
      EXPECT_EQ(again.persons[i].nearestWalk, fresh.persons[i].nearestWalk) << i;
    }
    EXPECT_EQ(again.mostRemote.walk, fresh.mostRemote.walk);
    EXPECT_EQ(again.estimate, fresh.estimate);
  }
}

}  // namespace
