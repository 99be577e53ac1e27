/*
 * Turns the arguments of egressa-batch into one command, runs it and returns the exit status.
 * ParseCommandLine only fills a CommandLine and reads no file; RunBatch turns its error into a
 * usage message first and otherwise picks the command. Generate goes through its checks in order
 * and hands over to RunScenarioCommand, the step that writes, only when they have passed. Inspect
 * only reads a floor and prints it through FloorSummaryJson. Streams, launcher and file system
 * come from the caller, so the only state kept between calls is the help text, built once.
 */
#include "BatchCommands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "project/Paths.h"
#include "project/ProjectWriter.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/ScenarioLimits.h"
#include "scenario/Summary.h"
#include "FloorCommands.h"

#ifndef EGRESSA_VERSION
// Used only when the build defines no version; --version then prints "egressa-batch 0.0.0".
#define EGRESSA_VERSION "0.0.0"
#endif

namespace egressa {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "egressa-batch";

// The text of --help. Each {name} stands for a limit or name of the scenario library and is
// filled in by HelpText(), so the help names the values the reader enforces.
const char kHelpTemplate[] = R"(egressa-batch: writes a simulator project from a scenario file, without a window.

Usage:
  egressa-batch generate SCENARIO.json [--workdir DIR] [--start-simulator]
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
                                must hold the templates in DIR/{templates} and receives DIR/bProj
             --start-simulator  start the simulator in DIR once the project is written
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
  floor      path of a dotXSI floor plan, relative to the scenario file's folder;
             default: DIR/{default_floor}
  exits      0 to {max_exits} entries [x, z]: exit positions in world units
  groups     0 to {max_groups} entries [x, z]: centres of groups of ten people, in world units

Example:
  $ cat study.json
  {
    "pairs": 5, "adults": 3, "children": 2, "recording": "xsi",
    "exits": [[12.3, -40.5], [-20, 33.25]],
    "groups": [[1.5, 2.5], [-10, 7], [30, -12.5]]
  }
  $ egressa-batch inspect work/{default_floor}
  $ egressa-batch generate study.json --workdir work

Exit status: 0 success; 1 failure while writing the project or starting the simulator;
2 bad input (command line, scenario file, work directory or floor plan), nothing written.
)";
// The other limits are filled into the help as numbers, but this one is spelt out as a word. A
// changed group size therefore stops the build until the help text is changed with it.
static_assert(kPeoplePerGroup == 10, "the help text names the people per group as \"ten\"");

// For a command line that could not be parsed: the message is followed by a pointer to --help.
// BadInput returns the same status 2 without that hint, for a command that was understood but
// whose files or folders are unusable.
int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

// An absolute, lexically normal form without a trailing separator ("/w/." gives "/w").
fs::path AbsolutePath(const fs::path& path, std::error_code& ec) {
  // On an error the empty path returned means nothing, so the caller has to look at ec first.
  fs::path absolute = paths::Absolute(path.string(), &ec);
  if (ec) return {};
  // A path that ends in a separator has an empty filename, and its parent is the same folder
  // without the separator. The has_relative_path test leaves a bare root such as "/" as it is,
  // since there is no name in it to keep.
  if (absolute.has_relative_path() && absolute.filename().empty()) absolute = absolute.parent_path();
  return absolute;
}

// Returns 2 as long as an input is at fault and 1 once reading the floor for the writer, writing,
// or starting the simulator fails. The steps depend on their order: the default floor needs the
// checked work directory, and the scenario needs the floor bytes.
int Generate(const CommandLine& line, std::ostream& out, std::ostream& err, SimulatorLauncher& launcher,
             FileSystem& fileSystem) {
  // 1. The scenario file, whole, with its floor plan (a relative floor path is relative to the
  //    scenario file's folder; the floor is read exactly as given, with the extent starting at 0).
  OpenedScenario opened = OpenScenarioFile(line.file);
  if (!opened.ok) return BadInput(err, opened.error);
  // A reference into opened, which therefore has to stay alive to the end of the function.
  const ScenarioFile& file = opened.scenario;

  // 2. The work directory: it must exist and hold the templates, or the project would land
  //    somewhere unintended with empty copies.
  std::error_code ec;
  const std::string dirArgument = line.hasWorkDir ? line.workDir : std::string(".");
  // Reached with --workdir "" or --workdir=, where hasWorkDir is set but the text is empty.
  // Without this check an empty path would go on to be made absolute.
  if (dirArgument.empty()) return BadInput(err, "work directory: the path is empty");
  fs::path workDir = AbsolutePath(dirArgument, ec);
  if (ec) return BadInput(err, "work directory " + dirArgument + ": " + ec.message());
  const fs::file_status status = fs::status(workDir, ec);
  // Tested before ec, because a missing path can set ec as well; this way it gets the same fixed
  // wording on every platform. Any other error, such as a denied permission, is reported below
  // with the system's own text.
  if (status.type() == fs::file_type::not_found) {
    return BadInput(err, "work directory " + workDir.string() + ": No such file or directory");
  }
  if (ec) return BadInput(err, "work directory " + workDir.string() + ": " + ec.message());
  if (!fs::is_directory(status)) return BadInput(err, "work directory " + workDir.string() + ": not a directory");
  const fs::path templates = workDir / kTemplateFolder;
  // An error while looking also gives false here, so an unreadable template directory is reported
  // like a missing one.
  if (!fs::is_directory(templates, ec)) {
    return BadInput(err, "work directory " + workDir.string() + ": it holds no template directory " +
                             templates.string() + " (is --workdir right?)");
  }

  // 3. Without a floor in the file, the default floor of the work directory, read the same way.
  //    Passed on absolute, because the writer changes directory.
  fs::path floorPath;
  float floorExtent = opened.floorExtent;
  if (file.hasFloor) {
    floorPath = file.floor;
  } else {
    floorPath = (workDir / kDefaultFloorPath).make_preferred();  // native separators throughout
    // An unreadable or malformed default floor ends here with status 2, and the message says which
    // floor was meant, since the user named none.
    FloorRead floor = ReadFloorFile(floorPath.string(), 0.0f);
    if (!floor.ok) return BadInput(err, "floor plan: " + floor.error + " (the default floor of the work directory)");
    floorExtent = floor.extent;
  }

  // 4. The floor read once more, through the same file system as the writer: the bytes read
  //    here are measured and are the bytes written, even when the file changed since step 1/3.
  FloorLoad floorLoad = LoadFloor(fileSystem, floorPath.string());
  // Two different failures follow. When the file cannot be loaded through the writer's file
  // system, the status is 1, with a note that the project folder was not touched; when it loads
  // but its content is no usable floor, it is bad input and the status is 2.
  if (!floorLoad.ok) {
    err << kProgram << ": " << Describe(floorLoad.failure) << "\n"
        << kProgram << ": nothing was written to " << (workDir / "bProj").string() << "\n";
    return 1;
  }
  if (!floorLoad.read.ok) return BadInput(err, "floor plan: " + floorLoad.read.error);
  // Replaces the extent of the earlier read, so that the extent and the bytes put into the
  // scenario below describe the same content.
  floorExtent = floorLoad.read.extent;

  // 5. The scenario, with those floor bytes, handed to the command procedure the dialog's
  //    commands use: it writes the project and starts the simulator only when asked to and
  //    when every step succeeded.
  Scenario scenario = CommandScenario(file, file.recording, floorPath.string(), floorExtent, workDir.string());
  // Must be set before RunScenarioCommand, which gets the floor bytes through the scenario.
  scenario.floor = floorLoad.content;
  const CommandOutcome outcome =
      RunScenarioCommand(scenario, fileSystem, launcher,
                         line.startSimulator ? AfterWriting::kStartSimulator : AfterWriting::kStop);

  // 6. What was written.
  const fs::path project = workDir / "bProj";
  // Every failed step gets its own line before the total, for example "1 step failed" or "3 steps
  // failed". The launch result is not looked at in this case.
  if (!outcome.projectWritten) {
    const std::vector<WriteFailure>& failures = outcome.failures;
    for (const WriteFailure& failure : failures) err << kProgram << ": " << Describe(failure) << "\n";
    err << kProgram << ": the project in " << project.string() << " is incomplete (" << failures.size()
        << (failures.size() == 1 ? " step" : " steps") << " failed; paths are relative to "
        << workDir.string() << ")\n";
    return 1;
  }

  const ScenarioSummary summary =
      Summarize(file.pairs, file.adults, file.children, scenario.groupCount, scenario.exitCount);
  // Printed before the launch is checked, so a simulator that fails to start still leaves this
  // report on out, while the reason goes to err and the status is 1.
  out << "Project written to " << project.string() << "\n"
      << SummaryLine(summary) << ", recording " << RecordingName(file.recording) << "\n";

  // 7. The simulator, only when asked.
  if (line.startSimulator) {
    const LaunchResult& launch = outcome.launch;
    if (!launch.started) {
      err << kProgram << ": cannot start the simulator: "
          << (launch.error.empty() ? std::string("unknown reason") : launch.error) << " (the project stays in "
          << project.string() << ")\n";
      return 1;
    }
    out << "Simulator started in " << workDir.string() << "\n";
  }
  return 0;
}

// Takes neither launcher nor file system: the floor is read directly and nothing is written. A
// floor that cannot be read gives status 2 and no JSON at all.
int Inspect(const CommandLine& line, std::ostream& out, std::ostream& err) {
  FloorRead floor = ReadFloorFile(line.file, 0.0f);
  if (!floor.ok) return BadInput(err, "floor plan: " + floor.error);
  out << FloorSummaryJson(line.file, floor) << "\n";
  return 0;
}

}  // namespace

// An error leaves the command at its default kHelp or at whatever was set so far, so callers must
// test error before command.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // Help wins wherever it stands, even after a bad option, after "--" or among the arguments of
  // floor, because this pass runs before anything else is examined.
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
    // Passed on unparsed, so the option rules below do not apply to floor. With "floor" alone the
    // list is empty.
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
    // An empty argument and a single "-" count as file names, and after "--" so does everything
    // else. That is how a file called "-a.json" can be given: generate -- -a.json.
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
        // Takes the next argument whatever it looks like and moves i past it, so it is not read
        // again as a file or an option.
        line.workDir = args[++i];
      } else {
        // "--workdir=" is 10 characters long, so "--workdir=out" leaves "out".
        line.workDir = arg.substr(std::string("--workdir=").size());
      }
      line.hasWorkDir = true;
    } else if (line.command == BatchCommand::kGenerate && arg == "--start-simulator") {
      line.startSimulator = true;
    } else {
      line.error = "unknown option '" + arg + "' for " + command;
      return line;
    }
  }
  const char* what = line.command == BatchCommand::kGenerate ? "one scenario file" : "one floor file";
  // Counted after the loop, so options may stand before or after the file. Two files with inspect
  // give "inspect takes one floor file, got 2".
  if (files.size() != 1) {
    line.error = command + " takes " + what + ", got " + std::to_string(files.size());
    return line;
  }
  line.file = files[0];
  return line;
}

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             SimulatorLauncher& launcher, FileSystem& fileSystem) {
  CommandLine line = ParseCommandLine(args);
  // Has to come before the switch: a line with an error may still carry kHelp and would otherwise
  // print the help and return 0.
  if (!line.error.empty()) return UsageError(err, line.error);
  switch (line.command) {
    case BatchCommand::kHelp:
      out << HelpText();
      return 0;
    case BatchCommand::kVersion:
      out << kProgram << " " << EGRESSA_VERSION << "\n";
      return 0;
    case BatchCommand::kGenerate:
      return Generate(line, out, err, launcher, fileSystem);
    case BatchCommand::kInspect:
      return Inspect(line, out, err);
    case BatchCommand::kFloor:
      return RunFloorCommand(line.floorArgs, out, err, fileSystem);
  }
  // Reached only if command holds none of the enumerators. With no default case in the switch,
  // compilers can warn when a new command is not handled.
  return 2;
}

int RunBatch(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
             SimulatorLauncher& launcher) {
  std::vector<std::string> args;
  // A null entry becomes an empty argument, because building a std::string from a null pointer is
  // undefined; it keeps its place in the list. The call below then uses the default file system.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return RunBatch(args, out, err, launcher);
}

std::string FormatFloat(float value) { return ShortestFloatText(value); }

std::string FloorSummaryJson(const std::string& path, const FloorRead& floor) {
  std::string text = "{\"path\":";
  // Compact output on one line. Bytes that are not valid UTF-8, possible in a path, are replaced;
  // the library's default handler would throw instead.
  text += nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += ",\"vertices\":" + std::to_string(floor.vertices.size());
  text += ",\"extent\":" + FormatFloat(floor.extent);
  // front() needs at least one vertex, so an empty mesh leaves "bounds" out.
  if (!floor.vertices.empty()) {
    FloorVertex low = floor.vertices.front();
    FloorVertex high = low;
    for (const FloorVertex& v : floor.vertices) {
      // Each axis is taken by itself, so the corners need not be vertices: (1,0,5) and (-2,3,4)
      // give min [-2,0,4] and max [1,3,5].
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
  // The comma goes before every entry but the first, so no warnings give [] and two give
  // ["a","b"].
  for (std::size_t i = 0; i < floor.warnings.size(); ++i) text += (i == 0 ? "" : ",") + quoted(floor.warnings[i]);
  text += "]}";
  return text;
}

const std::string& HelpText() {
  // Filled in on the first call and kept for the rest of the program, so the returned reference
  // stays valid.
  static const std::string text = [] {
    const std::pair<std::string_view, std::string> values[] = {
        {"{counts}", std::to_string(kMinCount) + " to " + std::to_string(kMaxCount)},
        {"{max_exits}", std::to_string(kMaxExits)},
        {"{max_groups}", std::to_string(kMaxGroups)},
        {"{templates}", kTemplateFolder},
        {"{default_floor}", kDefaultFloorPath},
        {"{floor_commands}", FloorHelpText()},
    };
    std::string filled = kHelpTemplate;
    for (const auto& [name, value] : values) {
      // The search goes on behind the inserted value, so a value that contained its own
      // placeholder could not loop for ever. The floor help is inserted last, so the other
      // placeholders are not filled in inside it.
      for (std::size_t at = filled.find(name); at != std::string::npos; at = filled.find(name, at + value.size()))
        filled.replace(at, name.size(), value);
    }
    return filled;
  }();
  return text;
}

}  // namespace egressa
