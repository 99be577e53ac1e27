// The command line and the commands of egressa-batch, callable in-process.
//
//   egressa-batch generate SCENARIO.json [--workdir DIR] [--start-simulator]
//   egressa-batch inspect FLOOR.xsi
//   egressa-batch floor import|fix ...   (FloorCommands.h)
//   egressa-batch --help | --version
//
// `generate` checks everything before it writes anything: the scenario file, the work
// directory (an existing directory holding unchanged/) and the floor plan (read exactly, no
// fallback to another floor). It then hands the scenario to the command procedure the dialog's
// commands use (scenario/ScenarioCommand.h), which writes DIR/bProj and, with
// --start-simulator, starts the simulator for a complete project. RunBatch returns the exit status: 0 success,
// 1 failure while writing or starting the simulator (every failed step is printed with its
// path and reason), 2 bad input (one message naming the file or field and the reason; nothing
// written). Messages go to `err`, results to `out`; nothing is thrown. The caller's current
// directory is the same after RunBatch as before.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"
#include "project/FileSystem.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

enum class BatchCommand { kHelp, kVersion, kGenerate, kInspect, kFloor };

struct CommandLine {
  BatchCommand command = BatchCommand::kHelp;
  std::string file;             // the scenario (generate) or the floor (inspect)
  bool hasWorkDir = false;      // false: the current directory
  std::string workDir;
  bool startSimulator = false;
  std::vector<std::string> floorArgs;  // floor: the arguments after "floor" (FloorCommands.h parses them)
  std::string error;            // a usage error; the rest is meaningless then
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Runs one command line (arguments after the program name) and returns the exit status.
// The project writer reaches the disk through `fileSystem` (tests pass one that fails).
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             SimulatorLauncher& launcher, FileSystem& fileSystem = RealFileSystem());

// The same with main's argc/argv (argv[0] is the program name).
int RunBatch(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
             SimulatorLauncher& launcher);

// The shortest text that reads back as the same float ("5", "10.75", "1e+06"); "null" when
// not finite, so the result is always a JSON value.
std::string FormatFloat(float value);

// The one-line JSON object `inspect` prints for a floor that was read: path, vertices,
// extent and bounds {"min":[x,y,z],"max":[x,y,z]} (bounds only when there are vertices).
std::string FloorSummaryJson(const std::string& path, const FloorRead& floor);

// The text of --help, with the scenario's limits and the template folder filled in from
// ScenarioLimits.h.
const std::string& HelpText();

}  // namespace egressa
