// The walking checks: people walled in, people the script sends the long way or to an exit they cannot reach,
// walks beyond the limit and the floor's most remote point beyond it; each finding with the people it concerns,
// after the exits' checks.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "ScenarioFixtures.h"
#include "analysis/ScenarioAnalysis.h"
#include "analysis/WalkingSpace.h"
#include "scenario/Checks.h"

namespace {

using namespace egressa;
using testing_support::ScenarioWith;

struct XZ {
  float x, z;
};
std::vector<FloorEdge> Outline(std::initializer_list<std::vector<XZ>> rings) {
  std::vector<FloorEdge> edges;
  for (const std::vector<XZ>& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const XZ a = ring[i], b = ring[(i + 1) % ring.size()];
      edges.push_back({{a.x, 0, a.z}, {b.x, 0, b.z}});
    }
  }
  return edges;
}
std::vector<XZ> Rect(float l, float t, float r, float b) { return {{l, t}, {r, t}, {r, b}, {l, b}}; }

// A hall 20 m x 10 m with a room walled in on its right.
std::vector<FloorEdge> HallWithClosedRoom() {
  return Outline({Rect(0, 0, 200, 100), Rect(110, 10, 190, 90), Rect(115, 15, 185, 85)});
}
// A room 10 m square with a wall from its left side to x = 70.
std::vector<FloorEdge> WallAcross() {
  return Outline({{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 52}, {70, 52}, {70, 48}, {0, 48}}});
}
// A corridor 4 m wide and 20 m long.
std::vector<FloorEdge> Corridor() { return Outline({Rect(-20, 0, 20, 200)}); }

struct WalkCheckCase {
  const char* name;
  std::vector<FloorEdge> (*floor)();
  Scenario scenario;
  std::vector<std::string> said;  // parts of the first finding
  std::size_t places;             // the people or places it marks
  std::size_t findings = 1;
};
void PrintTo(const WalkCheckCase& c, std::ostream* os) { *os << c.name; }

Scenario WithLimit(Scenario s, double limit) {
  s.maxWalk = limit;
  return s;
}

class WalkChecksTest : public testing::TestWithParam<WalkCheckCase> {};

TEST_P(WalkChecksTest, NameThePeopleAndWhy) {
  const WalkCheckCase& c = GetParam();
  analysis::AnalysisSettings settings;
  settings.mostRemote = c.scenario.maxWalk > 0;
  const analysis::ScenarioAnalysis walking = analysis::AnalyseScenario(c.scenario, c.floor(), {}, settings);
  ASSERT_TRUE(walking.ok) << walking.error;
  const std::vector<CheckFinding> findings = WalkFindings(c.scenario, walking);
  if (c.said.empty()) {
    for (const CheckFinding& f : findings) ADD_FAILURE() << f.text;
    return;
  }
  ASSERT_EQ(findings.size(), c.findings);
  for (const std::string& part : c.said) EXPECT_NE(findings[0].text.find(part), std::string::npos) << findings[0].text;
  EXPECT_EQ(findings[0].places.size(), c.places);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WalkChecksTest,
    testing::Values(
        WalkCheckCase{
            "all_can_get_out", Corridor, ScenarioWith(0, 20, 0, {{0, 150}, {0, 40}}, {{0, 200}, {0, 0}}), {}, 0},
        WalkCheckCase{"walled_in",
                      HallWithClosedRoom,
                      ScenarioWith(0, 20, 0, {{50, 50}, {150, 50}}, {{50, 0}, {50, 100}}),
                      {"Group 2 at (15, 5) m: all 10 of its people can reach no exit",
                       "narrower than twice the clearance of 0.25 m", "Move the group"},
                      10},
        WalkCheckCase{"the_long_way",
                      WallAcross,
                      ScenarioWith(0, 10, 0, {{35, 25}}, {{10, 60}, {90, 0}}),
                      {"Group 1 at (3.5, 2.5) m: ", "are sent by the script to exit 1 (the nearer in a straight line)",
                       "more than 1.5 times as far to walk as exit 2"},
                      7},
        WalkCheckCase{"default_exit_off_the_floor",
                      Corridor,
                      ScenarioWith(0, 10, 0, {{0, 30}}, {{0, 200}}),
                      {"Group 1 at (0, 3) m: all 10 of its people are sent by the script to exit 2",
                       "which cannot be reached from there, though exit 1 is"},
                      10},
        WalkCheckCase{"beyond_the_limit",
                      Corridor,
                      WithLimit(ScenarioWith(0, 10, 0, {{0, 170}}, {{0, 0}, {0, 0}}), 18),
                      {"Group 1 at (0, 17) m: 2 of its 10 people walk farther than the limit of 18 m",
                       "18.2 m to exit 1 at the most"},
                      2,
                      2},  // and the far end of the corridor
        WalkCheckCase{"remote_beyond_the_limit",
                      Corridor,
                      WithLimit(ScenarioWith(0, 10, 0, {{0, 30}}, {{0, 0}, {0, 0}}), 12),
                      {"The floor's most remote walkable point, at (", "from the nearest exit on foot",
                       "beyond the limit of 12 m"},
                      1}),
    testing_support::CaseName());

// The walking checks come after the exits' and before the scattered people's, with the people they concern.
TEST(WalkChecks, JoinTheOtherChecksAfterTheExits) {
  const std::vector<FloorEdge> floor = HallWithClosedRoom();
  Scenario s = ScenarioWith(0, 26, 0, {{50, 50}, {150, 50}}, {{50, 0}});  // one exit, 6 left to the square
  const analysis::ScenarioAnalysis walking = analysis::AnalyseScenario(s, floor, {}, {});
  CheckInput input;
  input.outline = &floor;
  input.scenario = &s;
  input.walking = &walking;
  const std::vector<CheckFinding> findings = ScenarioFindings(input);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_NE(findings[0].text.find("Fewer than 2 exits"), std::string::npos) << findings[0].text;
  EXPECT_NE(findings[1].text.find("can reach no exit"), std::string::npos) << findings[1].text;
  EXPECT_EQ(findings[1].places.size(), 10u);
  EXPECT_NE(findings[2].text.find("scattered at random"), std::string::npos) << findings[2].text;
  // Without the walks, the other checks alone.
  input.walking = nullptr;
  EXPECT_EQ(ScenarioFindings(input).size(), 2u);
}

}  // namespace

// A floor beyond the walking analysis' bounds is refused at once, naming the bound and what makes the floor
// smaller, and the checks say so (with the limit they could not check) instead of saying nothing of the walks.
struct BeyondCase {
  const char* name;
  std::vector<FloorEdge> floor;
  const char* counted;
};
std::vector<FloorEdge> RingOf(int points) {
  std::vector<XZ> ring;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * 3.14159265358979323846 * i / points;
    ring.push_back({static_cast<float>(1000 * std::cos(a)), static_cast<float>(1000 * std::sin(a))});
  }
  return Outline({ring});
}
std::vector<FloorEdge> HallOfColumns(int side) {
  std::vector<FloorEdge> edges = Outline({Rect(0, 0, 40.0f * side, 40.0f * side)});
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      const std::vector<FloorEdge> column =
          Outline({Rect(20.0f + 40 * i, 20.0f + 40 * j, 22.0f + 40 * i, 22.0f + 40 * j)});
      edges.insert(edges.end(), column.begin(), column.end());
    }
  }
  return edges;
}

TEST(WalkChecks, AFloorBeyondTheAnalysisBoundsIsSaidNotSkipped) {
  const BeyondCase cases[] = {
      {"outline_edges", RingOf(static_cast<int>(analysis::WalkingSpace::kMaxOutlineEdges) + 1), "50001 outline edges"},
      {"corners", HallOfColumns(26), "corners where a walk can turn, more than the 10000"},
  };
  for (const BeyondCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = WithLimit(ScenarioWith(0, 10, 0, {{30, 30}}, {{0, 30}, {30, 0}}), 60);
    const analysis::ScenarioAnalysis walking = analysis::AnalyseScenario(s, c.floor, {}, {});
    ASSERT_FALSE(walking.ok);
    for (const char* part : {"the walking analysis cannot take this floor: it has ", c.counted,
                             "Leave small obstacles such as furniture out of the obstacle layers"}) {
      EXPECT_NE(walking.error.find(part), std::string::npos) << walking.error;
    }
    CheckInput input;
    input.outline = &c.floor;
    input.scenario = &s;
    input.walking = &walking;
    bool said = false;
    for (const CheckFinding& f : ScenarioFindings(input)) {
      if (f.text.find("The walking analysis cannot take this floor") != 0) continue;
      said = true;
      EXPECT_NE(f.text.find("the walking limit of 60 m is not checked."), std::string::npos) << f.text;
    }
    EXPECT_TRUE(said);
  }
}
