// The command procedure: write the project, then start the simulator for a complete one.
#include "scenario/ScenarioCommand.h"
#include "project/Paths.h"

#include <filesystem>
#include <system_error>

namespace egressa {

namespace {

// Where the project goes: bProj below the work directory (or the current one).
std::string ProjectPlace(const std::string& workDir) {
  std::filesystem::path base(workDir);
  if (workDir.empty()) {
    std::error_code error;
    base = std::filesystem::current_path(error);
  }
  return (base / "bProj").string();
}

// The writer makes the work directory current for the whole process; the caller's current
// directory is put back when the command is over.
class CurrentDirectoryGuard {
 public:
  CurrentDirectoryGuard() { m_saved = std::filesystem::current_path(m_error); }
  ~CurrentDirectoryGuard() {
    if (m_error) return;
    std::error_code ignored;
    std::filesystem::current_path(m_saved, ignored);
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  std::filesystem::path m_saved;
  std::error_code m_error;
};

}  // namespace

CommandOutcome RunScenarioCommand(const Scenario& given, FileSystem& fileSystem,
                                  SimulatorLauncher& launcher, AfterWriting after) {
  // The writer makes the work directory current before it writes anything, so a relative
  // work directory would name a different place for the simulator start that follows. It is
  // resolved against the current directory once, here, and used in that form throughout.
  Scenario s = given;
  if (!s.workDir.empty()) {
    std::error_code error;
    const std::string absolute = paths::Absolute(s.workDir, &error);
    if (!error) s.workDir = absolute;
  }
  CommandOutcome outcome;
  if (!s.floor) {
    FloorLoad floor = LoadFloor(fileSystem, s.floorPath, s.workDir);
    if (!floor.ok) {
      // Nothing is written: the project already in place stays whole.
      outcome.failures.push_back(floor.failure);
      outcome.message = "The floor plan could not be read, so the project in " + ProjectPlace(s.workDir) +
                        " was not written and the simulator was not started:\n\n" + Describe(floor.failure);
      return outcome;
    }
    s.floor = std::move(floor.content);
  }
  {
    const CurrentDirectoryGuard keepDirectory;
    const CProjectWriter writer(MakeScenarioParams(s), fileSystem);
    outcome.failures = writer.Failures();
  }
  if (!outcome.failures.empty()) {
    outcome.message = "The project in " + ProjectPlace(s.workDir) +
                      " could not be written completely, so the simulator was not started:\n";
    for (const WriteFailure& failure : outcome.failures) {
      outcome.message += "\n" + Describe(failure);
    }
    return outcome;
  }
  outcome.projectWritten = true;
  if (after == AfterWriting::kStop) return outcome;
  outcome.launch = launcher.Start(s.workDir);
  if (!outcome.launch.started) {
    outcome.message = "The project was written to " + ProjectPlace(s.workDir) +
                      ", but the simulator could not be started: " + outcome.launch.error;
  }
  return outcome;
}

}  // namespace egressa
