/*
 * Turns the arguments of one sweep command into a single call of study::RunSweep, and its outcome
 * into messages and an exit status. Control runs one way: the line is parsed, the study file read,
 * the templates chosen and checked, the options filled in, the sweep run and its counts reported.
 * A failure before RunSweep returns 2 with a message, so a sweep starts only with a study that was
 * read and templates that passed the check. Folders are opened through the environment's own hook
 * when it has one.
 */
#include "batch/SweepCommand.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "batch/SheetCommand.h"
#include "model/ScenarioFacts.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "platform/Processors.h"
#include "scenario/WorkPlace.h"
#include "study/StudyFile.h"
#include "study/Sweep.h"

namespace egressa {

namespace {

constexpr const char* kProgram = "egressa-batch";

int UsageError(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n"
      << "Try '" << kProgram << " --help'.\n";
  return 2;
}

// Gives the same status as UsageError but leaves out the help hint, since the command line itself
// was well formed.
int BadInput(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return 2;
}

// A non-empty error means the other fields may be only partly filled, so it has to be tested
// first. The study path is set last, once the whole line has passed.
struct SweepLine {
  std::string study, out, templates;
  int jobs = 0;  // 0: the processors available
  bool list = false, strict = false, sheets = false;
  std::string error;
};

// Stops at the first bad option. Checks that need the whole line, such as the number of study
// files, wait until the loop has ended, so options and the file may come in any order.
SweepLine Parse(const std::vector<std::string>& args) {
  SweepLine line;
  std::vector<std::string> files;
  bool outGiven = false, jobsGiven = false, templatesGiven = false, optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // A lone "-" or an empty argument counts as a file name, as does everything after "--".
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
    // Only long options are split at "=": "--jobs=4" becomes arg "--jobs" and value "4", while
    // "-j=4" stays whole and ends as an unknown option.
    if (const std::size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      inlineValue = true;
    }
    // Fills value from the inline part, or else advances i and takes the next argument, whatever
    // it looks like. The flag belongs to the option and not to its spelling, so "--jobs 2 -j 3" is
    // refused as a repeat.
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
    if (arg == "--out") {
      if (!take("a directory", &outGiven)) return line;
      line.out = value;
    } else if (arg == "--templates") {
      if (!take("a directory", &templatesGiven)) return line;
      line.templates = value;
    } else if (arg == "--jobs" || arg == "-j") {
      if (!take("a number", &jobsGiven)) return line;
      char* end = nullptr;
      // "4x" is refused because end stops at the x. A number too large for long is clamped by
      // strtol, not wrapped, so it cannot pass for a small one.
      const long n = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || end == nullptr || *end != '\0' || n < 1 || n > study::kMaxJobs) {
        line.error = arg + " takes a number of variants at once from 1 to " + std::to_string(study::kMaxJobs) +
                     ", not '" + value + "'";
        return line;
      }
      line.jobs = static_cast<int>(n);
    } else if (arg == "--list" && !inlineValue) {
      // A switch takes no value: "--list=1" does not match here and is reported as an unknown
      // option.
      line.list = true;
    } else if (arg == "--strict" && !inlineValue) {
      line.strict = true;
    } else if (arg == "--sheets" && !inlineValue) {
      line.sheets = true;
    } else {
      line.error = "unknown option '" + arg + "' for sweep";
      return line;
    }
  }
  if (files.size() != 1) {
    line.error = "sweep takes one study file, got " + std::to_string(files.size());
  } else if (!outGiven) {
    line.error = "sweep needs --out DIR, the folder that receives the variants";
  } else if (line.out.empty()) {
    line.error = "--out: the path is empty";
  } else {
    line.study = files[0];
  }
  return line;
}

std::error_code Open(const BatchEnvironment& environment, const std::string& folder,
                     std::unique_ptr<FileSystem>* fileSystem) {
  return environment.open ? environment.open(folder, fileSystem) : OpenFileSystem(folder, fileSystem);
}

// "3 min 20 s", "12 s".
std::string Duration(double seconds) {
  // Rounds before splitting, so 59.6 becomes 60 and reads "1 min 0 s", never "60 s".
  const long whole = static_cast<long>(seconds + 0.5);
  if (whole >= 60) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole) + " s";
}

}  // namespace

const char* SweepHelpText() {
  return R"(  sweep      Writes every variant of a study: a base scenario, the values of its axes
             (crossed or zipped) and seeds; each variant in DIR/0001, DIR/0002, ... with
             its scenario file, project and run record, then DIR/manifest.json and
             DIR/manifest.csv. Variants finished before (their records say so) are kept,
             so an interrupted sweep resumes.
             --out DIR          the folder of the variants (made when missing)
             --jobs N           variants written at once (default: the processors)
             --list             write the scenario files only, and print one generate
                                command line per variant (for parallel, xargs, a
                                cluster's job array); sweep again for the manifests
             --strict           a variant whose checks speak is refused (and listed)
             --sheets           a sheet beside each project, and DIR/summary.pdf
             --templates T      the templates (default: the study's folder's, else the
                                installed ones), used where they are
)";
}

int RunSweepCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    const BatchEnvironment& environment) {
  const SweepLine line = Parse(args);
  if (!line.error.empty()) return UsageError(err, line.error);
  std::unique_ptr<FileSystem> start;
  if (std::error_code error = Open(environment, environment.startFolder, &start)) {
    return BadInput(err, "cannot read study file " + line.study + ": " + error.message());
  }
  const study::StudyRead read = study::ReadStudyFile(*start, line.study);
  if (!read.ok) return BadInput(err, read.error);
  const study::Study& s = read.study;

  // The templates: given, else the study's folder's own, else the installed ones.
  std::string templates;
  if (!line.templates.empty()) {
    templates = paths::Absolute(line.templates, environment.startFolder);
  } else {
    // The study may lie outside the start folder, so its own folder is opened for the search.
    std::unique_ptr<FileSystem> studyFolder;
    WorkPlace place;
    if (std::error_code error = Open(environment, paths::Parent(s.path), &studyFolder)) {
      return BadInput(err, "cannot look into " + paths::Parent(s.path) + ": " + error.message());
    }
    if (const Failure failed = FindWorkPlace(*studyFolder, environment.programFolder, &place)) {
      return BadInput(err, Describe(failed));
    }
    templates = place.templates;
  }
  {
    WorkPlace place;
    place.folder = paths::Parent(s.path);
    place.templates = templates;
    const TemplateCheck check = CheckTemplates(*start, place);
    // The hint about --templates is added only when the check ran but found the templates
    // incomplete; a failure of the check itself is reported as it is.
    if (!check.complete) {
      if (check.failure) return BadInput(err, check.message);
      return BadInput(err, check.message + " (give the templates with --templates)");
    }
  }

  study::SweepOptions options;
  options.outFolder = paths::Normal(paths::Absolute(line.out, environment.startFolder));
  options.templates = templates;
  options.jobs = line.jobs > 0 ? line.jobs : static_cast<int>(ProcessorsAvailable());
  // The command line can switch strict and sheets on but not off: either source is enough.
  options.strict = line.strict || s.strict;
  options.sheets = line.sheets || s.sheets;
  options.list = line.list;
  // Taken once, so the whole sweep is given a single time however long it runs.
  options.date = StampNow();
  options.open = environment.open;
#ifdef _WIN32
  const char* const name = "egressa-batch.exe";
#else
  const char* const name = "egressa-batch";
#endif
  options.program =
      environment.programFolder.empty() ? std::string(name) : paths::ResolveAgainst(environment.programFolder, name);
  options.command = [&out](const std::string& command) { out << command << "\n"; };
  const auto began = std::chrono::steady_clock::now();
  if (environment.progress) {
    // The start time is copied, while the environment is held by reference, which is enough
    // because RunSweep is called within this function.
    options.progress = [&environment, began](int64_t done, int64_t total) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
      std::string text = "sweep: " + std::to_string(done) + " / " + std::to_string(total) + " variants";
      // Waits for a finished variant and half a second, which also keeps the rate above zero for
      // the division below. With 30 of 100 done after 12 s the rate is 2.5 a second and 70 / 2.5
      // gives "28 s left".
      if (done > 0 && seconds > 0.5) {
        // The rate is rounded for display only; the estimate uses the exact one. Before "::" the
        // name text means the namespace, despite the local string of that name.
        text += ", " + text::MessageNumber(std::round(rate * 10.0) / 10.0) + " a second, " +
                Duration(static_cast<double>(total - done) / rate) + " left";
      }
      environment.progress(text, done >= total);
    };
  }
  const study::SweepOutcome outcome = study::RunSweep(s, options);
  if (!outcome.ok) {
    err << kProgram << ": " << Describe(outcome.failure) << "\n";
    // The status hangs on the exact wording of the operation: these two count as bad input,
    // anything else as a failure while writing.
    return outcome.failure.operation == "create directory" || outcome.failure.operation == "open" ? 2 : 1;
  }
  for (const std::string& failure : outcome.failures) err << kProgram << ": variant " << failure << "\n";
  // Returns before the summary, so that out receives nothing here but the command lines.
  if (line.list) return outcome.failed > 0 ? 1 : 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  out << "Sweep of " << s.variants << (s.variants == 1 ? " variant" : " variants") << " in " << options.outFolder
      << ": " << outcome.written << " written, " << outcome.resumed << " finished before, " << outcome.refused
      << " refused by their checks, " << outcome.failed << " failed (" << Duration(seconds) << ", " << options.jobs
      << (options.jobs == 1 ? " job" : " jobs") << ")\n"
      << "manifests: " << paths::ResolveAgainst(options.outFolder, study::kManifestJsonName) << ", "
      << paths::ResolveAgainst(options.outFolder, study::kManifestCsvName) << "\n";
  if (options.sheets) out << "summary: " << paths::ResolveAgainst(options.outFolder, study::kSummaryName) << "\n";
  // A failed variant outweighs a refused one: one failed and three refused give 1.
  if (outcome.failed > 0) return 1;
  return outcome.refused > 0 ? 2 : 0;
}

}  // namespace egressa
