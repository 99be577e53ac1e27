// Studies: the study file checked whole with messages that name the file, the field and the mend;
// variants made in their order (axes crossed, the first slowest, or zipped; seeds fastest) with
// "{index}" filled in and floors relative to the study; the sweep writing every variant, the same
// bytes whatever the jobs, resuming from the records, refusing under strict, listing command
// lines, and a variant that fails reported while the others go on.
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "TreeSupport.h"
#include "scenario/RunRecord.h"
#include "study/StudyFile.h"
#include "study/Sweep.h"

using namespace egressa;
using namespace egressa::study;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::TreeSnapshot;
using testing_support::WriteFile;

// A folder with the templates, a base scenario and a second floor.
class StudyTest : public testing::Test {
 protected:
  // MakeWorkDir comes first because the copy below reads floor.xsi out of the unchanged folder it
  // lays down. The file system is opened on the temporary folder, which is why the tests can name
  // their studies and scenarios by short relative names.
  void SetUp() override {
    testing_support::MakeWorkDir(m_dir.path());
    // No children are set here. A variant made from this base has 2 pairs, which are 4 people,
    // plus its adults, and a later test checks that sum.
    WriteFile(m_dir.path() / "office.json",
              R"({"pairs": 2, "adults": 3, "scatter": "floor", "seed": 5, "exits": [[0, 65], [-56, 0]]})");
    fs::create_directories(m_dir.path() / "floors");
    fs::copy(m_dir.path() / "unchanged" / "floor.xsi", m_dir.path() / "floors" / "second.xsi");
    m_fs = RealFileSystemAt(m_dir.str());
  }

  // Each call overwrites the same study.json, so a test with two studies keeps the first only as
  // the Study value it already holds.
  StudyRead Read(const std::string& text) {
    WriteFile(m_dir.path() / "study.json", text);
    return ReadStudyFile(*m_fs, "study.json");
  }
  // The check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns
  // a value. After a failed read the test therefore goes on with whatever study came back.
  Study Good(const std::string& text) {
    const StudyRead read = Read(text);
    EXPECT_TRUE(read.ok) << read.error;
    return read.study;
  }
  // Program and date are fixed so that they cannot differ between two runs whose output is
  // compared. `out` is a folder name under the temporary folder; two sweeps given the same name
  // share their records, and the resume tests rely on that.
  SweepOptions Options(const std::string& out, int jobs = 2) const {
    SweepOptions options;
    options.outFolder = (m_dir.path() / out).string();
    options.templates = (m_dir.path() / "unchanged").string();
    options.jobs = jobs;
    options.program = "egressa-batch";
    options.date = "2026-12-16 09:30";
    return options;
  }
  nlohmann::json Manifest(const std::string& out) const {
    return nlohmann::json::parse(ReadFile(m_dir.path() / out / kManifestJsonName));
  }

  // Members are destroyed in reverse order, so the file system goes before the folder it was
  // opened on. Keep this order.
  TempDir m_dir;
  std::unique_ptr<FileSystem> m_fs;
};

struct BadStudy {
  const char* name;
  const char* text;
  const char* message;  // a part of the one message
};
// gtest finds this overload through the argument's namespace, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadStudy& c, std::ostream* out) { *out << c.name; }
class BadStudyTest : public StudyTest, public testing::WithParamInterface<BadStudy> {};

TEST_P(BadStudyTest, IsRefusedNamingTheFileTheFieldAndTheMend) {
  const StudyRead read = Read(GetParam().text);
  EXPECT_FALSE(read.ok);
  // rfind with start position 0 can match only at index 0, so this asks whether the message begins
  // with the file name.
  EXPECT_EQ(read.error.rfind("study.json", 0), 0u) << read.error;
  EXPECT_NE(read.error.find(GetParam().message), std::string::npos) << read.error;
}

// Positions in the messages are not all counted alike. The column counts from 1: in {"axes": {,}
// the stray comma is the 11th character. An axis value also counts from 1, so 120 in [5, 120] is
// value 2, while seeds use the list index, so the second seed is "seeds"[1]. That seed,
// 4294967296, is one more than 32 unsigned bits can hold. The case too_many multiplies 1000 seeds
// by 99 adults and 11 children, which is 1089000 variants and just over the limit.
INSTANTIATE_TEST_SUITE_P(
    Bad, BadStudyTest,
    testing::Values(
        BadStudy{"broken_json", "{\"axes\": {,}", "invalid JSON at line 1, column 11"},
        BadStudy{"not_an_object", "[1]", "a study must be a JSON object"},
        BadStudy{"unknown_field", R"({"axis": {}})", "unknown field \"axis\"; the fields are base, set, axes"},
        BadStudy{"missing_base", R"({"base": "none.json"})", "field \"base\": cannot read scenario file"},
        BadStudy{"set_not_a_field", R"({"set": {"people": 3}})", "field \"set\": unknown scenario field \"people\""},
        BadStudy{"axis_not_a_field", R"({"axes": {"seed": [1, 2]}})", "seeds vary through \"seeds\""},
        BadStudy{"axis_not_a_list", R"({"axes": {"adults": 5}})", "axis \"adults\": expected a list"},
        BadStudy{"axis_empty", R"({"axes": {"adults": []}})", "axis \"adults\": expected a list of one value or more"},
        BadStudy{"axis_value_out_of_range", R"({"base": "office.json", "axes": {"adults": [5, 120]}})",
                 "axis \"adults\" value 2: field \"adults\": 120 is out of range 0 to 99"},
        BadStudy{"axis_floor_unreadable", R"({"axes": {"floor": ["floors/second.xsi", "floors/none.xsi"]}})",
                 "axis \"floor\" value 2: floor plan: cannot open"},
        BadStudy{"zip_of_unequal_axes", R"({"combine": "zip", "axes": {"adults": [1, 2], "children": [1, 2, 3]}})",
                 "\"zip\" takes axes of one length, but axis \"children\" has 3 values"},
        BadStudy{"unknown_combine", R"({"combine": "mix"})", "expected \"cross\" or \"zip\""},
        BadStudy{"seeds_malformed", R"({"seeds": {"from": 1}})", "expected {\"from\": N, \"count\": M}"},
        BadStudy{"seed_out_of_range", R"({"seeds": [1, 4294967296]})", "field \"seeds\"[1]: expected a seed"},
        BadStudy{
            "too_many",
            R"({"seeds": {"from": 0, "count": 1000}, "axes": {"adults": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99], "children": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]}})",
            "more than 1000000 variants; split it"},
        BadStudy{"strict_not_a_flag", R"({"strict": "yes"})", "field \"strict\": expected true or false"}),
    testing_support::CaseName());

TEST_F(StudyTest, VariantsCrossTheAxesFirstSlowestWithTheSeedsFastest) {
  const Study s = Good(R"({"base": "office.json", "axes": {"adults": [10, 20], "children": [0, 1, 2]},
                           "seeds": [7, 9], "set": {"recording": "avi", "recording_file": "runs\\o-{index}.avi"}})");
  // Two adult values times three child values times two seeds.
  ASSERT_EQ(s.variants, 12);
  std::vector<std::string> seen;
  for (int64_t i = 1; i <= s.variants; ++i) {
    const Variant v = VariantAt(s, i);
    ASSERT_TRUE(v.error.empty()) << v.error;
    seen.push_back(std::to_string(v.scenario.adults) + "/" + std::to_string(v.scenario.children) + "/" +
                   std::to_string(v.seed));
    EXPECT_EQ(v.scenario.pairs, 2);  // from the base
    EXPECT_EQ(v.scenario.recording, Recording::kAVI);
    // The backslash is doubled for two different reasons: the raw string above passes both
    // characters to JSON, which reads them as one, and this ordinary literal also holds one. The
    // two texts therefore agree.
    EXPECT_EQ(v.scenario.recordingFile, "runs\\o-" + IndexText(s, i) + ".avi");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"10/0/7", "10/0/9", "10/1/7", "10/1/9", "10/2/7", "10/2/9", "20/0/7",
                                            "20/0/9", "20/1/7", "20/1/9", "20/2/7", "20/2/9"}));
  // Counted from 0, variant 8 is 7: 7 mod 2 picks the second seed, the remaining 3 mod 3 picks the
  // first child value, and 1 is left for the second adult value. The seed is not among the values,
  // which hold the axes alone.
  EXPECT_EQ(VariantAt(s, 8).values, (std::vector<std::string>{"20", "0"}));
}

TEST_F(StudyTest, ZippedAxesGoTogetherAndFloorsAreTheStudysOwn) {
  const Study s = Good(R"({"combine": "zip", "seeds": {"from": 100, "count": 2},
                           "axes": {"floor": ["floors/second.xsi", "unchanged/floor.xsi"], "adults": [4, 8]}})");
  // Zipping makes two pairs, floor with adults, and each runs with seeds 100 and 101. Variants 1
  // and 2 share the first pair, 3 and 4 the second; crossing would have given 8.
  ASSERT_EQ(s.variants, 4);
  EXPECT_EQ(VariantAt(s, 1).scenario.floor, (m_dir.path() / "floors" / "second.xsi").string());
  EXPECT_EQ(VariantAt(s, 2).seed, 101u);
  EXPECT_EQ(VariantAt(s, 3).scenario.adults, 8);
  EXPECT_EQ(VariantAt(s, 3).scenario.floor, (m_dir.path() / "unchanged" / "floor.xsi").string());
  // Four variants use these floors, but the list has two entries and not one for each variant.
  EXPECT_EQ(FloorsOf(s).size(), 2u);
  EXPECT_EQ(IndexText(s, 3), "0003");
}

TEST_F(StudyTest, TheSameStudyGivesTheSameBytesWhateverTheJobs) {
  const Study s = Good(R"({"base": "office.json", "axes": {"adults": [1, 30]}, "seeds": {"from": 1, "count": 4}})");
  for (const auto& [out, jobs] : std::vector<std::pair<std::string, int>>{{"one", 1}, {"five", 5}}) {
    // Each run has an output folder of its own. In a shared one the second run would find finished
    // records and resume, and no bytes made with five jobs would be compared.
    const SweepOutcome outcome = RunSweep(s, Options(out, jobs));
    ASSERT_TRUE(outcome.ok) << Describe(outcome.failure);
    EXPECT_EQ(outcome.written, 8);
  }
  // The manifests name their folders; their rows are alike.
  EXPECT_EQ(ReadFile(m_dir.path() / "one" / kManifestCsvName), ReadFile(m_dir.path() / "five" / kManifestCsvName));
  EXPECT_EQ(Manifest("one")["rows"], Manifest("five")["rows"]);
  // The first variant, the last one and the last with 1 adult stand for the eight.
  for (const char* variant : {"0001", "0004", "0008"}) {
    EXPECT_TRUE(TreeSnapshot(m_dir.path() / "one" / variant / "bProj") ==
                TreeSnapshot(m_dir.path() / "five" / variant / "bProj"))
        << variant;
    EXPECT_EQ(ReadFile(m_dir.path() / "one" / variant / kVariantScenarioName),
              ReadFile(m_dir.path() / "five" / variant / kVariantScenarioName));
  }
  // The templates are used where they are: nothing of them is copied beside the projects.
  EXPECT_FALSE(fs::exists(m_dir.path() / "one" / "0001" / "unchanged"));
  // Rows are in variant order, so index 5 is folder 0006. Adults 1 takes seeds 1 to 4 in folders
  // 0001 to 0004, and adults 30 starts again at seed 1 in 0005, which gives 0006 seed 2.
  const nlohmann::json row = Manifest("one")["rows"][5];
  EXPECT_EQ(row["folder"], "0006");
  EXPECT_EQ(row["values"]["adults"], 30);
  EXPECT_EQ(row["seed"], 2);
  EXPECT_EQ(row["status"], "written");
  // 2 pairs count as 4 people, and 30 adults make 34.
  EXPECT_EQ(row["people"], 34);
  EXPECT_TRUE(row["farthest_walk_m"].is_number());
  EXPECT_EQ(row["tree_sha256"],
            nlohmann::json::parse(ReadFile(m_dir.path() / "one" / "0006" / kRunRecordName))["tree_sha256"]);
}

TEST_F(StudyTest, AnInterruptedSweepResumesWhereItStopped) {
  const Study s = Good(R"({"base": "office.json", "seeds": {"from": 1, "count": 5}})");
  ASSERT_TRUE(RunSweep(s, Options("runs")).ok);
  const std::string manifest = ReadFile(m_dir.path() / "runs" / kManifestCsvName);
  // One variant never written, one whose run died half-way (its record says so).
  fs::remove_all(m_dir.path() / "runs" / "0002");
  const fs::path record = m_dir.path() / "runs" / "0004" / kRunRecordName;
  std::string text = ReadFile(record);
  // The searched text is exactly 16 characters long. If the record were ever spaced differently,
  // find would return npos and replace would throw, so the test cannot pass on an unchanged
  // record.
  text.replace(text.find("\"complete\": true"), 16, "\"complete\": false");
  WriteFile(record, text);
  const SweepOutcome again = RunSweep(s, Options("runs"));
  ASSERT_TRUE(again.ok);
  // The removed 0002 and the half-finished 0004 are written again; 0001, 0003 and 0005 are taken
  // from their records.
  EXPECT_EQ(again.written, 2);
  EXPECT_EQ(again.resumed, 3);
  // Equal bytes mean that the CSV does not show which variants were resumed and which were written
  // by the second run.
  EXPECT_EQ(ReadFile(m_dir.path() / "runs" / kManifestCsvName), manifest);
  // A study changed since is written anew where its variants changed.
  const Study changed = Good(R"({"base": "office.json", "seeds": [1, 2, 3, 4, 6]})");
  const SweepOutcome third = RunSweep(changed, Options("runs"));
  // Only the fifth seed differs, 6 in place of 5. The other four resume although the study now
  // spells its seeds as a list and not as a range, so what counts is the variant and not the
  // study's text.
  EXPECT_EQ(third.written, 1);
  EXPECT_EQ(third.resumed, 4);
}

TEST_F(StudyTest, UnderStrictAVariantTheChecksRefuseIsListedAndTheOthersWritten) {
  // One value of this axis is itself a list of exits, hence the third level of brackets: the first
  // value has two exits, the second has one.
  const Study s = Good(R"({"base": "office.json", "axes": {"exits": [[[0, 65], [-56, 0]], [[12.3, -40.5]]]}})");
  SweepOptions options = Options("runs");
  options.strict = true;
  const SweepOutcome outcome = RunSweep(s, options);
  // A refusal is a result of its own and does not make the sweep fail; it is counted apart from
  // the written and the failed.
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.written, 1);
  EXPECT_EQ(outcome.refused, 1);
  const nlohmann::json rows = Manifest("runs")["rows"];
  EXPECT_EQ(rows[0]["status"], "written");
  EXPECT_EQ(rows[1]["status"], "refused");
  EXPECT_TRUE(rows[1]["tree_sha256"].is_null());
  ASSERT_FALSE(rows[1]["checks"].empty());
  EXPECT_FALSE(fs::exists(m_dir.path() / "runs" / "0002" / "bProj"));
  // A second run takes the refusal for finished.
  EXPECT_EQ(RunSweep(s, options).resumed, 2);
}

TEST_F(StudyTest, AVariantThatCannotBeWrittenIsReportedAndTheOthersGoOn) {
  const Study s = Good(R"({"base": "office.json", "seeds": {"from": 1, "count": 3}})");
  fs::create_directories(m_dir.path() / "runs");
  // A plain file under the folder's name keeps the folder from being made, which makes this one
  // variant fail without touching its neighbours.
  WriteFile(m_dir.path() / "runs" / "0002", "a file where the variant's folder belongs");
  const SweepOutcome outcome = RunSweep(s, Options("runs"));
  // ok stays true when single variants fail, so a caller has to look at failed and failures as
  // well.
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.written, 2);
  EXPECT_EQ(outcome.failed, 1);
  ASSERT_EQ(outcome.failures.size(), 1u);
  EXPECT_EQ(outcome.failures[0].rfind("0002: cannot ", 0), 0u) << outcome.failures[0];
  const nlohmann::json rows = Manifest("runs")["rows"];
  EXPECT_EQ(rows[1]["status"], "failed");
  EXPECT_NE(rows[1]["error"].get<std::string>().find("0002"), std::string::npos) << rows[1];
  EXPECT_EQ(rows[2]["status"], "written");
}

TEST_F(StudyTest, ListedCommandLinesWriteWhatTheSweepWouldAndItsManifestFollows) {
  const Study s = Good(R"({"base": "office.json", "axes": {"adults": [3, 6]}})");
  SweepOptions options = Options("runs");
  options.list = true;
  std::vector<std::string> lines;
  // The callback stores lines by reference, and the indexes used below rely on their coming in
  // variant order.
  options.command = [&lines](const std::string& line) { lines.push_back(line); };
  ASSERT_TRUE(RunSweep(s, options).ok);
  ASSERT_EQ(lines.size(), 2u);
  const fs::path folder = m_dir.path() / "runs" / "0002";
  EXPECT_NE(lines[1].find(" generate "), std::string::npos);
  EXPECT_NE(lines[1].find((folder / kVariantScenarioName).string()), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("--workdir " + folder.string()), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("--templates " + (m_dir.path() / "unchanged").string()), std::string::npos) << lines[1];
  // Listing still writes each variant's scenario file, because the listed command names it as its
  // input. The project and the manifest are not made at this point.
  EXPECT_TRUE(fs::exists(folder / kVariantScenarioName));
  EXPECT_FALSE(fs::exists(folder / "bProj"));
  EXPECT_FALSE(fs::exists(m_dir.path() / "runs" / kManifestJsonName));
}

}  // namespace
