// OpenOutput, the seam's writing of a file the user named, on the real disk: what it does with
// what it finds at the name (a regular file replaced keeping its owner's bits exactly; with
// `exclusive`, any entry taken as taken, up to the moment the name is taken; a device, a FIFO, a
// socket or a link never replaced, but written through where that was asked), and the links it
// follows in the folders above the file (the user's and root's; another user's only outside
// sticky folders) while the project's own writing keeps refusing them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "SecondUser.h"
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

using namespace egressa;

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
namespace fs = std::filesystem;

bool NoTemporaryIn(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) return false;
  }
  return true;
}

OutputOptions Options(bool exclusive, bool writeThrough) {
  OutputOptions options;
  options.exclusive = exclusive;
  options.writeThrough = writeThrough;
  return options;
}

// ---- what is at the name ----

TEST(OpenOutput, CreatesANewFileAndReplacesARegularOneWhole) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  bool through = true;
  ASSERT_FALSE(WriteOutputFile(*fileSystem, "floor.xsi", "first\r\n", OutputOptions{}, &through));
  EXPECT_FALSE(through);
  EXPECT_EQ(ReadFile(dir.path() / "floor.xsi"), "first\r\n");
  std::unique_ptr<WritableFile> file;
  ASSERT_FALSE(fileSystem->OpenOutput("floor.xsi", OutputOptions{}, &file));
  ASSERT_FALSE(file->Append("second", 6));
  EXPECT_EQ(ReadFile(dir.path() / "floor.xsi"), "first\r\n") << "the name keeps its bytes until Close";
  ASSERT_FALSE(file->Close());
  EXPECT_EQ(ReadFile(dir.path() / "floor.xsi"), "second");
  EXPECT_TRUE(NoTemporaryIn(dir.path()));
}

// With `exclusive` the name is taken only while nothing has it: a file there, or one made there
// while the bytes are written, is left as it is and the writing fails with file_exists.
TEST(OpenOutput, AnExclusiveOutputTakesOnlyAFreeName) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  ASSERT_FALSE(WriteOutputFile(*fileSystem, "copy.xsi", "mine", Options(true, false)));
  EXPECT_EQ(ReadFile(dir.path() / "copy.xsi"), "mine");
  EXPECT_EQ(WriteOutputFile(*fileSystem, "copy.xsi", "again", Options(true, false)).code, std::errc::file_exists);
  EXPECT_EQ(ReadFile(dir.path() / "copy.xsi"), "mine");

  std::unique_ptr<WritableFile> file;
  ASSERT_FALSE(fileSystem->OpenOutput("late.xsi", Options(true, false), &file));
  ASSERT_FALSE(file->Append("copy", 4));
  WriteFile(dir.path() / "late.xsi", "made meanwhile");
  EXPECT_EQ(file->Close(), std::errc::file_exists);
  EXPECT_EQ(ReadFile(dir.path() / "late.xsi"), "made meanwhile");
  EXPECT_TRUE(NoTemporaryIn(dir.path()));
}

#ifndef _WIN32

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// A file of the user's that is replaced keeps exactly the bits its owner gave it, as far as the
// caller keeps them, whatever the file-creation mask; a new file gets what is asked, less the mask.
TEST(OpenOutput, AReplacedFileKeepsItsOwnersBitsExactly) {
  const struct {
    const char* name;
    std::optional<mode_t> existing;
    std::uint32_t asked, kept;
    mode_t mask, expected;
  } cases[] = {
      {"shared with the group", 0664, 0666, 0777, 022, 0664},
      {"private", 0600, 0666, 0777, 022, 0600},
      {"executable", 0750, 0666, 0777, 077, 0750},
      {"kept as far as the caller keeps them", 0664, 0640, 0640, 022, 0640},
      {"a new file: what is asked, less the mask", std::nullopt, 0666, 0777, 027, 0640},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.existing) {
      WriteFile(dir.path() / "out.xsi", "old");
      ASSERT_EQ(::chmod((dir.path() / "out.xsi").c_str(), *c.existing), 0);
    }
    OutputOptions options;
    options.permissions = c.asked;
    options.keptPermissions = c.kept;
    const mode_t saved = ::umask(c.mask);
    const std::error_code error = WriteOutputFile(*RealFileSystemAt(dir.str()), "out.xsi", "new", options).code;
    ::umask(saved);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(ModeOf(dir.path() / "out.xsi") & 07777, c.expected) << std::oct << ModeOf(dir.path() / "out.xsi");
  }
}

// A device of this test's own, like /dev/null (root may make one; /dev/null itself for others,
// who cannot replace it anyway).
std::string NullDevice(const fs::path& dir) {
  if (::geteuid() != 0) return "/dev/null";
  const fs::path node = dir / "null";
  EXPECT_EQ(::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0) << std::strerror(errno);
  return node.string();
}

// A socket bound at `path`, open until the test ends.
int BoundSocket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  return fd;
}

struct SpecialCase {
  const char* name;
  // Makes the entry below `dir` and gives the path to write.
  std::function<std::string(const fs::path& dir)> make;
  bool writeThrough;
  std::optional<std::error_code> error;  // nothing: written through
};
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

class SpecialOutput : public testing::TestWithParam<SpecialCase> {};

// What is not a regular file keeps its kind, whatever happens: written through where asked (a
// device, a FIFO somebody reads, a link of the user's to a device), refused with a reason that
// says why otherwise; nothing is left beside it.
TEST_P(SpecialOutput, IsNeverReplaced) {
  const SpecialCase& c = GetParam();
  TempDir dir;
  const std::string path = c.make(dir.path());
  const mode_t kind = ModeOf(path) & S_IFMT;
  const fs::path target = fs::is_symlink(path) ? fs::read_symlink(path) : fs::path();
  bool through = false;
  const std::error_code error =
      WriteOutputFile(*RealFileSystemAt(dir.str()), path, "floor bytes", Options(false, c.writeThrough), &through).code;
  if (c.error) {
    EXPECT_EQ(error, *c.error) << error.message();
    EXPECT_FALSE(through);
  } else {
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(through);
  }
  EXPECT_EQ(ModeOf(path) & S_IFMT, kind) << "the entry keeps its kind";
  if (!target.empty()) {
    EXPECT_EQ(fs::read_symlink(path), target);
  }
  EXPECT_TRUE(NoTemporaryIn(dir.path()));
  if (fs::exists(dir.path() / "target.xsi")) {
    EXPECT_EQ(ReadFile(dir.path() / "target.xsi"), "the user's") << "what a link leads to is not written";
  }
}

std::string Fifo(const fs::path& dir) {
  EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  return (dir / "fifo").string();
}
std::string LinkTo(const fs::path& dir, const fs::path& target) {
  fs::create_symlink(target, dir / "link.xsi");
  return (dir / "link.xsi").string();
}
std::string LinkToAFile(const fs::path& dir) {
  WriteFile(dir / "target.xsi", "the user's");
  return LinkTo(dir, dir / "target.xsi");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, SpecialOutput,
    testing::Values(SpecialCase{"device_refused", NullDevice, false, make_error_code(FileError::kNotReplaced)},
                    SpecialCase{"device_written_through", NullDevice, true, std::nullopt},
                    SpecialCase{"fifo_refused", Fifo, false, make_error_code(FileError::kNotReplaced)},
                    SpecialCase{"fifo_nobody_reads", Fifo, true, make_error_code(FileError::kNoReader)},
                    SpecialCase{"socket",
                                [](const fs::path& dir) {
                                  BoundSocket(dir / "socket");
                                  return (dir / "socket").string();
                                },
                                true, make_error_code(FileError::kNotReplaced)},
                    SpecialCase{"link_to_a_file", LinkToAFile, false, make_error_code(FileError::kLinkNotReplaced)},
                    SpecialCase{"link_to_a_file_not_written_through", LinkToAFile, true,
                                make_error_code(FileError::kLinkNotReplaced)},
                    SpecialCase{"link_that_leads_nowhere",
                                [](const fs::path& dir) { return LinkTo(dir, dir / "gone.xsi"); }, true,
                                make_error_code(FileError::kLinkNotReplaced)},
                    SpecialCase{"link_to_a_device_refused",
                                [](const fs::path& dir) { return LinkTo(dir, NullDevice(dir)); }, false,
                                make_error_code(FileError::kLinkNotReplaced)},
                    SpecialCase{"link_to_a_device_written_through",
                                [](const fs::path& dir) { return LinkTo(dir, NullDevice(dir)); }, true, std::nullopt},
                    SpecialCase{"directory",
                                [](const fs::path& dir) {
                                  fs::create_directory(dir / "plans");
                                  return (dir / "plans").string();
                                },
                                true, std::make_error_code(std::errc::is_a_directory)}),
    testing_support::CaseName());

// A FIFO that a process reads gets the bytes as they are written.
TEST(OpenOutput, AFifoThatIsReadGetsTheBytes) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  const int reader = ::open((dir.path() / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  bool through = false;
  ASSERT_FALSE(
      WriteOutputFile(*RealFileSystemAt(dir.str()), "fifo", "floor bytes\r\n", Options(false, true), &through));
  EXPECT_TRUE(through);
  char buffer[64] = {};
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "floor bytes\r\n");
  EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
}

// ---- links in the folders above ----

// Whichever way the path names it, a folder reached through the user's own links takes the file;
// the project's own writing still refuses any link but its first component.
TEST(OpenOutput, FollowsTheUsersLinksInTheFoldersAbove) {
  TempDir dir;
  fs::create_directories(dir.path() / "real/inner");
  fs::create_directory_symlink(dir.path() / "real", dir.path() / "link");
  fs::create_directory_symlink("link", dir.path() / "chain");           // a link to a link, relative
  fs::create_directory_symlink("real/inner", dir.path() / "to-inner");  // into a folder below
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  const struct {
    const char* name;
    std::string path;
    fs::path lands;
  } cases[] = {
      {"first component", "link/a.xsi", "real/a.xsi"},
      {"after a dot", "./link/b.xsi", "real/b.xsi"},
      {"absolute", (dir.path() / "link/c.xsi").string(), "real/c.xsi"},
      {"a link to a link", "chain/d.xsi", "real/d.xsi"},
      {"a link into a folder below", "to-inner/e.xsi", "real/inner/e.xsi"},
      {"back up through the link's target", "link/inner/../f.xsi", "real/f.xsi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::error_code error = WriteOutputFile(*fileSystem, c.path, "floor", OutputOptions{}).code;
    EXPECT_FALSE(error) << error.message();
    EXPECT_EQ(ReadFile(dir.path() / c.lands), "floor");
  }
  std::unique_ptr<WritableFile> project;
  EXPECT_EQ(fileSystem->OpenForWriting("./link/x.xsi", kNewFilePermissions, &project), FileError::kLinkRefused);

  fs::create_symlink("loop", dir.path() / "loop");
  EXPECT_EQ(WriteOutputFile(*fileSystem, "loop/x.xsi", "floor", OutputOptions{}).code,
            std::errc::too_many_symbolic_link_levels);
}

// As root, against a second user: that user's links are followed in folders without the sticky
// bit (whoever may write there is trusted by the folder's owner) and refused in sticky ones, where
// anyone may plant them, above the file and as the file itself; root's own links are followed.
TEST(OpenOutput, AsRootAnotherUsersLinksAreRefusedInStickyFolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: run as root to check links planted by a second user";
  uid_t intruder = 0;
  if (!testing_support::SecondUserUid(&intruder)) GTEST_SKIP() << "cannot make a second user with useradd";
  TempDir dir, privateDir;
  ASSERT_EQ(::chmod(privateDir.path().c_str(), 0700), 0);
  fs::create_directories(dir.path() / "shared");
  fs::create_directories(dir.path() / "team");
  ASSERT_EQ(::chmod((dir.path() / "shared").c_str(), 01777), 0);  // as /tmp
  ASSERT_EQ(::chmod((dir.path() / "team").c_str(), 0775), 0);
  auto plant = [&](const fs::path& link, const fs::path& target) {
    fs::create_directory_symlink(target, link);
    ASSERT_EQ(::lchown(link.c_str(), intruder, intruder), 0);
  };
  plant(dir.path() / "shared/into-private", privateDir.path());
  plant(dir.path() / "team/into-private", privateDir.path());
  fs::create_directory_symlink(privateDir.path(), dir.path() / "shared/roots-own");
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());

  EXPECT_EQ(WriteOutputFile(*fileSystem, "shared/into-private/x.xsi", "floor", OutputOptions{}).code,
            FileError::kLinkRefused);
  EXPECT_FALSE(fs::exists(privateDir.path() / "x.xsi"));
  EXPECT_FALSE(WriteOutputFile(*fileSystem, "team/into-private/y.xsi", "floor", OutputOptions{}));
  EXPECT_EQ(ReadFile(privateDir.path() / "y.xsi"), "floor");
  EXPECT_FALSE(WriteOutputFile(*fileSystem, "shared/roots-own/z.xsi", "floor", OutputOptions{}));
  EXPECT_EQ(ReadFile(privateDir.path() / "z.xsi"), "floor");

  // As the file itself: another user's link in a sticky folder is not followed, not even to write through.
  fs::create_symlink(NullDevice(dir.path()), dir.path() / "shared/out.xsi");
  ASSERT_EQ(::lchown((dir.path() / "shared/out.xsi").c_str(), intruder, intruder), 0);
  EXPECT_EQ(WriteOutputFile(*fileSystem, "shared/out.xsi", "floor", Options(false, true)).code,
            FileError::kLinkRefused);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "shared/out.xsi"));
}

#endif

}  // namespace
