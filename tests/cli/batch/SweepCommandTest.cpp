// egressa-batch sweep, in-process: the command line refused with the mend, a bad study writing
// nothing, the summary line and exit statuses, progress, and the listed command lines run as a
// scheduler would run them, after which a sweep finds every variant finished and writes the manifest.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "batch/BatchCommands.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// Like a plain run's result, with the progress lines added in the order in which they were
// reported.
struct SweepRun {
  int status = -1;
  std::string out, err;
  std::vector<std::string> progress;
};

// args is the complete command line including the command's name, because the tests run both
// "sweep" and "generate" through it.
SweepRun Batch(const std::vector<std::string>& args, const std::string& start, bool withProgress = false) {
  std::ostringstream out, err;
  BatchEnvironment environment;
  environment.startFolder = start;
  RecordingLauncher launcher;
  environment.launcher = &launcher;
  SweepRun run;
  if (withProgress) {
    // The callback writes into run by reference, so it may be called only while this function is
    // active; the environment that holds it ends here too. The " (last)" suffix turns the flag
    // into text that a test can search for.
    environment.progress = [&run](const std::string& line, bool last) {
      run.progress.push_back(line + (last ? " (last)" : ""));
    };
  }
  run.status = RunBatch(args, out, err, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Gives each test a fresh folder with the templates, a base scenario and a study over it.
class SweepCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_dir.path());
    WriteFile(m_dir.path() / "office.json", R"({"pairs": 2, "adults": 3, "exits": [[0, 65], [-56, 0]]})");
    // Two values of adults times two seeds make the 4 variants that the tests below count on.
    WriteFile(m_dir.path() / "study.json", R"({"base": "office.json", "axes": {"adults": [3, 6]}, "seeds": [1, 2]})");
  }
  TempDir m_dir;
};

// A refused sweep line: args leaves out the word "sweep", which the test puts in front, and
// message is a part of what stderr must say.
struct BadLine {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};
// Lets GoogleTest print a failing case by its name instead of its raw bytes.
void PrintTo(const BadLine& c, std::ostream* out) { *out << c.name; }
class BadSweepLineTest : public SweepCommandTest, public testing::WithParamInterface<BadLine> {};

TEST_P(BadSweepLineTest, IsRefusedAndWritesNothing) {
  std::vector<std::string> args{"sweep"};
  args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
  const SweepRun run = Batch(args, m_dir.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  // A refusal must come before the output folder is made, so that a mistyped line leaves no empty
  // runs folder behind.
  EXPECT_FALSE(fs::exists(m_dir.path() / "runs"));
}

// bad_study hands over the base scenario as if it were a study, so its first field, "pairs", is
// the unknown one. jobs_zero also covers the --option=value spelling, while jobs_not_a_number uses
// two separate words.
INSTANTIATE_TEST_SUITE_P(
    Bad, BadSweepLineTest,
    testing::Values(
        BadLine{"no_out", {"study.json"}, "sweep needs --out DIR"},
        BadLine{"two_studies", {"study.json", "office.json", "--out", "runs"}, "sweep takes one study file, got 2"},
        BadLine{"jobs_not_a_number", {"study.json", "--out", "runs", "--jobs", "many"}, "--jobs takes a number"},
        BadLine{"jobs_zero", {"study.json", "--out", "runs", "--jobs=0"}, "from 1 to 256"},
        BadLine{"unknown_option", {"study.json", "--out", "runs", "--fast"}, "unknown option '--fast' for sweep"},
        BadLine{"missing_study", {"none.json", "--out", "runs"}, "cannot read study file none.json"},
        BadLine{"bad_study", {"office.json", "--out", "runs"}, "office.json: unknown field \"pairs\""},
        BadLine{"no_templates",
                {"study.json", "--out", "runs", "--templates", "nowhere"},
                "(give the templates with --templates)"},
        BadLine{"out_in_no_folder", {"study.json", "--out", "no/such/runs"}, "cannot open"}),
    testing_support::CaseName());

TEST_F(SweepCommandTest, WritesEveryVariantSaysSoAndShowsProgress) {
  const SweepRun run = Batch({"sweep", "study.json", "--out", "runs", "--jobs", "3"}, m_dir.str(), true);
  ASSERT_EQ(run.status, 0) << run.err;
  // The expected text ends at the opening parenthesis, because what stands between it and the job
  // count is not fixed by the test; the job count is checked on its own below.
  EXPECT_NE(run.out.find("Sweep of 4 variants in " + (m_dir.path() / "runs").string() +
                         ": 4 written, 0 finished before, 0 refused by their checks, 0 failed ("),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("3 jobs)"), std::string::npos) << run.out;
  ASSERT_FALSE(run.progress.empty());
  // Only the start of the final line is compared, and the next check asks that this same line
  // carried the last flag.
  EXPECT_EQ(run.progress.back().rfind("sweep: 4 / 4 variants", 0), 0u) << run.progress.back();
  EXPECT_NE(run.progress.back().find("(last)"), std::string::npos);
  const std::string csv = ReadFile(m_dir.path() / "runs" / "manifest.csv");
  EXPECT_EQ(csv.rfind("index,folder,adults,seed,status,tree_sha256,", 0), 0u) << csv;
  // The fourth row joins the last value of each list, adults 6 with seed 2, and its folder is the
  // index padded to four digits. The leading "\r\n" pins the match to the start of a row and fixes
  // the line ending.
  EXPECT_NE(csv.find("\r\n4,0004,6,2,written,"), std::string::npos) << csv;
}

TEST_F(SweepCommandTest, UnderStrictARefusedVariantExitsTwoAfterTheOthers) {
  // The axis has two values, each a whole list of exits: the first holds two exits, the second a
  // single exit away from the floor's edge. So there are two variants, and the checks refuse one
  // of them.
  WriteFile(
      m_dir.path() / "lonely.json",
      R"({"base": "office.json", "set": {"scatter": "floor"}, "axes": {"exits": [[[0, 65], [-56, 0]], [[12.3, -40.5]]]}})");
  const SweepRun run = Batch({"sweep", "lonely.json", "--out", "runs", "--strict"}, m_dir.str());
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.out.find("1 written, 0 finished before, 1 refused by their checks"), std::string::npos) << run.out;
  // The accepted variant's project must be there although the command as a whole exits 2.
  EXPECT_TRUE(fs::exists(m_dir.path() / "runs" / "0001" / "bProj"));
}

// The command lines split as the system's shell splits them (POSIX single quotes; on Windows
// double quotes), for the in-process run.
std::vector<std::string> Words(const std::string& line) {
#ifdef _WIN32
  constexpr char kQuote = '"';
#else
  constexpr char kQuote = '\'';
#endif
  std::vector<std::string> words;
  std::string word;
  // any says that a word has begun, even an empty one: a pair of quotes yields an empty word,
  // while a run of blanks yields none. For example, a, two blanks and 'b c' give the words "a" and
  // "b c".
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == kQuote) {
      // A quote only switches the mode and is dropped, so quoted and bare parts that touch join
      // into one word. A backslash gets no special treatment, which keeps Windows paths whole.
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  // The last word has no blank after it to push it, so it is added here.
  if (any) words.push_back(word);
  return words;
}

TEST_F(SweepCommandTest, ListedCommandLinesRunByAnotherWriteTheVariantsAndASweepFindsThemFinished) {
  // A folder name a shell must be told is one word.
  fs::create_directories(m_dir.path() / "my studies");
  const SweepRun listed = Batch({"sweep", "study.json", "--out", "my studies/runs", "--list"}, m_dir.str());
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::istringstream lines(listed.out);
  int count = 0;
  // The counter moves only after a line has passed its checks, since a failed ASSERT leaves the
  // test at once.
  for (std::string line; std::getline(lines, line); ++count) {
    std::vector<std::string> words = Words(line);
    ASSERT_GE(words.size(), 2u) << line;
    ASSERT_EQ(words[1], "generate") << line;
    // RunBatch takes its arguments without the program's name, so the first word of the shell line
    // has to go. The size check above makes sure that there are two words to look at.
    words.erase(words.begin());  // the program
    // Every line runs from the same start folder as the sweep that listed it, as a relative path
    // in it would require.
    const SweepRun one = Batch(words, m_dir.str());
    EXPECT_EQ(one.status, 0) << line << "\n" << one.err;
  }
  EXPECT_EQ(count, 4);
  const SweepRun after = Batch({"sweep", "study.json", "--out", "my studies/runs"}, m_dir.str());
  ASSERT_EQ(after.status, 0) << after.err;
  // The lines were run one by one outside any sweep, so finding all 4 finished shows that a
  // variant is recognised by what it left on disk.
  EXPECT_NE(after.out.find("0 written, 4 finished before"), std::string::npos) << after.out;
  const nlohmann::json manifest =
      nlohmann::json::parse(ReadFile(m_dir.path() / "my studies" / "runs" / "manifest.json"));
  // The rows tell the state of the variant, not what this last sweep did: it wrote 0 of them, and
  // each row still says "written".
  for (const auto& row : manifest["rows"]) EXPECT_EQ(row["status"], "written") << row;
}

}  // namespace
