// The one command procedure of the dialog and egressa-batch: from a scenario to a written
// project and a started simulator.
//
// RunScenarioCommand, in this order, and nothing written until the checks pass:
//  1. reads the floor plan once (the scenario's, or the work place's default floor), through the
//     work folder's file system (LoadFloorFile), unless the caller read it already for this very
//     action and hands it over: the floor is read from those very bytes, which are the bytes
//     written; a floor that cannot be read, or holds no floor mesh, refuses the command;
//  2. checks the templates (CheckTemplates): any missing refuses the command;
//  3. runs the checks of what the simulator will get (Checks.h) against that floor, with everyone's walks at the
//     clearance asked for (FloorCheck.h), at the floor's world units per metre (its plan file's, PlanFile.h), and,
//     when any speaks, asks `confirm` with the warnings: a "no" refuses the command;
//  4. scatters the people no group takes on the floor, when the scenario asks (Scatter.h; a floor
//     without an outline scatters them over the script's square instead), and writes the project
//     with the floor's bytes and their extent (WriteProject), and, under the writer's run lock,
//     the run record beside it (RunRecord.h): an earlier record marked unfinished before the tree,
//     the record complete with the tree hash after a tree written without a failure;
//  5. only when every step of the writer succeeded and `after` asks for it, starts the
//     simulator in the folder the file system actually holds.
// The outcome carries values, no sentences: front ends word them for their users. Nothing is
// thrown; the process's current directory plays no part.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "floorplan/FloorReader.h"
#include "floorplan/PlanFile.h"
#include "model/Scenario.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "scenario/FloorCheck.h"
#include "scenario/RunRecord.h"
#include "scenario/SimulatorLauncher.h"
#include "scenario/WorkPlace.h"

namespace egressa {

// The floor extent truncated toward zero; NaN gives 0 and values beyond the 32-bit range are
// held at its ends.
int32_t TruncateExtent(float extent);

// What follows a project written completely: the simulator start (the dialog's commands, and
// egressa-batch when asked to) or nothing.
enum class AfterWriting { kStartSimulator, kStop };

// Asked when the checks speak, with their warnings: true writes the project all the same, false
// refuses the command.
using ConfirmWarnings = std::function<bool(const std::vector<std::string>& warnings)>;

struct CommandOptions {
  CommandOptions(AfterWriting afterWriting = AfterWriting::kStartSimulator) : after(afterWriting) {}  // NOLINT
  AfterWriting after;
  ConfirmWarnings confirm;  // empty: the warnings are reported (CommandOutcome::warnings) and the project written
  // The dialog's "User Selected" is checked: the checks say so when the default floor is what is written.
  bool userSelected = false;
  // The scenario's floor plan, read for this action already (with its bytes); null: the command reads it.
  FloorFile* floor = nullptr;
  // The plan file beside the scenario's floor, read for this action already; null: the command reads it (a floor
  // of its own only: the default floor has none). Its units per metre are the floor's; without one the floor has
  // `unitsPerMetre` (floor files carry no unit of their own: the world's).
  const PlanFileRead* plan = nullptr;
  // How far walkers keep from walls and holes, in metres.
  double clearance = analysis::kDefaultClearance;
  double unitsPerMetre = kWorldUnitsPerMetre;
  ScenarioSource source;  // where the scenario came from, for the run record
  // Keeps the walking space of a floor from one command to the next (a sweep's worker); null: none.
  analysis::Analyser* analyser = nullptr;
};

// What the command works out from a scenario before it writes anything (steps 1 and 3 above): the
// floor read once (its bytes kept), its outline, where the people no group takes stand and what
// the checks say. A sheet of the scenario shows exactly this.
struct ScenarioOnFloor {
  bool ok = false;            // the floor was read and holds a floor
  FloorFile floor;            // what was read: a failure, or the bytes and the reader's result
  std::string floorPath;      // the floor plan read
  bool defaultFloor = false;  // it is the work place's default floor
  // When ok: the outline, the people scattered on it, everyone's walks and the checks' findings
  // (FloorCheck.h), and the checks' warnings.
  FloorCheck check;
  std::vector<std::string> warnings;
};

// Reads the scenario's floor (or the work place's default floor) through `workFolder`, unless
// options.floor holds it already (then taken over from there), and checks the scenario on it
// (CheckOnFloor, with options.analyser; `mostRemote`: the most remote point is looked for too);
// nothing is written. When the floor cannot be read, or holds no floor, ok is false and
// floor.failure or floor.read.failure says why.
ScenarioOnFloor LookAtScenario(const Scenario& scenario, const WorkPlace& place, FileSystem& workFolder,
                               const CommandOptions& options = CommandOptions(), bool mostRemote = false);

enum class CommandStatus {
  kFloorUnreadable,   // the floor file could not be read: nothing written (failures has the one failure)
  kFloorInvalid,      // the floor file holds no floor: nothing written (failures has the reader's one failure)
  kTemplatesMissing,  // nothing written (templates says what is missing)
  kCheckFailed,       // the template folder could not be looked into: nothing written (failures has why)
  kChecksRefused,     // the checks spoke and `confirm` said no: nothing written (warnings has them)
  kLocked,            // the run lock could not be taken: nothing written (failures has why)
  kLockLost,          // the lock file went during the run: the rest not put in place (failures, the last says so)
  kWriteFailed,       // the writer recorded failures: the project is incomplete, nothing started
  kWritten,           // every step succeeded; the simulator started when asked (see launch)
};

struct CommandOutcome {
  CommandStatus status = CommandStatus::kWriteFailed;
  std::vector<Failure> failures;       // kFloorUnreadable, kFloorInvalid, kWriteFailed: every failed step, in order
  std::vector<std::string> warnings;   // the checks, once the floor was read
  analysis::ScenarioAnalysis walking;  // everyone's walks, once the floor was read (not ok without an outline)
  std::string floorPath;               // the floor plan the command read
  bool defaultFloor = false;           // it is the work place's default floor
  TemplateCheck templates;             // kTemplatesMissing, kCheckFailed: what the template check found
  std::string projectFolder;           // the project's folder, absolute (where it was written, or would be)
  bool startAttempted = false;         // the simulator start was asked for and tried
  Failure launch;                      // when startAttempted: why the simulator did not start; none: started
  std::string treeSha256;              // kWritten: the tree hash of the project written (TreeHash.h)
  // When the work folder held the project of another scenario (its record says so), the words
  // naming it (OtherScenariosProject); that project was replaced, or would have been.
  std::string replacedOther;

  bool ProjectWritten() const { return status == CommandStatus::kWritten; }
};

// `workFolder` is the file system rooted at place.folder. The recording is the command's own
// (the dialog's three buttons), not the scenario's; a relative scenario floor path is taken below
// the work folder.
CommandOutcome RunScenarioCommand(const Scenario& scenario, Recording recording, const WorkPlace& place,
                                  FileSystem& workFolder, SimulatorLauncher& launcher,
                                  const CommandOptions& options = CommandOptions());

}  // namespace egressa
