// The command procedure without a window: a project that could not be written starts nothing
// and names each failure; a written project is followed by one start in the work directory.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "TestDoubles.h"
#include "scenario/ScenarioCommand.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

class CommandProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_work);
    m_scenario.pairs = 5;
    m_scenario.floorPath = "unchanged/floor.xsi";
    m_scenario.workDir = m_work.string();
  }

  testing_support::TempDir m_temp{"egressa-command"};
  const fs::path m_work = m_temp.path();
  testing_support::CurrentDirectoryGuard m_keepCwd;  // put back before the folder goes
  Scenario m_scenario;
  RecordingLauncher m_launcher;
};

TEST_F(CommandProcedure, UnwrittenProjectStartsNothingAndNamesEachFailure) {
  RefusingFileSystem readOnly;
  readOnly.refuse = "bProj";  // everything the writer creates
  const CommandOutcome outcome = RunScenarioCommand(m_scenario, readOnly, m_launcher);
  EXPECT_FALSE(outcome.projectWritten);
  EXPECT_TRUE(m_launcher.starts.empty());
  ASSERT_FALSE(outcome.failures.empty());
  for (const WriteFailure& failure : outcome.failures) {
    SCOPED_TRACE(failure.path);
    EXPECT_NE(outcome.message.find(Describe(failure)), std::string::npos);
  }
}

TEST_F(CommandProcedure, WrittenProjectIsFollowedByOneStartAndItsFailureIsExplained) {
  m_launcher.result = {false, "cannot start wine: No such file or directory"};
  const CommandOutcome outcome = RunScenarioCommand(m_scenario, RealFileSystem(), m_launcher);
  EXPECT_TRUE(outcome.projectWritten);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_EQ(outcome.message, "The project was written to " + (m_work / "bProj").string() +
                                 ", but the simulator could not be started: cannot start wine: "
                                 "No such file or directory");

  m_launcher.result = {true, {}};
  EXPECT_TRUE(RunScenarioCommand(m_scenario, RealFileSystem(), m_launcher).message.empty());
}

// The writer makes the work directory current before the start; a relative work directory
// must still name the same place for the simulator, the project and the message.
TEST_F(CommandProcedure, RelativeWorkDirectoryIsResolvedOnceBeforeTheWriterMovesAway) {
  fs::current_path(m_work.parent_path());
  m_scenario.workDir = m_work.filename().string();
  m_launcher.result = {false, "cannot start wine: No such file or directory"};
  const CommandOutcome outcome = RunScenarioCommand(m_scenario, RealFileSystem(), m_launcher);
  EXPECT_TRUE(outcome.projectWritten);
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  ASSERT_EQ(m_launcher.starts.size(), 1u);
  EXPECT_EQ(m_launcher.starts[0], m_work.string());
  EXPECT_EQ(outcome.message, "The project was written to " + (m_work / "bProj").string() +
                                 ", but the simulator could not be started: cannot start wine: "
                                 "No such file or directory");
}

// egressa-batch writes without starting unless asked; either way the caller's current directory
// is where it was, although the writer made the work directory current.
TEST_F(CommandProcedure, WritingWithoutStartKeepsTheCallersDirectory) {
  const fs::path caller = m_work.parent_path();
  fs::current_path(caller);
  const CommandOutcome outcome =
      RunScenarioCommand(m_scenario, RealFileSystem(), m_launcher, AfterWriting::kStop);
  EXPECT_TRUE(outcome.projectWritten);
  EXPECT_TRUE(outcome.message.empty()) << outcome.message;
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_TRUE(fs::exists(m_work / "bProj" / "Piccolo" / "startup.pc"));
  EXPECT_EQ(fs::current_path(), caller);
}

}  // namespace

namespace {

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
    m_scenario.floorPath = floor;
    const CommandOutcome outcome = RunScenarioCommand(m_scenario, RealFileSystem(), m_launcher);
    EXPECT_FALSE(outcome.projectWritten);
    ASSERT_EQ(outcome.failures.size(), 1u);
    EXPECT_EQ(outcome.failures[0].path, floor);
    EXPECT_NE(outcome.message.find(floor + ": not a regular file"), std::string::npos) << outcome.message;
    EXPECT_FALSE(fs::exists(m_work / "bProj"));
    EXPECT_TRUE(m_launcher.starts.empty());
  }
}

}  // namespace
