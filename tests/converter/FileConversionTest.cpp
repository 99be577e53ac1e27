// File-level conversion through a file system that can make any single operation fail, and the
// reading of the name from the console.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "FileConversion.h"
#include "StatementConverter.h"

namespace strander {
namespace {

// Files in memory. The `count`-th call of operation `failOn` fails with `error`.
class FakeFileSystem : public FileSystem {
 public:
  // Path to contents, temporary files included, so a test can spot a leftover one by the number of
  // entries.
  std::map<std::string, std::string> files;
  std::string failOn;
  int count = 1;
  int error = ENOSPC;
  std::size_t readSize = 3;  // bytes handed out per Read, so that inputs span several reads
  // Handles issued and not yet closed; a test expects this to be empty once the conversion
  // returns.
  std::set<int> open;

  int OpenForReading(const std::string& path, int* handle) override {
    if (Fails("open")) return error;
    if (!files.count(path)) return ENOENT;
    return Issue(path, handle);
  }
  // At the end of the data this succeeds with `*got` at 0, which is how the caller learns that the
  // file is finished.
  int Read(int handle, char* buffer, std::size_t capacity, std::size_t* got) override {
    if (Fails("read")) return error;
    const std::string& data = files[m_paths[handle]];
    std::size_t& position = m_positions[handle];
    *got = std::min({capacity, readSize, data.size() - position});
    std::memcpy(buffer, data.data() + position, *got);
    position += *got;
    return 0;
  }
  // Compares names only, so two names for one file count as different here; a test that needs a
  // link overrides this.
  bool IsSameFile(int handle, const std::string& path) override { return m_paths[handle] == path; }
  int CreateTemporary(const std::string& directory, int* handle, std::string* path) override {
    if (Fails("create")) return error;
    *path = directory + ".tmp" + std::to_string(m_next);
    // Makes an empty entry at once, so the temporary file exists even if nothing is ever written
    // to it.
    files[*path];
    return Issue(*path, handle);
  }
  // Takes all the bytes or, on an injected failure, none; a partial write is not modelled.
  int Write(int handle, const char* data, std::size_t size) override {
    if (Fails("write")) return error;
    files[m_paths[handle]].append(data, size);
    return 0;
  }
  int Close(int handle) override {
    // The handle is given up before the failure is decided, so a close that reports an error still
    // counts as closed.
    open.erase(handle);
    return Fails("close") ? error : 0;
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (Fails("rename")) return error;
    // Replaces an existing `to`, as the conversion needs when an older output is there.
    files[to] = files[from];
    files.erase(from);
    return 0;
  }
  int Remove(const std::string& path) override {
    files.erase(path);
    return 0;
  }

 private:
  // The name is compared first, so only calls of `failOn` count down. With "read" and 3, the first
  // two reads leave 2 and 1, the third reaches 0 and fails, and later ones go below 0 and succeed.
  bool Fails(const std::string& operation) { return operation == failOn && --count == 0; }
  // Handles are never reused, so each opening keeps its own path and read position, even for a
  // path opened before.
  int Issue(const std::string& path, int* handle) {
    *handle = m_next++;
    m_paths[*handle] = path;
    m_positions[*handle] = 0;
    open.insert(*handle);
    return 0;
  }
  int m_next = 10;
  std::map<int, std::string> m_paths;
  std::map<int, std::size_t> m_positions;
};

// 15 bytes: at 3 per read, five reads return data and a sixth returns none.
const std::string kInput = "one\r\nsay \"hi\"\r\n";

TEST(ConvertFile, WritesTheStatementsUnderTheOutputName) {
  FakeFileSystem fs;
  fs.files["dir/x.pc"] = kInput;
  fs.files["dir/x.txt"] = "old";
  const ConvertResult result = ConvertFile("dir/x.pc", fs);
  ASSERT_TRUE(result.ok) << Describe(result.failure);
  EXPECT_EQ(result.ExitStatus(), 0);
  EXPECT_EQ(result.outputName, "dir/x.txt");
  EXPECT_EQ(fs.files["dir/x.txt"], ConvertText(kInput));
  EXPECT_EQ(fs.files["dir/x.pc"], kInput);
  EXPECT_EQ(fs.files.size(), 2u) << "the temporary file is gone";
  EXPECT_TRUE(fs.open.empty());
}

struct FailureCase {
  const char* operation;  // the failing file-system call
  int count;              // its n-th call fails
  const char* reported;   // the operation the failure names
  // Steps on the temporary file are reported under the output's name, the one the user knows.
  const char* path;
  // 2 when the input cannot be opened, 1 when a later step fails.
  int exitStatus;
};

// Whichever step fails, the failure names the step, the file and the reason, the input and an
// existing output are untouched, nothing temporary stays behind and every file is closed.
TEST(ConvertFile, ReportsEachFailedStepAndKeepsTheOldOutput) {
  const FailureCase cases[] = {
      {"open", 1, "open", "x.pc", 2},
      {"create", 1, "create", "x.txt", 1},
      {"read", 1, "read", "x.pc", 1},
      {"read", 3, "read", "x.pc", 1},
      {"write", 1, "write", "x.txt", 1},
      {"close", 1, "write", "x.txt", 1},  // the output is closed first, before it replaces the old one
      {"rename", 1, "replace", "x.txt", 1},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " call " + std::to_string(c.count));
    FakeFileSystem fs;
    fs.files["x.pc"] = kInput;
    fs.files["x.txt"] = "old";
    fs.failOn = c.operation;
    // For the third read, 6 of the 15 bytes have already been handed out, so the failure comes in
    // the middle of the input.
    fs.count = c.count;
    const ConvertResult result = ConvertFile("x.pc", fs);
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.failure.operation, c.reported);
    EXPECT_EQ(result.failure.path, c.path);
    // The cases leave `error` at its default, so even a failed open must pass on the text for
    // ENOSPC.
    EXPECT_EQ(result.failure.reason, std::strerror(ENOSPC));
    EXPECT_EQ(result.ExitStatus(), c.exitStatus);
    EXPECT_EQ(fs.files["x.txt"], "old");
    EXPECT_EQ(fs.files["x.pc"], kInput);
    EXPECT_EQ(fs.files.size(), 2u) << "the temporary file is gone";
    EXPECT_TRUE(fs.open.empty());
  }
}

TEST(ConvertFile, RefusesAnOutputThatIsTheInputFile) {
  // Says yes for every path, standing in for an output name that is linked to the input.
  struct LinkedFileSystem : FakeFileSystem {
    bool IsSameFile(int, const std::string&) override { return true; }
  } linked;
  linked.files["x.pc"] = kInput;
  const ConvertResult result = ConvertFile("x.pc", linked);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(Describe(result.failure), "cannot write x.txt: it is the input file x.pc");
  EXPECT_EQ(result.ExitStatus(), 2);
  // Only the input is left: the refusal creates neither x.txt nor a lasting temporary file.
  EXPECT_EQ(linked.files.size(), 1u);
}

struct NameCase {
  const char* what;
  // A std::string, not a C string, because one case has a NUL byte inside the typed text.
  std::string typed;
  bool ok;
  std::string nameOrError;
};

TEST(ReadFileName, TakesOneLineOfAtMost255Characters) {
  using namespace std::string_literals;
  // Exactly the limit: alone it is kept whole, and with "bcd" after it, 258 characters, the last
  // three are dropped.
  const std::string longName(255, 'a');
  const NameCase cases[] = {
      {"a line", "x.pc\nrest\n", true, "x.pc"},
      {"no line break before the end", "x.pc", true, "x.pc"},
      {"blanks kept", " x y.pc \n", true, " x y.pc "},
      {"255 characters", longName + "\n", true, longName},
      {"a longer line is cut", longName + "bcd\nnext\n", true, longName},
      {"empty line", "\nx.pc\n", false, "no file name given (empty line)"},
      {"nothing at all", "", false, "no file name given (standard input ended)"},
      {"NUL byte", "a\0b.pc\n"s, false, "the file name contains a NUL byte"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.typed);
    const NameRead read = ReadFileName(in);
    EXPECT_EQ(read.ok, c.ok);
    // `nameOrError` is checked against the name on success and against the message on failure.
    EXPECT_EQ(c.ok ? read.name : read.error, c.nameOrError);
  }
}

}  // namespace
}  // namespace strander
