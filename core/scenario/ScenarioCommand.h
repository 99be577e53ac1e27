// The one command procedure of the dialog and egressa-batch: from a scenario to a written
// project and a started simulator.
//
// RunScenarioCommand, in this order, and nothing written until the checks pass:
//  1. reads the floor plan once (the scenario's, or the work place's default floor), through the
//     work folder's file system, and reads the floor from those very bytes: a floor that cannot
//     be read, or holds no floor mesh, refuses the command;
//  2. checks the templates (CheckTemplates): any missing refuses the command;
//  3. runs the checks of what the simulator will get (Checks.h) against that floor, and under
//     ChecksPolicy::kRefuse refuses the command when any speaks;
//  4. scatters the people no group takes on the floor, when the scenario asks (Scatter.h; a floor
//     without an outline scatters them over the script's square instead), and writes the project
//     with the floor's bytes and their extent (CProjectWriter);
//  5. only when every step of the writer succeeded and `after` asks for it, starts the
//     simulator in the folder the file system actually holds.
// Front ends keep only their input and how they present the outcome. Nothing is thrown; the
// process's current directory plays no part.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"
#include "model/Scenario.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "scenario/SimulatorLauncher.h"
#include "scenario/WorkPlace.h"

namespace egressa {

// A floor plan read once: its bytes, and what the floor reader found in exactly those bytes, so
// the extent measured is the extent of the floor written into the project.
struct FloorLoad {
  bool ok = false;      // the file was read (read.ok tells whether it holds a floor)
  FileContent content;  // when ok
  FloorRead read;       // when ok: the reader's result over content.bytes
  Failure failure;      // when !ok: {"open" or "read", path, reason}
};

// Reads the regular file at `path` through `fileSystem` (at most kMaxFloorBytes; a relative path
// below its root) and reads the floor from its bytes with the extent starting at 0.
FloorLoad LoadFloor(FileSystem& fileSystem, const std::string& path);

// The floor extent truncated toward zero; NaN gives 0 and values beyond the 32-bit range are
// held at its ends.
int32_t TruncateExtent(float extent);

// What follows a project written completely: the simulator start (the dialog's commands, and
// egressa-batch when asked to) or nothing.
enum class AfterWriting { kStartSimulator, kStop };

// What the checks' warnings do: nothing but be reported (the dialog asked already), or refuse.
enum class ChecksPolicy { kWarn, kRefuse };

enum class CommandStatus {
  kFloorUnreadable,   // the floor file could not be read: nothing written (failures has the one failure)
  kFloorInvalid,      // the floor file holds no floor: nothing written (message has the reader's error)
  kTemplatesMissing,  // nothing written (message names what is missing)
  kCheckFailed,       // the template folder could not be looked into: nothing written (failures has why)
  kChecksRefused,     // ChecksPolicy::kRefuse and the checks spoke: nothing written (warnings has them)
  kLocked,            // the run lock could not be taken: nothing written (failures has why)
  kLockLost,          // the lock file went during the run: the rest not put in place (failures, the last says so)
  kWriteFailed,       // the writer recorded failures: the project is incomplete, nothing started
  kWritten,           // every step succeeded; the simulator started when asked (see launch)
};

struct CommandOutcome {
  CommandStatus status = CommandStatus::kWriteFailed;
  std::vector<Failure> failures;      // kFloorUnreadable, kWriteFailed: every failed step, in order
  std::vector<std::string> warnings;  // the checks, once the floor was read
  std::string floorPath;              // the floor plan the command read
  bool defaultFloor = false;          // it is the work place's default floor
  std::string projectFolder;          // the project's folder, absolute (where it was written, or would be)
  bool startAttempted = false;        // the simulator start was asked for and tried
  LaunchResult launch;                // when startAttempted
  std::string message;                // what to tell the user; empty when all went well

  bool ProjectWritten() const { return status == CommandStatus::kWritten; }
};

// `workFolder` is the file system rooted at place.folder. The recording is the command's own
// (the dialog's three buttons), not the scenario's; a relative scenario floor path is taken below
// the work folder.
CommandOutcome RunScenarioCommand(const Scenario& scenario, Recording recording, const WorkPlace& place,
                                  FileSystem& workFolder, SimulatorLauncher& launcher,
                                  AfterWriting after = AfterWriting::kStartSimulator,
                                  ChecksPolicy checks = ChecksPolicy::kWarn);

}  // namespace egressa
