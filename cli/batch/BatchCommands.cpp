/*
 * Turns the arguments of the batch program into one command and its exit status. RunBatch parses
 * the arguments into a CommandLine, reports a parse error before it looks at the command, and then
 * hands the line to a handler here or to the floor, sheet or sweep runner. Generate and Analyse
 * open the scenario first, share OpenWorkPlace for the work directory and templates, and leave the
 * checks and the writing to the scenario library. Results go to one stream and messages to the
 * other, both wrapped in PrintableOutput. The file system and the simulator launcher come from the
 * BatchEnvironment, so a caller can replace them.
 */
#include "batch/BatchCommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "batch/AnalysisReport.h"
#include "batch/FloorCommands.h"
#include "batch/PrintableOutput.h"
#include "batch/SheetCommand.h"
#include "batch/SweepCommand.h"
#include "cad/CadImport.h"
#include "model/ScenarioFacts.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "scenario/FloorCheck.h"
#include "scenario/RunRecord.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/Summary.h"
#include "scenario/WorkPlace.h"

#ifndef EGRESSA_VERSION
// Stands in when the build passes no version, so that --version still prints something and the
// code compiles.
#define EGRESSA_VERSION "0.0.0"
#endif

namespace egressa {

namespace {

constexpr const char* kProgram = "egressa-batch";

// The text of --help. Each {name} stands for a limit or name of the scenario library and is
// filled in by HelpText(), so the help names the values the reader enforces.
const char kHelpTemplate[] = R"(egressa-batch: writes a simulator project from a scenario file, without a window.

Usage:
  egressa-batch generate SCENARIO.json [--workdir DIR] [--templates T] [--start-simulator]
                         [--strict] [--max-walk M] [--clearance M] [--print-hash]
  egressa-batch analyse SCENARIO.json [--json] [--max-walk M] [--clearance M] [--workdir DIR]
                        [--strict]
  egressa-batch inspect FLOOR.xsi
  egressa-batch sheet SCENARIO.json -o SHEET.pdf [--workdir DIR] [--paper a4|letter]
  egressa-batch sweep STUDY.json --out DIR [--jobs N] [--list] [--strict] [--sheets]
  egressa-batch floor import PLAN.dxf -o FLOOR.xsi [options]
  egressa-batch floor fix FLOOR.xsi -o FIXED.xsi [--z-up] [--scale K] [--centre]
  egressa-batch --help
  egressa-batch --version

Commands:
  generate   Checks the whole scenario file, the work directory and the floor plan, then
             writes the project into DIR/bProj exactly as the dialog does for the same
             scenario, and prints where it went and a summary line. Nothing is written
             when any input is bad.
             --workdir DIR      the work directory (default: the current directory); it
                                receives DIR/bProj; the templates are DIR/{templates}
                                when it holds them, else the installed ones
             --templates T      the templates (and default floor) to use instead
             --start-simulator  start the simulator in DIR once the project is written
             --strict           refuse (exit 2, nothing written) when a check speaks;
                                without it each check is a warning on stderr
             --max-walk M       the longest walk in metres anyone should have to an
                                exit (the scenario's "max_walk" otherwise): walks
                                and a most remote point beyond it are checks
             --clearance M      how far in metres a walker keeps from walls and holes
                                (default {clearance}, 0 to {max_clearance}); passages
                                narrower than twice it are closed
             --print-hash       print only the tree hash of the project written (the
                                SHA-256 over its files' sha256sum lines, sorted by path)
             Beside DIR/bProj it writes the run record DIR/{record}: the
             scenario as written, its file and floor with their SHA-256, the seed and the
             points it gave, the checks, the tree hash, the version and the time. A project
             that another scenario wrote is replaced, and the output says so.
  analyse    Reads the scenario and its floor as generate does, runs the same checks and
             writes nothing: prints, for every person the script will make, the exit the
             script sends them to and the walk there, the exit nearest on foot, and who
             can reach no exit; per exit its people, farthest walk and a hand estimate
             (the farthest walk at {speed} m/s or the queue at {flow} people a second per
             metre of width, the longer); the longest, mean and 95th percentile walk and
             the floor's most remote walkable point. --json prints one JSON object
             instead (see the manual). --workdir, --strict, --max-walk and --clearance
             as for generate.
  inspect    Reads exactly the given floor plan (no fallback to the default floor) and prints
             one JSON object: "path", "vertices" (the floor mesh's vertex count), "extent" (the
             largest absolute coordinate: exits and groups inside the floor lie within
             -extent..extent), "bounds" (smallest and largest x, y, z), "layout" ("fixed":
             the mesh line three TABs deep; "structural": read from the file's templates, in
             world units), "mesh" (the floor mesh's name), "outline" ({"kind": "boundary" or
             "loop", "edges": lines drawn}) and "warnings" (what the view shows differently
             from the file; empty when nothing).
{sheet_command}{sweep_command}
{floor_commands}
Scenario file: a JSON object in UTF-8, or in UTF-16 with its byte-order mark; every field is
optional, an unknown field is an error.
  pairs      integer {counts}: mother-and-child pairs (default 0)
  adults     integer {counts}: additional adults (default 0)
  children   integer {counts}: additional children (default 0)
  recording  "none" (Run Behavior), "xsi" (Create XSI: record the actors) or
             "avi" (Create AVI: capture a movie); default "none"
  recording_file  the file the simulator records into for "xsi" and "avi": a Windows
             path, or a name relative to the work folder (ASCII); default: the
             script's own (h:\mocap.xsi, test.avi)
  scatter    where the people no group takes stand: "floor" (random points of the
             floor chosen from the seed) or "square" (the simulator's own random
             points of the square -60..60); default "square"
  seed       integer 0 to 4294967295: the random points of "floor" (default 0)
  floor      path of a dotXSI floor plan, relative to the scenario file's folder;
             default: {default_floor} in the template folder
  max_walk   the longest walk in metres anyone should have to an exit (no limit
             when absent)
  exits      0 to {max_exits} entries [x, z]: exit positions in world units; or doors
             {"at": [x, z], "width": w, "direction": d} (width in world units, default 10;
             degrees from +x toward +z, default 0); or "plan:1,3": the openings the
             floor's import listed in its plan file, by number
  groups     0 to {max_groups} entries [x, z]: centres of groups of ten people, in world units

Example:
  $ cat study.json
  {
    "pairs": 5, "adults": 3, "children": 2, "recording": "xsi",
    "exits": [[12.3, -40.5], [-20, 33.25]],
    "groups": [[1.5, 2.5], [-10, 7], [30, -12.5]]
  }
  $ egressa-batch inspect work/{templates}/{default_floor}
  $ egressa-batch generate study.json --workdir work

Exit status: 0 success; 1 failure while writing the project or starting the simulator;
2 bad input (command line, scenario file, work directory, floor plan, templates, or a
check with --strict), nothing written. analyse exits as generate does.
)";
// The help writes this number as a word, so no placeholder can fill it in. A change of the
// constant stops the build here until the text and this line are changed with it.
static_assert(kPeoplePerGroup == 10, "the help text names the people per group as \"ten\"");

// For a command line that cannot be understood: adds the pointer to --help that BadInput leaves
// out. Both give status 2, so a script cannot tell them apart by status.
int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

// For arguments that parsed but name something unusable. Returning the status lets a caller write
// the message and leave in one statement.
int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

// The process's file system opened at `folder`.
std::error_code Open(const BatchEnvironment& environment, const std::string& folder,
                     std::unique_ptr<FileSystem>* fileSystem) {
  // A set environment.open replaces the real file system completely. As with other error codes, a
  // value that tests false means success, which is why callers write the call inside an if.
  return environment.open ? environment.open(folder, fileSystem) : OpenFileSystem(folder, fileSystem);
}

// The work directory of `line` (the current one without --workdir) and its work place. 0 when found, else the
// exit status, with the message on `err`.
int OpenWorkPlace(const CommandLine& line, std::ostream& err, const BatchEnvironment& environment, std::string* workDir,
                  std::unique_ptr<FileSystem>* workFolder, WorkPlace* place) {
  // hasWorkDir, not an empty string, says whether the option was given. An explicit "--workdir="
  // therefore reaches the next line as an empty path and is refused, while a missing option
  // becomes ".".
  const std::string dirArgument = line.hasWorkDir ? line.workDir : std::string(".");
  if (dirArgument.empty()) return BadInput(err, "work directory: the path is empty");
  *workDir = paths::Absolute(dirArgument, environment.startFolder);
  // The one error with wording of its own is a path that exists but is not a directory; the others
  // use the system's message.
  if (std::error_code error = Open(environment, *workDir, workFolder)) {
    return BadInput(err, "work directory " + *workDir + ": " +
                             (error == std::errc::not_a_directory ? std::string("not a directory") : error.message()));
  }
  // This failure gives status 1, unlike the other refusals in this function, which blame the input
  // and give 2. The second line names the project folder so the user knows that an earlier project
  // there was left alone.
  if (const Failure failed = FindWorkPlace(**workFolder, environment.programFolder, place)) {
    err << kProgram << ": " << Describe(failed) << "\n"
        << kProgram << ": nothing was written to " << paths::ResolveAgainst(*workDir, kProjectFolder) << "\n";
    return 1;
  }
  // A given template folder overrides whatever FindWorkPlace chose. Clearing installedTemplates
  // keeps the two flags from contradicting each other. The folder is not examined here: for
  // generate, missing templates come back from RunScenarioCommand as kTemplatesMissing.
  if (line.hasTemplates) {
    place->templates = paths::Absolute(line.templates, environment.startFolder);
    place->installedTemplates = false;
    place->givenTemplates = true;
  } else if (place->installedTemplates) {
    EntryInfo installed;
    // The error is tested first, so the entry's kind is read only when Examine succeeded. A plain
    // file at that path counts as no templates. The message asks about --workdir because a wrong
    // work directory is what makes the search fall back to the installed folder.
    if ((*workFolder)->Examine(place->templates, &installed) || installed.kind != EntryKind::kDirectory) {
      return BadInput(err, "work directory " + *workDir + ": it holds no template directory " +
                               paths::ResolveAgainst(*workDir, kTemplateFolder) +
                               " and no templates are installed in " + place->templates + " (is --workdir right?)");
    }
  }
  return 0;
}

// Runs in a fixed order: scenario, work directory, command, report. The first two steps return
// before RunScenarioCommand is called, so bad input found there leaves the disk untouched.
int Generate(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  // 1. The scenario file, whole, with its floor plan (a relative floor path is relative to the
  //    scenario file's folder; the floor is read exactly as given, once: its bytes are written).
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot read scenario file " + line.file + ": " + error.message());
  }
  OpenedScenario opened = OpenScenarioFile(*start, line.file, FloorBytes::kKeep);
  if (opened.failure) return BadInput(err, Describe(opened.failure));
  Scenario& scenario = opened.scenario;
  // Zero means the option was not given, since the parser accepts only values above 0. With
  // "max_walk" 40 in the scenario and --max-walk 35, the checks and the summary use 35. This must
  // come before the command runs, because the scenario is passed on with the limit in it.
  if (line.maxWalk > 0.0) scenario.maxWalk = line.maxWalk;

  // 2. The work directory: it must exist, or the project would land somewhere unintended.
  std::string workDir;
  std::unique_ptr<FileSystem> workFolder;
  WorkPlace place;
  if (const int status = OpenWorkPlace(line, err, environment, &workDir, &workFolder, &place); status != 0) {
    return status;
  }

  // 3. The command procedure the dialog's commands use: it takes the floor read above (or reads
  //    the default one: the bytes measured are the bytes written), checks the templates, writes
  //    the project and starts the simulator only when asked to and when every step succeeded.
  CommandOptions options(line.startSimulator ? AfterWriting::kStartSimulator : AfterWriting::kStop);
  // The confirm hook is asked whether to go on when the checks have something to say. Answering no
  // for --strict ends the command with kChecksRefused below.
  if (line.strict) options.confirm = [](const std::vector<std::string>&) { return false; };
  // The options hold the addresses of the floor and the plan, not copies, so `opened` has to stay
  // alive and unmoved until RunScenarioCommand returns.
  options.floor = &opened.floor;
  options.plan = &opened.plan;
  options.clearance = line.clearance;
  // The path is made absolute so that it still names the scenario file when read from another
  // folder. The hash beside it was taken when the file was opened, so it is not computed again
  // from a file that may have changed since.
  options.source.file = paths::Absolute(line.file, environment.startFolder);
  options.source.sha256 = opened.sha256;
  const CommandOutcome outcome =
      RunScenarioCommand(scenario, scenario.recording, place, *workFolder,
                         environment.launcher != nullptr ? *environment.launcher : SystemSimulatorLauncher(), options);

  // 4. What the checks said, then what was written.
  for (const std::string& warning : outcome.warnings) err << kProgram << ": warning: " << warning << "\n";
  const std::string defaultNote = outcome.defaultFloor ? " (the default floor of the work directory)" : "";
  // Each case but kWritten returns, so the code after the switch may rely on a complete project.
  // There is no default case, which lets a compiler that warns about unhandled enumerators point
  // here when a status is added.
  switch (outcome.status) {
    case CommandStatus::kFloorUnreadable:
      // An unreadable default floor points to a wrong work directory and counts as bad input,
      // status 2. A floor the scenario names itself gives status 1 when it cannot be read. Analyse
      // makes the same distinction, and the two should stay in step.
      if (outcome.defaultFloor) return BadInput(err, "floor plan: " + Describe(outcome.failures.front()) + defaultNote);
      err << kProgram << ": " << Describe(outcome.failures.front()) << "\n"
          << kProgram << ": nothing was written to " << outcome.projectFolder << "\n";
      return 1;
    case CommandStatus::kFloorInvalid:
      return BadInput(err, "floor plan: " + Describe(outcome.failures.front()) + defaultNote);
    case CommandStatus::kTemplatesMissing:
      return BadInput(err, outcome.templates.message);
    case CommandStatus::kChecksRefused:
      return BadInput(err, "--strict: the checks above refuse the scenario; nothing was written");
    case CommandStatus::kCheckFailed:
      err << kProgram << ": " << Describe(outcome.failures.front()) << "\n"
          << kProgram << ": nothing was written to " << outcome.projectFolder << "\n";
      return 1;
    case CommandStatus::kLocked:
      err << kProgram << ": " << Describe(outcome.failures.front()) << "\n"
          << kProgram << ": nothing was written to " << outcome.projectFolder << "\n";
      return 1;
    // Losing the lock can happen after some files were written, so this message must not claim
    // that nothing was written, as the kLocked case does.
    case CommandStatus::kLockLost:
      for (const Failure& failure : outcome.failures) err << kProgram << ": " << Describe(failure) << "\n";
      err << kProgram << ": the project in " << outcome.projectFolder << " was not written completely\n";
      return 1;
    case CommandStatus::kWriteFailed:
      // Several steps can fail in one run, and each is reported on its own line before the count.
      // One failure reads "1 step failed", three read "3 steps failed". The work directory is
      // named because the failures give paths relative to it.
      for (const Failure& failure : outcome.failures) err << kProgram << ": " << Describe(failure) << "\n";
      err << kProgram << ": the project in " << outcome.projectFolder << " is incomplete (" << outcome.failures.size()
          << (outcome.failures.size() == 1 ? " step" : " steps") << " failed; paths are relative to " << workDir
          << ")\n";
      return 1;
    case CommandStatus::kWritten:
      break;
  }
  // Goes to the message stream although the command succeeded, so it does not mix with the hash
  // that --print-hash puts on the output for a program to read.
  if (!outcome.replacedOther.empty()) {
    err << kProgram << ": replaced the project in " << outcome.projectFolder << ", " << outcome.replacedOther << "\n";
  }
  if (line.printHash) {
    out << outcome.treeSha256 << "\n";
  } else {
    out << "Project written to " << outcome.projectFolder << "\n"
        << SummaryLine(Summarize(scenario)) << ", recording " << RecordingName(scenario.recording) << "\n"
        << TemplatesLine(place) << "\n";
  }

  // 5. The simulator, only when asked.
  if (line.startSimulator) {
    // The launch was already tried inside RunScenarioCommand; here its result is reported. The
    // project was written by then, so a failed launch gives status 1 but leaves the files in
    // place, and the message says so.
    if (const Failure& launch = outcome.launch) {
      err << kProgram << ": cannot start the simulator: " << Describe(launch) << " (the project stays in "
          << outcome.projectFolder << ")\n";
      return 1;
    }
    out << "Simulator started in " << paths::Parent(outcome.projectFolder) << "\n";
  }
  return 0;
}
// Reads the scenario and its floor as generate does and checks them the same way, then prints the walks.
int Analyse(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot read scenario file " + line.file + ": " + error.message());
  }
  OpenedScenario opened = OpenScenarioFile(*start, line.file);
  if (opened.failure) return BadInput(err, Describe(opened.failure));
  Scenario& scenario = opened.scenario;
  // The same override as in Generate, so that both commands check a scenario against the same
  // limit.
  if (line.maxWalk > 0.0) scenario.maxWalk = line.maxWalk;

  // The floor: the scenario's, or the default floor of the work place's templates.
  std::string workDir;
  std::unique_ptr<FileSystem> workFolder;
  WorkPlace place;
  std::string floorPath = scenario.floor;
  // The work place is needed just to find the default floor. When the scenario names its own
  // floor, --workdir is accepted but not looked at, and workFolder stays null, so later code must
  // not use it without testing hasFloor.
  if (!scenario.hasFloor) {
    if (const int status = OpenWorkPlace(line, err, environment, &workDir, &workFolder, &place); status != 0) {
      return status;
    }
    floorPath = DefaultFloorPath(place);
  }
  // The scenario's own floor was read as the file was opened; the default one is read here.
  const std::string defaultNote = scenario.hasFloor ? "" : " (the default floor of the work directory)";
  // Only opened.floor is moved from; opened.plan is still read further down. The default floor is
  // loaded with kDrop because this command writes no project and needs the parsed floor, not the
  // bytes. The conditional also keeps the null workFolder from being dereferenced.
  FloorFile floor =
      scenario.hasFloor ? std::move(opened.floor) : LoadFloorFile(*workFolder, floorPath, FloorBytes::kDrop);
  // Two separate failures are tested: floor.failure means the file could not be read, and
  // floor.read.ok() below means it was read but is no usable floor plan. The order matters, as
  // there is nothing to judge in a file that was not read.
  if (floor.failure) {
    if (!scenario.hasFloor) return BadInput(err, "floor plan: " + Describe(floor.failure) + defaultNote);
    err << kProgram << ": " << Describe(floor.failure) << "\n";
    return 1;
  }
  if (!floor.read.ok()) return BadInput(err, "floor plan: " + Describe(floor.read.failure) + defaultNote);

  FloorCheckOptions options;
  options.clearance = line.clearance;
  // Asks for the farthest walkable point as well, which the report prints even when no walk limit
  // is set.
  options.mostRemote = true;
  // The plan facts belong to the floor the scenario names. Applying them to the default floor
  // would describe a different building.
  if (scenario.hasFloor) UsePlan(opened.plan.facts, &options);
  const FloorCheck check = CheckOnFloor(scenario, floor.read, options);
  const std::vector<std::string> warnings = check.Warnings();
  for (const std::string& warning : warnings) {
    // Walks that cannot be measured are this command's error, said once below.
    const bool walkingError = !check.walking.ok && !check.walking.error.empty() &&
                              warning.compare(1, check.walking.error.size() - 1, check.walking.error, 1) == 0;
    if (!walkingError) err << kProgram << ": warning: " << warning << "\n";
  }
  // Without walks there is no report to print, so this returns before any output. A floor without
  // an outline gets a plain explanation of its own; otherwise the walking error, held back in the
  // loop above, is given here.
  if (!check.walking.ok) {
    return BadInput(err, "floor plan " + floorPath + defaultNote + ": " +
                             (check.outline.empty() ? std::string("it has no outline, so nobody's walk can be measured")
                                                    : check.walking.error));
  }
  out << (line.json ? AnalysisJson(check.walking) + "\n" : AnalysisText(check.walking, floorPath + defaultNote));
  // Comes after the report on purpose of order: with --strict the walks are still printed and the
  // status alone turns to 2. Generate differs, as it refuses before writing.
  if (line.strict && !warnings.empty()) {
    return BadInput(err, "--strict: the checks above refuse the scenario");
  }
  return 0;
}

// Passes the arguments on unparsed; RunFloorCommand checks them. It works on a file system opened
// at the start folder, so relative paths are resolved from where the program was started.
int Floor(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot open the folder " + environment.startFolder + ": " + error.message());
  }
  return RunFloorCommand(line.floorArgs, out, err, *start);
}

// Needs no work directory or templates. A floor that does not parse gives status 2 and leaves the
// output empty, so a program reading the JSON gets a whole object or nothing.
int Inspect(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "floor plan: cannot open " + line.file + ": " + error.message());
  }
  const FloorRead floor = ReadFloorFile(*start, line.file);
  if (!floor.ok()) return BadInput(err, "floor plan: " + Describe(floor.failure));
  out << FloorSummaryJson(line.file, floor) << "\n";
  return 0;
}

}  // namespace

// Works on the text alone and touches no files. The first problem found is stored in `error` and
// ends the parse, leaving the other fields half filled, so a caller must test `error` before using
// anything else.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Help is looked for in all the arguments before anything else is parsed, so it wins over
  // errors, over "--" and even over an option's value: "generate --workdir --help" prints the
  // help. The floor, sheet and sweep parsers therefore never receive --help or -h from here.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.command = BatchCommand::kHelp;
      return line;
    }
  }
  if (args.empty()) {
    line.error = "no command given";
    return line;
  }
  const std::string& command = args[0];
  if (command == "--version") {
    if (args.size() > 1) line.error = "--version takes no arguments";
    line.command = BatchCommand::kVersion;
    return line;
  }
  if (command == "floor") {
    line.command = BatchCommand::kFloor;
    // Everything after the command word is kept as given, including options unknown here, because
    // these commands have parsers of their own.
    line.floorArgs.assign(args.begin() + 1, args.end());
    return line;
  }
  if (command == "sheet" || command == "sweep") {
    line.command = command == "sheet" ? BatchCommand::kSheet : BatchCommand::kSweep;
    // sheetArgs serves both commands; `command` tells which of the two runners gets it.
    line.sheetArgs.assign(args.begin() + 1, args.end());
    return line;
  }
  if (command != "generate" && command != "analyse" && command != "inspect") {
    line.error =
        "unknown command '" + command + "' (the commands are generate, analyse, inspect, sheet, sweep and floor)";
    return line;
  }
  line.command = command == "generate"  ? BatchCommand::kGenerate
                 : command == "analyse" ? BatchCommand::kAnalyse
                                        : BatchCommand::kInspect;
  const bool scenarioCommand = line.command != BatchCommand::kInspect;
  // These record that an option was seen, which the stored value cannot show: 0 is a valid
  // clearance, so no comparison with a number would detect a repeated option.
  bool maxWalkGiven = false, clearanceGiven = false;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" and an empty argument are shorter than two characters and count as file names.
    // After "--" so does everything else, which lets "generate -- -study.json" name a file that
    // begins with a dash.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (scenarioCommand && (arg == "--workdir" || arg.rfind("--workdir=", 0) == 0)) {
      if (line.hasWorkDir) {
        line.error = "--workdir given more than once";
        return line;
      }
      if (arg == "--workdir") {
        if (i + 1 >= args.size()) {
          line.error = "--workdir needs a directory";
          return line;
        }
        // Takes the next argument whatever it looks like and moves the loop past it, so "--workdir
        // --strict" names a directory called "--strict". The other options with a value do the
        // same.
        line.workDir = args[++i];
      } else {
        line.workDir = arg.substr(std::string("--workdir=").size());
      }
      line.hasWorkDir = true;
    } else if (line.command == BatchCommand::kGenerate && (arg == "--templates" || arg.rfind("--templates=", 0) == 0)) {
      if (line.hasTemplates) {
        line.error = "--templates given more than once";
        return line;
      }
      if (arg == "--templates") {
        if (i + 1 >= args.size()) {
          line.error = "--templates needs a directory";
          return line;
        }
        line.templates = args[++i];
      } else {
        line.templates = arg.substr(std::string("--templates=").size());
      }
      // An empty template path is refused at once, while an empty work directory passes the parser
      // and is refused by OpenWorkPlace.
      if (line.templates.empty()) {
        line.error = "--templates: the path is empty";
        return line;
      }
      line.hasTemplates = true;
    } else if (line.command == BatchCommand::kGenerate && arg == "--start-simulator") {
      line.startSimulator = true;
    } else if (scenarioCommand && arg == "--strict") {
      line.strict = true;
    } else if (line.command == BatchCommand::kAnalyse && arg == "--json") {
      line.json = true;
    } else if (scenarioCommand && (arg == "--max-walk" || arg.rfind("--max-walk=", 0) == 0 || arg == "--clearance" ||
                                   arg.rfind("--clearance=", 0) == 0)) {
      // The branch has already limited the argument to four forms, so the prefix is enough to tell
      // the two options apart. The rest of the block serves both through `name` and `limit`.
      const bool limit = arg.rfind("--max-walk", 0) == 0;
      const std::string name = limit ? "--max-walk" : "--clearance";
      if (limit ? maxWalkGiven : clearanceGiven) {
        line.error = name + " given more than once";
        return line;
      }
      std::string value;
      if (arg == name) {
        if (i + 1 >= args.size()) {
          line.error = name + (limit ? " needs a walking distance in metres" : " needs a distance in metres");
          return line;
        }
        value = args[++i];
      } else {
        // Skips the name and the "=": in "--max-walk=35" the name has 10 characters, so the value
        // starts at index 11 and is "35".
        value = arg.substr(name.size() + 1);
      }
      if (limit) {
        maxWalkGiven = true;
        const std::optional<double> metres = cad::PositiveNumber(value);
        // The missing value is tested before it is dereferenced. An accepted limit is above 0,
        // which lets Generate and Analyse read 0 as "not given".
        if (!metres || *metres > kLongestWalkLimit) {
          line.error = "--max-walk: \"" + text::Printable(value) +
                       "\" is not a walking distance in metres above 0 and at most " +
                       text::MessageNumber(kLongestWalkLimit) + " (such as 35)";
          return line;
        }
        line.maxWalk = *metres;
      } else {
        clearanceGiven = true;
        // Zero is a valid clearance but not a positive number, so the text "0" is accepted before
        // PositiveNumber is asked.
        const std::optional<double> metres = value == "0" ? std::optional<double>(0.0) : cad::PositiveNumber(value);
        if (!metres || *metres > analysis::kMaxClearance) {
          line.error = "--clearance: \"" + text::Printable(value) + "\" is not a distance in metres from 0 to " +
                       text::MessageNumber(analysis::kMaxClearance) + " (the default is " +
                       text::MessageNumber(analysis::kDefaultClearance) + ")";
          return line;
        }
        line.clearance = *metres;
      }
    } else if (line.command == BatchCommand::kGenerate && arg == "--print-hash") {
      line.printHash = true;
    } else {
      // Options that belong to another command also end here, because the branches above test the
      // command too: "inspect --strict" is an unknown option for inspect.
      line.error = "unknown option '" + arg + "' for " + command;
      return line;
    }
  }
  const char* what = scenarioCommand ? "one scenario file" : "one floor file";
  // Counted after the loop, so options may stand before or after the file, and the message can
  // give the number found. Both no file and two files are errors.
  if (files.size() != 1) {
    line.error = command + " takes " + what + ", got " + std::to_string(files.size());
    return line;
  }
  line.file = files[0];
  return line;
}

int RunBatch(const std::vector<std::string>& args, std::ostream& target, std::ostream& errors,
             const BatchEnvironment& environment) {
  // Everything printed reaches the terminal through PrintableLines (see PrintableOutput.h).
  PrintableOutput printableOut(target), printableErr(errors);
  std::ostream& out = printableOut.Stream();
  std::ostream& err = printableErr.Stream();
  CommandLine line = ParseCommandLine(args);
  // Must come before the switch: "--version extra" sets both a command and an error, and would
  // otherwise print the version with status 0.
  if (!line.error.empty()) return UsageError(err, line.error);
  switch (line.command) {
    case BatchCommand::kHelp:
      out << HelpText();
      return 0;
    case BatchCommand::kVersion:
      out << kProgram << " " << EGRESSA_VERSION << "\n";
      return 0;
    case BatchCommand::kGenerate:
      return Generate(line, out, err, environment);
    case BatchCommand::kAnalyse:
      return Analyse(line, out, err, environment);
    case BatchCommand::kInspect:
      return Inspect(line, out, err, environment);
    case BatchCommand::kFloor:
      return Floor(line, out, err, environment);
    case BatchCommand::kSheet:
      return RunSheetCommand(line.sheetArgs, out, err, environment);
    case BatchCommand::kSweep:
      return RunSweepCommand(line.sheetArgs, out, err, environment);
  }
  // Reached only when the command holds a value without a case above; it is then treated as bad
  // input.
  return 2;
}

std::string FormatFloat(float value) { return ShortestFloatText(value); }

// Builds the object by hand, so the keys appear in the order written here and the numbers have the
// form FormatFloat gives them. Strings still go through the JSON library for quoting and escaping;
// its `replace` handler substitutes bytes that are not valid UTF-8, where the default would throw.
std::string FloorSummaryJson(const std::string& path, const FloorRead& floor) {
  std::string text = "{\"path\":";
  text += nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += ",\"vertices\":" + std::to_string(floor.vertices.size());
  text += ",\"extent\":" + FormatFloat(floor.extent);
  // Without vertices there is no box, so "bounds" is left out entirely. Both corners start from
  // the first vertex, not from zero: for x values 5 and 9 a start at zero would give a minimum of
  // 0.
  if (!floor.vertices.empty()) {
    FloorVertex low = floor.vertices.front();
    FloorVertex high = low;
    for (const FloorVertex& v : floor.vertices) {
      // Each axis is taken separately, so a corner need not be a vertex: (1, 0, 9) and (4, 0, 2)
      // give the low corner (1, 0, 2) and the high corner (4, 0, 9).
      low = {std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z)};
      high = {std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z)};
    }
    auto triple = [](const FloorVertex& v) {
      return "[" + FormatFloat(v.x) + "," + FormatFloat(v.y) + "," + FormatFloat(v.z) + "]";
    };
    text += ",\"bounds\":{\"min\":" + triple(low) + ",\"max\":" + triple(high) + "}";
  }
  auto quoted = [](const std::string& s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  text += std::string(",\"layout\":") + (floor.layout == FloorLayout::kFixed ? "\"fixed\"" : "\"structural\"");
  text += ",\"mesh\":" + quoted(floor.mesh);
  text += std::string(",\"outline\":{\"kind\":") +
          (floor.outlineKind == FloorOutlineKind::kBoundary ? "\"boundary\"" : "\"loop\"") +
          ",\"edges\":" + std::to_string(OutlineEdgeCount(floor)) + "}";
  text += ",\"warnings\":[";
  // The comma goes before every warning but the first, so an empty list gives [] and no comma is
  // left at the end, which JSON would not allow.
  for (std::size_t i = 0; i < floor.warnings.size(); ++i) text += (i == 0 ? "" : ",") + quoted(floor.warnings[i]);
  text += "]}";
  return text;
}

// The text is built on the first call and kept for the life of the program, so the returned
// reference stays valid. The template also holds literal braces in its JSON examples, so a new
// placeholder needs a name that does not occur there, and an entry in this list.
const std::string& HelpText() {
  static const std::string text = [] {
    return FillPlaceholders(kHelpTemplate,
                            {
                                {"{counts}", std::to_string(kMinCount) + " to " + std::to_string(kMaxCount)},
                                {"{max_exits}", std::to_string(kMaxExits)},
                                {"{max_groups}", std::to_string(kMaxGroups)},
                                {"{templates}", kTemplateFolder},
                                {"{clearance}", text::MessageNumber(analysis::kDefaultClearance)},
                                {"{max_clearance}", text::MessageNumber(analysis::kMaxClearance)},
                                {"{speed}", text::MessageNumber(analysis::kWalkingSpeed)},
                                {"{flow}", text::MessageNumber(analysis::kSpecificFlow)},
                                {"{record}", kRunRecordName},
                                {"{default_floor}", kDefaultFloorName},
                                {"{floor_commands}", FloorHelpText()},
                                {"{sheet_command}", SheetHelpText()},
                                {"{sweep_command}", SweepHelpText()},
                            });
  }();
  return text;
}

}  // namespace egressa
