// The sweep: variants on worker threads, resumed from their records, then the manifests.
#include "study/Sweep.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "model/ScenarioFacts.h"
#include "platform/MessageText.h"
#include "platform/Paths.h"
#include "project/Sha256.h"
#include "scenario/RunRecord.h"
#include "scenario/ScenarioCommand.h"
#include "scenario/ScenarioFile.h"
#include "scenario/SimulatorLauncher.h"
#include "sheet/ScenarioSheet.h"
#include "sheet/SheetFile.h"
#include "sheet/SummarySheet.h"

namespace egressa::study {

namespace {

using ordered = nlohmann::ordered_json;
// Past this number Note still counts a failure and keeps its error for the manifest; only the list
// of messages handed back to the caller stops growing.
constexpr std::size_t kFailuresKept = 20;

// The sweep's file systems are all opened here, so options.open can put another kind in place of
// the real one. As with any std::error_code, a result that tests true means failure, so
// `!Open(...)` reads as success.
std::error_code Open(const SweepOptions& options, const std::string& folder, std::unique_ptr<FileSystem>* fs) {
  return options.open ? options.open(folder, fs) : OpenFileSystem(folder, fs);
}

// A figure for the manifests: three decimals at most, "" when not known.
std::string Figure(double value) {
  // NaN and infinity count as not known; without this test to_chars would put "nan" or "inf" into
  // a column of numbers.
  if (!std::isfinite(value)) return {};
  char text[64];
  // 12.34567 becomes 12345.67, rounds to 12346 and is written as 12.346, while 12.5 stays "12.5"
  // with no zeros added. to_chars ignores the locale, so no decimal comma can split a CSV field,
  // and it writes no terminating zero, so the length comes from result.ptr.
  const auto result = std::to_chars(text, text + sizeof text, std::round(value * 1000.0) / 1000.0);
  return std::string(text, result.ptr);
}

// A field of the CSV file: quoted when it holds a separator, a quote or a line end.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // A quote inside the field is doubled: say "hi" becomes "say ""hi""".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Quoted(const std::string& word) {
#ifdef _WIN32
  // An empty word is quoted too, otherwise it would vanish from the command line and the words
  // after it would move up. A backslash alone does not call for quotes, so a plain path stays as
  // it is.
  if (!word.empty() && word.find_first_of(" \t\"&|<>^()%!") == std::string::npos) return word;
  std::string quoted = "\"";
  for (char c : word) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
#else
  // Works from a list of characters that need no quoting, so a character not thought of gets
  // quotes rather than reaching the shell bare.
  if (!word.empty() &&
      word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.,/:=+@%") ==
          std::string::npos) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      // A POSIX shell has no escape inside single quotes, so the quotes are closed, an escaped
      // quote is added and they are opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
#endif
}

// A file written as its text comes, in blocks; it takes its name at Close, when complete.
class Stream {
 public:
  // A failure to create the file is kept, not reported here. Text added afterwards is dropped, and
  // the caller learns of it from Close.
  Stream(FileSystem& fs, std::string name) : m_name(std::move(name)) {
    if (std::error_code error = fs.OpenForWriting(m_name, kNewFilePermissions, &m_file)) {
      m_failure = Failure{"create", m_name, error, {}};
    }
  }
  Stream& operator+=(const std::string& text) {
    m_buffer += text;
    // The whole buffer goes out once it reaches the block size, so a long row is written in one
    // piece and a write can be larger than kBlock.
    if (m_buffer.size() >= kBlock) Flush();
    return *this;
  }
  std::optional<Failure> Close() {
    Flush();
    // Close on the file is reached only when no step before it failed, so a file with a failed
    // write is dropped unfinished by the reset below. The first failure is the one returned.
    if (!m_failure && m_file) {
      if (std::error_code error = m_file->Close()) m_failure = Failure{"close", m_name, error, {}};
    }
    m_file.reset();
    return m_failure;
  }

 private:
  static constexpr std::size_t kBlock = 64 * 1024;
  void Flush() {
    if (!m_failure && m_file && !m_buffer.empty()) {
      if (std::error_code error = m_file->Append(m_buffer.data(), m_buffer.size())) {
        m_failure = Failure{"write", m_name, error, {}};
      }
    }
    // Cleared even after a failure, so a long sweep does not pile up text that can no longer be
    // written.
    m_buffer.clear();
  }

  std::string m_name;
  std::unique_ptr<WritableFile> m_file;
  std::string m_buffer;
  std::optional<Failure> m_failure;
};

// Why a variant's project was not written, in a line for the manifest and the terminal.
std::string WhyNotWritten(const CommandOutcome& outcome) {
  switch (outcome.status) {
    case CommandStatus::kFloorInvalid:
      // front() relies on at least one failure coming with this status.
      return "floor plan: " + Describe(outcome.failures.front());
    case CommandStatus::kTemplatesMissing:
      return outcome.templates.message;
    default:
      break;
  }
  std::string text;
  // Three failures at most, to keep the line short: five give the first three and then "; and 2
  // more". No failures at all gives the general sentence, so the reason is not empty.
  for (std::size_t i = 0; i < outcome.failures.size() && i < 3; ++i) {
    text += (i == 0 ? "" : "; ") + Describe(outcome.failures[i]);
  }
  if (outcome.failures.size() > 3) text += "; and " + std::to_string(outcome.failures.size() - 3) + " more";
  return text.empty() ? std::string("the project was not written") : text;
}

// What one variant came to, for the manifest when its record does not say (it failed before).
struct Outcome {
  VariantStatus status = VariantStatus::kFailed;
  std::string error;
};

// Runs one sweep. Run prepares the out folder and the floor digests, then worker threads take
// variant numbers from m_next and carry each through One; once they are joined, WriteManifests
// reads the results back from the variants' records. While workers run, m_result and m_outcomes
// are touched only under m_mutex, and m_floorHashes is only read. The study and options are held
// by reference and must outlive the object.
class Sweeper {
 public:
  Sweeper(const Study& study, const SweepOptions& options) : m_study(study), m_options(options) {}

  SweepOutcome Run() {
    std::unique_ptr<FileSystem> parent;
    const std::string up = paths::Parent(m_options.outFolder);
    if (std::error_code error = Open(m_options, up, &parent)) return Fail("open", up, error);
    // Made through its parent, since the out folder may not be there to open yet. A resumed sweep
    // comes here with the folder already made, so that has to count as success.
    if (std::error_code error = parent->CreateDirectory(paths::FileName(m_options.outFolder))) {
      return Fail("create directory", m_options.outFolder, error);
    }
    if (std::error_code error = Open(m_options, m_options.outFolder, &m_out)) {
      return Fail("open", m_options.outFolder, error);
    }
    // Has to follow the opening of m_out, which it reads through, and come before any worker
    // starts, since workers look digests up without a lock.
    FloorHashes();
    // Zero or a negative number of jobs becomes 1.
    const int jobs = std::clamp(m_options.jobs, 1, kMaxJobs);
    // Listing works on this thread alone, so the commands come in the order of the variants. It
    // writes scenario files but runs no projects and writes no manifests. A variant that fails
    // gets no command and is counted through Note, and the sweep still ends ok.
    if (m_options.list) {
      // Command lines in order, each once its scenario file is there.
      for (int64_t index = 1; index <= m_study.variants; ++index) {
        Outcome outcome = ScenarioOnly(index);
        if (outcome.status == VariantStatus::kFailed) {
          Note(index, outcome.error);
        } else if (m_options.command) {
          m_options.command(ListCommand(m_study, m_options, index));
        }
        m_done.fetch_add(1);
      }
      m_result.ok = true;
      return m_result;
    }
    std::vector<std::thread> workers;
    // No more threads than variants: 8 jobs for 3 variants start 3 threads.
    const int threads = static_cast<int>(std::min<int64_t>(jobs, m_study.variants));
    for (int t = 0; t < threads; ++t) workers.emplace_back([this] { Work(); });
    // Progress, from this thread, while the workers run.
    for (;;) {
      // Read once per round and used for both the report and the test, so the last progress call
      // reports the full count before the loop ends.
      const int64_t done = m_done.load();
      if (m_options.progress) m_options.progress(done, m_study.variants);
      if (done >= m_study.variants) break;
      std::unique_lock<std::mutex> lock(m_mutex);
      // Needs no condition, since the count is read afresh after every wake-up. The time limit
      // means a notification sent just before the wait begins delays progress by 200 ms at most.
      m_wake.wait_for(lock, std::chrono::milliseconds(200));
    }
    // The count can be full while a worker is still on its way out of its loop. Joining makes it
    // right to read m_outcomes and m_result without the lock below, and a std::thread destroyed
    // unjoined would end the program.
    for (std::thread& worker : workers) worker.join();
    if (!WriteManifests()) return m_result;
    // ok says that the sweep reached its end, not that each variant succeeded; those that did not
    // are in m_result.failed.
    m_result.ok = true;
    return m_result;
  }

 private:
  // For failures that stop the whole sweep; one variant's failure goes to Note and the others
  // carry on.
  SweepOutcome Fail(const char* operation, const std::string& path, std::error_code error) {
    m_result.ok = false;
    m_result.failure = Failure{operation, path, error, {}};
    return m_result;
  }

  void Note(int64_t index, const std::string& error) {
    // Note takes the lock itself, so a caller must not hold it: std::mutex cannot be locked twice
    // by one thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_result.failed;
    m_outcomes[index] = Outcome{VariantStatus::kFailed, error};
    if (m_result.failures.size() < kFailuresKept) {
      m_result.failures.push_back(IndexText(m_study, index) + ": " + error);
    }
  }

  // Each distinct floor's digest, once: what a finished variant's record must name.
  void FloorHashes() {
    for (const std::string& named : FloorsOf(m_study)) {
      // Finished builds its lookup key in the same way, default floor included. Change one without
      // the other and finished variants are no longer recognised.
      const std::string floor = named.empty() ? DefaultFloorPath(Place(m_options.outFolder)) : named;
      FileContent content;
      m_floorHashes[floor] =
          ReadWholeFile(*m_out, floor, kMaxFloorBytes, &content) ? std::string() : Sha256Hex(content.bytes);
    }
  }

  // The folder is the out folder when only the default floor's path is wanted, and the variant's
  // own folder when a project or sheet is made.
  WorkPlace Place(const std::string& folder) const {
    WorkPlace place;
    place.folder = folder;
    place.templates = m_options.templates;
    return place;
  }

  std::string FolderOf(int64_t index) const {
    return paths::ResolveAgainst(m_options.outFolder, IndexText(m_study, index));
  }

  // The variant's folder made and its scenario file written; the file's digest in `sha256`.
  Outcome ScenarioFile(FileSystem& out, int64_t index, const Variant& variant, std::unique_ptr<FileSystem>* fs,
                       std::string* sha256) {
    const std::string name = IndexText(m_study, index);
    const std::string folder = FolderOf(index);
    // `out` must belong to the calling thread: a worker passes its own, the listing passes m_out.
    if (std::error_code error = out.CreateDirectory(name)) {
      return Outcome{VariantStatus::kFailed, Describe(Failure{"create directory", folder, error, {}})};
    }
    if (std::error_code error = Open(m_options, folder, fs)) {
      return Outcome{VariantStatus::kFailed, Describe(Failure{"open", folder, error, {}})};
    }
    // A copy, because the floor's path is rewritten for the file while the variant must keep the
    // absolute one, which Finished compares and the run uses.
    Scenario stored = variant.scenario;
    const std::string file = paths::ResolveAgainst(folder, kVariantScenarioName);
    if (stored.hasFloor) stored.floor = FloorPathForFile(stored.floor, file);
    std::string text;
    if (const Failure unwritten = ScenarioText(stored, &text))
      return Outcome{VariantStatus::kFailed, file + ": " + unwritten.Reason()};
    if (Failure failed = WriteWholeFile(**fs, kVariantScenarioName, text)) {
      // The failure names the file relative to the variant's folder; the full path tells the
      // reader which variant it was.
      failed.path = file;
      return Outcome{VariantStatus::kFailed, Describe(failed)};
    }
    *sha256 = Sha256Hex(text);
    // Means only that the scenario file is there; One goes on to make the project.
    return Outcome{VariantStatus::kWritten, {}};
  }

  Outcome ScenarioOnly(int64_t index) {
    const Variant variant = VariantAt(m_study, index);
    if (!variant.error.empty()) return Outcome{VariantStatus::kFailed, variant.error};
    std::unique_ptr<FileSystem> fs;
    std::string sha256;
    return ScenarioFile(*m_out, index, variant, &fs, &sha256);
  }

  // Whether the variant's record says it is finished: complete (or refused), for this very scenario
  // and floor.
  bool Finished(FileSystem& fs, const Variant& variant) {
    const RunRecordRead record = ReadRunRecord(fs, true);
    // The folder's number alone proves nothing: after an edit to the study, 0007 may stand for
    // another scenario. Comparing the whole scenario has such a variant made again.
    if (!record.ok || !record.hasScenario || !(record.scenario == variant.scenario)) return false;
    // A refusal counts as finished only while the sweep is strict; without strict the same variant
    // is now made.
    if (!(record.complete || (record.refused && m_options.strict))) return false;
    const std::string floor =
        variant.scenario.hasFloor ? variant.scenario.floor : DefaultFloorPath(Place(m_options.outFolder));
    const auto known = m_floorHashes.find(floor);
    // A floor edited since the run has another digest, so its variants are made again. A floor
    // that could not be read is held as "" and matches no record.
    return known != m_floorHashes.end() && !known->second.empty() && known->second == record.floorSha256;
  }

  void Work() {
    analysis::Analyser analyser;  // keeps the walking space of a floor from one variant to the next
    // A file system of its own over the out folder: calls of one are made from one thread.
    std::unique_ptr<FileSystem> out;
    const std::error_code opened = Open(m_options, m_options.outFolder, &out);
    for (;;) {
      // fetch_add gives the value before the addition, so the first call yields variant 1 and no
      // number goes to two threads. Numbers past the last variant end the thread.
      const int64_t index = m_next.fetch_add(1) + 1;
      if (index > m_study.variants) return;
      // A worker without its file system still takes numbers and notes them as failed, so the
      // count of done variants reaches the total.
      if (opened) {
        Note(index, Describe(Failure{"open", m_options.outFolder, opened, {}}));
      } else {
        One(*out, index, analyser);
      }
      // Counted whatever the variant came to; Run waits for this count to reach the number of
      // variants and would not end if one were left out.
      m_done.fetch_add(1);
      m_wake.notify_one();
    }
  }

  // Takes one variant from its number to its result. Each way out adds to exactly one count:
  // failed (through Note), resumed, refused or written.
  void One(FileSystem& out, int64_t index, analysis::Analyser& analyser) {
    const Variant variant = VariantAt(m_study, index);
    if (!variant.error.empty()) return Note(index, variant.error);
    const std::string folder = FolderOf(index);
    // A variant written before is recognised by its record.
    {
      std::unique_ptr<FileSystem> fs;
      // On a first run the folder is not there, Open fails and the variant is made below.
      if (!Open(m_options, folder, &fs) && Finished(*fs, variant)) {
        // Its sheet, when one is asked for and missing (a variant written by a listed command).
        EntryInfo sheet;
        if (m_options.sheets && !fs->Examine(kVariantSheetName, &sheet) && sheet.kind == EntryKind::kNone) {
          const RunRecordRead record = ReadRunRecord(*fs, true);
          ScenarioSource source;
          source.file = paths::ResolveAgainst(folder, kVariantScenarioName);
          source.sha256 = record.source.sha256;
          // A refused variant has no project, so it gets no sheet either.
          if (record.complete) {
            if (std::string error = MakeSheet(*fs, index, variant, source, record.treeSha256, analyser);
                !error.empty()) {
              return Note(index, error);
            }
          }
        }
        // Locked only after the sheet is made, so slow work does not hold up other workers, and
        // because Note above takes the same lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_result.resumed;
        return;
      }
    }
    std::unique_ptr<FileSystem> fs;
    std::string sha256;
    const Outcome scenario = ScenarioFile(out, index, variant, &fs, &sha256);
    if (scenario.status == VariantStatus::kFailed) return Note(index, scenario.error);
    const WorkPlace place = Place(folder);
    ScenarioSource source;
    source.file = paths::ResolveAgainst(folder, kVariantScenarioName);
    source.sha256 = sha256;
    CommandOptions options(AfterWriting::kStop);
    // Under strict the question about the checks' warnings is answered no without asking anyone,
    // and comes back as kChecksRefused.
    if (m_options.strict) options.confirm = [](const std::vector<std::string>&) { return false; };
    options.source = source;
    options.analyser = &analyser;
    const CommandOutcome outcome = RunScenarioCommand(variant.scenario, variant.scenario.recording, place, *fs,
                                                      SystemSimulatorLauncher(), options);
    if (outcome.status == CommandStatus::kChecksRefused) {
      // Nothing but a record that says so: the variant is finished as the study asks.
      RunRecordFacts facts;
      // The scenario and the floor's digest are what Finished compares; a refusal recorded without
      // them would be worked through again in the next sweep.
      facts.scenario = variant.scenario;
      facts.source = source;
      facts.floorPath = outcome.floorPath;
      facts.defaultFloor = outcome.defaultFloor;
      const auto known = m_floorHashes.find(outcome.floorPath);
      if (known != m_floorHashes.end()) facts.floorSha256 = known->second;
      facts.checks = outcome.warnings;
      facts.templates = place.templates;
      facts.time = RecordTime();
      facts.refused = true;
      if (Failure failed = WriteWholeFile(*fs, kRunRecordName, RunRecordText(facts))) {
        failed.path = paths::ResolveAgainst(folder, kRunRecordName);
        return Note(index, Describe(failed));
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_result.refused;
      return;
    }
    if (!outcome.ProjectWritten()) return Note(index, WhyNotWritten(outcome));
    if (m_options.sheets) {
      if (std::string error = MakeSheet(*fs, index, variant, source, outcome.treeSha256, analyser); !error.empty()) {
        return Note(index, error);
      }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_result.written;
  }

  // The variant's sheet beside its project, with its walks; an error's text, or empty.
  std::string MakeSheet(FileSystem& fs, int64_t index, const Variant& variant, const ScenarioSource& source,
                        const std::string& treeSha256, analysis::Analyser& analyser) {
    CommandOptions options;
    options.analyser = &analyser;
    // Goes through the worker's own analyser, so a floor's walking space can be reused, and must
    // come before analyser.Map() below, which belongs to this look.
    const ScenarioOnFloor look = LookAtScenario(variant.scenario, Place(FolderOf(index)), fs, options);
    if (!look.ok)
      return "the sheet: floor plan: " +
             (look.floor.failure ? Describe(look.floor.failure) : Describe(look.floor.read.failure));
    sheet::SheetFacts facts;
    facts.title = "Variant " + IndexText(m_study, index) + " of " + paths::FileName(m_study.path);
    facts.scenarioFile = source.file;
    facts.scenarioSha256 = source.sha256;
    // Digest of the bytes this look has just read, so the sheet names the floor it was drawn from.
    facts.floorSha256 = Sha256Hex(look.floor.content.bytes);
    facts.treeSha256 = treeSha256;
    facts.program = std::string("Egressa ") + ProgramVersion();
    facts.date = m_options.date;
    sheet::SheetContent content = sheet::SheetOfScenario(variant.scenario, look, facts);
    const analysis::ScenarioAnalysis& walks = look.check.walking;
    // Without a successful analysis the map is not passed on, as it would not belong to this
    // variant.
    sheet::AddAnalysis(walks, walks.ok ? &analyser.Map() : nullptr, &content);
    const sheet::SheetWritten written =
        sheet::WriteSheet(fs, kVariantSheetName, sheet::SheetFormat::kPdf, content, sheet::UsersPaper());
    return written.ok ? std::string() : Describe(written.failure);
  }

  // The manifests, from each variant's record in order.
  bool WriteManifests() {
    // Both written as the rows come, so memory does not grow with the variants.
    Stream json(*m_out, kManifestJsonName);
    Stream csv(*m_out, kManifestCsvName);
    json += "{\r\n";
    // dump() adds the quotes and escapes, which a path with backslashes needs; a hex digest can be
    // put in as it is.
    json += "  \"study\": " + ordered(m_study.path).dump() + ",\r\n";
    json += "  \"study_sha256\": \"" + m_study.sha256 + "\",\r\n";
    json += "  \"templates\": " + ordered(m_options.templates).dump() + ",\r\n";
    json += "  \"strict\": " + std::string(m_options.strict ? "true" : "false") + ",\r\n";
    json += "  \"variants\": " + std::to_string(m_study.variants) + ",\r\n";
    ordered axes = ordered::array();
    for (const Axis& axis : m_study.axes) axes.push_back(axis.field);
    json += "  \"axes\": " + axes.dump() + ",\r\n";
    json += "  \"rows\": [\r\n";
    // The columns must keep the order in which the rows are put together below: number, folder,
    // one for each axis, then the fixed ones.
    csv += "index,folder";
    for (const Axis& axis : m_study.axes) csv += "," + CsvField(axis.field);
    csv += ",seed,status,tree_sha256,people,farthest_walk_m,unreachable,estimate_s,checks,check_texts\r\n";
    std::vector<float> walks, estimates;  // for the summary page
    for (int64_t index = 1; index <= m_study.variants; ++index) {
      const Variant variant = VariantAt(m_study, index);
      std::unique_ptr<FileSystem> fs;
      RunRecordRead record;
      // The record on disk decides, so resumed variants are reported like new ones. If the folder
      // does not open, the record stays empty and the variant counts as failed.
      if (!Open(m_options, FolderOf(index), &fs)) record = ReadRunRecord(*fs, true);
      const bool sameScenario = record.ok && record.hasScenario && record.scenario == variant.scenario;
      std::string status = "failed";
      std::string error;
      if (const auto known = m_outcomes.find(index); known != m_outcomes.end()) error = known->second.error;
      // A record left by another scenario under the same number does not count, however complete
      // it is.
      if (sameScenario && record.complete) {
        status = "written";
      } else if (sameScenario && record.refused) {
        status = "refused";
      } else if (error.empty()) {
        error = record.ok ? "the record is not this variant's, or the run did not finish" : "no record";
      }
      ordered row = ordered::object();
      row["index"] = index;
      row["folder"] = IndexText(m_study, index);
      ordered values = ordered::object();
      for (std::size_t k = 0; k < m_study.axes.size(); ++k) {
        // Parsed so that a value such as [[0, 65]] stands in the row as an array rather than as a
        // string of JSON.
        values[m_study.axes[k].field] = ordered::parse(variant.values[k]);
      }
      row["values"] = values;
      row["seed"] = variant.seed;
      row["status"] = status;
      const bool written = status == "written";
      row["tree_sha256"] = written ? ordered(record.treeSha256) : ordered(nullptr);
      row["people"] = variant.scenario.People().total;
      const bool figures = written && record.hasAnalysis;
      auto figure = [](bool known, double value) {
        // Unknown figures are null here and an empty field in the CSV file, so neither can be
        // taken for a zero.
        return known && std::isfinite(value) ? ordered(std::round(value * 1000.0) / 1000.0) : ordered(nullptr);
      };
      row["farthest_walk_m"] = figure(figures, record.farthestWalk);
      row["unreachable"] = figures ? ordered(record.unreachable) : ordered(nullptr);
      row["estimate_s"] = figure(figures, record.estimate);
      row["checks"] = sameScenario ? ordered(record.checks) : ordered::array();
      if (status == "failed") row["error"] = error;
      // One row to a line, with a comma after all but the last. Bytes that are not valid UTF-8, as
      // an error text might hold, are replaced; by default dump would throw.
      json += "    " + row.dump(-1, ' ', false, ordered::error_handler_t::replace) +
              (index < m_study.variants ? ",\r\n" : "\r\n");

      csv += std::to_string(index) + "," + IndexText(m_study, index);
      for (const std::string& value : variant.values) {
        const ordered parsed = ordered::parse(value);
        // A text value loses its JSON quotes, so "avi" is written as avi. Other values keep their
        // JSON text, and CsvField quotes those with commas.
        csv += "," + CsvField(parsed.is_string() ? parsed.get<std::string>() : value);
      }
      std::string texts;
      if (sameScenario) {
        for (const std::string& check : record.checks) texts += (texts.empty() ? "" : " | ") + check;
      }
      // A failed variant gives its error in the column where others list their checks.
      if (status == "failed") texts = error;
      csv += "," + std::to_string(variant.seed) + "," + status + "," + (written ? record.treeSha256 : "") + "," +
             std::to_string(variant.scenario.People().total) + "," +
             (figures ? Figure(record.farthestWalk) : std::string()) + "," +
             (figures ? std::to_string(record.unreachable) : std::string()) + "," +
             (figures ? Figure(record.estimate) : std::string()) + "," +
             std::to_string(sameScenario ? record.checks.size() : 0) + "," + CsvField(texts) + "\r\n";
      // Both figures or neither, so the n-th walk and the n-th estimate belong to the same
      // variant.
      if (figures && std::isfinite(record.farthestWalk) && std::isfinite(record.estimate)) {
        walks.push_back(static_cast<float>(record.farthestWalk));
        estimates.push_back(static_cast<float>(record.estimate));
      }
    }
    json += "  ]\r\n}\r\n";
    // The JSON file is closed first; if that fails, the CSV file is not closed and so does not
    // take its name.
    for (Stream* stream : {&json, &csv}) {
      if (const std::optional<Failure> failure = stream->Close()) {
        m_result.ok = false;
        m_result.failure = *failure;
        m_result.failure.path = paths::ResolveAgainst(m_options.outFolder, failure->path);
        return false;
      }
    }
    if (m_options.sheets) {
      sheet::SummaryContent summary;
      summary.title = "Sweep of " + paths::FileName(m_study.path);
      summary.date = m_options.date;
      summary.program = std::string("Egressa ") + ProgramVersion();
      summary.variants = m_study.variants;
      summary.written = m_result.written + m_result.resumed;
      summary.refused = m_result.refused;
      summary.failed = m_result.failed;
      summary.farthestWalks = std::move(walks);
      summary.estimates = std::move(estimates);
      summary.study = m_study.path;
      summary.studySha256 = m_study.sha256;
      // Comes after both manifests are closed, so a failure here leaves them in place.
      const sheet::SheetWritten written = sheet::WriteSummary(*m_out, kSummaryName, summary, sheet::UsersPaper());
      if (!written.ok) {
        m_result.ok = false;
        m_result.failure = written.failure;
        return false;
      }
    }
    return true;
  }

  const Study& m_study;
  const SweepOptions& m_options;
  std::unique_ptr<FileSystem> m_out;
  std::map<std::string, std::string> m_floorHashes;  // floor path -> its digest ("" unreadable)
  // The last number handed out; m_done counts those finished, so the two differ by the variants in
  // work.
  std::atomic<int64_t> m_next{0};
  std::atomic<int64_t> m_done{0};
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::map<int64_t, Outcome> m_outcomes;  // the failed variants' errors
  SweepOutcome m_result;
};

}  // namespace

SweepOutcome RunSweep(const Study& study, const SweepOptions& options) { return Sweeper(study, options).Run(); }

std::string ListCommand(const Study& study, const SweepOptions& options, int64_t index) {
  const std::string folder = paths::ResolveAgainst(options.outFolder, IndexText(study, index));
  // For variant 7 and no program given, this reads egressa-batch generate, then the scenario file
  // in folder 0007, that folder as --workdir and the templates. The scenario file must be there
  // before the command is run, which is why Run writes it first.
  std::string line = Quoted(options.program.empty() ? std::string("egressa-batch") : options.program) + " generate " +
                     Quoted(paths::ResolveAgainst(folder, kVariantScenarioName)) + " --workdir " + Quoted(folder) +
                     " --templates " + Quoted(options.templates);
  // Passed on so that a variant run from the list is refused under the same rule as in the sweep.
  if (options.strict) line += " --strict";
  return line;
}

}  // namespace egressa::study
