// The run record through the command procedure: beside bProj, never in it; what it states, read
// back; marked unfinished when the tree could not be written; whose project it describes, so the
// front ends can say (or ask) before replacing another scenario's; its time.
#include "scenario/RunRecord.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "platform/Paths.h"
#include "project/Sha256.h"
#include "project/TreeHash.h"
#include "scenario/ScenarioCommand.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;

// Gives each test its own temporary work folder with templates and one scenario to write. Run
// sends a scenario through the command and Record parses what that left on disk, so a test can run
// twice in the same folder and see what the second run replaced.
class RunRecordTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_work);
    m_place.folder = m_work.string();
    m_place.templates = (m_work / "unchanged").string();
    m_folder = RealFileSystemAt(m_place.folder);
    // 2 pairs are 4 people, so with 3 adults and 4 children there are 11. No groups are set, so
    // all of them are scattered on the floor.
    m_scenario.pairs = 2;
    m_scenario.adults = 3;
    m_scenario.children = 4;
    m_scenario.scatter = Scatter::kFloor;
    m_scenario.seed = 77;
    m_scenario.exits = {{12.3f, -40.5f}};
  }

  // The recording goes in as the command's own argument and s keeps its value, so a comparison
  // with the record has to set kAVI itself. Without a folder the real one is used; the failure
  // tests pass one that refuses a file.
  CommandOutcome Run(const Scenario& s, const ScenarioSource& source, FileSystem* folder = nullptr) {
    CommandOptions options(AfterWriting::kStop);
    options.source = source;
    return RunScenarioCommand(s, Recording::kAVI, m_place, folder ? *folder : *m_folder, m_launcher, options);
  }
  nlohmann::json Record() const { return nlohmann::json::parse(ReadFile(m_work / kRunRecordName)); }

  testing_support::TempDir m_temp{"egressa-record"};
  // Initialised from m_temp, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path m_work = m_temp.path();
  WorkPlace m_place;
  std::unique_ptr<FileSystem> m_folder;
  Scenario m_scenario;
  RecordingLauncher m_launcher;
};

TEST_F(RunRecordTest, StandsBesideTheProjectAndStatesWhatItWasWrittenFrom) {
  // A made-up hash of 64 letters c: finding it again in the record shows that the source's hash is
  // passed through, not computed from a file.
  const ScenarioSource source{"/plans/office.json", std::string(64, 'c'), false};
  const CommandOutcome outcome = Run(m_scenario, source);
  ASSERT_TRUE(outcome.ProjectWritten());
  EXPECT_FALSE(fs::exists(m_work / "bProj" / kRunRecordName));
  const std::string text = ReadFile(m_work / kRunRecordName);
  // The first LF must sit right after the CR of the first CR LF pair. A bare LF earlier in the
  // text would make the two positions differ.
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1) << "CR LF line ends";
  const nlohmann::json record = Record();
  EXPECT_EQ(record["record"], "Egressa run record");
  EXPECT_EQ(record["complete"], true);
  EXPECT_EQ(record["tree_sha256"], outcome.treeSha256);
  // Hashes the tree again from disk, so the outcome's value is checked against the files that were
  // really written.
  EXPECT_EQ(outcome.treeSha256, HashProjectTree(*m_folder).sha256);
  EXPECT_EQ(record["scenario_file"]["path"], "/plans/office.json");
  EXPECT_EQ(record["scenario_file"]["sha256"], std::string(64, 'c'));
  EXPECT_EQ(record["scenario_file"]["unsaved_changes"], false);
  // The scenario as written: the command's recording, every field.
  EXPECT_EQ(record["scenario"]["recording"], "avi");
  EXPECT_EQ(record["scenario"]["pairs"], 2);
  // The exit is held as the float 12.3f, which widened to double is about 12.30000019. Equality
  // with 12.3 therefore needs the short decimal in the record.
  EXPECT_EQ(record["scenario"]["exits"][0][0].get<double>(), 12.3);
  EXPECT_EQ(record["floor"]["path"], paths::ResolveAgainst(m_place.templates, "floor.xsi"));
  EXPECT_EQ(record["floor"]["default"], true);
  EXPECT_EQ(record["floor"]["sha256"], Sha256Hex(ReadFile(m_work / "unchanged" / "floor.xsi")));
  EXPECT_EQ(record["floor"]["extent"], 65);
  // The seed and the points it gave: the people no group takes, all 11 of them.
  EXPECT_EQ(record["seed"], 77);
  ASSERT_EQ(record["scattered"].size(), 11u);
  EXPECT_EQ(record["people"]["total"], 11);
  ASSERT_FALSE(outcome.warnings.empty());
  EXPECT_EQ(record["checks"], outcome.warnings);
  EXPECT_EQ(record["program"].get<std::string>().rfind("Egressa ", 0), 0u);

  // Read back, it names the same.
  const RunRecordRead read = ReadRunRecord(*m_folder);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.treeSha256, outcome.treeSha256);
  EXPECT_EQ(read.source.file, "/plans/office.json");
  ASSERT_TRUE(read.hasScenario);
  // The command recorded kAVI while m_scenario was left alone, so the expected copy takes that
  // value before the whole scenarios are compared.
  Scenario written = m_scenario;
  written.recording = Recording::kAVI;
  EXPECT_TRUE(read.scenario == written);
}

TEST_F(RunRecordTest, ATreeThatCouldNotBeWrittenLeavesARecordThatSaysSo) {
  // A complete run comes first, so a finished record with a hash already stands there. The refused
  // run must replace it, or the old one would vouch for a half-written tree.
  ASSERT_TRUE(Run(m_scenario, {"/plans/a.json", "", false}).ProjectWritten());
  RefusingFileSystem refusing(RealFileSystemAt(m_place.folder));
  refusing.Refuse("startup.pc");
  const CommandOutcome outcome = Run(m_scenario, {"/plans/b.json", "", false}, &refusing);
  EXPECT_EQ(outcome.status, CommandStatus::kWriteFailed);
  const nlohmann::json record = Record();
  EXPECT_EQ(record["complete"], false);
  EXPECT_TRUE(record["tree_sha256"].is_null());
  EXPECT_EQ(record["scenario_file"]["path"], "/plans/b.json");
}

TEST_F(RunRecordTest, ARecordThatCannotBeWrittenFailsTheRun) {
  RefusingFileSystem refusing(RealFileSystemAt(m_place.folder));
  // Only the record is refused here, yet the status must be the same kWriteFailed as for a project
  // file.
  refusing.Refuse(kRunRecordName);
  const CommandOutcome outcome = Run(m_scenario, {}, &refusing);
  EXPECT_EQ(outcome.status, CommandStatus::kWriteFailed);
  ASSERT_FALSE(outcome.failures.empty());
  EXPECT_EQ(Describe(outcome.failures.front()).rfind(std::string("cannot create ") + kRunRecordName, 0), 0u)
      << Describe(outcome.failures.front());
}

// Whose project the record describes, for the second run in the same folder.
struct OwnerCase {
  const char* name;
  // An empty source, {}, stands for a scenario that was never saved.
  ScenarioSource first, second;
  bool changeCounts;   // the second run writes other head counts
  bool removeProject;  // bProj is removed by hand between the runs (its record stays)
  const char* said;    // a part of what is said; empty: nothing is said
};
void PrintTo(const OwnerCase& c, std::ostream* out) { *out << c.name; }
class ProjectOwnerTest : public RunRecordTest, public testing::WithParamInterface<OwnerCase> {};

TEST_P(ProjectOwnerTest, TheOtherScenarioIsNamedWithItsTime) {
  const OwnerCase& c = GetParam();
  ASSERT_TRUE(Run(m_scenario, c.first).ProjectWritten());
  if (c.removeProject) fs::remove_all(m_work / "bProj");
  Scenario second = m_scenario;
  if (c.changeCounts) second.adults = 9;
  // Has to be asked before the second run, which writes its own record over the first. The outcome
  // must then carry the same words.
  const std::string before = OtherScenariosProject(ReadRunRecord(*m_folder), second, c.second);
  const CommandOutcome outcome = Run(second, c.second);
  ASSERT_TRUE(outcome.ProjectWritten());
  EXPECT_EQ(outcome.replacedOther, before);
  if (*c.said == '\0') {
    EXPECT_EQ(outcome.replacedOther, "");
  } else {
    EXPECT_NE(outcome.replacedOther.find(c.said), std::string::npos) << outcome.replacedOther;
    EXPECT_NE(outcome.replacedOther.find(" UTC"), std::string::npos) << outcome.replacedOther;
  }
}

// With a file on both sides the path decides: same_file says nothing although the adults go from 3
// to 9 and the second source has unsaved changes. Without a file on either side the values decide,
// so the same change is reported there. Removing bProj silences the message even though the record
// still names a.json.
INSTANTIATE_TEST_SUITE_P(
    Owners, ProjectOwnerTest,
    testing::Values(
        OwnerCase{"same_file", {"/plans/a.json", "", false}, {"/plans/a.json", "", true}, true, false, ""},
        OwnerCase{"other_file",
                  {"/plans/a.json", "", false},
                  {"/plans/b.json", "", false},
                  false,
                  false,
                  "written from the scenario /plans/a.json on "},
        OwnerCase{"file_then_none", {"/plans/a.json", "", false}, {}, false, false, "the scenario /plans/a.json"},
        OwnerCase{"never_saved_same_values", {}, {}, false, false, ""},
        OwnerCase{"never_saved_other_values", {}, {}, true, false, "written from a scenario that was never saved on "},
        OwnerCase{
            "project_removed_by_hand", {"/plans/a.json", "", false}, {"/plans/b.json", "", false}, false, true, ""}),
    testing_support::CaseName());

TEST(RecordTime, IsUtcOrTheSourceDateEpoch) {
#ifdef _WIN32
  _putenv_s("SOURCE_DATE_EPOCH", "1797400800");
#else
  setenv("SOURCE_DATE_EPOCH", "1797400800", 1);
#endif
  // 1797400800 / 86400 = 20803.25 days, and the quarter day is the 06:00. ShownTime drops the
  // seconds.
  EXPECT_EQ(RecordTime(), "2026-12-16T06:00:00Z");
  EXPECT_EQ(ShownTime(RecordTime()), "2026-12-16 06:00 UTC");
#ifdef _WIN32
  // On Windows an empty value removes the variable. It has to go before the next call, which is
  // meant to read the clock, and it would otherwise stay set for later tests in this process.
  _putenv_s("SOURCE_DATE_EPOCH", "");
#else
  unsetenv("SOURCE_DATE_EPOCH");
#endif
  const std::string now = RecordTime();
  // The clock's value can't be known, so only the shape is checked: 10 characters of date, T, 8 of
  // time and Z make 20.
  ASSERT_EQ(now.size(), 20u);
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now.back(), 'Z');
}

}  // namespace
