// The run record: what a project was written from, in the file bProj.egressa.json beside bProj in
// the work folder (never inside bProj, whose files stay exactly the simulator's).
//
// Every write of a project writes it twice, under the writer's run lock: before the tree, marked
// "complete": false, so a run that dies half-way never leaves the record of an earlier run beside
// a tree that is no longer that run's; after a tree written without a failure, complete, with the
// tree hash (project/TreeHash.h). It holds the whole scenario as written (every field of the
// scenario file, the recording the command chose), the scenario file it came from with its SHA-256
// (and whether the dialog's unsaved changes were written instead), the floor by path and SHA-256
// with its extent, the seed and the points it gave, the head counts as the script shares them, the
// checks that spoke, the walking analysis's figures (the farthest walk, the people who reach no
// exit, the estimate, and per exit its people, width and estimate), the template folder, the
// program and its version, and the time (UTC).
//
// The text is JSON in UTF-8 with CR LF line ends, fields always in the same order, every
// coordinate in the shortest form that reads back as the same float: the same run gives the same
// bytes but for the time (SOURCE_DATE_EPOCH, when set, is that time). Nothing thrown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/ScenarioAnalysis.h"
#include "model/Scenario.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"

namespace egressa {

constexpr char kRunRecordName[] = "bProj.egressa.json";
constexpr std::size_t kMaxRunRecordBytes = std::size_t{16} << 20;

// Where the scenario came from, as the front end knows it.
struct ScenarioSource {
  std::string file;             // the scenario file, absolute; empty: none (a new scenario in the dialog)
  std::string sha256;           // that file's bytes' SHA-256 when read or saved; empty when not known
  bool unsavedChanges = false;  // what is written differs from the file (the dialog's unsaved edits)
};

// Everything a record states.
struct RunRecordFacts {
  Scenario scenario;  // as written: the command's recording, the floor path absolute when named
  ScenarioSource source;
  std::string floorPath;  // the floor read, absolute
  bool defaultFloor = false;
  std::string floorSha256;
  int32_t extent = 0;
  std::vector<WorldPosition> scattered;  // the points the seed gave, when scattered on the floor
  int64_t scatteredUnplaced = 0;
  std::vector<std::string> checks;
  std::string templates;                                 // the template folder, absolute
  std::string time;                                      // "2027-01-04T15:20:00Z"
  bool complete = false;                                 // the tree was written without a failure
  std::string treeSha256;                                // when complete
  const analysis::ScenarioAnalysis* analysis = nullptr;  // the walks, when worked out
  bool refused = false;  // nothing was written: the checks refused the scenario (a sweep's record of it)
};

// The record's text.
std::string RunRecordText(const RunRecordFacts& facts);

// What a record read back says, as far as a front end needs it.
struct RunRecordRead {
  bool failed = false;   // the work folder could not be looked into: see failure
  Failure failure;       // when failed: {"examine", "open" or "read", path, reason}
  bool present = false;  // there is a project and a file of the record's name beside it
  bool ok = false;       // it reads as a record
  std::string error;     // when present and not ok: why
  std::string program;
  std::string time;
  bool complete = false;
  std::string treeSha256;
  ScenarioSource source;
  bool hasScenario = false;
  Scenario scenario;  // when hasScenario: the scenario as written
  std::string floorSha256;
  std::vector<std::string> checks;
  int64_t people = 0;
  // The analysis's figures, when the record has them (hasAnalysis).
  bool hasAnalysis = false;
  double farthestWalk = 0.0;  // metres
  int64_t unreachable = 0;
  double estimate = 0.0;  // seconds
  bool refused = false;   // a sweep's variant that the checks refused under --strict: no project
};

// Reads the record of the project in the root of `workFolder` (at most kMaxRunRecordBytes). No
// project folder, or no record beside it, is no record (not present); a folder or file that
// cannot be looked into or read is a failure. `withoutProject`: the record is read even when there
// is no project (a sweep's record of a variant its checks refused).
RunRecordRead ReadRunRecord(FileSystem& workFolder, bool withoutProject = false);

// When the project a record describes was written from another scenario than `scenario` from
// `source` (another file, or no file and other values), the words naming that scenario and its
// time ("written from the scenario /w/a.json on 2027-01-04 15:20 UTC"); empty when it is the same
// scenario, or there is no readable record.
std::string OtherScenariosProject(const RunRecordRead& previous, const Scenario& scenario,
                                  const ScenarioSource& source);

// Now, or the time in SOURCE_DATE_EPOCH (whole seconds) when that is set: "2027-01-04T15:20:00Z".
std::string RecordTime();

// A record's time as a sentence shows it: "2027-01-04 15:20 UTC".
std::string ShownTime(const std::string& recordTime);

}  // namespace egressa
