#include "batch/BatchCommands.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "batch/FloorCommands.h"
#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/Summary.h"
#include "scenario/WorkPlace.h"

#ifndef EGRESSA_VERSION
#define EGRESSA_VERSION "0.0.0"
#endif

namespace egressa {

namespace {

constexpr const char* kProgram = "egressa-batch";

// The text of --help. Each {name} stands for a limit or name of the scenario library and is
// filled in by HelpText(), so the help names the values the reader enforces.
const char kHelpTemplate[] = R"(egressa-batch: writes a simulator project from a scenario file, without a window.

Usage:
  egressa-batch generate SCENARIO.json [--workdir DIR] [--start-simulator] [--strict]
  egressa-batch inspect FLOOR.xsi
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
             --start-simulator  start the simulator in DIR once the project is written
             --strict           refuse (exit 2, nothing written) when a check speaks;
                                without it each check is a warning on stderr
  inspect    Reads exactly the given floor plan (no fallback to the default floor) and prints
             one JSON object: "path", "vertices" (the floor mesh's vertex count), "extent" (the
             largest absolute coordinate: exits and groups inside the floor lie within
             -extent..extent), "bounds" (smallest and largest x, y, z), "layout" ("fixed":
             the mesh line three TABs deep; "structural": read from the file's templates, in
             world units), "mesh" (the floor mesh's name), "outline" ({"kind": "boundary" or
             "loop", "edges": lines drawn}) and "warnings" (what the view shows differently
             from the file; empty when nothing).

{floor_commands}
Scenario file: a JSON object; every field is optional, an unknown field is an error.
  pairs      integer {counts}: mother-and-child pairs (default 0)
  adults     integer {counts}: additional adults (default 0)
  children   integer {counts}: additional children (default 0)
  recording  "none" (Run Behavior), "xsi" (Create XSI: record the actors) or
             "avi" (Create AVI: capture a movie); default "none"
  scatter    where the people no group takes stand: "floor" (random points of the
             floor chosen from the seed) or "square" (the simulator's own random
             points of the square -60..60); default "square"
  seed       integer 0 to 4294967295: the random points of "floor" (default 0)
  floor      path of a dotXSI floor plan, relative to the scenario file's folder;
             default: {default_floor} in the template folder
  exits      0 to {max_exits} entries [x, z]: exit positions in world units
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
check with --strict), nothing written.
)";
static_assert(kPeoplePerGroup == 10, "the help text names the people per group as \"ten\"");

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

// The process's file system opened at `folder`.
std::error_code Open(const BatchEnvironment& environment, const std::string& folder,
                     std::unique_ptr<FileSystem>* fileSystem) {
  return environment.open ? environment.open(folder, fileSystem) : OpenFileSystem(folder, fileSystem);
}

int Generate(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  // 1. The scenario file, whole, with its floor plan (a relative floor path is relative to the
  //    scenario file's folder; the floor is read exactly as given, once: its bytes are written).
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot read scenario file " + line.file + ": " + error.message());
  }
  OpenedScenario opened = OpenScenarioFile(*start, line.file, FloorBytes::kKeep);
  if (!opened.ok) return BadInput(err, opened.error);
  const Scenario& scenario = opened.scenario;

  // 2. The work directory: it must exist, or the project would land somewhere unintended.
  const std::string dirArgument = line.hasWorkDir ? line.workDir : std::string(".");
  if (dirArgument.empty()) return BadInput(err, "work directory: the path is empty");
  const std::string workDir = paths::Absolute(dirArgument, environment.startFolder);
  std::unique_ptr<FileSystem> workFolder;
  if (std::error_code error = Open(environment, workDir, &workFolder)) {
    return BadInput(err, "work directory " + workDir + ": " +
                             (error == std::errc::not_a_directory ? std::string("not a directory") : error.message()));
  }
  WorkPlace place;
  if (std::error_code error = FindWorkPlace(*workFolder, environment.programFolder, &place)) {
    err << kProgram << ": " << Describe(Failure{"examine", place.templates, error.message()}) << "\n"
        << kProgram << ": nothing was written to " << paths::ResolveAgainst(workDir, kProjectFolder) << "\n";
    return 1;
  }
  if (place.installedTemplates) {
    EntryInfo installed;
    if (workFolder->Examine(place.templates, &installed) || installed.kind != EntryKind::kDirectory) {
      return BadInput(err, "work directory " + workDir + ": it holds no template directory " +
                               paths::ResolveAgainst(workDir, kTemplateFolder) + " and no templates are installed in " +
                               place.templates + " (is --workdir right?)");
    }
  }

  // 3. The command procedure the dialog's commands use: it takes the floor read above (or reads
  //    the default one: the bytes measured are the bytes written), checks the templates, writes
  //    the project and starts the simulator only when asked to and when every step succeeded.
  CommandOptions options(line.startSimulator ? AfterWriting::kStartSimulator : AfterWriting::kStop);
  if (line.strict) options.confirm = [](const std::vector<std::string>&) { return false; };
  options.floor = &opened.floor;
  const CommandOutcome outcome =
      RunScenarioCommand(scenario, scenario.recording, place, *workFolder,
                         environment.launcher != nullptr ? *environment.launcher : SystemSimulatorLauncher(), options);

  // 4. What the checks said, then what was written.
  for (const std::string& warning : outcome.warnings) err << kProgram << ": warning: " << warning << "\n";
  const std::string defaultNote = outcome.defaultFloor ? " (the default floor of the work directory)" : "";
  switch (outcome.status) {
    case CommandStatus::kFloorUnreadable:
      if (outcome.defaultFloor) return BadInput(err, "floor plan: " + Describe(outcome.failures.front()) + defaultNote);
      err << kProgram << ": " << Describe(outcome.failures.front()) << "\n"
          << kProgram << ": nothing was written to " << outcome.projectFolder << "\n";
      return 1;
    case CommandStatus::kFloorInvalid:
      return BadInput(err, "floor plan: " + outcome.floorError + defaultNote);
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
    case CommandStatus::kLockLost:
      for (const Failure& failure : outcome.failures) err << kProgram << ": " << Describe(failure) << "\n";
      err << kProgram << ": the project in " << outcome.projectFolder << " was not written completely\n";
      return 1;
    case CommandStatus::kWriteFailed:
      for (const Failure& failure : outcome.failures) err << kProgram << ": " << Describe(failure) << "\n";
      err << kProgram << ": the project in " << outcome.projectFolder << " is incomplete (" << outcome.failures.size()
          << (outcome.failures.size() == 1 ? " step" : " steps") << " failed; paths are relative to " << workDir
          << ")\n";
      return 1;
    case CommandStatus::kWritten:
      break;
  }
  out << "Project written to " << outcome.projectFolder << "\n"
      << SummaryLine(Summarize(scenario)) << ", recording " << RecordingName(scenario.recording) << "\n"
      << TemplatesLine(place) << "\n";

  // 5. The simulator, only when asked.
  if (line.startSimulator) {
    const LaunchResult& launch = outcome.launch;
    if (!launch.started) {
      err << kProgram
          << ": cannot start the simulator: " << (launch.error.empty() ? std::string("unknown reason") : launch.error)
          << " (the project stays in " << outcome.projectFolder << ")\n";
      return 1;
    }
    out << "Simulator started in " << paths::Parent(outcome.projectFolder) << "\n";
  }
  return 0;
}

int Floor(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot open the folder " + environment.startFolder + ": " + error.message());
  }
  return RunFloorCommand(line.floorArgs, out, err, *start);
}

int Inspect(const CommandLine& line, std::ostream& out, std::ostream& err, const BatchEnvironment& environment) {
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "floor plan: cannot open " + line.file + ": " + error.message());
  }
  const FloorRead floor = ReadFloorFile(*start, line.file);
  if (!floor.ok) return BadInput(err, "floor plan: " + floor.error);
  out << FloorSummaryJson(line.file, floor) << "\n";
  return 0;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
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
    line.floorArgs.assign(args.begin() + 1, args.end());
    return line;
  }
  if (command != "generate" && command != "inspect") {
    line.error = "unknown command '" + command + "' (the commands are generate, inspect and floor)";
    return line;
  }
  line.command = command == "generate" ? BatchCommand::kGenerate : BatchCommand::kInspect;
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (line.command == BatchCommand::kGenerate && (arg == "--workdir" || arg.rfind("--workdir=", 0) == 0)) {
      if (line.hasWorkDir) {
        line.error = "--workdir given more than once";
        return line;
      }
      if (arg == "--workdir") {
        if (i + 1 >= args.size()) {
          line.error = "--workdir needs a directory";
          return line;
        }
        line.workDir = args[++i];
      } else {
        line.workDir = arg.substr(std::string("--workdir=").size());
      }
      line.hasWorkDir = true;
    } else if (line.command == BatchCommand::kGenerate && arg == "--start-simulator") {
      line.startSimulator = true;
    } else if (line.command == BatchCommand::kGenerate && arg == "--strict") {
      line.strict = true;
    } else {
      line.error = "unknown option '" + arg + "' for " + command;
      return line;
    }
  }
  const char* what = line.command == BatchCommand::kGenerate ? "one scenario file" : "one floor file";
  if (files.size() != 1) {
    line.error = command + " takes " + what + ", got " + std::to_string(files.size());
    return line;
  }
  line.file = files[0];
  return line;
}

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const BatchEnvironment& environment) {
  CommandLine line = ParseCommandLine(args);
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
    case BatchCommand::kInspect:
      return Inspect(line, out, err, environment);
    case BatchCommand::kFloor:
      return Floor(line, out, err, environment);
  }
  return 2;
}

std::string FormatFloat(float value) { return ShortestFloatText(value); }

std::string FloorSummaryJson(const std::string& path, const FloorRead& floor) {
  std::string text = "{\"path\":";
  text += nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += ",\"vertices\":" + std::to_string(floor.vertices.size());
  text += ",\"extent\":" + FormatFloat(floor.extent);
  if (!floor.vertices.empty()) {
    FloorVertex low = floor.vertices.front();
    FloorVertex high = low;
    for (const FloorVertex& v : floor.vertices) {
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
  for (std::size_t i = 0; i < floor.warnings.size(); ++i) text += (i == 0 ? "" : ",") + quoted(floor.warnings[i]);
  text += "]}";
  return text;
}

const std::string& HelpText() {
  static const std::string text = [] {
    return FillPlaceholders(kHelpTemplate,
                            {
                                {"{counts}", std::to_string(kMinCount) + " to " + std::to_string(kMaxCount)},
                                {"{max_exits}", std::to_string(kMaxExits)},
                                {"{max_groups}", std::to_string(kMaxGroups)},
                                {"{templates}", kTemplateFolder},
                                {"{default_floor}", kDefaultFloorName},
                                {"{floor_commands}", FloorHelpText()},
                            });
  }();
  return text;
}

}  // namespace egressa
