// The file-system seam's contracts on the real disk, as every caller relies on them: a file
// system opened at a folder resolves relative paths below that folder and takes absolute ones as
// they are; Examine tells what a path names; identities tell files apart; RootPath follows the
// folder held; files are written beside their name under a temporary name and put in place at
// Close; reads refuse what is not a regular file; whole-file reads stop at their limit; one run
// holds a folder's lock; failures read as "cannot OP PATH: REASON".
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CreateDirectory
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "platform/Failure.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

using namespace egressa;

namespace {

using testing_support::GetFile;
using testing_support::PutFile;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

// ---- opening ----

TEST(OpenFileSystem, RefusesARootThatIsNotAnAbsoluteFolder) {
  TempDir dir;
  WriteFile(dir.path() / "file", "x");
  const struct {
    const char* name;
    std::string root;
    std::errc error;
  } cases[] = {
      {"empty", "", std::errc::invalid_argument},
      {"relative", "plans", std::errc::invalid_argument},
      {"missing", (dir.path() / "gone").string(), std::errc::no_such_file_or_directory},
      {"a file", (dir.path() / "file").string(), std::errc::not_a_directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FileSystem> fileSystem;
    EXPECT_EQ(OpenFileSystem(c.root, &fileSystem), c.error);
    EXPECT_EQ(fileSystem, nullptr);
  }
}

// ---- where paths lead ----

TEST(RootedPaths, RelativePathsLeadBelowTheRootAndAbsoluteOnesWhereTheySay) {
  TempDir a, b;
  const std::unique_ptr<FileSystem> inA = RealFileSystemAt(a.str());
  const std::unique_ptr<FileSystem> inB = RealFileSystemAt(b.str());
  ASSERT_TRUE(inA && inB);
  EXPECT_EQ(inA->Root(), a.str());

  // One relative name, two roots, two files; the current directory gets nothing.
  const std::string name = "rooted-" + a.path().filename().string();
  PutFile(*inA, name + "/x.txt", "in a");
  PutFile(*inB, name + "/x.txt", "in b");
  EXPECT_EQ(ReadFile(a.path() / name / "x.txt"), "in a");
  EXPECT_EQ(ReadFile(b.path() / name / "x.txt"), "in b");
  std::string current;
  ASSERT_FALSE(paths::CurrentFolder(&current));
  EXPECT_FALSE(fs::exists(fs::path(current) / name));

  // An absolute path leaves the root.
  const std::string inBAbsolute = paths::ResolveAgainst(b.str(), paths::Native(name + "/y.txt"));
  PutFile(*inA, inBAbsolute, "from a");
  EXPECT_EQ(GetFile(*inB, name + "/y.txt"), "from a");
  EXPECT_EQ(GetFile(*inA, inBAbsolute), "from a");
  EntryInfo info;
  ASSERT_FALSE(inA->Examine(inBAbsolute, &info));
  EXPECT_EQ(info.kind, EntryKind::kRegularFile);
}

// ---- what a path names ----

struct ExamineCase {
  const char* name;
  const char* path;
  EntryKind kind;
  bool error;  // the path cannot be examined
};
void PrintTo(const ExamineCase& c, std::ostream* os) { *os << c.name; }

const ExamineCase kExamineCases[] = {
    {"Missing", "absent.txt", EntryKind::kNone, false},
    {"MissingBelowAMissingFolder", "absent/x.txt", EntryKind::kNone, false},
    {"Directory", "sub", EntryKind::kDirectory, false},
    {"RegularFile", "file.txt", EntryKind::kRegularFile, false},
#ifndef _WIN32
    {"Fifo", "fifo", EntryKind::kOther, false},
    {"LinkIsFollowed", "link-to-file", EntryKind::kRegularFile, false},
    {"DanglingLink", "dangling", EntryKind::kNone, false},
    {"FileUsedAsAFolder", "file.txt/x", EntryKind::kNone, true},
#endif
};

class Examine : public ::testing::TestWithParam<ExamineCase> {};

TEST_P(Examine, TellsWhatAPathNames) {
  const ExamineCase& c = GetParam();
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  WriteFile(dir.path() / "file.txt", "bytes");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink(dir.path() / "file.txt", dir.path() / "link-to-file");
  fs::create_symlink(dir.path() / "absent.txt", dir.path() / "dangling");
#endif
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  EntryInfo info;
  info.kind = EntryKind::kOther;
  const std::error_code error = fileSystem->Examine(paths::Native(c.path), &info);
  EXPECT_EQ(static_cast<bool>(error), c.error) << error.message();
  EXPECT_EQ(info.kind, c.kind);
  if (c.kind != EntryKind::kNone) {
    EXPECT_TRUE(info.ownedByUser);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Examine, ::testing::ValuesIn(kExamineCases), testing_support::CaseName());

TEST(Examine, GivesPermissionsAndTheIdentityTheOpenFileHas) {
  TempDir dir;
  WriteFile(dir.path() / "file.txt", "bytes");
  WriteFile(dir.path() / "other.txt", "bytes");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  EntryInfo file, other;
  ASSERT_FALSE(fileSystem->Examine("file.txt", &file));
  ASSERT_FALSE(fileSystem->Examine("other.txt", &other));
  std::unique_ptr<ReadableFile> open;
  ASSERT_FALSE(fileSystem->OpenForReading("file.txt", &open));
  EXPECT_EQ(open->Identity(), file.identity);
  EXPECT_NE(file.identity, other.identity);
  EXPECT_NE(file.identity, FileIdentity{}) << "a real file has an identity";
#ifdef _WIN32
  EXPECT_EQ(file.permissions, 0666u);
  fs::permissions(dir.path() / "other.txt", fs::perms::owner_write, fs::perm_options::remove);
  ASSERT_FALSE(fileSystem->Examine("other.txt", &other));
  EXPECT_EQ(other.permissions, 0444u);
  testing_support::MakeWritable(dir.path() / "other.txt");
#else
  ASSERT_EQ(::chmod((dir.path() / "other.txt").c_str(), 0640), 0);
  ASSERT_FALSE(fileSystem->Examine("other.txt", &other));
  EXPECT_EQ(other.permissions, 0640u);
  // A hard link and a symbolic link name the same file.
  fs::create_hard_link(dir.path() / "file.txt", dir.path() / "hard");
  fs::create_symlink(dir.path() / "file.txt", dir.path() / "soft");
  for (const char* name : {"hard", "soft"}) {
    EntryInfo linked;
    ASSERT_FALSE(fileSystem->Examine(name, &linked));
    EXPECT_EQ(linked.identity, file.identity) << name;
  }
#endif
}

// ---- the root folder held ----

TEST(RootPath, IsTheRootWhileTheFolderKeepsItsName) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::string path;
  ASSERT_FALSE(fileSystem->RootPath(&path));
  EXPECT_EQ(path, dir.str());
}

#ifdef _WIN32
bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The folder is held without delete sharing: it cannot be renamed while the file system lives.
TEST(RootPath, TheHeldFolderCannotBeRenamed) {
  TempDir parent;
  const fs::path root = parent.path() / "work";
  fs::create_directories(root);
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(root.string());
  std::error_code renamed;
  fs::rename(root, parent.path() / "moved", renamed);
  if (!renamed && UnderWine()) {
    fs::rename(parent.path() / "moved", root);
    GTEST_SKIP() << "wine renames a folder that is held open without delete sharing; Windows refuses";
  }
  EXPECT_TRUE(renamed) << "the root folder was renamed while held";
  std::string path;
  ASSERT_FALSE(fileSystem->RootPath(&path));
  EXPECT_EQ(path, root.string());
}
#else
// The folder is held open: renamed, it is still where relative paths lead, and RootPath gives
// its new name; removed, it has no name left to give.
TEST(RootPath, FollowsTheFolderWhenItIsRenamedAndFailsWhenItIsGone) {
  TempDir parent;
  const fs::path root = parent.path() / "work";
  fs::create_directories(root);
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(root.string());
  fs::rename(root, parent.path() / "moved");
  std::string path;
  ASSERT_FALSE(fileSystem->RootPath(&path));
  EXPECT_EQ(path, (parent.path() / "moved").string());
  EXPECT_EQ(fileSystem->Root(), root.string()) << "Root() stays the path it was opened at";
  PutFile(*fileSystem, "x.txt", "still here");
  EXPECT_EQ(ReadFile(parent.path() / "moved" / "x.txt"), "still here");

  // A folder of the old name is another folder.
  fs::create_directories(root);
  ASSERT_FALSE(fileSystem->RootPath(&path));
  EXPECT_EQ(path, (parent.path() / "moved").string());

  fs::remove_all(parent.path() / "moved");
  EXPECT_EQ(fileSystem->RootPath(&path), std::errc::no_such_file_or_directory);
}
#endif

// ---- writing beside the name ----

TEST(TemporaryName, IsAHiddenRandomNameBesideTheLeaf) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = TemporaryName("startup.pc");
    ASSERT_EQ(name.size(), std::string(".startup.pc.").size() + 10 + 4) << name;
    EXPECT_EQ(name.rfind(".startup.pc.", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp") << name;
    for (char c : name.substr(12, 10)) {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'z')) << name;
    }
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 1000u) << "names repeat";
}

// Until Close the bytes live under a temporary name beside the file and the name keeps what it
// held; Close puts them in place; a file dropped without Close leaves nothing behind.
TEST(OpenForWriting, WritesBesideTheNameAndReplacesItAtClose) {
  TempDir dir;
  WriteFile(dir.path() / "startup.pc", "old");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::unique_ptr<WritableFile> out;
  ASSERT_FALSE(fileSystem->OpenForWriting("startup.pc", kNewFilePermissions, &out));
  ASSERT_FALSE(out->Append("new", 3));
  std::vector<std::string> names = NamesIn(dir.path());
  ASSERT_EQ(names.size(), 2u);
  const std::string temporary = names[0] == "startup.pc" ? names[1] : names[0];
  EXPECT_EQ(temporary.size(), TemporaryName("startup.pc").size()) << temporary;
  EXPECT_EQ(temporary.rfind(".startup.pc.", 0), 0u) << temporary;
  EXPECT_EQ(ReadFile(dir.path() / "startup.pc"), "old");
  ASSERT_FALSE(out->Close());
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"startup.pc"});
  EXPECT_EQ(ReadFile(dir.path() / "startup.pc"), "new");

  ASSERT_FALSE(fileSystem->OpenForWriting("startup.pc", kNewFilePermissions, &out));
  ASSERT_FALSE(out->Append("lost", 4));
  out.reset();
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"startup.pc"});
  EXPECT_EQ(ReadFile(dir.path() / "startup.pc"), "new");
}

TEST(OpenForWriting, RefusesADirectoryAndAFileWithoutWriteBits) {
  TempDir dir;
  fs::create_directories(dir.path() / "taken");
  WriteFile(dir.path() / "locked.txt", "old");
  fs::permissions(dir.path() / "locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::unique_ptr<WritableFile> out;
  EXPECT_EQ(fileSystem->OpenForWriting("taken", kNewFilePermissions, &out), std::errc::is_a_directory);
  // Read-only for every user, root included, as the file's owner meant it.
  EXPECT_EQ(fileSystem->OpenForWriting("locked.txt", kNewFilePermissions, &out), std::errc::permission_denied);
  EXPECT_EQ(out, nullptr);
  testing_support::MakeWritable(dir.path() / "locked.txt");
  EXPECT_EQ(ReadFile(dir.path() / "locked.txt"), "old");
  EXPECT_EQ(NamesIn(dir.path()).size(), 2u);
}

#ifndef _WIN32
// The new file gets the permission bits asked for, less the file-creation mask.
TEST(OpenForWriting, NewFileGetsThePermissionsLessTheMask) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  struct MaskGuard {
    mode_t saved = ::umask(027);
    ~MaskGuard() { ::umask(saved); }
  } mask;
  const struct {
    std::uint32_t asked;
    std::uint32_t got;
  } cases[] = {{0666, 0640}, {0600, 0600}, {0777, 0750}, {0444, 0440}};
  for (const auto& c : cases) {
    const std::string name = "mode-" + std::to_string(c.asked);
    std::unique_ptr<WritableFile> out;
    ASSERT_FALSE(fileSystem->OpenForWriting(name, c.asked, &out));
    ASSERT_FALSE(out->Close());
    struct stat st {};
    ASSERT_EQ(::stat((dir.path() / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.got) << std::oct << c.asked;
  }
}
#endif

TEST(CreateDirectory, AnExistingDirectoryIsSuccessAFileIsNot) {
  TempDir dir;
  WriteFile(dir.path() / "file", "x");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  EXPECT_FALSE(fileSystem->CreateDirectory("new"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "new"));
  EXPECT_FALSE(fileSystem->CreateDirectory("new"));
  EXPECT_EQ(fileSystem->CreateDirectory("file"), std::errc::file_exists);
  EXPECT_EQ(fileSystem->CreateDirectory(paths::Native("missing/new")), std::errc::no_such_file_or_directory);
}

// ---- reading ----

TEST(OpenForReading, GivesSizeAndPermissionsAndRefusesWhatIsNoRegularFile) {
  TempDir dir;
  WriteFile(dir.path() / "file.txt", "twelve bytes");
  fs::create_directories(dir.path() / "sub");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::unique_ptr<ReadableFile> in;
  ASSERT_FALSE(fileSystem->OpenForReading("file.txt", &in));
  EXPECT_EQ(in->Size(), 12u);
  EXPECT_NE(in->Permissions() & 0200, 0u);

  EXPECT_EQ(fileSystem->OpenForReading("absent.txt", &in), std::errc::no_such_file_or_directory);
  EXPECT_EQ(fileSystem->OpenForReading("sub", &in), std::errc::is_a_directory);
#ifdef _WIN32
  EXPECT_EQ(fileSystem->OpenForReading("NUL", &in), FileError::kNotRegularFile);
#else
  // A FIFO without a writer is refused at once instead of waiting for one.
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(fileSystem->OpenForReading("fifo", &in), FileError::kNotRegularFile);
  EXPECT_EQ(fileSystem->OpenForReading("/dev/null", &in), FileError::kNotRegularFile);
#endif
  EXPECT_EQ(in, nullptr);
}

// A file that hands out 1000 bytes on every read, without end (counting them in `*read`), or
// fails every read with `error`; it reports the size `size` (0: none).
class EndlessFile : public ReadableFile {
 public:
  EndlessFile(std::size_t* read, std::error_code error, std::uint64_t size = 0)
      : m_read(read), m_error(error), m_size(size) {}
  std::uint64_t Size() const override { return m_size; }
  std::error_code Read(char* buffer, std::size_t capacity, std::size_t* delivered) override {
    *delivered = 0;
    if (m_error) return m_error;
    *delivered = std::min<std::size_t>(capacity, 1000);
    std::memset(buffer, 'x', *delivered);
    *m_read += *delivered;
    return {};
  }

 private:
  std::size_t* m_read;
  std::error_code m_error;
  std::uint64_t m_size;
};

// Every path opened for reading is such a file.
class EndlessFileSystem : public ForwardingFileSystem {
 public:
  EndlessFileSystem(std::unique_ptr<FileSystem> inner, std::error_code error = {}, std::uint64_t size = 0)
      : ForwardingFileSystem(std::move(inner)), m_error(error), m_size(size) {}
  std::error_code OpenForReading(const std::string&, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy = LinkPolicy::kFollow) override {
    *file = std::make_unique<EndlessFile>(&read, m_error, m_size);
    return {};
  }
  std::size_t read = 0;

 private:
  std::error_code m_error;
  std::uint64_t m_size;
};

TEST(ReadWholeFile, ReadsUpToItsLimitAndNoFurther) {
  TempDir dir;
  WriteFile(dir.path() / "ten", "0123456789");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  FileContent content;
  EXPECT_FALSE(ReadWholeFile(*fileSystem, "ten", 10, &content));
  EXPECT_EQ(content.bytes, "0123456789");
  Failure failed = ReadWholeFile(*fileSystem, "ten", 9, &content, "a test file may have");
  EXPECT_EQ(failed.code, FileError::kTooLarge);
  EXPECT_EQ(Describe(failed), "cannot read ten: larger than the 9 bytes a test file may have");
  EXPECT_EQ(content.bytes, "");
  failed = ReadWholeFile(*fileSystem, "absent", 10, &content);
  EXPECT_EQ(failed.code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(failed.operation, "open");

  // An endless source is read one byte past the limit, then refused.
  EndlessFileSystem endless(RealFileSystemAt(dir.str()));
  EXPECT_EQ(ReadWholeFile(endless, "endless", 100000, &content).code, FileError::kTooLarge);
  EXPECT_EQ(endless.read, 100001u);
  EXPECT_TRUE(content.bytes.empty());

  // A file that says it is longer than the limit is refused before a byte of it is read.
  EndlessFileSystem large(RealFileSystemAt(dir.str()), {}, std::uint64_t{1} << 31);
  failed = ReadWholeFile(large, "large", 100000, &content);
  EXPECT_EQ(failed.code, FileError::kTooLarge);
  EXPECT_EQ(large.read, 0u);

  EndlessFileSystem failing(RealFileSystemAt(dir.str()), std::make_error_code(std::errc::io_error));
  failed = ReadWholeFile(failing, "failing", 10, &content);
  EXPECT_EQ(failed.code, std::errc::io_error);
  EXPECT_EQ(failed.operation, "read");
}

// ---- one run at a time ----

TEST(LockRun, KeepsASecondHolderOutUntilTheFirstLetsGo) {
  TempDir dir;
  const std::unique_ptr<FileSystem> first = RealFileSystemAt(dir.str());
  const std::unique_ptr<FileSystem> second = RealFileSystemAt(dir.str());
  std::unique_ptr<RunLock> held, other;
  ASSERT_FALSE(first->LockRun(".egressa.lock", &held));
  EXPECT_TRUE(fs::exists(dir.path() / ".egressa.lock"));
  EXPECT_EQ(second->LockRun(".egressa.lock", &other), FileError::kBusy);
  EXPECT_EQ(other, nullptr);
  held.reset();
  EXPECT_FALSE(second->LockRun(".egressa.lock", &other));
}

// ---- failures as people read them ----

// A failure keeps its code; its sentence is in the code's own words unless a detail says more.
TEST(Failure, KeepsItsCodeAndSaysWhatTheCodeOrItsDetailSays) {
  const Failure denied{"create directory", "bProj/Piccolo", std::make_error_code(std::errc::permission_denied), {}};
  EXPECT_TRUE(denied);
  EXPECT_EQ(denied.code, std::errc::permission_denied);
  EXPECT_EQ(Describe(denied),
            "cannot create directory bProj/Piccolo: " + std::make_error_code(std::errc::permission_denied).message());
  const Failure lost{"keep the lock", "/w/.egressa.lock", make_error_code(FailureCode::kLockLost), "it went"};
  EXPECT_EQ(lost.code, FailureCode::kLockLost);
  EXPECT_EQ(Describe(lost), "cannot keep the lock /w/.egressa.lock: it went");
  EXPECT_FALSE(Failure{}) << "a default failure is none";
}

// The one wording of a size limit, in the largest binary unit that divides it.
TEST(Failure, TooLargeNamesTheLimitInItsUnit) {
  struct Case {
    std::uint64_t limit;
    const char* said;
  } cases[] = {{std::uint64_t{1} << 30, "larger than the 1 GiB a floor plan may have"},
               {std::uint64_t{16} << 20, "larger than the 16 MiB a floor plan may have"},
               {std::uint64_t{1} << 20, "larger than the 1 MiB a floor plan may have"},
               {64 * 1024, "larger than the 64 KiB a floor plan may have"},
               {1000, "larger than the 1000 bytes a floor plan may have"},
               {0, "larger than the 0 bytes a floor plan may have"}};
  for (const Case& c : cases) EXPECT_EQ(TooLargeReason(c.limit, "a floor plan may have"), c.said) << c.limit;
  const Failure big = TooLarge("plan.xsi", std::uint64_t{1} << 30, "a floor plan may have");
  EXPECT_EQ(big.code, FileError::kTooLarge);
  EXPECT_EQ(Describe(big), "cannot read plan.xsi: larger than the 1 GiB a floor plan may have");
}

TEST(Failure, OpenFailureSaysWhatTheSystemSays) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::unique_ptr<ReadableFile> in;
  const std::error_code missing = fileSystem->OpenForReading("absent.xsi", &in);
  EXPECT_EQ(Describe(OpenFailure("absent.xsi", missing)),
            "cannot open absent.xsi: " + testing_support::MissingFileReason());
  const std::error_code directory = fileSystem->OpenForReading(dir.str(), &in);
#ifdef _WIN32
  EXPECT_EQ(Describe(OpenFailure("plans", directory)),
            "cannot open plans: " + testing_support::DirectoryAsFileReason());
#else
  EXPECT_EQ(Describe(OpenFailure("plans", directory)),
            "cannot read plans: " + testing_support::DirectoryAsFileReason());
#endif
}

}  // namespace
