// The commands of egressa-batch, run in-process on temporary work directories: the project they
// write equals the writer's own output for the same record, bad input writes nothing and exits 2,
// writer failures reach stderr with their paths and exit 1.
#include "batch/BatchCommands.h"
#include "batch/PrintableOutput.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "PausingFileSystem.h"
#include "TestDoubles.h"
#include "TreeSupport.h"
#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "project/ProjectWriter.h"
#include "scenario/Scatter.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::FloorText;
using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::TreeDifference;
using testing_support::TreeSnapshot;
using testing_support::WriteFile;

// What one in-process run gave back. The status of -1 stands until RunBatch returns, and no test
// accepts it.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Whether every line of `err` is a check's warning (the checks speak; nothing failed).
bool OnlyWarnings(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    // Compares only the start of the line. With an empty err the loop never runs and the answer is
    // true, so a silent run counts as one with nothing but warnings.
    if (line.rfind("egressa-batch: warning: ", 0) != 0) return false;
  }
  return true;
}

// The folder the tests start egressa-batch in, unless a test names another.
std::string TestFolder() {
  std::string folder;
  // An error code converts to true when something failed, hence EXPECT_FALSE. ASSERT_FALSE could
  // not stand here, because it returns without a value and this function returns a string.
  EXPECT_FALSE(paths::CurrentFolder(&folder));
  return folder;
}

// Runs egressa-batch in-process as if started in `start`.
Outcome RunArgs(const std::vector<std::string>& args, SimulatorLauncher& launcher,
                const std::string& start = TestFolder(), FileSystemOpener open = nullptr) {
  std::ostringstream out;
  std::ostringstream err;
  BatchEnvironment environment;
  environment.startFolder = start;
  environment.launcher = &launcher;
  // The opener decides which file system the command works on; tests pass one to pause the run or
  // to change a file in the middle of it.
  environment.open = std::move(open);
  Outcome run;
  run.status = RunBatch(args, out, err, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// For tests that do not care about the simulator: the launcher is dropped on return, so its record
// of starts is lost. A test that looks at the starts has to use the overload above.
Outcome RunArgs(const std::vector<std::string>& args, const std::string& start = TestFolder()) {
  RecordingLauncher launcher;
  return RunArgs(args, launcher, start);
}

// A floor whose extent, 10.75, is not an integer: the record must carry 10.
const std::string kFixtureFloor = FloorText({"-10.750000,0.000000,-4.000000,", "10.500000,0.000000,-4.000000,",
                                             "10.500000,0.000000,4.000000,", "-10.750000,0.000000,4.000000,"});

// Keeps two work folders with the same templates side by side. The command writes into work(), the
// writer called directly fills reference(), and a test compares the two trees.
class BatchCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeWorkDir(work());
    MakeWorkDir(reference());
  }
  fs::path work() const { return m_temp.path() / "work"; }
  fs::path reference() const { return m_temp.path() / "reference"; }
  fs::path temp() const { return m_temp.path(); }
  // Writes the scenario into the temporary folder, outside both work folders, and returns its full
  // path. A second call with the same name replaces the text, which the tests with loops rely on.
  std::string Scenario(const std::string& name, const std::string& text) const {
    fs::path path = temp() / name;
    WriteFile(path, text);
    return path.string();
  }

  // Writes the reference project for `params` with the writer itself.
  std::map<std::string, std::string> ReferenceTree(const ScenarioParams& params) const {
    // The constructor does all the writing, so Succeeded() can be asked at once and the object is
    // not needed afterwards.
    CProjectWriter writer(params, *RealFileSystemAt(reference().string()));
    EXPECT_TRUE(writer.Succeeded());
    return TreeSnapshot(reference() / "bProj");
  }

  TempDir m_temp;
};

// The record the dialog would build for a scenario file, formed here from the file's JSON.
ScenarioParams RecordFromJson(const nlohmann::json& j, const fs::path& floorPath, int32_t extent) {
  // Builds the expected record without the program's scenario reader, so that a mistake in the
  // reader shows up as a difference between trees. It understands only exits and groups given as
  // [x, z] pairs, and expects valid input, since an unknown recording quietly becomes none.
  ScenarioParams r;
  Scenario& s = r.scenario;
  s.pairs = j.value("pairs", 0);
  s.adults = j.value("adults", 0);
  s.children = j.value("children", 0);
  const std::string recording = j.value("recording", std::string("none"));
  s.recording = recording == "xsi" ? Recording::kXSI : recording == "avi" ? Recording::kAVI : Recording::kNone;
  // Coordinates are read as double and then narrowed to float, so the values in the record are
  // single-precision ones.
  for (const auto& e : j.value("exits", nlohmann::json::array()))
    s.exits.push_back({static_cast<float>(e[0].get<double>()), static_cast<float>(e[1].get<double>())});
  for (const auto& g : j.value("groups", nlohmann::json::array()))
    s.groups.push_back({static_cast<float>(g[0].get<double>()), static_cast<float>(g[1].get<double>())});
  r.floor.bytes = ReadFile(floorPath);
  if (j.value("scatter", std::string("square")) == "floor") {
    s.scatter = Scatter::kFloor;
    s.seed = j.value("seed", 0u);
    // People() works from the scenario itself, so the counts above must be filled in before it is
    // asked how many people stand outside the clusters. The same outline, count and seed must give
    // the same places, or no two trees could be compared.
    r.scattered = ScatterOnFloor(OutlineEdges(ReadFloor(r.floor.bytes)), s.People().nonClustered, s.seed).people;
  }
  r.floor.permissions = 0644;
  // The extent comes from the caller as a plain number, so that a test states what it expects and
  // does not repeat the program's own measuring.
  r.extent = extent;
  return r;
}

TEST_F(BatchCommandsTest, ExamplesWriteTheSameTreeAsTheWriter) {
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "examples"))
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  // Without this a moved or empty examples folder would let the loop below pass without comparing
  // anything.
  ASSERT_GE(examples.size(), 4u);
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    // Both projects are removed first, because a file left over from the previous example would
    // otherwise appear in a snapshot and hide or fake a difference.
    fs::remove_all(work() / "bProj");
    fs::remove_all(reference() / "bProj");
    Outcome run = RunArgs({"generate", example.string(), "--workdir", work().string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(OnlyWarnings(run.err)) << run.err;
    EXPECT_NE(run.out.find("Project written to " + (work() / "bProj").string() + "\n"), std::string::npos) << run.out;
    // The default floor of the templates: extent 65.
    const ScenarioParams expected =
        RecordFromJson(nlohmann::json::parse(ReadFile(example)), reference() / "unchanged" / "floor.xsi", 65);
    auto want = ReferenceTree(expected);
    auto got = TreeSnapshot(work() / "bProj");
    // The comparison is wrapped in EXPECT_TRUE so that a failure prints only the difference and
    // not two whole trees of file contents.
    EXPECT_TRUE(want == got) << TreeDifference(want, got);
  }
}

TEST_F(BatchCommandsTest, GivenFloorIsReadAndItsExtentTruncated) {
  WriteFile(temp() / "plans" / "hall.xsi", kFixtureFloor);
  const std::string text = R"({"pairs": 1, "adults": 2, "recording": "avi", "floor": "plans/hall.xsi",
                              "exits": [[10.5, 0]], "groups": [[0.1, -3.3], [2, 2]]})";
  // The returned path is not used, because the command below has to find the file by its relative
  // name.
  Scenario("hall.json", text);
  // Both paths relative: the scenario to the start folder, the floor to the scenario's folder.
  Outcome run = RunArgs({"generate", "hall.json", "--workdir", "work"}, temp().string());
  ASSERT_EQ(run.status, 0) << run.err;
  // The floor is copied byte for byte, so its numbers keep their original spelling.
  EXPECT_EQ(ReadFile(work() / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"), kFixtureFloor);
  // The floor reaches 10.75 on its negative side, which is cut to 10; rounding would have given 11
  // and a different tree.
  const ScenarioParams expected = RecordFromJson(nlohmann::json::parse(text), temp() / "plans" / "hall.xsi", 10);
  auto want = ReferenceTree(expected);
  auto got = TreeSnapshot(work() / "bProj");
  EXPECT_TRUE(want == got) << TreeDifference(want, got);
}

TEST_F(BatchCommandsTest, SummaryLineSharesPeopleAsTheStartupScriptDoes) {
  Outcome run =
      RunArgs({"generate", (SourceDir() / "examples" / "create-xsi.json").string(), "--workdir", work().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The whole of stdout is compared, so an added line or a changed order fails here. In these
  // numbers 5 of the 15 people are outside the one cluster, which leaves 10 in it.
  EXPECT_EQ(run.out, "Project written to " + (work() / "bProj").string() +
                         "\npeople 15, clusters 1, non-clustered 5, exits 2, groups 3, recording xsi\n"
                         "templates: " +
                         (work() / "unchanged").string() + " (the work folder's)\n");
}

TEST_F(BatchCommandsTest, WorkDirDefaultsToTheStartFolderAndMayBeRelative) {
  const std::string scenario = Scenario("s.json", R"({"pairs": 2})");
  // No --workdir is given, so the project can only land in the folder the command was started in.
  Outcome run = RunArgs({"generate", scenario}, work().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_regular_file(work() / "bProj" / "Piccolo" / "startup.pc"));

  // Covers the --workdir=DIR spelling together with a relative folder, which is resolved against
  // the start folder, here the parent of both work folders.
  run = RunArgs({"generate", scenario, "--workdir=reference"}, temp().string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find((reference() / "bProj").string()), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(reference() / "bProj" / "Piccolo" / "startup.pc"));
}

// One command line that must be refused with exit status 2. Normally the test builds the line from
// the scenario text and extra; argsOnly hands over extra as it stands, for lines whose shape is
// itself the mistake.
struct BadRun {
  const char* name;
  std::string scenario;            // the scenario file's text, or empty for none
  std::vector<std::string> extra;  // more arguments; "@W" stands for the work directory
  std::vector<std::string> mentions;
  bool argsOnly = false;  // `extra` is the whole command line; no scenario file is written
};
// Gives GoogleTest a readable name for the case in place of a byte dump.
void PrintTo(const BadRun& c, std::ostream* os) { *os << c.name; }

class BadInputTest : public BatchCommandsTest, public ::testing::WithParamInterface<BadRun> {};

TEST_P(BadInputTest, ExitsTwoNamingTheInputAndWritesNothing) {
  const BadRun& c = GetParam();
  // These two floors fail at different depths: the first has a scene but no mesh, the second has
  // the usual frame around an empty list of vertices.
  WriteFile(temp() / "empty.xsi", "xsi 0300txt 0032\r\nSI_Scene Nothing {\r\n}\r\n");
  WriteFile(temp() / "nocount.xsi", FloorText({}));
  fs::create_directories(temp() / "bare");  // a directory without templates
  std::vector<std::string> args;
  if (!c.argsOnly) {
    args = {"generate", Scenario("s.json", c.scenario)};
    bool workDirGiven = false;
    // The prefix test accepts both --workdir DIR and --workdir=DIR. A case that brings its own
    // folder must not get a second one, or the command could refuse the line for the repetition
    // instead.
    for (const std::string& a : c.extra) workDirGiven = workDirGiven || a.rfind("--workdir", 0) == 0;
    if (!workDirGiven) args.insert(args.end(), {"--workdir", work().string()});
  }
  for (std::string a : c.extra) {
    // The table is built before any temporary folder exists, so it can hold only a placeholder. It
    // is replaced when it is the whole argument, not when it is part of one.
    if (a == "@W") a = work().string();
    args.push_back(a);
  }
  // Taken after the inputs are in place and right before the run, over the whole temporary folder,
  // so a stray file anywhere in it is noticed.
  const auto before = TreeSnapshot(temp());
  RecordingLauncher launcher;
  Outcome run = RunArgs(args, launcher, temp().string());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("egressa-batch: ", 0), 0u) << run.err;
  // Each part is searched on its own, so the order in which the message names them is left open.
  for (const std::string& part : c.mentions) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  EXPECT_TRUE(before == TreeSnapshot(temp()))
      << "something was written: " << TreeDifference(before, TreeSnapshot(temp()));
  // The InvalidJson case asks for --start-simulator, and a refused scenario must not get that far.
  EXPECT_TRUE(launcher.starts.empty());
}

// The column in InvalidJson is that of the second comma: the first eleven characters run up to the
// 5, the commas are the 12th and 13th. The two coordinate cases differ in size: 1e300 fits a
// double but not a float, while 1e400 is too large for a double as well.
INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        BadRun{"InvalidJson", "{\"pairs\": 5,,}", {"--start-simulator"}, {"s.json", "line 1, column 13"}},
        BadRun{"WrongType", R"({"groups": "many"})", {}, {"s.json", "\"groups\"", "a string"}},
        BadRun{"CountOutOfRange", R"({"children": 120})", {}, {"\"children\"", "out of range 0 to 99"}},
        BadRun{"CountNotInteger", R"({"adults": 1.5})", {}, {"\"adults\"", "not an integer"}},
        BadRun{"TooManyExits", R"({"exits": [[0,0],[1,1],[2,2]]})", {}, {"\"exits\"", "at most 2"}},
        BadRun{"EntryNotTwoNumbers", R"({"groups": [[0, 0], [1]]})", {}, {"\"groups\"[1]", "two numbers"}},
        BadRun{"CoordinateBeyondFloat", R"({"exits": [[1e300, 0]]})", {}, {"\"exits\"[0][0]", "single-precision"}},
        BadRun{"CoordinateNotFinite", R"({"groups": [[0, 1e400]]})", {}, {"\"groups\"[0][1]", "not a finite number"}},
        BadRun{"UnknownField", R"({"recordng": "avi"})", {}, {"unknown field \"recordng\""}},
        BadRun{"UnknownRecording", R"({"recording": "mp4"})", {}, {"\"recording\"", "\"mp4\""}},
        BadRun{
            "FloorMissing", R"({"floor": "nowhere.xsi"})", {}, {"nowhere.xsi", testing_support::MissingFileReason()}},
        BadRun{"FloorWithoutMesh", R"({"floor": "empty.xsi"})", {}, {"empty.xsi"}},
        BadRun{"FloorWithoutVertices", R"({"floor": "nocount.xsi"})", {}, {"nocount.xsi"}},
        BadRun{"WorkDirMissing",
               "{}",
               {"--workdir", "missing"},
               {"work directory", "missing", testing_support::MissingFileReason()}},
        BadRun{"WorkDirWithoutTemplates", "{}", {"--workdir", "bare"}, {"bare", "unchanged"}},
        BadRun{"WorkDirIsAFile", "{}", {"--workdir", "empty.xsi"}, {"empty.xsi", "not a directory"}},
        BadRun{"ScenarioMissing",
               "",
               {"generate", "absent.json", "--workdir", "@W"},
               {"absent.json", testing_support::MissingFileReason()},
               true},
        BadRun{"NoCommand", "", {}, {"no command", "--help"}, true},
        BadRun{"UnknownCommand", "", {"make", "x.json"}, {"unknown command 'make'"}, true},
        BadRun{"UnknownOption", "", {"generate", "x.json", "--force"}, {"unknown option '--force'"}, true},
        BadRun{"TwoScenarios", "", {"generate", "a.json", "b.json"}, {"one scenario file, got 2"}, true},
        BadRun{"WorkDirWithoutValue", "", {"generate", "a.json", "--workdir"}, {"--workdir needs a directory"}, true},
        BadRun{"InspectWithoutFile", "", {"inspect"}, {"one floor file, got 0"}, true},
        BadRun{"InspectMissingFloor",
               "",
               {"inspect", "gone.xsi"},
               {"gone.xsi", testing_support::MissingFileReason()},
               true},
        BadRun{"InspectFloorWithoutMesh", "", {"inspect", "empty.xsi"}, {"empty.xsi"}, true}),
    testing_support::CaseName());

TEST_F(BatchCommandsTest, MissingDefaultFloorIsBadInput) {
  // Only the default floor is taken away and the other templates stay, so the refusal has to name
  // this file.
  fs::remove(work() / "unchanged" / "floor.xsi");
  Outcome run = RunArgs({"generate", Scenario("s.json", "{}"), "--workdir", work().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find((work() / "unchanged" / "floor.xsi").string()), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("default floor"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(work() / "bProj"));
}

TEST_F(BatchCommandsTest, WriterFailuresAreListedWithTheirPathsAndExitOne) {
  // A plain file under the project's name lets all the checks on the input pass and makes the
  // writing itself fail, which is why the status is 1 and not 2.
  WriteFile(work() / "bProj", "a file where the project directory belongs");
  RecordingLauncher launcher;
  Outcome run = RunArgs(
      {"generate", Scenario("s.json", R"({"pairs": 3})"), "--workdir", work().string(), "--start-simulator"}, launcher);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.find("Project written"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("cannot create directory bProj"), std::string::npos) << run.err;
  // The message shows a native path, so the expected text is put together with the platform's own
  // separator.
  EXPECT_NE(run.err.find("bProj" + std::string(1, fs::path::preferred_separator) + "Piccolo"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("is incomplete"), std::string::npos) << run.err;
  EXPECT_TRUE(launcher.starts.empty()) << "an incomplete project is not handed to the simulator";
  // The file in the way is the user's and must be left as it was, not deleted to make room.
  EXPECT_EQ(ReadFile(work() / "bProj"), "a file where the project directory belongs");
}

// A work folder whose templates and default floor are read-only (a checkout, a read-only share):
// every copy in the project is writable by its owner, so each later run replaces it.
TEST_F(BatchCommandsTest, ReadOnlyTemplatesServeEveryRun) {
  for (const auto& entry : fs::recursive_directory_iterator(work() / kTemplateFolder)) {
    if (entry.is_regular_file()) {
      // Takes away just the write bits and leaves the others, so the templates can still be read
      // and their folders still be entered.
      fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
  }
  const std::string scenario = Scenario("s.json", R"({"pairs": 3})");
  // The second pass is the real test: it has to write over the copies made by the first, which
  // would fail for an ordinary user if the copies had taken over the read-only bits.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Outcome outcome = RunArgs({"generate", scenario, "--workdir", work().string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(fs::status(work() / "bProj/Content/Actors/Floor/Floor.xsi").permissions() & fs::perms::owner_write,
              fs::perms::none)
        << "the floor's copy is writable by its owner";
  }
}

// A run whose lock file is removed while it writes (paused between two files here) stops, says
// why and exits 1. (On Windows the lock file cannot be removed while it is held.)
TEST_F(BatchCommandsTest, ALockFileRemovedDuringTheRunExitsOne) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows refuses to remove or rename a lock file that a run holds";
#endif
  // Shared between the test and the file system that the opener makes, so that both see the same
  // pause.
  auto pause = std::make_shared<PausingFileSystem::Pause>();
  // The path is turned into native form, since it has to match the path with which the writer
  // opens that file.
  pause->at = paths::Native("bProj/Content/Actors/Floor/Floor.xsi");
  pause->meanwhile = [this] { fs::remove(work() / kRunLockName); };
  RecordingLauncher launcher;
  const Outcome run =
      RunArgs({"generate", Scenario("s.json", R"({"pairs": 3})"), "--workdir", work().string(), "--start-simulator"},
              launcher, TestFolder(), PausingFileSystem::Opener(pause));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::string told = "egressa-batch: cannot keep the lock " + (work() / kRunLockName).string() + ": " +
                           kRunLockLost + "\negressa-batch: the project in " + (work() / "bProj").string() +
                           " was not written completely\n";
  // Warnings of the checks may come first, so the text is compared from the end. If err were
  // shorter than told, the subtraction below would wrap around and substr would throw, so the
  // length is asserted first.
  ASSERT_GE(run.err.size(), told.size()) << run.err;
  EXPECT_EQ(run.err.substr(run.err.size() - told.size()), told) << "after the checks' warnings";
  EXPECT_TRUE(launcher.starts.empty());
  // The run was paused at this file, and having lost its lock it must not go on to put the file in
  // place.
  EXPECT_FALSE(fs::exists(work() / "bProj/Content/Actors/Floor/Floor.xsi"));
}

// As in the dialog: a missing template refuses the command before anything is written, so a good
// project already in place is not half replaced.
TEST_F(BatchCommandsTest, MissingTemplateRefusesBeforeWriting) {
  // One missing template is enough, although the scenario is valid and all the other templates are
  // there.
  fs::remove(work() / "unchanged" / "Proxy.xsi");
  Outcome run = RunArgs({"generate", Scenario("s.json", "{}"), "--workdir", work().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("lacks Proxy.xsi"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Nothing was written."), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(work() / "bProj"));
}

// Without unchanged/ in the work folder, the installed templates beside the program are used,
// and the output says so.
TEST_F(BatchCommandsTest, InstalledTemplatesServeAWorkFolderWithoutItsOwn) {
  // Lays out an installation by hand: the program sits in bin, and the templates lie in
  // share/egressa next to bin, or directly beside the program on Windows.
  const fs::path program = temp() / "install" / "bin";
  fs::create_directories(program);
#ifdef _WIN32
  const fs::path installed = program / "unchanged";
#else
  const fs::path installed = temp() / "install" / "share" / "egressa" / "unchanged";
#endif
  // Only the parent is made here; the recursive copy creates the last folder itself.
  fs::create_directories(installed.parent_path());
  fs::copy(work() / "unchanged", installed, fs::copy_options::recursive);
  const fs::path empty = temp() / "empty-work";
  fs::create_directory(empty);
  BatchEnvironment environment;
  environment.startFolder = temp().string();
  // RunArgs has no parameter for the program's folder, so this test fills in the environment and
  // calls RunBatch directly.
  environment.programFolder = program.string();
  RecordingLauncher launcher;
  environment.launcher = &launcher;
  std::ostringstream out, err;
  ASSERT_EQ(RunBatch({"generate", (SourceDir() / "examples" / "create-xsi.json").string(), "--workdir", empty.string()},
                     out, err, environment),
            0)
      << err.str();
  EXPECT_NE(out.str().find("templates: " + installed.lexically_normal().string() + " (installed)"), std::string::npos)
      << out.str();
  // The installed templates are read where they are; the work folder receives the project and no
  // copy of them.
  EXPECT_FALSE(fs::exists(empty / "unchanged"));
  EXPECT_EQ(ReadFile(empty / "bProj" / "Content" / "Actors" / "Archer" / "Archer.xsi"),
            ReadFile(installed / "Archer.xsi"));
}

// The checks the dialog shows: warnings on stderr, the project still written; with --strict they
// refuse, exit 2 and nothing written.
TEST_F(BatchCommandsTest, ChecksAreWarningsAndStrictMakesThemErrors) {
  // Both places lie beyond the default floor's extent of 65. At ten units to the metre the
  // messages speak of 8 m for 80 units and 20 m for 200.
  const std::string scenario = Scenario("s.json", R"({"pairs": 5, "groups": [[80, 0]], "exits": [[200, 0]]})");
  Outcome run = RunArgs({"generate", scenario, "--workdir", work().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Group 1 at (8, 0) m: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Exit 1 at (20, 0) m lies outside the floor."), std::string::npos)
      << run.err;
  EXPECT_TRUE(OnlyWarnings(run.err)) << run.err;
  EXPECT_TRUE(fs::exists(work() / "bProj" / "Piccolo" / "startup.pc"));

  // Clears the project of the first run, so that finding one afterwards could only mean that the
  // strict run wrote it.
  fs::remove_all(work() / "bProj");
  run = RunArgs({"generate", scenario, "--workdir", work().string(), "--strict"});
  EXPECT_EQ(run.status, 2);
  // The warning keeps its wording under --strict; the refusal is a line added after it, so the
  // user still sees which check was meant.
  EXPECT_NE(run.err.find("egressa-batch: warning: Exit 1 at (20, 0) m"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--strict: the checks above refuse the scenario; nothing was written"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(work() / "bProj"));
  EXPECT_EQ(run.out, "");
}

// A floor imported at 100 world units to the metre has its plan file beside it: the checks word every place in
// its metres, and its size is no sign of millimetres.
TEST_F(BatchCommandsTest, TheChecksSpeakInTheMetresOfTheFloorsImport) {
  fs::copy_file(work() / "unchanged" / "floor.xsi", temp() / "hall.xsi");
  // The plan file is found by the floor's name, hall.xsi with hall.plan.json. At 100 units to the
  // metre the group at 80 is at 0.8 m and the exit at 200 is at 2 m.
  WriteFile(temp() / "hall.plan.json", "{\"units_per_metre\": 100, \"labels\": []}");
  const std::string scenario =
      Scenario("s.json", R"({"pairs": 5, "floor": "hall.xsi", "groups": [[80, 0]], "exits": [[200, 0]]})");
  Outcome run = RunArgs({"generate", scenario, "--workdir", work().string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Group 1 at (0.8, 0) m: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Exit 1 at (2, 0) m lies outside the floor."), std::string::npos)
      << run.err;
  run = RunArgs({"analyse", scenario, "--workdir", work().string()});
  // The analysis must use the same scale as the checks: the exit reported as 0.1 m wide is 10
  // world units wide at 100 to the metre.
  EXPECT_NE(run.out.find("(100 world units to the metre)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\nexit 1 at (2, 0) m, 0.1 m wide: "), std::string::npos) << run.out;
}

// "exits": "plan:2,1" takes the openings the floor's import listed, by number: the project is the one the same
// doors typed out give; a number the plan file lacks, a scenario without a floor or without a plan file, and a
// text that names no numbers are bad input that names the mend.
TEST_F(BatchCommandsTest, ExitsTakenFromThePlanByNumberAreTheDoorsItLists) {
  fs::copy_file(work() / "unchanged" / "floor.xsi", temp() / "hall.xsi");
  // A second copy of the same floor without a plan file beside it, for the no_plan_file case.
  fs::copy_file(work() / "unchanged" / "floor.xsi", temp() / "bare.xsi");
  WriteFile(temp() / "hall.plan.json",
            "{\"units_per_metre\": 10, \"openings\": [{\"x\": -20, \"z\": 65, \"width\": 9, \"direction\": 90, "
            "\"kind\": \"door\", \"layer\": \"A-DOOR\"}, {\"x\": 30.5, \"z\": -65, \"width\": 20, \"direction\": 0, "
            "\"kind\": \"gap\", \"layer\": \"\"}]}");
  // Writes the project for one spelling of the exits and returns its tree. Each call replaces
  // s.json and bProj, so the result has to be taken as a snapshot before the next call.
  const auto project = [&](const std::string& exits) {
    const std::string scenario =
        Scenario("s.json", R"({"pairs": 5, "floor": "hall.xsi", "groups": [[0, 0]], "exits": )" + exits + "}");
    const Outcome run = RunArgs({"generate", scenario, "--workdir", work().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    return TreeSnapshot(work() / "bProj");
  };
  // The doors are typed in the order of "plan:2,1": opening 2 first, then opening 1. Opening 2 has
  // direction 0 in the plan, and the typed form leaves that out, so the two must mean the same.
  const auto typed = project(R"([{"at": [30.5, -65], "width": 20}, {"at": [-20, 65], "width": 9, "direction": 90}])");
  // The blank after the comma is deliberate: the list may be written with or without it.
  EXPECT_TRUE(project(R"("plan:2, 1")") == typed);
  // The checks know the plan's openings: an exit in one but wider than it is said to be.
  const Outcome wide = RunArgs({"generate",
                                Scenario("s.json", R"({"pairs": 5, "floor": "hall.xsi", "groups": [[0, 0]], )"
                                                   R"("exits": [{"at": [30.5, -65], "width": 30}, [-20, 65]]})"),
                                "--workdir", work().string()});
  // The exit is 30 units wide and the opening 20, which at ten units to the metre are the 3 m and
  // 2 m of the message. The second exit is a bare [x, z] pair, showing that both forms may be
  // mixed in one list.
  EXPECT_NE(wide.err.find("Exit 1 at (3.05, -6.5) m is 3 m wide, wider than the 2 m of opening 2 of the plan"),
            std::string::npos)
      << wide.err;

  // The mistakes fall into two kinds. Some texts are wrong in themselves, such as plan:one or
  // plan:0, and are blamed on the field; others are well formed but ask for something the floor or
  // its plan file does not have.
  const struct {
    const char* name;
    std::string scenario;
    std::vector<std::string> mentions;
  } bad[] = {
      {"beyond_the_list",
       R"({"floor": "hall.xsi", "exits": "plan:3"})",
       {"opening 3 is not in", "hall.plan.json", "lists 2 openings"}},
      {"no_floor", R"({"exits": "plan:1"})", {"need the floor they belong to"}},
      {"no_plan_file", R"({"floor": "bare.xsi", "exits": "plan:1"})", {"bare.plan.json", "is not there"}},
      {"no_numbers", R"({"floor": "hall.xsi", "exits": "plan:one"})", {"\"exits\"", "plan:N,M"}},
      {"zero", R"({"floor": "hall.xsi", "exits": "plan:0"})", {"\"exits\"", "1 and up"}},
      {"three", R"({"floor": "hall.xsi", "exits": "plan:1,2,1"})", {"more than 2 openings"}},
      {"not_the_plan", R"({"floor": "hall.xsi", "exits": "doors"})", {"is not a choice of the plan's exits"}},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    const Outcome run = RunArgs({"generate", Scenario("s.json", c.scenario), "--workdir", work().string()});
    EXPECT_EQ(run.status, 2) << run.err;
    for (const std::string& part : c.mentions) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  }
}

// One launcher serves both runs, so the count of 1 at the end also covers the first run, which
// must add nothing.
TEST_F(BatchCommandsTest, StartsTheSimulatorOnlyWhenAsked) {
  const std::string scenario = Scenario("s.json", "{}");
  RecordingLauncher launcher;
  Outcome run = RunArgs({"generate", scenario, "--workdir", work().string()}, launcher);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(launcher.starts.empty());

  run = RunArgs({"generate", scenario, "--start-simulator", "--workdir", work().string()}, launcher);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(launcher.starts.size(), 1u);
  // The simulator is given the work folder, not the bProj folder inside it.
  EXPECT_EQ(launcher.starts[0], work().string());
  EXPECT_NE(run.out.find("Simulator started"), std::string::npos) << run.out;
}

TEST_F(BatchCommandsTest, SimulatorThatCannotStartExitsOneAndKeepsTheProject) {
  RecordingLauncher launcher;
  // The launcher returns this failure instead of starting anything, and its parts, the action, the
  // program and the system's reason, are what the message on stderr is built from.
  launcher.result = Failure{"start", "wine", std::make_error_code(std::errc::no_such_file_or_directory), {}};
  Outcome run =
      RunArgs({"generate", Scenario("s.json", "{}"), "--workdir", work().string(), "--start-simulator"}, launcher);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot start wine: No such file or directory"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find((work() / "bProj").string()), std::string::npos) << run.err;
  // The project was complete before the start was tried, so stdout still reports it even though
  // the status is 1.
  EXPECT_NE(run.out.find("Project written to"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(work() / "bProj" / "Piccolo" / "startup.pc"));
}

TEST_F(BatchCommandsTest, InspectPrintsVerticesExtentAndBounds) {
  WriteFile(temp() / "hall.xsi", kFixtureFloor);
  Outcome run = RunArgs({"inspect", (temp() / "hall.xsi").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["path"], (temp() / "hall.xsi").string());
  EXPECT_EQ(j["vertices"], 4);
  // Here the extent is exact, while a project's record cuts it to 10. It is the floor's reach on
  // the negative side, -10.75, which is larger than the 10.5 on the other.
  EXPECT_EQ(j["extent"].get<double>(), 10.75);
  EXPECT_EQ(j["bounds"]["min"], nlohmann::json::parse("[-10.75, 0, -4]"));
  EXPECT_EQ(j["bounds"]["max"], nlohmann::json::parse("[10.5, 0, 4]"));

  run = RunArgs({"inspect", (SourceDir() / "unchanged" / "floor.xsi").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("\"extent\":65,"), std::string::npos) << run.out;
}

TEST_F(BatchCommandsTest, InspectTellsHowTheFloorWasReadAndWarns) {
  // A floor written Z up, two blanks per level, as two triangles: read from its structure, drawn by its boundary.
  WriteFile(temp() / "upright.xsi", R"(xsi 0300txt 0032
SI_Model MDL-Level {
  SI_Mesh MSH-Level {
    SI_Shape SHP-Level-ORG { 1, "ORDERED", 4, "POSITION", 0,0,0, 10,0,0, 10,8,0, 0,8,0, }
    SI_TriangleList { 2, "NORMAL", 0,1,2, 0,2,3, }
  }
}
)");
  Outcome run = RunArgs({"inspect", (temp() / "upright.xsi").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  auto j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["layout"], "structural");
  EXPECT_EQ(j["mesh"], "MSH-Level");
  // The triangles 0,1,2 and 0,2,3 share the edge from 0 to 2. It lies inside the floor and is
  // dropped, so of five different edges the four outer ones remain.
  EXPECT_EQ(j["outline"], nlohmann::json::parse(R"({"kind": "boundary", "edges": 4})"));
  // The count is asserted before the first entry is read. The floor's points all have z at 0 and
  // rise to 8 in y, so it stands upright, which is the one thing to warn of.
  ASSERT_EQ(j["warnings"].size(), 1u);
  EXPECT_NE(j["warnings"][0].get<std::string>().find("does not lie flat"), std::string::npos) << run.out;

  WriteFile(temp() / "hall.xsi", kFixtureFloor);
  run = RunArgs({"inspect", (temp() / "hall.xsi").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same fields for a floor in the usual layout, as a contrast: its outline is taken as a loop
  // and the list of warnings is present but empty.
  j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["layout"], "fixed");
  EXPECT_EQ(j["mesh"], "MSH-Floor");
  EXPECT_EQ(j["outline"], nlohmann::json::parse(R"({"kind": "loop", "edges": 4})"));
  EXPECT_EQ(j["warnings"], nlohmann::json::array());
}

// A name that would set the terminal's title and ring its bell reaches the terminal escaped, and so does anything
// a message carries unescaped: every line egressa-batch prints passes PrintableLines on its way out.
TEST_F(BatchCommandsTest, NothingItPrintsActsOnTheTerminal) {
  // No such file is made; the command fails because it cannot be read, and that message has to
  // repeat the name. Each hex escape is followed by a character that is no hex digit, so it stays
  // a single byte.
  const std::string named = (temp() / "a\x1B]0;owned\x07.xsi").string();
  const Outcome run = RunArgs({"inspect", named});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("a\\x1B]0;owned\\x07.xsi"), std::string::npos) << run.err;
  // Besides the escaped name being present, none of the raw control bytes may be left anywhere in
  // the message.
  EXPECT_EQ(run.err.find_first_of("\x1B\x07\r"), std::string::npos) << run.err;

  std::ostringstream target;
  {
    PrintableOutput printable(target);
    // The carriage return is shown as text while the line feed still ends the line, so nothing
    // printed can move back and write over what stands before it.
    printable.Stream() << "layer \x1B[2JA\r\nFloor written to x\n"
                       << "no line end";
  }
  // Read only after the block has closed: the last piece has no line end, and it must arrive all
  // the same, without one being added.
  EXPECT_EQ(target.str(), "layer \\x1B[2JA\\r\nFloor written to x\nno line end");
}

TEST(FormatFloat, ReadsBackAsTheSameFloat) {
  // The values sit at the edges of the type: both zeros, the largest float, the smallest normal
  // one and the smallest subnormal one, beside decimals such as 0.1 that have no exact binary
  // form.
  for (float value : {0.0f, -0.0f, 5.0f, 10.75f, 0.1f, 1e6f, 123456.79f, FLT_MAX, FLT_MIN, FLT_TRUE_MIN, -3.3f}) {
    std::string text = FormatFloat(value);
    SCOPED_TRACE(text);
    float back = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    // The parser must have used the whole text; otherwise trailing characters would go unnoticed.
    EXPECT_EQ(result.ptr, text.data() + text.size());
    // Compares bits, because 0.0f == -0.0f is true and a lost sign would slip through an ordinary
    // comparison.
    EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0);
    EXPECT_TRUE(nlohmann::json::accept(text));
  }
  EXPECT_EQ(FormatFloat(10.75f), "10.75");
  EXPECT_EQ(FormatFloat(0.1f), "0.1");
  // JSON has no number for NaN, so null is written to keep the output parseable.
  EXPECT_EQ(FormatFloat(std::nanf("")), "null");
}

TEST(HelpAndVersion, DescribeEveryCommandAndField) {
  Outcome run = RunArgs({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  for (const char* word : {"generate", "inspect", "--workdir", "--start-simulator", "--version", "pairs", "adults",
                           "children", "recording", "floor", "exits", "groups", "Example", "Exit status"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
  // A -h anywhere on the line gives the same help as --help, and the scenario file it names, which
  // does not exist, is not complained about.
  EXPECT_EQ(RunArgs({"generate", "x.json", "-h"}).out, run.out);

  run = RunArgs({"--version"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("egressa-batch ", 0), 0u) << run.out;
}

// The help states the limits the scenario reader enforces, taken from the scenario library.
TEST(HelpAndVersion, HelpNamesTheScenarioLimits) {
  const std::string help = RunArgs({"--help"}).out;
  // Built from the library's constants, so the expected text follows when a limit changes. With
  // limits of 0 and 99 it reads " integer 0 to 99: ".
  const std::string counts = " integer " + std::to_string(kMinCount) + " to " + std::to_string(kMaxCount) + ": ";
  for (const char* field : {"\n  pairs ", "\n  adults ", "\n  children "}) {
    const std::size_t line = help.find(field);
    ASSERT_NE(line, std::string::npos) << field;
    // Cuts out the field's line. The match starts at the line feed before it, so the text begins
    // one further on: with line feeds at 40 and 90 it is the 49 characters from 41 to 89.
    const std::string text = help.substr(line + 1, help.find('\n', line + 1) - line - 1);
    EXPECT_NE(text.find(counts), std::string::npos) << text;
  }
  EXPECT_NE(help.find(" 0 to " + std::to_string(kMaxExits) + " entries [x, z]: exit"), std::string::npos) << help;
  EXPECT_NE(help.find(" 0 to " + std::to_string(kMaxGroups) + " entries [x, z]: centres"), std::string::npos) << help;
  EXPECT_NE(help.find("the templates are DIR/" + std::string(kTemplateFolder) + "\n"), std::string::npos) << help;
  EXPECT_NE(help.find("default: " + std::string(kDefaultFloorName) + " in the template folder\n"), std::string::npos)
      << help;
  // The help comes from a text with names in braces, and any lower-case name still in braces means
  // that a value was not put in.
  EXPECT_FALSE(std::regex_search(help, std::regex("\\{[a-z_]+\\}"))) << "a name left unfilled:\n" << help;
}

}  // namespace

namespace {

// File systems that, once the floor has been opened and the run opens anything else (a template,
// as the writer copies it), replace the floor on disk (as a modelling tool saving it again would)
// by a floor of another extent. They count the floor's openings.
struct FloorSwap {
  fs::path floor;
  std::string replacement;
  // Counts every opening of the floor, both as the test's result and as the condition that lets
  // the swap happen.
  int opened = 0;
  bool swapped = false;
};

// Passes each opening on to the real file system and uses the moment to change the floor on disk.
// What it counts goes into the shared FloorSwap, since the command owns this object and the test
// cannot reach it afterwards.
class FloorSwappingFileSystem : public ForwardingFileSystem {
 public:
  FloorSwappingFileSystem(std::unique_ptr<FileSystem> inner, std::shared_ptr<FloorSwap> swap)
      : ForwardingFileSystem(std::move(inner)), m_swap(std::move(swap)) {}
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links = LinkPolicy::kFollow) override {
    // Only the file name is compared, so the floor is recognised whether it is opened by a
    // relative or a full path.
    if (paths::FileName(path) == m_swap->floor.filename().string()) {
      ++m_swap->opened;
    } else if (m_swap->opened > 0 && !m_swap->swapped) {
      // Set before the replacement is made, so the swap happens once, however many files are
      // opened after it.
      m_swap->swapped = true;
      // The new floor is written under another name and then renamed over the old one, so the path
      // always leads to a whole file. Both steps go straight to the disk and do not pass through
      // this class again.
      WriteFile(m_swap->floor.string() + ".new", m_swap->replacement);
      fs::rename(m_swap->floor.string() + ".new", m_swap->floor);
    }
    return ForwardingFileSystem::OpenForReading(path, file, links);
  }

 private:
  std::shared_ptr<FloorSwap> m_swap;
};

// The floor is read once, when the scenario is opened: checked, measured and copied from those
// bytes. A floor replaced on disk while the command runs gives a project whose Floor.xsi and
// camera both come from the version read, byte for byte the project of a run that saw only it.
TEST(BatchFloorReadOnce, FloorChangedDuringTheRunGivesAConsistentProject) {
  // The floors reach 5 and 90, far enough apart that a camera placed from the wrong one would
  // change startup.pc.
  const std::string first = FloorText({"-5,0,-4,", "5,0,-4,", "5,0,4,", "-5,0,4,"});
  const std::string second = FloorText({"-90,0,-40,", "90,0,-40,", "90,0,40,", "-90,0,40,"});
  TempDir swapped, reference;
  // Both folders get the same scenario and the same first floor; only the floor in swapped is
  // replaced during its run.
  for (const TempDir* dir : {&swapped, &reference}) {
    MakeWorkDir(dir->path());
    WriteFile(dir->path() / "s.json", R"({"pairs": 3, "floor": "plan.xsi", "groups": [[0.5, 0.5]]})");
  }
  WriteFile(swapped.path() / "plan.xsi", first);
  WriteFile(reference.path() / "plan.xsi", first);

  RecordingLauncher launcher;
  auto swap = std::make_shared<FloorSwap>(FloorSwap{swapped.path() / "plan.xsi", second});
  const Outcome run =
      RunArgs({"generate", (swapped.path() / "s.json").string(), "--workdir", swapped.str()}, launcher, swapped.str(),
              WrappingOpener([swap](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
                // Each file system the command opens is wrapped, and all the wrappers share one
                // FloorSwap, so openings are counted across them.
                return std::make_unique<FloorSwappingFileSystem>(std::move(real), swap);
              }));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(swap->opened, 1) << "the floor is read once";
  // Asserted because without a swap the comparison below would pass and prove nothing.
  ASSERT_TRUE(swap->swapped);
  ASSERT_EQ(RunArgs({"generate", (reference.path() / "s.json").string(), "--workdir", reference.str()}).status, 0);
  const auto project = TreeSnapshot(swapped.path() / "bProj");
  const auto expected = TreeSnapshot(reference.path() / "bProj");
  EXPECT_EQ(project.at("Content/Actors/Floor/Floor.xsi"), first);
  // The script is compared with that of a run that had only the first floor. Together with the
  // floor's own bytes this shows that measuring and copying used the same version.
  EXPECT_EQ(project.at("Piccolo/startup.pc"), expected.at("Piccolo/startup.pc"));
}

#ifndef _WIN32
// Special files as the floor: refused at once as bad input, never waited on or read for ever.
TEST(BatchSpecialFiles, FifoOrDeviceAsTheFloorIsBadInput) {
  TempDir dir;
  MakeWorkDir(dir.path());
  // Nothing ever writes to this pipe, so a plain blocking open for reading would wait for good;
  // /dev/zero in the loop is the opposite case, a source without an end.
  ASSERT_EQ(mkfifo((dir.path() / "pipe.xsi").c_str(), 0600), 0);
  // Both are named by full path, so the scenario's folder plays no part in finding them.
  for (const std::string& floor : {(dir.path() / "pipe.xsi").string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(floor);
    WriteFile(dir.path() / "s.json", R"({"floor": ")" + floor + R"("})");
    const Outcome generate = RunArgs({"generate", (dir.path() / "s.json").string(), "--workdir", dir.str()});
    EXPECT_EQ(generate.status, 2);
    EXPECT_NE(generate.err.find(floor + ": not a regular file"), std::string::npos) << generate.err;
    EXPECT_FALSE(fs::exists(dir.path() / "bProj"));
    // inspect takes the floor straight from the command line and must refuse it just as generate
    // does through a scenario.
    const Outcome inspect = RunArgs({"inspect", floor});
    EXPECT_EQ(inspect.status, 2);
    EXPECT_NE(inspect.err.find("not a regular file"), std::string::npos) << inspect.err;
  }
}
#endif  // _WIN32: FIFOs and /dev are POSIX; the Windows checks give a device name instead

}  // namespace
