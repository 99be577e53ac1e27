// Every single file-system operation of a project run, made to fail in turn, reaches the user:
// through the dialog's command procedure (the message the dialog shows, and no simulator start)
// and through egressa-batch (each failed step on stderr with its path, exit status 1).
#include <gtest/gtest.h>

#include <sstream>

#include "BatchCommands.h"
#include "FaultyFileSystem.h"
#include "TestDoubles.h"
#include "Fixtures.h"
#include "scenario/ScenarioCommand.h"
#include "project/ProjectWriter.h"

using namespace egressa;

namespace {

using namespace testing_support;

Scenario DialogScenario(const fs::path& workDir) {
  Scenario s;
  s.pairs = 3;
  s.adults = 4;
  s.children = 5;
  s.recording = Recording::kXSI;
  s.exitCount = 2;
  s.exits = {WorldPosition{-20.0f, 60.0f}, WorldPosition{20.0f, -60.0f}};
  s.groupCount = 1;
  s.groups[0] = WorldPosition{1.5f, -2.5f};
  s.floorPath = (workDir / "unchanged" / "floor.xsi").string();
  s.workDir = workDir.string();
  s.floorExtent = 65.0f;
  return s;
}

// The operations of a clean run, in order, with the work directory they ran in.
struct CleanRunLog {
  std::vector<FaultyFileSystem::Operation> operations;
  std::string workDir;

  // The path of operation n as a run in `workDir` sees it (absolute paths hold the work directory).
  std::string PathIn(std::size_t n, const std::string& otherWorkDir) const {
    std::string path = operations[n - 1].path;
    if (path.rfind(workDir, 0) == 0) path = otherWorkDir + path.substr(workDir.size());
    return path;
  }
};

CleanRunLog CleanRun() {
  TempDir dir;
  MakeWorkDir(dir.path());
  FaultyFileSystem logging(RealFileSystem());
  RecordingLauncher launcher;
  CurrentDirectoryGuard guard;
  const CommandOutcome outcome = RunScenarioCommand(DialogScenario(dir.path()), logging, launcher);
  EXPECT_TRUE(outcome.failures.empty());
  EXPECT_EQ(launcher.starts.size(), 1u);
  return CleanRunLog{logging.Log(), dir.str()};
}

// Runs `check` once for every operation of a clean run, in a fresh work directory holding the
// templates, with that operation made to fail; `path` is the operation's path in that directory.
template <typename Check>
void ForEachFailedOperation(Check check) {
  const CleanRunLog clean = CleanRun();
  ASSERT_FALSE(clean.operations.empty());
  for (std::size_t n = 1; n <= clean.operations.size(); ++n) {
    const FaultyFileSystem::Operation& op = clean.operations[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + op.kind + " " + op.path);
    TempDir dir;
    MakeWorkDir(dir.path());
    FaultyFileSystem faulty(RealFileSystem(), static_cast<int>(n));
    RecordingLauncher launcher;
    CurrentDirectoryGuard guard;
    check(dir, faulty, launcher, clean.PathIn(n, dir.str()));
  }
}

TEST(FailuresReachTheUser, ThroughTheDialogsCommand) {
  ForEachFailedOperation([](TempDir& dir, FileSystem& faulty, RecordingLauncher& launcher, const std::string& path) {
    const CommandOutcome outcome = RunScenarioCommand(DialogScenario(dir.path()), faulty, launcher);
    ASSERT_FALSE(outcome.failures.empty());
    EXPECT_FALSE(outcome.projectWritten);
    EXPECT_TRUE(launcher.starts.empty()) << "the simulator must not start on an incomplete project";
    EXPECT_NE(outcome.message.find(path), std::string::npos) << outcome.message;
    for (const WriteFailure& failure : outcome.failures) {
      EXPECT_NE(outcome.message.find(Describe(failure)), std::string::npos) << outcome.message;
    }
  });
}

TEST(FailuresReachTheUser, ThroughEgressaBatch) {
  ForEachFailedOperation([](TempDir& dir, FileSystem& faulty, RecordingLauncher& launcher, const std::string& path) {
    WriteFile(dir.path() / "scenario.json",
              R"({"pairs": 3, "adults": 4, "children": 5, "recording": "xsi",
                  "exits": [[-20, 60], [20, -60]], "groups": [[1.5, -2.5]]})");
    std::ostringstream out, err;
    const int status = RunBatch({"generate", (dir.path() / "scenario.json").string(), "--workdir", dir.str(),
                                 "--start-simulator"},
                                out, err, launcher, faulty);
    EXPECT_EQ(status, 1) << err.str();
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_NE(err.str().find(path), std::string::npos) << err.str();
  });
}

}  // namespace
