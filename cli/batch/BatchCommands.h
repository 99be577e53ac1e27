// The command line and the commands of egressa-batch, callable in-process.
//
//   egressa-batch generate SCENARIO.json [--workdir DIR] [--start-simulator] [--strict] [--max-walk M]
//                 [--clearance M] [--templates T] [--print-hash]
//   egressa-batch analyse SCENARIO.json [--json] [--max-walk M] [--clearance M] [--workdir DIR] [--strict]
//   egressa-batch sheet SCENARIO.json -o SHEET.pdf ...   (SheetCommand.h)
//   egressa-batch inspect FLOOR.xsi
//   egressa-batch floor import|fix ...   (FloorCommands.h)
//   egressa-batch sweep STUDY.json --out DIR ...         (SweepCommand.h)
//   egressa-batch --help | --version
//
// `generate` checks the scenario file and the work directory (an existing directory), then
// hands the scenario to the command procedure the dialog's commands use
// (scenario/ScenarioCommand.h), which reads the floor plan exactly (no fallback to another floor),
// checks the templates (the work directory's unchanged/, else the installed ones) and only then
// writes DIR/bProj and, with --start-simulator, starts the simulator for a complete project. `analyse` reads the
// scenario and its floor the same way and checks them the same way, writes nothing, and prints everyone's walks
// (AnalysisReport.h); its exit status is generate's (with --strict a check that speaks gives 2).
// RunBatch returns the exit status: 0 success, 1 failure while writing or starting the simulator
// (every failed step is printed with its path and reason), 2 bad input (one message naming the
// file or field and the reason; nothing written). Messages go to `err`, results to `out`; nothing
// is thrown. Relative paths on the command line are taken from the start folder the caller
// gives; the process's current directory plays no part.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "floorplan/FloorReader.h"
#include "platform/FileSystem.h"
#include "scenario/SimulatorLauncher.h"

namespace egressa {

enum class BatchCommand { kHelp, kVersion, kGenerate, kAnalyse, kInspect, kFloor, kSheet, kSweep };

struct CommandLine {
  BatchCommand command = BatchCommand::kHelp;
  std::string file;         // the scenario (generate) or the floor (inspect)
  bool hasWorkDir = false;  // false: the current directory
  std::string workDir;
  bool startSimulator = false;
  bool strict = false;                             // a check that speaks refuses the command
  bool printHash = false;                          // generate: print only the tree hash on stdout
  bool json = false;                               // analyse: one JSON object instead of the summary
  double maxWalk = 0.0;                            // --max-walk: the walking limit in metres (0: the scenario's)
  double clearance = analysis::kDefaultClearance;  // --clearance, metres
  std::vector<std::string> floorArgs;              // floor: the arguments after "floor" (FloorCommands.h parses them)
  std::vector<std::string> sheetArgs;  // sheet, sweep: the arguments after the command (their files parse them)
  bool hasTemplates = false;           // generate: --templates given
  std::string templates;
  std::string error;  // a usage error; the rest is meaningless then
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// What a run of egressa-batch works with besides its arguments.
struct BatchEnvironment {
  std::string startFolder;                // absolute: relative paths of the command line are taken from it
  std::string programFolder;              // the program's own folder: the installed templates are found from it
  SimulatorLauncher* launcher = nullptr;  // null: SystemSimulatorLauncher()
  FileSystemOpener open;                  // how folders are opened (empty: OpenFileSystem); tests pass fakes
  // Where a long command shows how far it is (a terminal's status line), called now and then with
  // one line of text and at the end with `last`; empty: nowhere.
  std::function<void(const std::string& line, bool last)> progress;
};

// Runs one command line (arguments after the program name) and returns the exit status. Every line it prints
// passes through text::PrintableLines (PrintableOutput.h): a terminal never gets a control character but line feeds.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const BatchEnvironment& environment);

// The shortest text that reads back as the same float ("5", "10.75", "1e+06"); "null" when
// not finite, so the result is always a JSON value.
std::string FormatFloat(float value);

// The one-line JSON object `inspect` prints for a floor that was read: path, vertices,
// extent and bounds {"min":[x,y,z],"max":[x,y,z]} (bounds only when there are vertices).
std::string FloorSummaryJson(const std::string& path, const FloorRead& floor);

// The text of --help, with the scenario's limits and the template folder filled in from
// model/ScenarioFacts.h.
const std::string& HelpText();

}  // namespace egressa
