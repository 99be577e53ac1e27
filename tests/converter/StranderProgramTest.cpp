// The strander program itself, run in temporary directories with its standard input fed, and
// the round trip its output exists for: compiled into a program, it writes the text back.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "StatementConverter.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const std::string kPrompt = "Enter the name of the file to be converted (must be in this directory):";

using testing_support::ReadFile;
using testing_support::WriteFile;

// A fresh temporary directory whose names a test lists.
class TempDir : public testing_support::TempDir {
 public:
  TempDir() : testing_support::TempDir("strander-test") {}
  fs::path operator/(const std::string& name) const { return path() / name; }
  // Names in the directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `argv` in `dir` with `input` on standard input. A non-zero `fileSizeLimit` caps the size
// of any file the program writes, so that its writes fail as on a full disk.
ProgramRun RunProgram(const fs::path& dir, std::vector<std::string> argv, const std::string& input,
               rlim_t fileSizeLimit = 0) {
  TempDir io;
  WriteFile(io / "in", input);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open((io / "in").c_str(), O_RDONLY);
    const int out = ::open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(dir.c_str()) != 0)
      ::_exit(127);
    if (fileSizeLimit != 0) {
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG
    }
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ProgramRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(io / "out");
  run.err = ReadFile(io / "err");
  return run;
}

ProgramRun RunStrander(const fs::path& dir, const std::string& input, rlim_t fileSizeLimit = 0) {
  return RunProgram(dir, {STRANDER_PATH}, input, fileSizeLimit);
}

const std::string kTwoLines = "one\r\nsay \"hi\"\r\n";
const std::string kTwoLinesConverted = "\tout << \"one\\n\"\r\n\t\t<< \"say \\\"hi\\\"\\n\"\r\n\t\t<< \"";

TEST(Strander, PromptsAndConvertsTheNamedFile) {
  TempDir dir;
  WriteFile(dir / "x.pc", kTwoLines);
  WriteFile(dir / "x.txt", "an older output, overwritten");
  const ProgramRun run = RunStrander(dir.path(), "x.pc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kPrompt);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(dir / "x.txt"), kTwoLinesConverted);
  EXPECT_EQ(ReadFile(dir / "x.pc"), kTwoLines);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x.pc", "x.txt"}));
  EXPECT_EQ(fs::status(dir / "x.txt").permissions(), fs::status(dir / "x.pc").permissions())
      << "a new output gets the permissions of a newly created file";
}

// Several megabytes, so that reads and writes span many blocks, with a CR as the last byte of
// the first block: the file gives the same bytes as the conversion in memory.
TEST(Strander, LargeFileMatchesTheConversionInMemory) {
  TempDir dir;
  std::string text(65535, 'x');
  text += "\r\n";
  for (int i = 0; text.size() < 3000000; ++i) text += "row " + std::to_string(i) + " \"q\" \\ \xe9\r\n";
  WriteFile(dir / "big.pc", text);
  const ProgramRun run = RunStrander(dir.path(), "big.pc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ReadFile(dir / "big.txt") == strander::ConvertText(text));
}

struct FailureCase {
  const char* what;
  std::vector<std::string> arguments;
  const char* typed;
  int status;
  const char* message;  // part of what stderr must say
};

// Each failure says what went wrong on stderr, ends with a non-zero status, leaves the input
// and an existing output as they were, and leaves no other file behind.
TEST(Strander, ReportsFailuresAndKeepsFilesIntact) {
  const FailureCase cases[] = {
      {"missing input", {}, "nope.pc\n", 2, "cannot open nope.pc: No such file or directory"},
      {"empty name", {}, "\n", 2, "no file name given (empty line)"},
      {"no name at all", {}, "", 2, "no file name given (standard input ended)"},
      {"an argument", {"x.pc"}, "x.pc\n", 2, "usage:"},
      {"read error (a directory as input)", {}, "sub\n", 1, "cannot read sub: Is a directory"},
      {"a FIFO as input", {}, "fifo.pc\n", 2, "cannot open fifo.pc: not a regular file"},
      {"a device as input", {}, "/dev/zero\n", 2, "cannot open /dev/zero: not a regular file"},
      {"output is a directory", {}, "y.pc\n", 1, "cannot replace y.txt: Is a directory"},
      {"output is a hard link to the input", {}, "z.pc\n", 2, "cannot write z.txt: it is the input file z.pc"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "x.pc", kTwoLines);
    WriteFile(dir / "x.txt", "old");
    WriteFile(dir / "nope.txt", "old");
    fs::create_directories(dir / "sub");
    ASSERT_EQ(mkfifo((dir / "fifo.pc").c_str(), 0600), 0);  // no writer: opening it must not wait
    WriteFile(dir / "y.pc", kTwoLines);
    fs::create_directories(dir / "y.txt");
    WriteFile(dir / "z.pc", kTwoLines);
    fs::create_hard_link(dir / "z.pc", dir / "z.txt");
    const std::vector<std::string> before = dir.Names();

    std::vector<std::string> argv{STRANDER_PATH};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunProgram(dir.path(), argv, c.typed);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(ReadFile(dir / "x.txt"), "old");
    EXPECT_EQ(ReadFile(dir / "nope.txt"), "old");
    EXPECT_EQ(ReadFile(dir / "z.pc"), kTwoLines);
    EXPECT_TRUE(fs::is_directory(dir / "y.txt"));
  }
}

TEST(Strander, WriteErrorLeavesTheOldOutputAndNoTemporaryFile) {
  TempDir dir;
  std::string big;
  for (int i = 0; i < 40000; ++i) big += "line \"" + std::to_string(i) + "\" \\ end\r\n";
  WriteFile(dir / "big.pc", big);
  WriteFile(dir / "big.txt", "old");
  const ProgramRun run = RunStrander(dir.path(), "big.pc\n", /*fileSizeLimit=*/100000);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write big.txt: File too large"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(dir / "big.txt"), "old");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.pc", "big.txt"}));
}

// The output, closed with `";` and compiled, writes the input back with every CR LF as LF.
TEST(Strander, OutputCompiledIntoAProgramWritesTheTextBack) {
  TempDir dir;
  const std::string text =
      "#include \"header.h\"\r\n"
      "\tpath = \"C:\\\\dir\\\\file\";  // \\n stays two characters\r\n"
      "\r\n"
      "caf\xc3\xa9 \xe2\x82\xac 100 and a lone \xa9 byte\r\n"
      "say \"hi\" \\\r\n"
      "last line\r\n";
  WriteFile(dir / "t.pc", text);
  const ProgramRun run = RunStrander(dir.path(), "t.pc\n");
  ASSERT_EQ(run.status, 0) << run.err;

  WriteFile(dir / "main.cpp",
            "#include <fstream>\n"
            "int main() {\n"
            "  std::ofstream out(\"written.txt\", std::ios::binary);\n" +
                ReadFile(dir / "t.txt") + "\";\n}\n");
  const std::string compile = std::string("cd '") + dir.path().string() + "' && '" + CXX_COMPILER +
                              "' -o written main.cpp 2> compile.log && ./written";
  ASSERT_EQ(std::system(compile.c_str()), 0) << ReadFile(dir / "compile.log");

  std::string expected;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\r\n") == 0) ++i;
    expected += text[i];
  }
  EXPECT_EQ(ReadFile(dir / "written.txt"), expected);
}

}  // namespace

namespace {

// The name rule changes the file's own name only: "data.v2/notes" is written as
// "data.v2/notes.txt", never into a directory "data.txt" beside it.
TEST(Strander, NameRuleChangesOnlyTheLastPathComponent) {
  TempDir dir;
  fs::create_directories(dir / "data.v2");
  fs::create_directories(dir / "data.txt");
  WriteFile(dir / "data.v2" / "notes", kTwoLines);
  const ProgramRun run = RunStrander(dir.path(), "data.v2/notes\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "data.v2" / "notes.txt"), kTwoLinesConverted);
  EXPECT_TRUE(fs::is_empty(dir / "data.txt"));
}

// An output made private stays private when it is replaced.
TEST(Strander, ReplacedOutputKeepsItsPermissions) {
  TempDir dir;
  WriteFile(dir / "x.pc", kTwoLines);
  WriteFile(dir / "x.txt", "old");
  fs::permissions(dir / "x.txt", fs::perms::owner_read | fs::perms::owner_write);
  const ProgramRun run = RunStrander(dir.path(), "x.pc\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "x.txt"), kTwoLinesConverted);
  EXPECT_EQ(fs::status(dir / "x.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
