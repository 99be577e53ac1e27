// The command procedure: read the floor once, check, write the project and its record, then start
// the simulator for a complete one.
#include "scenario/ScenarioCommand.h"

#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/Paths.h"
#include "project/ProjectWriter.h"
#include "project/Sha256.h"
#include "project/TreeHash.h"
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

ScenarioOnFloor LookAtScenario(const Scenario& scenario, const WorkPlace& place, FileSystem& workFolder,
                               const CommandOptions& options, bool mostRemote) {
  ScenarioOnFloor look;
  look.defaultFloor = !scenario.hasFloor;
  look.floorPath = scenario.hasFloor ? scenario.floor : DefaultFloorPath(place);
  if (options.floor != nullptr && scenario.hasFloor) {
    look.floor = std::move(*options.floor);
  } else {
    look.floor = LoadFloorFile(workFolder, look.floorPath, FloorBytes::kKeep);
  }
  if (look.floor.failure || !look.floor.read.ok()) return look;
  FloorCheckOptions checking;
  checking.clearance = options.clearance;
  checking.unitsPerMetre = options.unitsPerMetre;
  // The plan file beside the floor (its metres, its openings): the one the caller read, else read here.
  PlanFileRead readPlan;
  const PlanFileRead* plan = options.plan;
  if (plan == nullptr && scenario.hasFloor) {
    readPlan = ReadPlanFileBeside(workFolder, look.floorPath);
    plan = &readPlan;
  }
  if (plan != nullptr) UsePlan(plan->facts, &checking);
  checking.mostRemote = mostRemote;
  checking.userSelected = options.userSelected;
  checking.showingDefaultFloor = !scenario.hasFloor;
  look.check = CheckOnFloor(scenario, look.floor.read, checking, options.analyser);
  look.warnings = look.check.Warnings();
  look.ok = true;
  return look;
}

CommandOutcome RunScenarioCommand(const Scenario& scenario, Recording recording, const WorkPlace& place,
                                  FileSystem& workFolder, SimulatorLauncher& launcher, const CommandOptions& options) {
  CommandOutcome outcome;
  outcome.projectFolder = paths::ResolveAgainst(place.folder, kProjectFolder);

  // 1. The floor, read once: the bytes checked and measured here are the bytes written; the
  //    checks and everyone's walks are worked out from them.
  ScenarioOnFloor look = LookAtScenario(scenario, place, workFolder, options);
  outcome.defaultFloor = look.defaultFloor;
  outcome.floorPath = look.floorPath;
  if (look.floor.failure) {
    outcome.status = CommandStatus::kFloorUnreadable;
    outcome.failures.push_back(look.floor.failure);
    return outcome;
  }
  if (!look.floor.read.ok()) {
    outcome.status = CommandStatus::kFloorInvalid;
    outcome.failures.push_back(look.floor.read.failure);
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
  outcome.warnings = look.warnings;
  outcome.walking = look.check.walking;
  if (!outcome.warnings.empty() && options.confirm && !options.confirm(outcome.warnings)) {
    outcome.status = CommandStatus::kChecksRefused;
    return outcome;
  }

  // 4. The project, and its record beside it.
  ScenarioParams params;
  params.scenario = scenario;
  params.scenario.recording = recording;
  params.extent = TruncateExtent(look.floor.read.extent);
  params.templateFolder = place.templates;
  RunRecordFacts facts;
  facts.scenario = params.scenario;
  facts.source = options.source;
  facts.floorPath = paths::Absolute(look.floorPath, place.folder);
  facts.defaultFloor = look.defaultFloor;
  facts.floorSha256 = Sha256Hex(look.floor.content.bytes);
  facts.extent = params.extent;
  facts.scattered = look.check.scattered.people;
  facts.scatteredUnplaced = look.check.scattered.unplaced;
  facts.checks = outcome.warnings;
  facts.templates = place.templates;
  facts.time = RecordTime();
  facts.analysis = &outcome.walking;
  params.floor = std::move(look.floor.content);
  params.scattered = std::move(look.check.scattered.people);
  std::string treeSha256;
  auto writeRecord = [&facts](FileSystem& fs) {
    std::vector<Failure> failures;
    if (Failure failed = WriteWholeFile(fs, kRunRecordName, RunRecordText(facts))) failures.push_back(failed);
    return failures;
  };
  params.beforeTree = [&](FileSystem& fs) -> std::vector<Failure> {
    const RunRecordRead previous = ReadRunRecord(fs, true);
    if (previous.failed) return {previous.failure};
    EntryInfo project;
    if (std::error_code error = fs.Examine(kProjectFolder, &project)) {
      return {Failure{"examine", kProjectFolder, error, {}}};
    }
    if (project.kind == EntryKind::kDirectory) {
      outcome.replacedOther = OtherScenariosProject(previous, facts.scenario, options.source);
    }
    // An earlier record is marked as this run's, unfinished, before the tree changes; without one
    // there is nothing that could speak of a tree it no longer describes.
    if (!previous.present) return {};
    return writeRecord(fs);
  };
  params.afterTree = [&](FileSystem& fs, bool treeWritten) -> std::vector<Failure> {
    if (!treeWritten) return {};
    const TreeHash tree = HashProjectTree(fs);
    if (!tree.ok) return {tree.failure};
    facts.complete = true;
    facts.treeSha256 = treeSha256 = tree.sha256;
    return writeRecord(fs);
  };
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
  outcome.treeSha256 = treeSha256;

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
