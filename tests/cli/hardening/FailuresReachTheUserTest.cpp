// Every single file-system operation of a project run, made to fail in turn, reaches the user:
// through the dialog's command procedure (the message the dialog shows, and no simulator start)
// and through egressa-batch (the failed step on stderr with its path, a failing exit status).
// Each front end is checked against the operations of its own clean run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "TestDoubles.h"
#include "batch/BatchCommands.h"
#include "editing/CommandMessage.h"
#include "project/ProjectWriter.h"
#include "scenario/ScenarioCommand.h"

using namespace egressa;

namespace {

using namespace testing_support;

constexpr char kScenarioText[] = R"({"pairs": 3, "adults": 4, "children": 5, "recording": "xsi",
                  "exits": [[-20, 60], [20, -60]], "groups": [[1.5, -2.5]]})";

Scenario DialogScenario() {
  Scenario s;
  s.pairs = 3;
  s.adults = 4;
  s.children = 5;
  s.recording = Recording::kXSI;
  s.exits = {WorldPosition{-20.0f, 60.0f}, WorldPosition{20.0f, -60.0f}};
  s.groups = {WorldPosition{1.5f, -2.5f}};
  return s;
}

WorkPlace PlaceIn(const fs::path& dir) {
  WorkPlace place;
  place.folder = dir.string();
  place.templates = (dir / "unchanged").string();
  return place;
}

// One run of a front end in the work folder `dir`, every folder opened through `open`: what the
// user was told, whether it failed, and what was started.
struct Told {
  bool failed = false;
  std::string text;
};
using FrontEnd = std::function<Told(const fs::path& dir, FileSystemOpener open, RecordingLauncher& launcher)>;

Told DialogCommand(const fs::path& dir, FileSystemOpener open, RecordingLauncher& launcher) {
  std::unique_ptr<FileSystem> folder;
  if (std::error_code error = open(dir.string(), &folder)) return Told{true, error.message()};
  const CommandOutcome outcome = RunScenarioCommand(DialogScenario(), Recording::kXSI, PlaceIn(dir), *folder, launcher);
  const UserMessage message = ExplainCommand(outcome, PlaceIn(dir), folder.get());
  const std::string told = message.text + "\n" + message.details;
  for (const Failure& failure : outcome.failures) {
    EXPECT_NE(told.find(failure.path), std::string::npos) << told;
  }
  return Told{!outcome.ProjectWritten(), told};
}

Told EgressaBatch(const fs::path& dir, FileSystemOpener open, RecordingLauncher& launcher) {
  WriteFile(dir / "scenario.json", kScenarioText);
  std::ostringstream out, err;
  BatchEnvironment environment;
  environment.startFolder = dir.string();
  environment.launcher = &launcher;
  environment.open = std::move(open);
  const int status =
      RunBatch({"generate", "scenario.json", "--workdir", ".", "--start-simulator"}, out, err, environment);
  return Told{status != 0, err.str()};
}

// The operations of a clean run of `frontEnd`, in order, with the work folder they ran in.
struct CleanRunLog {
  std::vector<FaultyFileSystem::Operation> operations;
  std::string workDir;

  // The path of operation n as a run in `otherWorkDir` sees it (absolute paths hold the work folder).
  std::string PathIn(std::size_t n, const std::string& otherWorkDir) const {
    std::string path = operations[n - 1].path;
    if (path.rfind(workDir, 0) == 0) path = otherWorkDir + path.substr(workDir.size());
    return path;
  }
};

CleanRunLog CleanRun(const FrontEnd& frontEnd) {
  TempDir dir;
  MakeWorkDir(dir.path());
  FaultyFileSystem logging(dir.str());
  RecordingLauncher launcher;
  const Told told = frontEnd(dir.path(), logging.Opener(), launcher);
  EXPECT_FALSE(told.failed) << told.text;
  EXPECT_EQ(launcher.starts.size(), 1u);
  return CleanRunLog{logging.Log(), dir.str()};
}

// Runs `frontEnd` once for every operation of its clean run, in a fresh work folder holding the
// templates, with that operation made to fail: the run fails, starts nothing, and says which path.
void EveryFailureReachesTheUser(const FrontEnd& frontEnd) {
  const CleanRunLog clean = CleanRun(frontEnd);
  ASSERT_FALSE(clean.operations.empty());
  for (std::size_t n = 1; n <= clean.operations.size(); ++n) {
    const FaultyFileSystem::Operation& op = clean.operations[n - 1];
    SCOPED_TRACE("operation " + std::to_string(n) + ": " + op.kind + " " + op.path);
    TempDir dir;
    MakeWorkDir(dir.path());
    FaultyFileSystem faulty(dir.str(), static_cast<int>(n));
    RecordingLauncher launcher;
    const Told told = frontEnd(dir.path(), faulty.Opener(), launcher);
    EXPECT_TRUE(told.failed) << "a failure went unreported";
    EXPECT_TRUE(launcher.starts.empty()) << "the simulator must not start after a failure";
    EXPECT_NE(told.text.find(clean.PathIn(n, dir.str())), std::string::npos) << told.text;
  }
}

TEST(FailuresReachTheUser, ThroughTheDialogsCommand) { EveryFailureReachesTheUser(DialogCommand); }

TEST(FailuresReachTheUser, ThroughEgressaBatch) { EveryFailureReachesTheUser(EgressaBatch); }

}  // namespace
