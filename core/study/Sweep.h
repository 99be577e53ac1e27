// A sweep: every variant of a study written as a project of its own, and the manifest of them all.
//
// RunSweep, for each variant (StudyFile.h) in the folder OUT/0001 (its number, IndexText):
//  - the variant's scenario file, scenario.json (its floor relative to it where it can be);
//  - unless `list`: its project and run record through the one command procedure
//    (scenario/ScenarioCommand.h), the templates taken from the one shared folder (nothing is copied
//    into OUT but what bProj itself holds), checks refusing the variant under `strict` (then only its
//    scenario file and a record saying so are written), and with `sheets` its sheet, sheet.pdf;
//  - a variant whose record is complete (or says its checks refused it) and names the same scenario
//    and the same floor bytes is finished already and left as it is: an interrupted sweep resumes.
// Variants run on `jobs` threads at once, each its own work folder; what each writes depends only on
// its number, so the same study gives the same bytes whatever `jobs` (the records' times aside, which
// SOURCE_DATE_EPOCH fixes). Then OUT/manifest.json and OUT/manifest.csv list every variant in order,
// from the records on disk (so a sweep finished by other means, as the command lines `list` prints,
// gets its manifest from a run after them); with `sheets`, OUT/summary.pdf.
// With `list` it writes the scenario files only and calls `command` once per variant, in order, with
// the generate command line that writes it (ListCommand).
// Memory does not grow with the number of variants beyond a few bytes each for the summary's figures.
// Nothing thrown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "study/StudyFile.h"

namespace egressa::study {

constexpr char kVariantScenarioName[] = "scenario.json";
constexpr char kVariantSheetName[] = "sheet.pdf";
constexpr char kManifestJsonName[] = "manifest.json";
constexpr char kManifestCsvName[] = "manifest.csv";
constexpr char kSummaryName[] = "summary.pdf";
constexpr int kMaxJobs = 256;

struct SweepOptions {
  std::string outFolder;  // absolute; made when missing (its parent must exist)
  std::string templates;  // the shared template folder, absolute
  int jobs = 1;           // variants written at once (1 to kMaxJobs)
  bool strict = false;
  bool sheets = false;
  bool list = false;
  std::string program;    // the program the listed command lines start ("egressa-batch", or its path)
  std::string date;       // "YYYY-MM-DD HH:MM" for the sheets
  FileSystemOpener open;  // empty: OpenFileSystem
  // Called now and then from the sweep's own thread: variants done (written, refused, failed or
  // found finished) of `total`.
  std::function<void(int64_t done, int64_t total)> progress;
  // With `list`: one command line.
  std::function<void(const std::string& line)> command;
};

enum class VariantStatus { kWritten, kRefused, kFailed };

struct SweepOutcome {
  bool ok = false;                    // the out folder could be made and the manifests written
  Failure failure;                    // when !ok
  int64_t written = 0;                // written by this run
  int64_t resumed = 0;                // found finished
  int64_t refused = 0;                // the checks refused them (strict)
  int64_t failed = 0;                 // could not be written: see failures
  std::vector<std::string> failures;  // the first few failed variants, "0007: cannot create ...: reason"
};

SweepOutcome RunSweep(const Study& study, const SweepOptions& options);

// The command line that writes variant `index` as generate writes it: quoted for the system's shell
// (POSIX single quotes; on Windows double quotes).
std::string ListCommand(const Study& study, const SweepOptions& options, int64_t index);

}  // namespace egressa::study
