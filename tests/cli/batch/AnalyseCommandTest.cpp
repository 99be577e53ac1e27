// egressa-batch analyse, in-process: the summary and the JSON object give the core's own figures for the scenario
// and floor generate would read; people walled in are a check that --strict makes an error in analyse and in
// generate alike (nothing written); the walking limit and the clearance from the command line; bad options.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "TreeSupport.h"
#include "batch/BatchCommands.h"
#include "cad/CadImport.h"
#include "floorplan/FloorWriter.h"
#include "platform/Paths.h"
#include "scenario/FloorCheck.h"
#include "scenario/ScenarioFile.h"
#include "scenario/Summary.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::TreeSnapshot;
using testing_support::WriteFile;

// Runs the analyse and generate commands inside the test process and holds their status, output
// and error text against figures the core computes for the same scenario. The fixture lays out a
// temporary folder with a work directory and a hall floor; a test writes its scenario there, calls
// RunBatchIn, and where figures matter asks CoreCheck for the expected ones. Folder snapshots
// around a run show whether it wrote anything. The scenario file and the folder are shared by the
// runs of one test, so their order matters.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Fresh streams, launcher and environment for each call keep the text of one run out of the next,
// so a test may reuse one Outcome variable. `start` is the folder the command is told it was
// started in.
Outcome RunBatchIn(const std::vector<std::string>& args, const std::string& start) {
  std::ostringstream out, err;
  RecordingLauncher launcher;
  BatchEnvironment environment;
  environment.startFolder = start;
  environment.launcher = &launcher;
  Outcome run;
  run.status = RunBatch(args, out, err, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// A hall 20 m x 10 m with a room walled in on its right (a wall 0.5 m thick all round), as a floor file.
std::string HallWithClosedRoom() {
  // Coordinates are world units, ten to the metre: x from -100 to 100 is the 20 m hall.
  std::vector<FloorEdge> edges;
  // Adds the four sides of a rectangle; the index wraps at 4, so the last side returns to the
  // first corner and the ring is closed.
  auto rect = [&](float l, float t, float r, float b) {
    const FloorVertex c[4] = {{l, 0, t}, {r, 0, t}, {r, 0, b}, {l, 0, b}};
    for (int i = 0; i < 4; ++i) edges.push_back({c[i], c[(i + 1) % 4]});
  };
  rect(-100, -50, 100, 50);
  // This ring and the next bound the wall: from x = 10 to x = 15 is 5 units, or 0.5 m. The space
  // inside the inner ring is floor again, with no gap leading to the hall.
  rect(10, -40, 90, 40);
  rect(15, -35, 85, 35);
  FloorMesh mesh;
  std::string error;
  EXPECT_TRUE(cad::MeshFromOutline(edges, &mesh, &error)) << error;
  return WriteFloorScene(mesh, "a hall with a room walled in");
}

// The scenario file and hall.xsi lie side by side in the temporary folder, which is also the start
// folder, so a scenario can name its floor simply as "hall.xsi". GoogleTest builds a new fixture
// for each test, so no files pass from one test to another.
class AnalyseCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWorkDir(work());
    WriteFile(m_temp.path() / "hall.xsi", HallWithClosedRoom());
  }
  fs::path work() const { return m_temp.path() / "work"; }
  // Each call overwrites the same s.json and returns the same path. A path kept from an earlier
  // call therefore reads the newest text.
  std::string Scenario(const std::string& text) const {
    WriteFile(m_temp.path() / "s.json", text);
    return (m_temp.path() / "s.json").string();
  }
  std::string Start() const { return m_temp.path().string(); }
  // The core's own check of the scenario file on its floor, as both front ends make it.
  FloorCheck CoreCheck(const std::string& path, double clearance = analysis::kDefaultClearance) const {
    std::unique_ptr<FileSystem> files = RealFileSystemAt(Start());
    OpenedScenario opened = OpenScenarioFile(*files, path);
    EXPECT_FALSE(opened.failure) << Describe(opened.failure);
    const std::string floor =
        opened.scenario.hasFloor ? opened.scenario.floor : (work() / "unchanged" / "floor.xsi").string();
    FloorCheckOptions options;
    options.clearance = clearance;
    // The JSON test compares the most remote point's walk, so the core has to be asked for it
    // here.
    options.mostRemote = true;
    return CheckOnFloor(opened.scenario, ReadFloor(ReadFile(floor), 0.0f, floor), options);
  }

  TempDir m_temp;
};

TEST_F(AnalyseCommandTest, TheSummaryGivesTheCoresFiguresAndWritesNothing) {
  const std::string example = (SourceDir() / "examples" / "scatter-on-floor.json").string();
  // Taken after the set-up has written its files, so a difference can only come from the run.
  const auto before = TreeSnapshot(m_temp.path());
  const Outcome run = RunBatchIn({"analyse", example, "--workdir", work().string()}, Start());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(before == TreeSnapshot(m_temp.path()));
  const analysis::ScenarioAnalysis core = CoreCheck(example).walking;
  const std::string floor = (work() / "unchanged" / "floor.xsi").string();
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // output begins with the text.
  EXPECT_EQ(run.out.rfind("Walks on " + floor +
                              " (the default floor of the work directory) at a clearance of "
                              "0.25 m from walls and holes (10 world units to the metre)\n",
                          0),
            0u)
      << run.out;
  // Exits are numbered from 1 in the text but indexed from 0 in the core, so exit 1 is exits[0].
  EXPECT_NE(run.out.find("\nexit 1 at (0, 6.5) m, 1 m wide: " + std::to_string(core.exits[0].people) + " people"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nexit 2 at (-5.6, 0) m, 1 m wide: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nwalks: 23 people reach the exit the script sends them to; longest " +
                         OneDecimal(core.maxWalk) + " m, mean " + OneDecimal(core.meanWalk) + " m, 95th percentile " +
                         OneDecimal(core.p95Walk) + " m; 0 people can reach no exit\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\nmost remote walkable point: ("), std::string::npos) << run.out;
  // The last line is the dialog's own line of the walks.
  EXPECT_NE(run.out.find("\n" + WalkLine(core) + "\n"), std::string::npos) << run.out;
  // The extra 1 is for the closing newline. Anything printed after the walk line would shift this
  // tail and fail the test.
  EXPECT_EQ(run.out.substr(run.out.size() - WalkLine(core).size() - 1), WalkLine(core) + "\n");
}

TEST_F(AnalyseCommandTest, TheJsonObjectHoldsEveryPersonInTheScriptsOrder) {
  const std::string example = (SourceDir() / "examples" / "scatter-on-floor.json").string();
  const Outcome run = RunBatchIn({"analyse", example, "--workdir", work().string(), "--json"}, Start());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.out.back(), '\n');
  // The first newline must also be the last character.
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << "one line";
  // The ordered type keeps the keys as they stand in the text; the plain json type would sort them
  // and make the check of their order below meaningless.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(run.out);
  std::vector<std::string> keys;
  for (const auto& item : j.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"unit", "clearance", "exits", "persons", "most_remote", "max_walk",
                                            "mean_walk", "unreachable", "estimate_s"}));
  EXPECT_EQ(j["unit"], "m");
  EXPECT_EQ(j["clearance"], 0.25);
  const analysis::ScenarioAnalysis core = CoreCheck(example).walking;
  ASSERT_EQ(j["persons"].size(), core.persons.size());
  for (std::size_t i = 0; i < core.persons.size(); ++i) {
    const auto& p = j["persons"][i];
    const analysis::PersonWalk& c = core.persons[i];
    // A negative group in the core marks a person who belongs to no group, which the JSON gives as
    // null.
    EXPECT_EQ(p["group"].is_null(), c.group < 0) << i;
    EXPECT_EQ(p["exit"], c.exit + 1) << i;
    // Half a unit in the third decimal, so a walk rounded to three decimals still passes.
    EXPECT_NEAR(p["walk"].get<double>(), c.walk, 0.0005) << i;
    EXPECT_NEAR(p["nearest_walk"].get<double>(), c.nearestWalk, 0.0005) << i;
    // The tolerance grows with the coordinate but never falls below 1e-4: at x = 56 it is 0.0056.
    EXPECT_NEAR(p["x"].get<double>(), c.at.x, 1e-4 * std::max(1.0, std::fabs(c.at.x))) << i;
    EXPECT_EQ(p["reachable"], true);
  }
  // The first 13 are scattered on the floor (the script makes them first), the last 10 the group's ring.
  EXPECT_TRUE(j["persons"][12]["group"].is_null());
  EXPECT_EQ(j["persons"][13]["group"], 1);
  ASSERT_EQ(j["exits"].size(), 2u);
  // Positions stay in world units although the distances are in metres: -56 here is the -5.6 m of
  // the summary, while the width of 1 is already metres.
  EXPECT_EQ(j["exits"][1]["x"], -56.0);
  EXPECT_EQ(j["exits"][1]["width"], 1.0);
  // The 13 scattered people and the 10 of the group make 23, so everyone is counted at one exit or
  // the other.
  EXPECT_EQ(j["exits"][0]["people"].get<int64_t>() + j["exits"][1]["people"].get<int64_t>(), 23);
  EXPECT_NEAR(j["max_walk"].get<double>(), core.maxWalk, 0.0005);
  EXPECT_NEAR(j["estimate_s"].get<double>(), core.estimate, 0.005);
  EXPECT_NEAR(j["most_remote"]["walk"].get<double>(), core.mostRemote.walk, 0.0005);
  EXPECT_EQ(j["unreachable"], 0);
}

// The store whose door was bricked up: its people can reach no exit. A warning, and with --strict an error that
// writes nothing, in analyse as in generate.
TEST_F(AnalyseCommandTest, PeopleWalledInStopAStrictRun) {
  // The 20 adults form two groups of 10. The first stands in the open hall; the second, at (50,
  // 0), is inside the closed room, which spans 15 to 85 in x and -35 to 35 in z. Both exits are on
  // the hall's outer edge.
  const std::string scenario =
      Scenario(R"({"adults": 20, "floor": "hall.xsi", "groups": [[-50, 0], [50, 0]], "exits": [[-50, -50], [0, 50]]})");
  Outcome run = RunBatchIn({"analyse", scenario, "--json"}, Start());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Group 2 at (5, 0) m: all 10 of its people can reach no exit"),
            std::string::npos)
      << run.err;
  // Parsing succeeds only because the warning went to the error stream and left the output pure
  // JSON.
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["unreachable"], 10);
  // People 0 to 9 belong to the first group and 10 to 19 to the second, so index 15 is walled in
  // and index 5 is not.
  EXPECT_EQ(j["persons"][15]["reachable"], false);
  EXPECT_TRUE(j["persons"][15]["walk"].is_null());
  EXPECT_TRUE(j["persons"][15]["nearest_exit"].is_null());
  EXPECT_EQ(j["persons"][5]["reachable"], true);

  run = RunBatchIn({"analyse", scenario, "--strict"}, Start());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("can reach no exit"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: --strict: the checks above refuse the scenario\n"), std::string::npos)
      << run.err;

  // A new snapshot is needed because the scenario file has been written since set-up. It must be
  // compared before the last run, which generates without --strict.
  const auto before = TreeSnapshot(m_temp.path());
  run = RunBatchIn({"generate", scenario, "--workdir", work().string(), "--strict"}, Start());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("Group 2 at (5, 0) m: all 10 of its people can reach no exit"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
  EXPECT_TRUE(before == TreeSnapshot(m_temp.path()));
  run = RunBatchIn({"generate", scenario, "--workdir", work().string()}, Start());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("can reach no exit"), std::string::npos) << run.err;
}

TEST_F(AnalyseCommandTest, TheLimitAndTheClearanceFromTheCommandLine) {
  // Both exits are at one point, so no second exit shortens the way. In a straight line the corner
  // at (100, 50) is 195 by 100 units away, about 21.9 m, which must break a limit of 15 m.
  const std::string scenario =
      Scenario(R"({"adults": 10, "floor": "hall.xsi", "groups": [[-50, 0]], "exits": [[-95, -50], [-95, -50]]})");
  Outcome run = RunBatchIn({"analyse", scenario}, Start());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("limit"), std::string::npos) << run.err;
  // The far corner of the hall is about 20 m from the exit: beyond a limit of 15 m, within one of 25 m.
  run = RunBatchIn({"analyse", scenario, "--max-walk", "15"}, Start());
  EXPECT_NE(run.err.find("The floor's most remote walkable point, at ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("beyond the limit of 15 m."), std::string::npos) << run.err;
  // This run also covers the spelling with an equals sign; the one above gives the value as a
  // separate argument.
  run = RunBatchIn({"generate", scenario, "--workdir", work().string(), "--max-walk=15", "--strict"}, Start());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("beyond the limit of 15 m."), std::string::npos) << run.err;
  // The scenario's own limit counts when the command line gives none, and gives way to it.
  const std::string limited = Scenario(
      R"({"adults": 10, "floor": "hall.xsi", "max_walk": 15, "groups": [[-50, 0]], "exits": [[-95, -50], [-95, -50]]})");
  // From here on s.json holds the limited scenario, so runs meant for the first one have to come
  // earlier.
  run = RunBatchIn({"analyse", limited}, Start());
  EXPECT_NE(run.err.find("beyond the limit of 15 m."), std::string::npos) << run.err;
  run = RunBatchIn({"analyse", limited, "--max-walk", "25"}, Start());
  EXPECT_EQ(run.err.find("limit"), std::string::npos) << run.err;

  run = RunBatchIn({"analyse", limited, "--json", "--clearance", "0.5"}, Start());
  // The file's limit of 15 m still applies, but without --strict it only warns and the status
  // stays 0.
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["clearance"], 0.5);
  // The core must be given the same 0.5 m, since its default of 0.25 m would measure different
  // walks.
  EXPECT_NEAR(j["max_walk"].get<double>(), CoreCheck(limited, 0.5).walking.maxWalk, 0.0005);
}

struct BadOption {
  const char* name;
  std::vector<std::string> args;  // after "analyse s.json"
  const char* said;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const BadOption& c, std::ostream* os) { *os << c.name; }

// The fixture is a plain test class, so the parameter interface is mixed in to let TEST_P use its
// folder and helpers.
class AnalyseBadOptionTest : public AnalyseCommandTest, public ::testing::WithParamInterface<BadOption> {};

TEST_P(AnalyseBadOptionTest, IsAUsageErrorNamingTheOptionAndTheMend) {
  // An empty object is enough of a scenario here, since the case's own arguments are what must be
  // refused.
  std::vector<std::string> args = {"analyse", Scenario("{}")};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const Outcome run = RunBatchIn(args, Start());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
}

// The rows cover both ends of the ranges: a limit of 0 is refused, whereas a clearance may be 0
// but not negative. Arguments are added after s.json, so "other.json" makes the second scenario.
INSTANTIATE_TEST_SUITE_P(
    Table, AnalyseBadOptionTest,
    ::testing::Values(
        BadOption{"LimitZero", {"--max-walk", "0"}, "--max-walk: \"0\" is not a walking distance in metres above 0"},
        BadOption{"LimitWithUnit", {"--max-walk=35m"}, "--max-walk: \"35m\" is not a walking distance"},
        BadOption{"LimitTooLong", {"--max-walk", "20000"}, "at most 10000 (such as 35)"},
        BadOption{"LimitMissing", {"--max-walk"}, "--max-walk needs a walking distance in metres"},
        BadOption{"LimitTwice", {"--max-walk", "30", "--max-walk", "35"}, "--max-walk given more than once"},
        BadOption{"ClearanceNegative",
                  {"--clearance", "-0.1"},
                  "--clearance: \"-0.1\" is not a distance in metres "
                  "from 0 to 5 (the default is 0.25)"},
        BadOption{"ClearanceTooWide", {"--clearance", "6"}, "from 0 to 5"},
        BadOption{"JsonForInspect", {"--start-simulator"}, "unknown option '--start-simulator' for analyse"},
        BadOption{"TwoScenarios", {"other.json"}, "analyse takes one scenario file, got 2"}),
    testing_support::CaseName());

TEST_F(AnalyseCommandTest, AFloorWithoutAnOutlineHasNoWalksToMeasure) {
  // A single vertex can be read as a floor but gives no edge to walk within. The run is refused
  // with status 2 even without --strict, unlike people who cannot reach an exit.
  WriteFile(m_temp.path() / "point.xsi", testing_support::FloorText({"1.000000,0.000000,1.000000,"}));
  const Outcome run = RunBatchIn({"analyse", Scenario(R"({"floor": "point.xsi"})")}, Start());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("point.xsi: it has no outline, so nobody's walk can be measured"), std::string::npos)
      << run.err;
}

}  // namespace
