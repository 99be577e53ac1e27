// The run record's text, reading it back, and whose project a record describes.
#include "scenario/RunRecord.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <system_error>

#include <nlohmann/json.hpp>

#include "model/ScenarioFacts.h"
#include "platform/Paths.h"
#include "scenario/ScenarioFile.h"

#ifndef EGRESSA_VERSION
// Used when the build defines no version; the record's "program" field then reads "Egressa 0.0.0".
#define EGRESSA_VERSION "0.0.0"
#endif

namespace egressa {

namespace {

using ordered = nlohmann::ordered_json;
// RunRecordText writes this text and ReadRunRecord demands the same one, so changing it makes
// records already on disk read as "not a run record".
constexpr const char* kKind = "Egressa run record";
constexpr int kFormat = 1;

// A figure to `digits` decimals, as the record holds it.
double Rounded(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

// A coordinate as the record holds it: the double nearest the float's shortest text, which the
// JSON writer prints as that text again.
double Coordinate(float value) { return std::strtod(ShortestFloatText(value).c_str(), nullptr); }

// Whether `value` is an array of numbers only: such an array (a point) stays on one line.
bool Flat(const ordered& value) {
  // An empty array counts as flat and prints as "[]"; anything that is not an array gives false
  // here or at the loop's callers, so objects and plain values go to their own branches in Pretty.
  if (!value.is_array() || value.empty()) return value.is_array();
  for (const ordered& item : value) {
    if (!item.is_number()) return false;
  }
  return true;
}

// The JSON text with two blanks a level, a point's numbers on one line, CR LF line ends.
void Pretty(const ordered& value, int depth, std::string* out) {
  // Members are indented one level deeper than the closing bracket. The opening bracket gets no
  // indent, because the caller has already written the start of its line.
  const std::string indent(2 * static_cast<std::size_t>(depth + 1), ' ');
  const std::string close(2 * static_cast<std::size_t>(depth), ' ');
  if (Flat(value)) {
    *out += "[";
    for (std::size_t i = 0; i < value.size(); ++i) *out += (i ? ", " : "") + value[i].dump();
    *out += "]";
  } else if (value.is_array()) {
    *out += "[\r\n";
    for (std::size_t i = 0; i < value.size(); ++i) {
      *out += indent;
      Pretty(value[i], depth + 1, out);
      *out += i + 1 < value.size() ? ",\r\n" : "\r\n";
    }
    *out += close + "]";
  } else if (value.is_object() && !value.empty()) {
    *out += "{\r\n";
    std::size_t i = 0;
    // Keys and plain values are dumped with the replace handler because nlohmann::json's default
    // throws on text that is not valid UTF-8, such as an odd file path; bad bytes become the
    // replacement character instead.
    for (const auto& [key, item] : value.items()) {
      *out += indent + ordered(key).dump(-1, ' ', false, ordered::error_handler_t::replace) + ": ";
      Pretty(item, depth + 1, out);
      *out += ++i < value.size() ? ",\r\n" : "\r\n";
    }
    *out += close + "}";
  } else {
    *out += value.dump(-1, ' ', false, ordered::error_handler_t::replace);
  }
}

std::string Dumped(const ordered& value) {
  std::string text;
  Pretty(value, 0, &text);
  return text + "\r\n";
}

// A missing key and a value that is not a string both give an empty text, so the nulls
// RunRecordText writes for an unknown hash read back as empty.
std::string Text(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// ordered_json keeps keys in the order they are first assigned, so the order of the statements
// below is the order of the fields in the file. Moving one changes the bytes of every record.
std::string RunRecordText(const RunRecordFacts& f) {
  ordered record = ordered::object();
  record["record"] = kKind;
  record["format"] = kFormat;
  record["program"] = std::string("Egressa ") + EGRESSA_VERSION;
  record["written"] = f.time;
  record["complete"] = f.complete;
  record["project"] = kProjectFolder;
  // An unfinished record holds null here whatever f.treeSha256 contains, so a hash never appears
  // beside "complete": false.
  if (f.complete) {
    record["tree_sha256"] = f.treeSha256;
  } else {
    record["tree_sha256"] = nullptr;
  }
  record["tree_rule"] = "find bProj -type f | LC_ALL=C sort | xargs sha256sum | sha256sum";
  if (f.source.file.empty()) {
    record["scenario_file"] = nullptr;
  } else {
    ordered file = ordered::object();
    file["path"] = f.source.file;
    file["sha256"] = f.source.sha256.empty() ? ordered(nullptr) : ordered(f.source.sha256);
    file["unsaved_changes"] = f.source.unsavedChanges;
    record["scenario_file"] = file;
  }
  // The scenario as the scenario file's own text holds it, every field.
  std::string text;
  // The text is used when the result tests false, that is, when ScenarioText reports no failure;
  // otherwise the record carries null and ReadRunRecord leaves hasScenario false.
  if (!ScenarioText(f.scenario, &text)) {
    record["scenario"] = ordered::parse(text, nullptr, false);
  } else {
    record["scenario"] = nullptr;
  }
  ordered floor = ordered::object();
  floor["path"] = f.floorPath;
  floor["default"] = f.defaultFloor;
  floor["sha256"] = f.floorSha256;
  floor["extent"] = f.extent;
  record["floor"] = floor;
  record["templates"] = f.templates;
  record["seed"] = f.scenario.seed;
  ordered points = ordered::array();
  // Each point is an array of two numbers, x then z, which Flat recognises, so Pretty keeps it on
  // one line.
  for (const WorldPosition& p : f.scattered) points.push_back(ordered::array({Coordinate(p.x), Coordinate(p.z)}));
  record["scattered"] = points;
  record["scattered_without_room"] = f.scatteredUnplaced;
  const PeopleSplit split = f.scenario.People();
  ordered people = ordered::object();
  people["total"] = split.total;
  people["clusters"] = split.clusters;
  people["non_clustered"] = split.nonClustered;
  record["people"] = people;
  record["checks"] = f.checks;
  // An analysis that was not made or did not succeed is written as null, which the reader takes as
  // having none.
  if (f.analysis != nullptr && f.analysis->ok) {
    const analysis::ScenarioAnalysis& a = *f.analysis;
    // JSON has no infinity or NaN, so such a figure becomes null and ReadRunRecord turns a null
    // walk or estimate back into NaN. Others keep 3 decimals: 12.34567 is written as 12.346. The
    // estimates in seconds pass through here too.
    auto metres = [](double value) { return std::isfinite(value) ? ordered(Rounded(value, 3)) : ordered(nullptr); };
    ordered walks = ordered::object();
    walks["clearance_m"] = a.clearance;
    walks["units_per_metre"] = a.unitsPerMetre;
    walks["walking"] = a.walking;
    walks["unreachable"] = a.unreachable;
    walks["not_placed"] = a.notPlaced;
    walks["farthest_walk_m"] = metres(a.maxWalk);
    walks["mean_walk_m"] = metres(a.meanWalk);
    walks["p95_walk_m"] = metres(a.p95Walk);
    walks["estimate_s"] = metres(a.estimate);
    ordered exits = ordered::array();
    for (const analysis::ExitLoad& e : a.exits) {
      ordered exit = ordered::object();
      exit["default"] = e.isDefault;
      exit["width_m"] = metres(e.width);
      exit["people"] = e.people;
      exit["reaching"] = e.reaching;
      exit["farthest_walk_m"] = metres(e.maxWalk);
      exit["estimate_s"] = metres(e.estimate);
      exits.push_back(exit);
    }
    walks["exits"] = exits;
    record["analysis"] = walks;
  } else {
    record["analysis"] = nullptr;
  }
  // The key is written only for a refused scenario; the reader takes its absence as false.
  if (f.refused) record["refused_by_checks"] = true;
  return Dumped(record);
}

// The result has four outcomes: `failed` with a failure; neither `failed` nor `present` when there
// is no record; `present` with an `error` when the file is no usable record; and `ok`. The fields
// read from the record are meaningful only with `ok`, which is set last.
RunRecordRead ReadRunRecord(FileSystem& workFolder, bool withoutProject) {
  RunRecordRead read;
  // Without a project there is nothing a record could describe (a bProj removed by hand leaves
  // its record behind).
  if (!withoutProject) {
    EntryInfo project;
    if (std::error_code error = workFolder.Examine(kProjectFolder, &project)) {
      read.failed = true;
      read.failure = Failure{"examine", kProjectFolder, error, {}};
      return read;
    }
    // A plain file with the project folder's name is no project, so any record beside it is
    // ignored.
    if (project.kind != EntryKind::kDirectory) return read;
  }
  FileContent content;
  if (Failure failed =
          ReadWholeFile(workFolder, kRunRecordName, kMaxRunRecordBytes, &content, "a run record may have")) {
    // A missing record is an ordinary result, not a failure. From here on the file counts as
    // present, even when it cannot be read.
    if (failed.code == std::errc::no_such_file_or_directory) return read;
    read.present = true;
    // An oversized file is treated as a bad record, with the reason in `error`, while other read
    // failures are reported through `failed`.
    if (failed.code == FileError::kTooLarge) {
      read.error = failed.Reason();
      return read;
    }
    read.failed = true;
    read.failure = failed;
    return read;
  }
  read.present = true;
  // With exceptions off, broken JSON gives a discarded value, which is not an object and so ends
  // in the same "not a run record" as a foreign file.
  const nlohmann::json record = nlohmann::json::parse(content.bytes, nullptr, false);
  if (!record.is_object() || Text(record, "record") != kKind) {
    read.error = "not a run record";
    return read;
  }
  read.program = Text(record, "program");
  read.time = Text(record, "written");
  read.complete = record.value("complete", false);
  read.treeSha256 = Text(record, "tree_sha256");
  if (const auto file = record.find("scenario_file"); file != record.end() && file->is_object()) {
    read.source.file = Text(*file, "path");
    read.source.sha256 = Text(*file, "sha256");
    read.source.unsavedChanges = file->value("unsaved_changes", false);
  }
  if (const auto scenario = record.find("scenario"); scenario != record.end() && scenario->is_object()) {
    // The scenario goes back through the scenario file's own parser, so both follow the same
    // rules. If the parser refuses it, only hasScenario stays false; the rest of the record is
    // still read.
    const ScenarioRead parsed = ParseScenario(scenario->dump(), kRunRecordName);
    read.hasScenario = !parsed.failure;
    if (read.hasScenario) read.scenario = parsed.scenario;
  }
  if (const auto floor = record.find("floor"); floor != record.end() && floor->is_object()) {
    read.floorSha256 = Text(*floor, "sha256");
  }
  if (const auto checks = record.find("checks"); checks != record.end() && checks->is_array()) {
    for (const auto& check : *checks) {
      if (check.is_string()) read.checks.push_back(check.get<std::string>());
    }
  }
  if (const auto people = record.find("people"); people != record.end() && people->is_object()) {
    read.people = people->value("total", int64_t{0});
  }
  if (const auto walks = record.find("analysis"); walks != record.end() && walks->is_object()) {
    read.hasAnalysis = true;
    // NaN marks a walk or estimate the record has no number for, which keeps it apart from a real
    // 0.
    auto number = [&walks](const char* key) {
      const auto it = walks->find(key);
      return it != walks->end() && it->is_number() ? it->get<double>() : std::nan("");
    };
    read.farthestWalk = number("farthest_walk_m");
    read.unreachable = walks->value("unreachable", int64_t{0});
    read.estimate = number("estimate_s");
  }
  read.refused = record.value("refused_by_checks", false);
  read.ok = true;
  return read;
}

// An empty result means there is nothing to warn about: no readable record, or the same scenario.
std::string OtherScenariosProject(const RunRecordRead& previous, const Scenario& scenario,
                                  const ScenarioSource& source) {
  if (!previous.ok) return {};
  bool same = false;
  // As soon as either side has a file, the normalised paths alone decide, so edited values in the
  // same file do not make it another scenario.
  if (!previous.source.file.empty() || !source.file.empty()) {
    same = paths::Normal(previous.source.file) == paths::Normal(source.file);
  } else {
    // Two scenarios never saved: the same when what was written is what would be written now.
    Scenario now = scenario;
    Scenario then = previous.scenario;
    // Both copies get the same recording so that it cannot make them differ: the record holds the
    // recording the command chose, not necessarily the scenario's own.
    now.recording = then.recording = Recording::kNone;
    same = previous.hasScenario && now == then;
  }
  if (same) return {};
  const std::string who = previous.source.file.empty() ? std::string("a scenario that was never saved")
                                                       : "the scenario " + previous.source.file;
  return "written from " + who + (previous.time.empty() ? std::string() : " on " + ShownTime(previous.time)) +
         (previous.complete ? "" : " (that run did not finish)");
}

std::string RecordTime() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    // The variable counts only if it is a whole number to its last character and not negative;
    // "12x" or "-5" leaves the clock's time in place. A value of 0 gives "1970-01-01T00:00:00Z".
    if (end != nullptr && *end == '\0' && seconds >= 0) now = static_cast<std::time_t>(seconds);
  }
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char text[32];
  // With a four-digit year this is 20 characters and the terminator, well within the buffer.
  // ShownTime recognises a time by that length and by the T and Z, so the two have to change
  // together.
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

std::string ShownTime(const std::string& recordTime) {
  // "2027-01-04T15:20:00Z" -> "2027-01-04 15:20 UTC"; anything else as it is.
  if (recordTime.size() == 20 && recordTime[10] == 'T' && recordTime[19] == 'Z') {
    // Characters 0 to 9 are the date and 11 to 15 the hours and minutes; the seconds are dropped.
    return recordTime.substr(0, 10) + " " + recordTime.substr(11, 5) + " UTC";
  }
  return recordTime;
}

}  // namespace egressa
