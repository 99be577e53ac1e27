// The walking analysis of floors imported from drawings: the CAD suites' drawings (ezdxf, with hand values for the
// hall), and real drawings beside the repository (skipped with a message when they are not there). On every floor:
// no walk is shorter than the straight line to its exit's reach, every path stays walkable and is as long as its
// walk, and no walkable point walks farther than the most remote one.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "analysis/ScenarioAnalysis.h"
#include "cad/CadImport.h"
#include "floorplan/FloorReader.h"

namespace {

using namespace egressa;
using namespace egressa::analysis;
namespace fs = std::filesystem;

struct Imported {
  bool ok = false;
  std::string error;
  std::vector<FloorEdge> outline;
};

Imported Import(const fs::path& drawing, const std::vector<std::string>& floorLayers,
                const std::vector<std::string>& obstacleLayers, const std::string& unit) {
  Imported result;
  cad::ImportOptions options;
  options.floorLayers = floorLayers;
  options.obstacleLayers = obstacleLayers;
  options.unit = unit;
  const cad::ImportResult imported = cad::ImportDrawing(testing_support::ReadFile(drawing), options);
  if (!imported.ok) {
    result.error = imported.error;
    return result;
  }
  const FloorRead read = ReadFloor(imported.floor, 0.0f, drawing.filename().string());
  result.ok = read.ok();
  result.error = read.ok() ? std::string() : Describe(read.failure);
  result.outline = OutlineEdges(read);
  return result;
}

// The middle of the longest edge along x with the floor on its far side from `side` (-1: the smallest z): a door
// in an outer wall, where a planner would put an exit.
WorldPosition ExitOnWall(const std::vector<FloorEdge>& outline, int side) {
  WorldPosition best{0, 0};
  double bestScore = -1;
  for (const FloorEdge& e : outline) {
    if (e.a.z != e.b.z) continue;
    const double length = std::fabs(static_cast<double>(e.a.x) - e.b.x);
    const double score = length - side * e.a.z * 1e-3;
    if (length >= 20 && score > bestScore) {
      bestScore = score;
      best = {(e.a.x + e.b.x) / 2, e.a.z};
    }
  }
  return best;
}

// Groups where their centres and rings are walkable: a grid over the floor's bounds, every k-th point kept.
std::vector<WorldPosition> GroupsOn(const WalkingSpace& space, int wanted) {
  double left = 1e30, right = -1e30, top = 1e30, bottom = -1e30;
  for (const Ring& ring : space.Space().Floor()) {
    for (const Point& p : ring) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.z);
      bottom = std::max(bottom, p.z);
    }
  }
  std::vector<WorldPosition> groups;
  for (int i = 1; i < 40 && static_cast<int>(groups.size()) < wanted; ++i) {
    for (int j = 1; j < 40 && static_cast<int>(groups.size()) < wanted; ++j) {
      const Point at{left + (right - left) * ((i * 7) % 40) / 40.0, top + (bottom - top) * ((j * 11) % 40) / 40.0};
      if (space.Walkable().Inside(at)) groups.push_back({static_cast<float>(at.x), static_cast<float>(at.z)});
    }
  }
  return groups;
}

void ExpectConsistent(const std::vector<FloorEdge>& outline, const Scenario& scenario) {
  Analyser analyser;
  const ScenarioAnalysis a = analyser.Analyse(scenario, outline, {}, {});
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_TRUE(a.mostRemote.found);
  const WalkingSpace& space = *analyser.Space();
  int walked = 0;
  for (const PersonWalk& p : a.persons) {
    for (int e = 0; e < 2; ++e) {
      const ExitLoad& exit = a.exits[e];
      const std::vector<Point> path = analyser.PathFrom(p.at, e);
      const double walk = e == p.exit ? p.walk : (e == p.nearestExit ? p.nearestWalk : kUnreachable);
      if (path.empty() || walk == kUnreachable) continue;
      ++walked;
      // Never shorter than the straight line to the bar's reach.
      const double straight = (DistanceToSegment(p.at, exit.a, exit.b) - space.Clearance()) / a.unitsPerMetre;
      EXPECT_GE(walk, straight - 1e-6);
      // Every leg walkable but the step off a wall, and the legs add up to the walk.
      double length = 0;
      for (std::size_t i = 1; i < path.size(); ++i) {
        length += Distance(path[i - 1], path[i]);
        if (i > 1 || space.Walkable().Inside(path[0])) {
          EXPECT_TRUE(space.Walkable().Clear(path[i - 1], path[i], false, false)) << "leg " << i;
        }
      }
      EXPECT_NEAR(length / a.unitsPerMetre, walk, 1e-6);
    }
    if (p.reachable && space.Walkable().Inside(p.at)) {
      EXPECT_LE(p.nearestWalk, a.mostRemote.walk + kRemoteTolerance);
    }
  }
  EXPECT_GT(walked, 0);
}

Scenario WithExitsAndGroups(const std::vector<FloorEdge>& outline, int groups) {
  Scenario s;
  s.adults = 99;
  s.children = 99;
  s.pairs = 99;
  s.exits = {ExitOnWall(outline, -1), ExitOnWall(outline, 1)};
  const WalkingSpace space = WalkingSpace::Build(outline, kDefaultClearance * kWorldUnitsPerMetre);
  s.groups = GroupsOn(space, groups);
  return s;
}

fs::path CadDrawing(const char* name) { return fs::path(EGRESSA_CAD_FIXTURES) / (std::string(name) + ".dxf"); }

TEST(ImportedFloor, TheHallsMostRemotePointIsAFarCorner) {
  const Imported hall = Import(CadDrawing("hall"), {}, {}, "");
  ASSERT_TRUE(hall.ok) << hall.error;
  Scenario s;
  s.exits = {{0, -100}, {0, -100}};  // 40 x 20 m, centred: one exit in the middle of the north wall
  const ScenarioAnalysis a = AnalyseScenario(s, hall.outline, {}, {});
  ASSERT_TRUE(a.ok) << a.error;
  // From a far corner, the clearance from two walls, to the bar's end: the walk ends in front of the bar, where the
  // walkable space (2.5 from the wall the bar is on) meets the bar's reach.
  const double corner = std::hypot(197.5 - 5, 97.5 + 97.5) / 10;
  EXPECT_NEAR(a.mostRemote.walk, corner, kRemoteTolerance);
  EXPECT_LE(a.mostRemote.walk, corner + 1e-4);
  EXPECT_NEAR(std::fabs(a.mostRemote.at.x), 197.5, 1.0);
  EXPECT_NEAR(a.mostRemote.at.z, 97.5, 1.0);
}

struct DrawingCase {
  const char* name;
  const char* file;  // in the CAD suites' drawings, or (real) beside the repository
  bool real;
  std::vector<std::string> floorLayers, obstacleLayers;
  const char* unit;
};
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

class ImportedFloorTest : public testing::TestWithParam<DrawingCase> {};

TEST_P(ImportedFloorTest, WalksAreConsistentWithTheFloor) {
  const DrawingCase& c = GetParam();
  fs::path file = CadDrawing(c.file);
  if (c.real) {
    file = testing_support::SourceDir() / ".." / "shared" / "real-dxf" / c.file;
    if (!fs::exists(file)) GTEST_SKIP() << "the real drawing " << file.string() << " is not here";
  }
  const Imported floor = Import(file, c.floorLayers, c.obstacleLayers, c.unit);
  ASSERT_TRUE(floor.ok) << floor.error;
  ExpectConsistent(floor.outline, WithExitsAndGroups(floor.outline, 29));
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, ImportedFloorTest,
    testing::Values(
        DrawingCase{"columns", "columns", false, {"FLOOR"}, {"COLUMNS"}, ""},
        DrawingCase{"l_shape", "l_shape", false, {}, {}, ""}, DrawingCase{"courtyard", "courtyard", false, {}, {}, ""},
        DrawingCase{
            "stadium_entrance", "stadium_entrance_sib2023.dxf", true, {"jps-walkablearea"}, {"jps-obstacles"}, ""},
        DrawingCase{"media_lab_floor", "medialab_e14_l3_acad2018.dxf", true, {"Floor"}, {}, "cm"},
        DrawingCase{"architecture_school", "ensal_lyon_acad2010.dxf", true, {"Floor"}, {}, ""}),
    testing_support::CaseName());

}  // namespace
