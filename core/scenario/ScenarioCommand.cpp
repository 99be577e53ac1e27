// The command procedure: read the floor once, check, write the project, then start the simulator
// for a complete one.
#include "scenario/ScenarioCommand.h"

#include <cmath>
#include <limits>
#include <system_error>

#include "platform/Paths.h"
#include "project/ProjectWriter.h"
#include "scenario/Checks.h"
#include "scenario/Scatter.h"

namespace egressa {

FloorLoad LoadFloor(FileSystem& fileSystem, const std::string& path) {
  FloorLoad load;
  const char* step = "open";
  if (std::error_code error = ReadWholeFile(fileSystem, path, kMaxFloorBytes, &load.content, &step)) {
    load.failure = error == FileError::kTooLarge ? Failure{step, path, std::string(kFloorTooLarge)}
                   : std::string(step) == "open" ? OpenFailure(path, error)
                                                 : Failure{step, path, error.message()};
    load.content = FileContent{};
    return load;
  }
  load.read = ReadFloor(load.content.bytes, 0.0f, path);
  load.ok = true;
  return load;
}

int32_t TruncateExtent(float extent) {
  if (std::isnan(extent)) return 0;
  const double t = std::trunc(static_cast<double>(extent));
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(t);
}

CommandOutcome RunScenarioCommand(const Scenario& scenario, Recording recording, const WorkPlace& place,
                                  FileSystem& workFolder, SimulatorLauncher& launcher, AfterWriting after,
                                  ChecksPolicy checks) {
  CommandOutcome outcome;
  outcome.projectFolder = paths::ResolveAgainst(place.folder, kProjectFolder);
  outcome.defaultFloor = !scenario.hasFloor;
  outcome.floorPath = scenario.hasFloor ? scenario.floor : DefaultFloorPath(place);

  // 1. The floor, read once: the bytes checked and measured here are the bytes written.
  FloorLoad floor = LoadFloor(workFolder, outcome.floorPath);
  if (!floor.ok) {
    outcome.status = CommandStatus::kFloorUnreadable;
    outcome.failures.push_back(floor.failure);
    outcome.message = "The floor plan could not be read, so the project in " + outcome.projectFolder +
                      " was not written and the simulator was not started:\n\n" + Describe(floor.failure);
    return outcome;
  }
  if (!floor.read.ok) {
    outcome.status = CommandStatus::kFloorInvalid;
    outcome.message = "floor plan: " + floor.read.error;
    return outcome;
  }

  // 2. The templates: without every one no complete project can be written.
  const TemplateCheck templates = CheckTemplates(workFolder, place);
  if (!templates.complete) {
    outcome.status = templates.failed ? CommandStatus::kCheckFailed : CommandStatus::kTemplatesMissing;
    if (templates.failed) outcome.failures.push_back(templates.failure);
    outcome.message = templates.message;
    return outcome;
  }

  // 3. The checks, against the floor just read.
  const std::vector<FloorEdge> outline = OutlineEdges(floor.read);
  ScatterResult scattered;
  if (scenario.scatter == Scatter::kFloor)
    scattered = ScatterOnFloor(outline, scenario.People().nonClustered, scenario.seed);
  // Without an outline there is no floor to scatter on: the script's square it is, as the checks say.
  Scenario checked = scenario;
  if (outline.empty()) checked.scatter = Scatter::kSquare;
  CheckInput input;
  input.outline = &outline;
  input.scenario = &checked;
  input.floorWarnings = &floor.read.warnings;
  input.scatteredUnplaced = scattered.unplaced;
  outcome.warnings = ScenarioWarnings(input);
  if (checks == ChecksPolicy::kRefuse && !outcome.warnings.empty()) {
    outcome.status = CommandStatus::kChecksRefused;
    outcome.message = WarningMessage(outcome.warnings);
    return outcome;
  }

  // 4. The project.
  ScenarioParams params;
  params.scenario = scenario;
  params.scenario.recording = recording;
  params.floor = std::move(floor.content);
  params.extent = TruncateExtent(floor.read.extent);
  params.scattered = std::move(scattered.people);
  params.templateFolder = place.templates;
  bool locked = false, lockLost = false;
  {
    const CProjectWriter writer(params, workFolder);
    outcome.failures = writer.Failures();
    locked = writer.LockRefused();
    lockLost = writer.LockLost();
  }
  if (locked) {
    outcome.status = CommandStatus::kLocked;
    outcome.message = "The project in " + outcome.projectFolder +
                      " was not written, and nothing was changed there:\n\n" + Describe(outcome.failures.front());
    return outcome;
  }
  if (lockLost) {
    outcome.status = CommandStatus::kLockLost;
    outcome.message = "The project in " + outcome.projectFolder +
                      " was not written completely, so the simulator was not started:\n\n" +
                      Describe(outcome.failures.back());
    return outcome;
  }
  if (!outcome.failures.empty()) {
    outcome.status = CommandStatus::kWriteFailed;
    outcome.message = "The project in " + outcome.projectFolder +
                      " could not be written completely, so the simulator was not started:\n";
    for (const Failure& failure : outcome.failures) outcome.message += "\n" + Describe(failure);
    return outcome;
  }
  outcome.status = CommandStatus::kWritten;

  // 5. The simulator, in the folder written (its name now, should it have been renamed meanwhile).
  std::string folder = place.folder;
  if (std::string now; !workFolder.RootPath(&now)) folder = now;
  outcome.projectFolder = paths::ResolveAgainst(folder, kProjectFolder);
  if (after == AfterWriting::kStop) return outcome;
  outcome.startAttempted = true;
  outcome.launch = launcher.Start(folder);
  if (!outcome.launch.started) {
    outcome.message = "The project was written to " + outcome.projectFolder +
                      ", but the simulator could not be started: " + outcome.launch.error;
  }
  return outcome;
}

}  // namespace egressa
