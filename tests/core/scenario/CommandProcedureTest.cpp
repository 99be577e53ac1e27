// The one command procedure without a window: it reads the floor once (or takes the floor its
// caller read for the same action) and measures the camera's extent from those bytes, asks about
// the checks' warnings before writing, refuses before writing anything what keeps a complete
// project from being written, starts nothing for a project that could not be written, and starts
// the simulator once, in the folder written, for one that was. The process's current directory
// plays no part.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "platform/Paths.h"
#include "scenario/ScenarioCommand.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

class CommandProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_work);
    m_scenario.pairs = 5;
    m_place.folder = m_work.string();
    m_place.templates = (m_work / "unchanged").string();
    m_folder = RealFileSystemAt(m_place.folder);
  }

  CommandOutcome Run(AfterWriting after = AfterWriting::kStartSimulator) {
    return RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher, after);
  }

  testing_support::TempDir m_temp{"egressa-command"};
  const fs::path m_work = m_temp.path();
  WorkPlace m_place;
  std::unique_ptr<FileSystem> m_folder;
  Scenario m_scenario;
  RecordingLauncher m_launcher;
};

TEST_F(CommandProcedure, UnwrittenProjectStartsNothingAndNamesEachFailure) {
  RefusingFileSystem readOnly(RealFileSystemAt(m_place.folder));
  readOnly.Refuse("bProj");  // everything the writer creates
  const CommandOutcome outcome = RunScenarioCommand(m_scenario, Recording::kNone, m_place, readOnly, m_launcher);
  EXPECT_EQ(outcome.status, CommandStatus::kWriteFailed);
  EXPECT_FALSE(outcome.ProjectWritten());
  EXPECT_TRUE(m_launcher.starts.empty());
  ASSERT_FALSE(outcome.failures.empty());
  for (const Failure& failure : outcome.failures) {
    SCOPED_TRACE(failure.path);
    EXPECT_EQ(failure.path.rfind("bProj", 0), 0u);
    EXPECT_TRUE(failure.code);
  }
}

TEST_F(CommandProcedure, WrittenProjectIsFollowedByOneStartInTheWorkFolderAndItsFailureIsExplained) {
  m_launcher.result = Failure{"start", "wine", std::make_error_code(std::errc::no_such_file_or_directory), {}};
  const CommandOutcome outcome = Run();
  EXPECT_TRUE(outcome.ProjectWritten());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_TRUE(outcome.startAttempted);
  EXPECT_TRUE(outcome.launch);
  EXPECT_EQ(outcome.launch.code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(Describe(outcome.launch), "cannot start wine: No such file or directory");
  EXPECT_EQ(outcome.projectFolder, (m_work / "bProj").string());

  m_launcher.result = Failure{};
  EXPECT_FALSE(Run().launch);
}

TEST_F(CommandProcedure, WritingWithoutStartStartsNothingAndLeavesTheCurrentDirectoryAlone) {
  std::string before, after;
  ASSERT_FALSE(paths::CurrentFolder(&before));
  const CommandOutcome outcome = Run(AfterWriting::kStop);
  EXPECT_TRUE(outcome.ProjectWritten());
  EXPECT_FALSE(outcome.startAttempted);
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_FALSE(paths::CurrentFolder(&after));
  EXPECT_EQ(after, before);
}

// The camera is placed from the extent of the floor bytes the command read: the default floor's
// extent is 65, so the camera stands at (-92.857..., 18.571..., 92.857...).
TEST_F(CommandProcedure, CameraIsPlacedFromTheFloorItWrites) {
  ASSERT_TRUE(Run(AfterWriting::kStop).ProjectWritten());
  const std::string startup = testing_support::ReadFile(m_work / "bProj" / "Piccolo" / "startup.pc");
  EXPECT_NE(startup.find("-92.8571"), std::string::npos);
  EXPECT_NE(startup.find("18.5714"), std::string::npos);
  EXPECT_EQ(testing_support::ReadFile(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"),
            testing_support::ReadFile(m_work / "unchanged" / "floor.xsi"));
}

// A work folder whose path is longer than the old 260-character limit of Windows and than any
// fixed buffer: the procedure writes there and starts the simulator there.
TEST_F(CommandProcedure, WorksInAWorkFolderWithAVeryLongPath) {
  fs::path deep = m_work;
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  testing_support::MakeWorkDir(deep);
  ASSERT_GT(deep.string().size(), 300u);
  m_place.folder = deep.string();
  m_place.templates = (deep / "unchanged").string();
  m_folder = RealFileSystemAt(m_place.folder);
  const CommandOutcome outcome = Run();
  EXPECT_TRUE(outcome.ProjectWritten()) << testing::PrintToString(outcome.failures.size());
  EXPECT_TRUE(fs::exists(deep / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], deep.string());
}

// People no group takes, scattered on the floor: each stands where the seed puts it on the floor
// the command read, and the same scenario gives the same project again.
TEST_F(CommandProcedure, PeopleScatteredOnTheFloorStandOnTheFloorItWrites) {
  m_scenario.pairs = 5;
  m_scenario.adults = 3;  // 13 people, no group: all scattered
  m_scenario.scatter = Scatter::kFloor;
  m_scenario.seed = 2026;
  ASSERT_TRUE(Run(AfterWriting::kStop).ProjectWritten());
  const std::string startup = testing_support::ReadFile(m_work / "bProj" / "Piccolo" / "startup.pc");
  std::size_t persons = 0;
  for (std::size_t at = startup.find("MyPerson(v0"); at != std::string::npos;
       at = startup.find("MyPerson(v0", at + 1)) {
    ++persons;
  }
  EXPECT_EQ(persons, 13u);
  EXPECT_NE(startup.find("\tfor (var i=0; i<0; i++) {"), std::string::npos);

  fs::rename(m_work / "bProj", m_work / "first");
  ASSERT_TRUE(Run(AfterWriting::kStop).ProjectWritten());
  EXPECT_EQ(testing_support::ReadFile(m_work / "bProj" / "Piccolo" / "startup.pc"), startup);
}

// The checks run against the floor the command read; when one speaks the command asks, with the
// warnings, before anything is written: a "no" refuses it, a "yes" writes.
TEST_F(CommandProcedure, ChecksThatSpeakAreAskedAboutBeforeWriting) {
  m_scenario.groups = {{200.0f, 0.0f}};  // far beyond the default floor's walls
  const CommandOutcome warned = Run(AfterWriting::kStop);
  EXPECT_TRUE(warned.ProjectWritten()) << "without a question, the warnings are only reported";
  ASSERT_FALSE(warned.warnings.empty());
  EXPECT_NE(warned.warnings[0].find("Group 1 at (20, 0) m: all 10 of its people stand outside the floor."),
            std::string::npos)
      << warned.warnings[0];

  fs::remove_all(m_work / "bProj");
  std::vector<std::vector<std::string>> asked;
  bool answer = false;
  CommandOptions options;
  options.confirm = [&](const std::vector<std::string>& warnings) {
    asked.push_back(warnings);
    // Nothing is written before the answer.
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    return answer;
  };
  const CommandOutcome refused =
      RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher, options);
  EXPECT_EQ(refused.status, CommandStatus::kChecksRefused);
  EXPECT_EQ(asked, std::vector<std::vector<std::string>>{warned.warnings});
  EXPECT_EQ(refused.warnings, warned.warnings);
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_launcher.starts.empty());

  answer = true;
  const CommandOutcome written =
      RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher, options);
  EXPECT_TRUE(written.ProjectWritten());
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(m_launcher.starts.size(), 1u);

  // Checks that say nothing ask nothing.
  m_scenario.groups = {{0.0f, 0.0f}};
  m_scenario.exits = {{0.0f, 65.0f}, {0.0f, -65.0f}};
  m_scenario.pairs = 5;
  ASSERT_TRUE(
      RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher, options).ProjectWritten());
  EXPECT_EQ(asked.size(), 2u);
}

// A floor read already for this action (a scenario file opened, then run) is not read again: the
// bytes handed over are checked, measured and written, whatever the file holds by now.
TEST_F(CommandProcedure, AFloorReadForTheActionIsNotReadAgain) {
  testing_support::WriteFile(m_work / "hall.xsi", testing_support::kSquareFloor);
  m_scenario.hasFloor = true;
  m_scenario.floor = (m_work / "hall.xsi").string();
  FloorFile floor = LoadFloorFile(*m_folder, m_scenario.floor, FloorBytes::kKeep);
  ASSERT_TRUE(floor.read.ok()) << Describe(floor.read.failure);
  fs::remove(m_work / "hall.xsi");
  CommandOptions options(AfterWriting::kStop);
  options.floor = &floor;
  const CommandOutcome outcome =
      RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher, options);
  ASSERT_TRUE(outcome.ProjectWritten());
  EXPECT_EQ(testing_support::ReadFile(m_work / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"),
            testing_support::kSquareFloor);
}

// What keeps a complete project from being written refuses the command before anything is
// written, in the dialog and egressa-batch alike.
struct Refusal {
  const char* name;
  std::function<void(const fs::path& work, Scenario& scenario)> arrange;
  CommandStatus status;
  const char* said;  // part of what the outcome says: a failure described, the reader's error, the templates' note
};

std::string Said(const CommandOutcome& outcome) {
  std::string said = outcome.templates.message;
  for (const Failure& failure : outcome.failures) said += "\n" + Describe(failure);
  return said;
}

void PrintTo(const Refusal& refusal, std::ostream* os) { *os << refusal.name; }

const Refusal kRefusals[] = {
    {"MissingFloor",
     [](const fs::path& work, Scenario& s) {
       s.hasFloor = true;
       s.floor = (work / "gone.xsi").string();
     },
     CommandStatus::kFloorUnreadable, "gone.xsi"},
    {"FileWithoutFloorMesh",
     [](const fs::path& work, Scenario& s) {
       testing_support::WriteFile(work / "notes.xsi", "xsi 0300txt 0032\r\n\r\nno mesh here\r\n");
       s.hasFloor = true;
       s.floor = (work / "notes.xsi").string();
     },
     CommandStatus::kFloorInvalid, "notes.xsi: no floor mesh"},
    {"OneTemplateMissing", [](const fs::path& work, Scenario&) { fs::remove(work / "unchanged" / "Archer.xsi"); },
     CommandStatus::kTemplatesMissing, "lacks Archer.xsi"},
    {"DefaultFloorMissing", [](const fs::path& work, Scenario&) { fs::remove(work / "unchanged" / "floor.xsi"); },
     CommandStatus::kFloorUnreadable, "floor.xsi"},
};

class CommandRefusal : public CommandProcedure, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CommandRefusal, WritesNothingAndStartsNothing) {
  const Refusal& refusal = GetParam();
  refusal.arrange(m_work, m_scenario);
  const CommandOutcome outcome = Run();
  EXPECT_EQ(outcome.status, refusal.status);
  EXPECT_NE(Said(outcome).find(refusal.said), std::string::npos) << Said(outcome);
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_FALSE(fs::exists(m_work / ".egressa.lock"));
  EXPECT_TRUE(m_launcher.starts.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CommandRefusal, ::testing::ValuesIn(kRefusals), testing_support::CaseName());

// A floor that cannot be read (a FIFO planted where the floor was, /dev/zero; a device on
// Windows) is named in the message at once; nothing is written and nothing started.
TEST_F(CommandProcedure, FloorThatIsNoRegularFileWritesNothing) {
#ifdef _WIN32
  const std::vector<std::string> floors = {R"(\\.\NUL)"};
#else
  ASSERT_EQ(mkfifo((m_work / "pipe.xsi").c_str(), 0600), 0);
  const std::vector<std::string> floors = {(m_work / "pipe.xsi").string(), "/dev/zero"};
#endif
  for (const std::string& floor : floors) {
    SCOPED_TRACE(floor);
    m_scenario.hasFloor = true;
    m_scenario.floor = floor;
    const CommandOutcome outcome = Run();
    EXPECT_EQ(outcome.status, CommandStatus::kFloorUnreadable);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].path, floor);
    EXPECT_NE(Said(outcome).find(floor + ": not a regular file"), std::string::npos) << Said(outcome);
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    EXPECT_TRUE(m_launcher.starts.empty());
  }
}

TEST(TruncateExtent, TowardZeroAndHeldInRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  struct Case {
    float extent;
    int32_t expected;
  } cases[] = {
      {3.99f, 3},
      {-3.99f, -3},
      {0.0f, 0},
      {40.0f, 40},
      {10.75f, 10},
      {1e20f, kMax},
      {-1e20f, kMin},
      {std::numeric_limits<float>::infinity(), kMax},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("extent " + std::to_string(c.extent));
    EXPECT_EQ(TruncateExtent(c.extent), c.expected);
  }
}

}  // namespace
