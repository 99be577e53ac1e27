// egressa-batch generate and the run record: the record beside the project, --print-hash printing
// the tree hash alone (the digest of the documentation's shell line), and the project of another
// scenario replaced with a line that says whose it was.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "TestDoubles.h"
#include "batch/BatchCommands.h"
#include "project/TreeHash.h"
#include "scenario/RunRecord.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;

// Holds what one in-process run left behind. status starts at -1, which none of the checks
// expects, so a run that never set it cannot pass for a success.
struct BatchRun {
  int status = -1;
  std::string out, err;
};

// Puts "generate" in front of args and hands the whole line to RunBatch, with string streams
// standing where the console would be. The launcher lives on this stack frame and the environment
// only points at it, so the environment must not outlive the call.
BatchRun Generate(const std::vector<std::string>& args, const std::string& start) {
  std::ostringstream out, err;
  BatchEnvironment environment;
  environment.startFolder = start;
  RecordingLauncher launcher;
  environment.launcher = &launcher;
  std::vector<std::string> line{"generate"};
  line.insert(line.end(), args.begin(), args.end());
  BatchRun run;
  run.status = RunBatch(line, out, err, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

TEST(BatchRunRecord, PrintHashPrintsTheTreeHashAloneAndTheRecordHoldsIt) {
  TempDir dir;
  testing_support::MakeWorkDir(dir.path());
  fs::copy(SourceDir() / "examples" / "scatter-on-floor.json", dir.path() / "office.json");
  const BatchRun run = Generate({"office.json", "--print-hash"}, dir.str());
  ASSERT_EQ(run.status, 0) << run.err;
  // 64 hex digits and one line end make 65 characters, so a summary line or any other text on
  // stdout would break the count.
  ASSERT_EQ(run.out.size(), 65u) << run.out;
  EXPECT_EQ(run.out.back(), '\n');
  const std::string hash = run.out.substr(0, 64);
  // The hash is computed again from the project on disk, so the printed value is tied to the files
  // themselves and not only to the record that repeats it.
  EXPECT_EQ(hash, HashProjectTree(*RealFileSystemAt(dir.str())).sha256);
  const nlohmann::json record = nlohmann::json::parse(ReadFile(dir.path() / kRunRecordName));
  EXPECT_EQ(record["tree_sha256"], hash);
  // The command line said only "office.json"; the record must hold the path resolved against the
  // start folder.
  EXPECT_EQ(record["scenario_file"]["path"], (dir.path() / "office.json").string());
  EXPECT_EQ(record["scenario_file"]["sha256"].get<std::string>().size(), 64u);
  // The same scenario again writes the same tree, and nothing is said about replacing it.
  const BatchRun again = Generate({"office.json", "--print-hash"}, dir.str());
  // Equal output means an equal hash, so nothing that changes between two runs may enter the
  // hashed tree.
  EXPECT_EQ(again.out, run.out);
  EXPECT_EQ(again.err.find("replaced"), std::string::npos) << again.err;
}

TEST(BatchRunRecord, AnotherScenariosProjectIsReplacedAndSaidSo) {
  TempDir dir;
  testing_support::MakeWorkDir(dir.path());
  fs::copy(SourceDir() / "examples" / "scatter-on-floor.json", dir.path() / "a.json");
  fs::copy(SourceDir() / "examples" / "run-behavior.json", dir.path() / "b.json");
  // The first run has to succeed, or there would be no project of a.json for the second one to
  // replace.
  ASSERT_EQ(Generate({"a.json"}, dir.str()).status, 0);
  const BatchRun run = Generate({"b.json"}, dir.str());
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected text stops after " on "; what follows in the message is left unchecked. The old
  // scenario's path can only come from what the first run left on disk, since the second command
  // line names b.json alone.
  const std::string said = "egressa-batch: replaced the project in " + (dir.path() / "bProj").string() +
                           ", written from the scenario " + (dir.path() / "a.json").string() + " on ";
  EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
  // After the replacement the record must name the new scenario, or a third run would blame the
  // wrong one.
  EXPECT_EQ(nlohmann::json::parse(ReadFile(dir.path() / kRunRecordName))["scenario_file"]["path"],
            (dir.path() / "b.json").string());
}

}  // namespace
