// The command procedure shared by the dialog and egressa-batch: write the project for a
// scenario, then start the simulator, but only for a project written completely. Nothing is
// thrown; what happened comes back as a CommandOutcome for the front end to present.
#pragma once

#include <string>
#include <vector>

#include "project/FileSystem.h"
#include "project/ProjectWriter.h"
#include "scenario/Scenario.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

// What one command did. When the writer recorded failures nothing was started and the
// caller keeps the scenario on the screen; otherwise the simulator start was attempted, if
// asked for.
struct CommandOutcome {
  std::vector<WriteFailure> failures;  // every failed step of the writer, in order
  bool projectWritten = false;         // failures is empty
  LaunchResult launch;                 // the start, when projectWritten and it was asked for
  std::string message;                 // what to tell the user; empty when all went well
};

// What follows a project written completely: the simulator start (the dialog's commands, and
// egressa-batch when asked to) or nothing.
enum class AfterWriting { kStartSimulator, kStop };

// The command procedure: reads the floor (unless s.floor holds it already; a floor that cannot
// be read is the one failure and nothing is written), writes the project for `s` through
// `fileSystem` with those very floor bytes, then, only if every step succeeded and `after` asks
// for it, starts the simulator in s.workDir.
//  - A relative s.workDir is made absolute against the current directory once, before anything
//    else, so the writer, the start and the message all name the same place; an empty one
//    means the current directory.
//  - The writer makes s.workDir the process's current directory while it writes; the caller's
//    current directory is back in place when this returns. Relative floor paths are taken
//    from the work directory, as the writer takes them.
//  - The message lists each failure (file and reason), or says where the project was written
//    and why the simulator did not start.
CommandOutcome RunScenarioCommand(const Scenario& s, FileSystem& fileSystem,
                                  SimulatorLauncher& launcher,
                                  AfterWriting after = AfterWriting::kStartSimulator);

}  // namespace egressa
