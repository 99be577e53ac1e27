/*
 * Draws a one-page sheet about a scenario and writes it as the format its output name asks for.
 * RunSheetCommand parses the arguments, opens the scenario with its floor from the start folder,
 * finds the templates through the work directory, and has the scenario checked and its walks
 * analysed on that floor. The results become a SheetContent, which is written through the same
 * start folder. Problems up to that point give status 2, and a failed write gives 1.
 */
#include "batch/SheetCommand.h"

#include <memory>
#include <system_error>

#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "project/Sha256.h"
#include "scenario/RunRecord.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/WorkPlace.h"
#include "sheet/ScenarioSheet.h"
#include "sheet/SheetFile.h"

#ifndef EGRESSA_VERSION
// Stands in when the build defines no version, so the program line on the sheet is never without
// one.
#define EGRESSA_VERSION "0.0.0"
#endif

namespace egressa {

namespace {

constexpr const char* kProgram = "egressa-batch";

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

struct SheetLine {
  // The default "." is made absolute against the start folder later, so it means that folder and
  // not the process's current directory.
  std::string scenario, output, workDir = ".";
  // Tells a paper that was asked for from the kA4 default below, which is used only if this is
  // set.
  bool paperGiven = false;
  sheet::Paper paper = sheet::Paper::kA4;
  std::string error;
};

SheetLine Parse(const std::vector<std::string>& args) {
  // Returns at the first error, leaving the rest of the line incomplete; the scenario is filled in
  // only at the very end.
  SheetLine line;
  std::vector<std::string> files;
  bool outputGiven = false, workGiven = false, optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    bool inlineValue = false;
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      inlineValue = true;
    }
    // Refuses a repeated option through its own `given` flag, then takes the text after "=" or the
    // next argument, moving `i` past it so that it is not counted as a file.
    auto take = [&](const char* what, bool* given) {
      if (*given) {
        line.error = arg + " given more than once";
        return false;
      }
      *given = true;
      if (inlineValue) return true;
      if (i + 1 >= args.size()) {
        line.error = arg + " needs " + what;
        return false;
      }
      value = args[++i];
      return true;
    };
    if (arg == "-o" || arg == "--output") {
      if (!take("a file name", &outputGiven)) return line;
      line.output = value;
    } else if (arg == "--workdir") {
      if (!take("a directory", &workGiven)) return line;
      line.workDir = value;
    } else if (arg == "--paper") {
      if (!take("a4 or letter", &line.paperGiven)) return line;
      if (value == "a4" || value == "A4") {
        line.paper = sheet::Paper::kA4;
      } else if (value == "letter" || value == "Letter") {
        line.paper = sheet::Paper::kLetter;
      } else {
        line.error = "--paper takes a4 or letter, not '" + value + "'";
        return line;
      }
    } else {
      line.error = "unknown option '" + arg + "' for sheet";
      return line;
    }
  }
  if (files.size() != 1) {
    line.error = "sheet takes one scenario file, got " + std::to_string(files.size());
    return line;
  }
  if (!outputGiven) {
    line.error = "sheet needs -o SHEET.pdf (or .svg, .png)";
    return line;
  }
  line.scenario = files[0];
  return line;
}

std::error_code Open(const BatchEnvironment& environment, const std::string& folder,
                     std::unique_ptr<FileSystem>* fileSystem) {
  // An opener supplied by the caller takes precedence, which lets a run work on folders that are
  // not on disk.
  return environment.open ? environment.open(folder, fileSystem) : OpenFileSystem(folder, fileSystem);
}

// The scenario's name for the heading: its file's name without ".json".
std::string TitleOf(const std::string& path) {
  std::string name = paths::FileName(path);
  // "hall.json" becomes "hall". A file called just ".json" keeps its name, as the heading would be
  // empty otherwise, and so does "HALL.JSON", because the comparison is case-sensitive.
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0) name.resize(name.size() - 5);
  return name;
}

}  // namespace

std::string StampNow() {
  const std::string time = RecordTime();  // "2027-01-04T15:20:00Z"
  // Joins characters 0 to 9 and 11 to 15, giving "2027-01-04 15:20". This relies on the fixed
  // layout: with fewer than 11 characters the second substr would throw.
  return time.substr(0, 10) + " " + time.substr(11, 5);
}

const char* SheetHelpText() {
  return R"(  sheet      Draws one page about a scenario: the floor to scale in metres with the exits,
             groups and people by kind, the counts, the checks and the files. The format
             follows the output's name: .pdf, .svg or .png.
             -o FILE            the sheet to write
             --workdir DIR      where the default floor's templates are (as for generate)
             --paper a4|letter  the paper (default: the locale's)
)";
}

int RunSheetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const BatchEnvironment& environment) {
  const SheetLine line = Parse(args);
  if (!line.error.empty()) return UsageError(err, line.error);
  sheet::SheetFormat format;
  // Settled from the name alone before any file is opened, so an unusable output name costs no
  // work. `format` is used only after this succeeds.
  if (!sheet::FormatOfPath(line.output, &format)) return BadInput(err, sheet::UnknownFormatReason(line.output));

  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot read scenario file " + line.scenario + ": " + error.message());
  }
  // kKeep asks for the floor's bytes to be kept.
  OpenedScenario opened = OpenScenarioFile(*start, line.scenario, FloorBytes::kKeep);
  if (opened.failure) return BadInput(err, Describe(opened.failure));

  if (line.workDir.empty()) return BadInput(err, "work directory: the path is empty");
  // Made absolute so that messages show the full path; the empty path was refused just before.
  const std::string workDir = paths::Absolute(line.workDir, environment.startFolder);
  std::unique_ptr<FileSystem> workFolder;
  if (std::error_code error = Open(environment, workDir, &workFolder)) {
    return BadInput(err, "work directory " + workDir + ": " +
                             (error == std::errc::not_a_directory ? std::string("not a directory") : error.message()));
  }
  WorkPlace place;
  if (const Failure failed = FindWorkPlace(*workFolder, environment.programFolder, &place)) {
    return BadInput(err, Describe(failed));
  }
  // The floor read with the scenario file is the one drawn (the default floor is read here).
  // With its walks, the map of them and the most remote point.
  analysis::Analyser analyser;
  CommandOptions options;
  // The options hold plain pointers, so `opened` and `analyser` must outlive the call that uses
  // them.
  options.floor = &opened.floor;
  options.analyser = &analyser;
  const ScenarioOnFloor look = LookAtScenario(opened.scenario, place, *workFolder, options, true);
  if (look.floor.failure) return BadInput(err, "floor plan: " + Describe(look.floor.failure));
  // A separate test from the one above: the first covers finding the floor, this one covers
  // reading it.
  if (!look.ok) return BadInput(err, "floor plan: " + Describe(look.floor.read.failure));
  for (const std::string& warning : look.warnings) err << kProgram << ": warning: " << warning << "\n";

  sheet::SheetFacts facts;
  facts.title = TitleOf(line.scenario);
  facts.scenarioFile = paths::Absolute(line.scenario, environment.startFolder);
  facts.scenarioSha256 = opened.sha256;
  // Hashes the bytes of the floor that was actually looked at, so the printed hash belongs to the
  // floor that is drawn.
  facts.floorSha256 = Sha256Hex(look.floor.content.bytes);
  facts.program = std::string("Egressa ") + EGRESSA_VERSION;
  facts.date = StampNow();
  facts.unitsPerMetre = kWorldUnitsPerMetre;
  sheet::SheetContent content = sheet::SheetOfScenario(opened.scenario, look, facts);
  const analysis::ScenarioAnalysis& walks = look.check.walking;
  // The map is handed over only when the analysis succeeded; otherwise null is passed. It belongs
  // to `analyser`, which therefore has to live until here.
  sheet::AddAnalysis(walks, walks.ok ? &analyser.Map() : nullptr, &content);
  // The locale's paper is looked up only if --paper was not given.
  const sheet::Paper paper = line.paperGiven ? line.paper : sheet::UsersPaper();
  // Written through the start folder's file system, so a relative output lands beside where the
  // command was started, not in the work directory.
  const sheet::SheetWritten written = sheet::WriteSheet(*start, line.output, format, content, paper);
  if (!written.ok) {
    err << kProgram << ": " << Describe(written.failure) << "\n" << kProgram << ": the sheet was not written\n";
    return 1;
  }
  out << "Sheet written to " << paths::Absolute(line.output, environment.startFolder) << " (" << sheet::PaperName(paper)
      << ")\n";
  return 0;
}

}  // namespace egressa
