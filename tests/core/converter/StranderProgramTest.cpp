// The strander program itself, run in temporary directories with its standard input fed, and
// the round trip its output exists for: compiled into a program, it writes the text back.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DiskSupport.h"
#include "converter/StatementConverter.h"

extern char** environ;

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

// How the program is started besides its folder: a non-zero `fileSizeLimit` caps the size of
// any file it writes, so that its writes fail as on a full disk (EFBIG); `mask` is its
// file-creation mask.
struct StartOptions {
  rlim_t fileSizeLimit = 0;
  std::optional<mode_t> mask;
};

// Runs `argv` started in the folder `dir` with `input` on standard input. The limit and the mask
// are the test process's own for the moment the program is started (a started program keeps
// them), as is SIGXFSZ ignored; the test process never changes its own directory.
ProgramRun RunProgram(const fs::path& dir, std::vector<std::string> argv, const std::string& input,
                      const StartOptions& options = {}) {
  TempDir io;
  WriteFile(io / "in", input);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);

  rlimit savedLimit{};
  ::getrlimit(RLIMIT_FSIZE, &savedLimit);
  struct sigaction savedSignal {};
  if (options.fileSizeLimit != 0) {
    const rlimit limit{options.fileSizeLimit, savedLimit.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &savedSignal);
  }
  const mode_t savedMask = options.mask ? ::umask(*options.mask) : 0;
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  if (options.mask) ::umask(savedMask);
  if (options.fileSizeLimit != 0) {
    ::setrlimit(RLIMIT_FSIZE, &savedLimit);
    ::sigaction(SIGXFSZ, &savedSignal, nullptr);
  }
  posix_spawn_file_actions_destroy(&actions);
  ProgramRun run;
  EXPECT_EQ(spawned, 0) << "cannot start " << argv[0] << ": " << std::strerror(spawned);
  if (spawned != 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(io / "out");
  run.err = ReadFile(io / "err");
  return run;
}

ProgramRun RunStrander(const fs::path& dir, const std::string& input, const StartOptions& options = {}) {
  return RunProgram(dir, {STRANDER_PATH}, input, options);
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
      << "the output gets the input's permissions (less the mask, which takes nothing off here)";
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
  const ProgramRun run = RunStrander(dir.path(), "big.pc\n", {/*fileSizeLimit=*/100000, {}});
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
            "  std::ofstream out(\"" +
                (dir / "written.txt").string() + "\", std::ios::binary);\n" + ReadFile(dir / "t.txt") + "\";\n}\n");
  const std::string compile = "'" + std::string(CXX_COMPILER) + "' -o '" + (dir / "written").string() + "' '" +
                              (dir / "main.cpp").string() + "' 2> '" + (dir / "compile.log").string() + "' && '" +
                              (dir / "written").string() + "'";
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

// A new output gets the input's permission bits less the file-creation mask, never setuid or
// setgid. An output of the user's that is replaced keeps the bits its owner gave it, as far as the
// input has them: a private output stays private, a private input does not widen its output.
TEST(Strander, OutputPermissionsFollowTheInputAndTheOutputReplaced) {
  const struct {
    const char* name;
    mode_t input;
    std::optional<mode_t> existing;  // the output's before the run, when there is one
    mode_t mask;
    mode_t output;
  } cases[] = {
      {"a new output takes the input's bits", 0644, std::nullopt, 022, 0644},
      {"the mask takes bits off", 0666, std::nullopt, 027, 0640},
      {"setuid and setgid are dropped", 06755, std::nullopt, 022, 0755},
      {"executable input", 0755, std::nullopt, 077, 0700},
      {"a private output stays private", 0644, 0600, 022, 0600},
      {"an output shared with the group stays so, whatever the mask", 0664, 0664, 022, 0664},
      {"a private input narrows a wide output", 0600, 0666, 022, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "x.pc", kTwoLines);
    if (c.existing) {
      WriteFile(dir / "x.txt", "old");
      ASSERT_EQ(::chmod((dir / "x.txt").c_str(), *c.existing), 0);
    }
    ASSERT_EQ(::chmod((dir / "x.pc").c_str(), c.input), 0);
    const ProgramRun run = RunStrander(dir.path(), "x.pc\n", {0, c.mask});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(dir / "x.txt"), kTwoLinesConverted);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "x.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.output) << std::oct << (st.st_mode & 07777);
  }
}

// An existing output that is read-only (no write bit, so for root too) or that belongs to another
// user is left as it is: the program says so and ends with status 1.
TEST(Strander, RefusesAnOutputItMayNotReplace) {
  TempDir dir;
  WriteFile(dir / "x.pc", kTwoLines);
  WriteFile(dir / "x.txt", "old");
  ASSERT_EQ(::chmod((dir / "x.txt").c_str(), 0444), 0);
  const ProgramRun run = RunStrander(dir.path(), "x.pc\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "strander: cannot create x.txt: Permission denied\nstrander: nothing was written to x.txt\n");
  EXPECT_EQ(ReadFile(dir / "x.txt"), "old");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x.pc", "x.txt"}));
}

// An output name that holds no regular file (a FIFO, a device, a symbolic link) is never replaced
// nor written to: the program names it, says why and ends with status 1.
TEST(Strander, RefusesAnOutputThatIsNotARegularFile) {
  const struct {
    const char* name;
    std::function<void(const TempDir& dir)> make;
    std::string reason;
  } cases[] = {
      {"a FIFO", [](const TempDir& dir) { ASSERT_EQ(::mkfifo((dir / "x.txt").c_str(), 0600), 0); },
       "not a regular file (a device, FIFO or socket), so it is not replaced by one"},
      {"a device",
       [](const TempDir& dir) {
         if (::geteuid() == 0) {
           ASSERT_EQ(::mknod((dir / "x.txt").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
         } else {
           fs::create_symlink("/dev/null", dir / "x.txt");  // a user cannot make one: a link to one
         }
       },
       ::geteuid() == 0 ? "not a regular file" : "is a symbolic link, which is not replaced"},
      {"a link to another file",
       [](const TempDir& dir) {
         WriteFile(dir / "notes", "the user's");
         fs::create_symlink("notes", dir / "x.txt");
       },
       "is a symbolic link, which is not replaced by a file nor written through: name the file itself"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "x.pc", kTwoLines);
    c.make(dir);
    struct stat before {};
    ASSERT_EQ(::lstat((dir / "x.txt").c_str(), &before), 0);
    const ProgramRun run = RunStrander(dir.path(), "x.pc\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("strander: cannot create x.txt: " + c.reason, 0), 0u) << run.err;
    EXPECT_NE(run.err.find("strander: nothing was written to x.txt\n"), std::string::npos) << run.err;
    struct stat after {};
    ASSERT_EQ(::lstat((dir / "x.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << "left as it was";
    if (fs::exists(dir / "notes")) {
      EXPECT_EQ(ReadFile(dir / "notes"), "the user's");
    }
  }
}

TEST(Strander, RefusesAnOutputOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the output to another user";
  TempDir dir;
  WriteFile(dir / "x.pc", kTwoLines);
  WriteFile(dir / "x.txt", "old");
  const uid_t nobody = 65534;
  ASSERT_EQ(::chown((dir / "x.txt").c_str(), nobody, nobody), 0);
  const ProgramRun run = RunStrander(dir.path(), "x.pc\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write x.txt: it belongs to another user, so it is left as it is"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadFile(dir / "x.txt"), "old");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "x.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
}

// A name typed at a console that ends its lines with CR LF names the file without the CR.
TEST(Strander, NameEndedByCrLfIsTheNameWithoutTheCr) {
  TempDir dir;
  WriteFile(dir / "x.pc", kTwoLines);
  const ProgramRun run = RunStrander(dir.path(), "x.pc\r\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "x.txt"), kTwoLinesConverted);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"x.pc", "x.txt"}));
}

// Interrupted while it writes (Ctrl-C, a kill, a closed terminal), the program removes its
// temporary output and ends by that signal; an earlier output stays as it was.
TEST(Strander, AnInterruptedConversionLeavesNoTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    {
      // Large enough that the conversion is still writing when the signal comes; sparse on disk.
      std::ofstream big(dir / "big.pc", std::ios::binary);
      big.seekp((400 << 20) - 1);
      big.put('x');
    }
    WriteFile(dir / "big.txt", "the earlier output");
    TempDir io;
    WriteFile(io / "in", "big.pc\n");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    std::string program = STRANDER_PATH;
    char* args[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, args[0], &actions, nullptr, args, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Wait until its temporary output exists, then interrupt it.
    auto temporary = [&dir] {
      for (const std::string& name : dir.Names()) {
        if (name.rfind(".big.txt.", 0) == 0) return true;
      }
      return false;
    };
    for (int i = 0; i < 5000 && !temporary(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(temporary()) << "the conversion never started writing";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.pc", "big.txt"}));
    EXPECT_EQ(ReadFile(dir / "big.txt"), "the earlier output");
  }
}

}  // namespace
