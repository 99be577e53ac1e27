// The command procedure: read the floor once, check, write the project, then start the simulator
// for a complete one.
#include "scenario/ScenarioCommand.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "platform/Paths.h"
#include "project/ProjectWriter.h"
#include "scenario/Checks.h"
#include "scenario/FloorCheck.h"
#include "scenario/Scatter.h"

namespace egressa {

int32_t TruncateExtent(float extent) {
  if (std::isnan(extent)) return 0;
  const double t = std::trunc(static_cast<double>(extent));
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

CommandOutcome RunScenarioCommand(const Scenario& scenario, Recording recording, const WorkPlace& place,
                                  FileSystem& workFolder, SimulatorLauncher& launcher, const CommandOptions& options) {
  CommandOutcome outcome;
  outcome.projectFolder = paths::ResolveAgainst(place.folder, kProjectFolder);
  outcome.defaultFloor = !scenario.hasFloor;
  outcome.floorPath = scenario.hasFloor ? scenario.floor : DefaultFloorPath(place);

  // 1. The floor, read once: the bytes checked and measured here are the bytes written.
  FloorFile read;
  FloorFile& floor = options.floor != nullptr && scenario.hasFloor ? *options.floor : read;
  if (&floor == &read) read = LoadFloorFile(workFolder, outcome.floorPath, FloorBytes::kKeep);
  if (floor.failure) {
    outcome.status = CommandStatus::kFloorUnreadable;
    outcome.failures.push_back(floor.failure);
    return outcome;
  }
  if (!floor.read.ok) {
    outcome.status = CommandStatus::kFloorInvalid;
    outcome.floorError = floor.read.error;
    return outcome;
  }

  // 2. The templates: without every one no complete project can be written.
  outcome.templates = CheckTemplates(workFolder, place);
  if (!outcome.templates.complete) {
    outcome.status = outcome.templates.failure ? CommandStatus::kCheckFailed : CommandStatus::kTemplatesMissing;
    if (outcome.templates.failure) outcome.failures.push_back(outcome.templates.failure);
    return outcome;
  }

  // 3. The checks, against the floor just read, with everyone's walks over it.
  FloorCheckOptions checking;
  checking.clearance = options.clearance;
  checking.unitsPerMetre = options.unitsPerMetre;
  checking.userSelected = options.userSelected;
  checking.showingDefaultFloor = !scenario.hasFloor;
  FloorCheck check = CheckOnFloor(scenario, floor.read, checking);
  outcome.warnings = check.Warnings();
  outcome.walking = std::move(check.walking);
  if (!outcome.warnings.empty() && options.confirm && !options.confirm(outcome.warnings)) {
    outcome.status = CommandStatus::kChecksRefused;
    return outcome;
  }
  ScatterResult& scattered = check.scattered;

  // 4. The project.
  ScenarioParams params;
  params.scenario = scenario;
  params.scenario.recording = recording;
  params.floor = std::move(floor.content);
  params.extent = TruncateExtent(floor.read.extent);
  params.scattered = std::move(scattered.people);
  params.templateFolder = place.templates;
  ProjectWritten written = WriteProject(params, workFolder);
  outcome.failures = std::move(written.failures);
  if (written.lockRefused) {
    outcome.status = CommandStatus::kLocked;
    return outcome;
  }
  if (written.lockLost) {
    outcome.status = CommandStatus::kLockLost;
    return outcome;
  }
  if (!outcome.failures.empty()) {
    outcome.status = CommandStatus::kWriteFailed;
    return outcome;
  }
  outcome.status = CommandStatus::kWritten;

  // 5. The simulator, in the folder written (its name now, should it have been renamed meanwhile).
  std::string folder = place.folder;
  if (std::string now; !workFolder.RootPath(&now)) folder = now;
  outcome.projectFolder = paths::ResolveAgainst(folder, kProjectFolder);
  if (options.after == AfterWriting::kStop) return outcome;
  outcome.startAttempted = true;
  outcome.launch = launcher.Start(folder);
  return outcome;
}

}  // namespace egressa
