// The egressa-batch program itself, run as a child process: exit statuses, stdout and stderr.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::WriteFile;

// Wraps a string in single quotes so the shell takes it as one literal word. A single quote can't
// be escaped inside single quotes, so each one closes the quoting, adds an escaped quote and
// reopens it: it's becomes 'it'\''s'. An empty string becomes '', which still counts as an
// argument.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct Result {
  // Stays -1 unless the shell exited normally, so it can't match any status the tests expect.
  int status = -1;
  std::string out;
  std::string err;
};

// Runs the program in `dir` with `args`, no standard input.
Result RunProgram(const fs::path& dir, const std::vector<std::string>& args) {
  // The && keeps the program from running in the wrong folder when cd fails. Relative names in
  // `args` resolve against `dir`, and so would the redirection paths below if `dir` were relative,
  // because the shell opens them after the cd.
  std::string command = "cd " + Quote(dir.string()) + " && " + Quote(EGRESSA_BATCH_EXE);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " </dev/null >" + Quote((dir / "stdout.txt").string()) + " 2>" + Quote((dir / "stderr.txt").string());
  Result r;
  int raw = std::system(command.c_str());
  // std::system returns a wait status, not an exit code, so it has to be decoded before it is
  // compared with 0, 1 or 2.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  r.out = ReadFile(dir / "stdout.txt");
  r.err = ReadFile(dir / "stderr.txt");
  // The captures sit in the folder under test; they are removed once read, so that it keeps only
  // what the program and the test put there.
  fs::remove(dir / "stdout.txt");
  fs::remove(dir / "stderr.txt");
  return r;
}

TEST(BatchProgram, GeneratesAnExampleInTheCurrentDirectory) {
  TempDir temp;
  MakeWorkDir(temp.path());
  Result r = RunProgram(temp.path(), {"generate", (SourceDir() / "examples" / "two-exits-many-groups.json").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  // The example's 40 groups on a grid stand partly outside the default floor: the checks say so.
  EXPECT_NE(r.err.find("egressa-batch: warning: "), std::string::npos) << r.err;
  // Warnings are compatible with status 0, but a "cannot" message is not.
  EXPECT_EQ(r.err.find("egressa-batch: cannot"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "Project written to " + (temp.path() / "bProj").string() +
                       "\npeople 396, clusters 39, non-clustered 6, exits 2, groups 40, recording none\n"
                       "templates: " +
                       (temp.path() / "unchanged").string() + " (the work folder's)\n");
  EXPECT_TRUE(fs::is_regular_file(temp.path() / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"));
}

TEST(BatchProgram, BadScenarioExitsTwoWithTheMessageOnStderr) {
  TempDir temp;
  MakeWorkDir(temp.path());
  WriteFile(temp.path() / "s.json", "{\n  \"pairs\": 5\n  \"adults\": 1\n}\n");
  Result r = RunProgram(temp.path(), {"generate", "s.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // rfind with position 0 can match only at the start, so this is a prefix test; find elsewhere
  // accepts the text anywhere.
  EXPECT_EQ(r.err.rfind("egressa-batch: s.json: invalid JSON at line 3, column 10: ", 0), 0u) << r.err;
  EXPECT_FALSE(fs::exists(temp.path() / "bProj"));
}

// 60,000 levels of nesting in 120 KB: refused as bad input before anything describes the value
// (describing it recursively would overflow the stack).
TEST(BatchProgram, DeeplyNestedScenarioExitsTwo) {
  TempDir temp;
  MakeWorkDir(temp.path());
  WriteFile(temp.path() / "deep.json", "{\"exits\": " + std::string(60000, '[') + std::string(60000, ']') + "}");
  Result r = RunProgram(temp.path(), {"generate", "deep.json"});
  EXPECT_EQ(r.status, 2);
  // The text before the brackets takes 10 columns, so the 64th bracket is at column 74. With the
  // enclosing object counted as level one, that bracket opens level 65, the first beyond the
  // limit.
  EXPECT_NE(r.err.find("deep.json: invalid JSON at line 1, column 74: nested deeper than 64 levels"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(temp.path() / "bProj"));
}

TEST(BatchProgram, WriterFailureExitsOne) {
  TempDir temp;
  MakeWorkDir(temp.path());
  // A regular file occupies the name of the project folder, so the directory can't be created. The
  // scenario itself is accepted, hence status 1 rather than the 2 given for bad input.
  WriteFile(temp.path() / "bProj", "");
  WriteFile(temp.path() / "s.json", "{}");
  Result r = RunProgram(temp.path(), {"generate", "s.json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("egressa-batch: cannot create directory bProj: "), std::string::npos) << r.err;
}

TEST(BatchProgram, InspectHelpVersionAndUsage) {
  TempDir temp;
  MakeWorkDir(temp.path());
  Result r = RunProgram(temp.path(), {"inspect", "unchanged/floor.xsi"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"path\":\"unchanged/floor.xsi\",\"vertices\":36,\"extent\":65,", 0), 0u) << r.out;

  r = RunProgram(temp.path(), {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("egressa-batch generate SCENARIO.json"), std::string::npos);

  r = RunProgram(temp.path(), {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("egressa-batch ", 0), 0u);

  // Running without arguments is a usage error: status 2, nothing on stdout, and a pointer to
  // --help on stderr.
  r = RunProgram(temp.path(), {});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--help"), std::string::npos);
}

// `-o /dev/stdout` puts the floor on standard output, and only the floor: the report goes to
// standard error. Standard output a file or a pipe, the floor is the same bytes a file gets.
TEST(BatchProgram, TheFloorGoesToStandardOutputWhenAsked) {
  TempDir temp;
  const fs::path floor = SourceDir() / "unchanged" / "floor.xsi";
  Result toFile = RunProgram(temp.path(), {"floor", "fix", floor.string(), "-o", "fixed.xsi", "--centre"});
  ASSERT_EQ(toFile.status, 0) << toFile.err;
  const std::string expected = ReadFile(temp.path() / "fixed.xsi");
  // Without this, two empty outputs would compare equal and the checks below would prove nothing.
  ASSERT_FALSE(expected.empty());
  const Result toStdout = RunProgram(temp.path(), {"floor", "fix", floor.string(), "-o", "/dev/stdout", "--centre"});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, expected);
  EXPECT_EQ(toStdout.err.rfind("Floor written to /dev/stdout: ", 0), 0u) << toStdout.err;

  // RunProgram captures stdout in a regular file, so the pipe case needs its own command line.
  const std::string piped = (temp.path() / "piped.xsi").string();
  const std::string command = Quote(EGRESSA_BATCH_EXE) + " floor fix " + Quote(floor.string()) +
                              " -o /dev/stdout --centre 2>/dev/null | cat >" + Quote(piped);
  // A pipeline's status is that of its last command, here cat. A failure of the program itself
  // shows up only in the byte comparison that follows.
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadFile(piped), expected);
}

TEST(BatchProgram, OutputThatCannotBeWrittenIsAFailure) {
  // Every write to /dev/full fails with "no space left on device"; systems without that device
  // skip the test.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir temp;
  const std::string err = (temp.path() / "stderr.txt").string();
  // --version normally exits 0, so status 1 here comes from the failed output alone. stderr goes
  // to a real file so that the message can still be read.
  int raw = std::system((Quote(EGRESSA_BATCH_EXE) + " --version >/dev/full 2>" + Quote(err)).c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(ReadFile(err).find("cannot write to standard output"), std::string::npos);
}

}  // namespace
