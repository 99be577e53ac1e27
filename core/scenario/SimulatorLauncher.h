// Starting the outside simulator. The simulator is a Windows program at a fixed path
// (kSimulatorPath); on Windows it is started directly, elsewhere through `wine` with the path
// as its one argument.
// The process is started from an argument vector (never a shell line) in the given work
// directory with the null device as its standard streams (it never holds the caller's
// terminal or pipes), and nobody waits for it. A failure to start is returned as a Failure naming what
// could not be started, the system's code and, where the code does not say it, why; nothing is thrown.
#pragma once

#include <string>

#include "model/ScenarioFacts.h"  // kSimulatorPath
#include "platform/Failure.h"

namespace egressa {

class SimulatorLauncher {
 public:
  virtual ~SimulatorLauncher() = default;
  // No failure: started. Else e.g. {"start", "wine", ENOENT}: "cannot start wine: No such file or
  // directory"; {"enter work directory", workDir, code}.
  virtual Failure Start(const std::string& workDir) = 0;
};

// The launcher that starts the real process (see above). One instance for the whole program.
SimulatorLauncher& SystemSimulatorLauncher();

}  // namespace egressa
