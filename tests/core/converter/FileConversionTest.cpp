// File-level conversion through an in-memory file system behind the platform seam that can make
// any single operation fail, what ConvertFile refuses to replace, and the reading of the name
// from the console.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>

#include "DiskSupport.h"
#include "converter/FileConversion.h"
#include "converter/StatementConverter.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

namespace strander {
namespace {

using egressa::EntryInfo;
using egressa::EntryKind;

// Files in memory, reached as ConvertFile reaches the disk. Each path holds a file (bytes,
// permission bits, identity, owner) or a directory. OpenForWriting writes to a temporary entry
// beside the name (TemporaryName) that Close renames over it, and a file dropped unclosed takes
// its temporary entry with it, as the real seam does; an existing file without write bits or a
// directory at the name is refused. OpenOutput does the same, a file of the user's that it
// replaces passing on its kept permission bits. The `count`-th call of `failOn` ("open-read", "examine",
// "open-write", "read", "append" or "close") fails with `error` instead. Reads hand out
// `readSize` bytes at most, so an input spans several reads.
class MemoryFileSystem : public egressa::FileSystem {
 public:
  struct Entry {
    std::string bytes;
    std::uint32_t permissions = 0644;
    bool directory = false;
    bool ownedByUser = true;
    std::uint64_t file = 0;  // the identity's file number
    bool operator==(const Entry& o) const {
      return bytes == o.bytes && permissions == o.permissions && directory == o.directory &&
             ownedByUser == o.ownedByUser && file == o.file;
    }
  };
  std::map<std::string, Entry> entries;
  std::string failOn;
  int count = 1;
  std::error_code error = std::make_error_code(std::errc::no_space_on_device);
  std::size_t readSize = 3;
  int openFiles = 0;

  Entry& AddFile(const std::string& path, std::string bytes, std::uint32_t permissions = 0644) {
    Entry& entry = entries[path];
    entry = Entry{std::move(bytes), permissions, false, true, ++m_lastFile};
    return entry;
  }
  // `link` names the same file as `path`.
  void Link(const std::string& path, const std::string& link) { entries[link] = entries.at(path); }

  const std::string& Root() const override { return m_root; }
  std::error_code RootPath(std::string* path) override {
    *path = m_root;
    return {};
  }
  std::error_code LockRun(const std::string&, std::unique_ptr<egressa::RunLock>*) override {
    return std::make_error_code(std::errc::operation_not_supported);
  }
  std::error_code CreateDirectory(const std::string& path) override {
    entries[path].directory = true;
    return {};
  }
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<egressa::ReadableFile>* file,
                                 egressa::LinkPolicy = egressa::LinkPolicy::kFollow) override {
    if (Fails("open-read")) return error;
    auto it = entries.find(path);
    if (it == entries.end()) return std::make_error_code(std::errc::no_such_file_or_directory);
    if (it->second.directory) return std::make_error_code(std::errc::is_a_directory);
    *file = std::make_unique<Readable>(*this, it->second);
    return {};
  }
  std::error_code RemoveStaleTemporaries(const std::string&) override { return {}; }
  std::error_code Examine(const std::string& path, EntryInfo* info) override {
    *info = EntryInfo{};
    if (Fails("examine")) return error;
    auto it = entries.find(path);
    if (it == entries.end()) return {};
    info->kind = it->second.directory ? EntryKind::kDirectory : EntryKind::kRegularFile;
    info->identity = {1, it->second.file};
    info->permissions = it->second.permissions;
    info->ownedByUser = it->second.ownedByUser;
    return {};
  }
  std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                 std::unique_ptr<egressa::WritableFile>* file) override {
    return Start(path, permissions, file);
  }
  std::error_code OpenOutput(const std::string& path, const egressa::OutputOptions& options,
                             std::unique_ptr<egressa::WritableFile>* file) override {
    auto it = entries.find(path);
    const bool replacesOwn = it != entries.end() && !it->second.directory && it->second.ownedByUser;
    return Start(path, replacesOwn ? it->second.permissions & options.keptPermissions : options.permissions, file);
  }

 private:
  std::error_code Start(const std::string& path, std::uint32_t permissions,
                        std::unique_ptr<egressa::WritableFile>* file) {
    if (Fails("open-write")) return error;
    auto it = entries.find(path);
    if (it != entries.end() && it->second.directory) return std::make_error_code(std::errc::is_a_directory);
    if (it != entries.end() && (it->second.permissions & 0222) == 0) {
      return std::make_error_code(std::errc::permission_denied);
    }
    const std::string name = egressa::paths::FileName(path);
    const std::string temporary = path.substr(0, path.size() - name.size()) + egressa::TemporaryName(name);
    AddFile(temporary, "", permissions);
    *file = std::make_unique<Writable>(*this, temporary, path);
    return {};
  }

  bool Fails(const std::string& operation) { return operation == failOn && --count == 0; }

  class Readable : public egressa::ReadableFile {
   public:
    Readable(MemoryFileSystem& fs, const Entry& entry) : m_fs(fs), m_entry(entry) { ++m_fs.openFiles; }
    ~Readable() override { --m_fs.openFiles; }
    std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
      *delivered = 0;
      if (m_fs.Fails("read")) return m_fs.error;
      *delivered = std::min({capacity, m_fs.readSize, m_entry.bytes.size() - m_position});
      m_entry.bytes.copy(buffer, *delivered, m_position);
      m_position += *delivered;
      return {};
    }
    std::uint32_t Permissions() const override { return m_entry.permissions; }
    std::uint64_t Size() const override { return m_entry.bytes.size(); }
    egressa::FileIdentity Identity() const override { return {1, m_entry.file}; }

   private:
    MemoryFileSystem& m_fs;
    Entry m_entry;  // the bytes as they were when opened
    std::size_t m_position = 0;
  };

  class Writable : public egressa::WritableFile {
   public:
    Writable(MemoryFileSystem& fs, std::string temporary, std::string path)
        : m_fs(fs), m_temporary(std::move(temporary)), m_path(std::move(path)) {
      ++m_fs.openFiles;
    }
    ~Writable() override {
      m_fs.entries.erase(m_temporary);  // gone unless Close put it in place
      --m_fs.openFiles;
    }
    std::error_code Append(const char* data, std::size_t size) override {
      if (m_fs.Fails("append")) return m_fs.error;
      m_fs.entries.at(m_temporary).bytes.append(data, size);
      return {};
    }
    std::error_code Close() override {
      if (m_fs.Fails("close")) return m_fs.error;
      m_fs.entries[m_path] = m_fs.entries.at(m_temporary);
      return {};
    }

   private:
    MemoryFileSystem& m_fs;
    std::string m_temporary;
    std::string m_path;
  };

  std::string m_root = "/memory";
  std::uint64_t m_lastFile = 0;
};

const std::string kInput = "one\r\nsay \"hi\"\r\n";

TEST(ConvertFile, WritesTheStatementsUnderTheOutputName) {
  MemoryFileSystem fs;
  fs.AddFile("dir/x.pc", kInput, 0640);
  fs.AddFile("dir/x.txt", "old", 0666);
  const ConvertResult result = ConvertFile("dir/x.pc", fs);
  ASSERT_FALSE(result.failure) << egressa::Describe(result.failure);
  EXPECT_EQ(result.ExitStatus(), 0);
  EXPECT_EQ(result.outputName, "dir/x.txt");
  EXPECT_EQ(fs.entries["dir/x.txt"].bytes, ConvertText(kInput));
  EXPECT_EQ(fs.entries["dir/x.txt"].permissions, 0640u) << "the input's bits, not the replaced output's";
  EXPECT_EQ(fs.entries["dir/x.pc"].bytes, kInput);
  EXPECT_EQ(fs.entries.size(), 2u) << "the temporary file is gone";
  EXPECT_EQ(fs.openFiles, 0);
}

// The output asks for the input's permission bits without the setuid, setgid and sticky bits
// (the seam takes the file-creation mask off).
TEST(ConvertFile, OutputAsksForTheInputsPermissionBitsOnly) {
  for (std::uint32_t input : {0600u, 0644u, 04755u, 06775u, 01777u}) {
    SCOPED_TRACE(std::to_string(input));
    MemoryFileSystem fs;
    fs.AddFile("x.pc", kInput, input);
    ASSERT_FALSE(ConvertFile("x.pc", fs).failure);
    EXPECT_EQ(fs.entries["x.txt"].permissions, input & 0777);
  }
}

struct FailureCase {
  const char* operation;  // the failing file-system call
  int count;              // its n-th call fails
  const char* reported;   // the operation the failure names
  const char* path;
  int exitStatus;
};

// Whichever step fails, the failure names the step, the file and the reason, the input and an
// existing output are untouched, nothing temporary stays behind and every file is closed.
TEST(ConvertFile, ReportsEachFailedStepAndKeepsTheOldOutput) {
  const FailureCase cases[] = {
      {"open-read", 1, "open", "x.pc", 2},     {"examine", 1, "create", "x.txt", 1},
      {"open-write", 1, "create", "x.txt", 1}, {"read", 1, "read", "x.pc", 1},
      {"read", 3, "read", "x.pc", 1},          {"append", 1, "write", "x.txt", 1},
      {"close", 1, "write", "x.txt", 1},  // the output is put in place at Close: the old one stays
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " call " + std::to_string(c.count));
    MemoryFileSystem fs;
    fs.AddFile("x.pc", kInput);
    fs.AddFile("x.txt", "old");
    fs.failOn = c.operation;
    fs.count = c.count;
    const ConvertResult result = ConvertFile("x.pc", fs);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure.operation, c.reported);
    EXPECT_EQ(result.failure.path, c.path);
    EXPECT_EQ(result.failure.code, fs.error);
    EXPECT_EQ(result.failure.Reason(), fs.error.message());
    EXPECT_EQ(result.ExitStatus(), c.exitStatus);
    EXPECT_EQ(fs.entries["x.txt"].bytes, "old");
    EXPECT_EQ(fs.entries["x.pc"].bytes, kInput);
    EXPECT_EQ(fs.entries.size(), 2u) << "the temporary file is gone";
    EXPECT_EQ(fs.openFiles, 0);
  }
}

struct RefusalCase {
  const char* name;
  void (*arrange)(MemoryFileSystem&);  // x.pc holds the input; what else is there
  std::string message;
  int exitStatus;
};

// What stands at the output name, or is named as the input, may forbid the conversion: the
// refusal says why, and nothing changes.
TEST(ConvertFile, RefusesWhatItMayNotReplace) {
  const RefusalCase cases[] = {
      {"output is the input file", [](MemoryFileSystem& fs) { fs.Link("x.pc", "x.txt"); },
       "cannot write x.txt: it is the input file x.pc", 2},
      {"output belongs to another user", [](MemoryFileSystem& fs) { fs.AddFile("x.txt", "old").ownedByUser = false; },
       "cannot write x.txt: it belongs to another user, so it is left as it is", 1},
      {"output is read-only", [](MemoryFileSystem& fs) { fs.AddFile("x.txt", "old", 0444); },
       "cannot create x.txt: " + std::make_error_code(std::errc::permission_denied).message(), 1},
      {"output is a directory", [](MemoryFileSystem& fs) { fs.CreateDirectory("x.txt"); },
       "cannot replace x.txt: " + std::make_error_code(std::errc::is_a_directory).message(), 1},
#ifdef _WIN32
      {"input is a directory",
       [](MemoryFileSystem& fs) {
         fs.entries["x.pc"] = {"", 0755, true};
       },
       "cannot open x.pc: " + testing_support::DirectoryAsFileReason(), 2},
#else
      {"input is a directory",
       [](MemoryFileSystem& fs) {
         fs.entries["x.pc"] = {"", 0755, true};
       },
       "cannot read x.pc: " + testing_support::DirectoryAsFileReason(), 1},
#endif
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.AddFile("x.pc", kInput);
    c.arrange(fs);
    const std::map<std::string, MemoryFileSystem::Entry> before = fs.entries;
    const ConvertResult result = ConvertFile("x.pc", fs);
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(egressa::Describe(result.failure), c.message);
    EXPECT_EQ(result.ExitStatus(), c.exitStatus);
    EXPECT_EQ(fs.entries, before);
    EXPECT_EQ(fs.openFiles, 0);
  }
}

struct NameCase {
  const char* what;
  std::string typed;
  bool ok;
  std::string nameOrError;
};

TEST(ReadFileName, TakesOneLineOfAtMost255Characters) {
  using namespace std::string_literals;
  const std::string longName(255, 'a');
  const NameCase cases[] = {
      {"a line", "x.pc\nrest\n", true, "x.pc"},
      {"no line break before the end", "x.pc", true, "x.pc"},
      {"blanks kept", " x y.pc \n", true, " x y.pc "},
      {"255 characters", longName + "\n", true, longName},
      {"a longer line is cut", longName + "bcd\nnext\n", true, longName},
      {"CR LF, as a console on Windows ends a line", "x.pc\r\nrest\n", true, "x.pc"},
      {"255 characters, then CR LF", longName + "\r\n", true, longName},
      {"254 characters, then CR LF", longName.substr(1) + "\r\n", true, longName.substr(1)},
      {"a CR inside the name stays", "a\rb.pc\n", true, "a\rb.pc"},
      {"a CR at the end of the stream stays", "x.pc\r", true, "x.pc\r"},
      {"empty line", "\nx.pc\n", false, "no file name given (empty line)"},
      {"CR LF alone", "\r\nx.pc\n", false, "no file name given (empty line)"},
      {"nothing at all", "", false, "no file name given (standard input ended)"},
      {"NUL byte", "a\0b.pc\n"s, false, "the file name contains a NUL byte"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.typed);
    const NameRead read = ReadFileName(in);
    EXPECT_EQ(!read.failure, c.ok);
    EXPECT_EQ(c.ok ? read.name : read.failure.Reason(), c.nameOrError);
  }
}

}  // namespace
}  // namespace strander
