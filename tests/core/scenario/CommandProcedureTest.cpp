// The one command procedure without a window: it reads the floor once and measures the camera's
// extent from those bytes, refuses before writing anything what keeps a complete project from
// being written, starts nothing for a project that could not be written, and starts the simulator
// once, in the folder written, for one that was. The process's current directory plays no part.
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
    EXPECT_NE(outcome.message.find(Describe(failure)), std::string::npos);
  }
}

TEST_F(CommandProcedure, WrittenProjectIsFollowedByOneStartInTheWorkFolderAndItsFailureIsExplained) {
  m_launcher.result = {false, "cannot start wine: No such file or directory"};
  const CommandOutcome outcome = Run();
  EXPECT_TRUE(outcome.ProjectWritten());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_EQ(outcome.message, "The project was written to " + (m_work / "bProj").string() +
                                 ", but the simulator could not be started: cannot start wine: "
                                 "No such file or directory");

  m_launcher.result = {true, {}};
  EXPECT_TRUE(Run().message.empty());
}

TEST_F(CommandProcedure, WritingWithoutStartStartsNothingAndLeavesTheCurrentDirectoryAlone) {
  std::string before, after;
  ASSERT_FALSE(paths::CurrentFolder(&before));
  const CommandOutcome outcome = Run(AfterWriting::kStop);
  EXPECT_TRUE(outcome.ProjectWritten());
  EXPECT_TRUE(outcome.message.empty()) << outcome.message;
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
  EXPECT_TRUE(outcome.ProjectWritten()) << outcome.message;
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

// The checks run against the floor the command read; under ChecksPolicy::kRefuse one that speaks
// refuses the command before anything is written.
TEST_F(CommandProcedure, ChecksThatSpeakRefuseWhenAskedTo) {
  m_scenario.groups = {{200.0f, 0.0f}};  // far beyond the default floor's walls
  const CommandOutcome warned = Run(AfterWriting::kStop);
  EXPECT_TRUE(warned.ProjectWritten());
  ASSERT_FALSE(warned.warnings.empty());
  EXPECT_NE(warned.warnings[0].find("Group 1 at (200.0, 0.0): all 10 of its people stand outside the floor."),
            std::string::npos)
      << warned.warnings[0];

  fs::remove_all(m_work / "bProj");
  const CommandOutcome refused = RunScenarioCommand(m_scenario, Recording::kNone, m_place, *m_folder, m_launcher,
                                                    AfterWriting::kStartSimulator, ChecksPolicy::kRefuse);
  EXPECT_EQ(refused.status, CommandStatus::kChecksRefused);
  EXPECT_EQ(refused.warnings, warned.warnings);
  EXPECT_NE(refused.message.find("- Group 1 at (200.0, 0.0)"), std::string::npos) << refused.message;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_launcher.starts.empty());
}

// What keeps a complete project from being written refuses the command before anything is
// written, in the dialog and egressa-batch alike.
struct Refusal {
  const char* name;
  std::function<void(const fs::path& work, Scenario& scenario)> arrange;
  CommandStatus status;
  const char* said;  // part of the message
};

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
     CommandStatus::kFloorInvalid, "floor plan: "},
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
  EXPECT_NE(outcome.message.find(refusal.said), std::string::npos) << outcome.message;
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
    EXPECT_NE(outcome.message.find(floor + ": not a regular file"), std::string::npos) << outcome.message;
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
