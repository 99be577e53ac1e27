// The writer against bad luck and a hostile user of the work directory: files replaced whole
// (a killed run, a full disk, hard-linked snapshots), one run at a time, no planted link
// followed, private templates kept private, a FIFO in the tree never opened.
#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ForwardingFileSystem.h"
#include "PausingFileSystem.h"
#include "ProjectFixtures.h"
#include "SecondUser.h"
#include "TreeSupport.h"
#include "platform/Paths.h"
#include "project/ProjectWriter.h"

namespace {

using namespace testing_support;
using namespace egressa;

ScenarioParams Params(int pairs = 12) {
  ScenarioParams params = HallParams();
  params.scenario.pairs = pairs;
  return params;
}

bool Recorded(const std::vector<Failure>& failures, const std::string& operation, const std::string& path) {
  for (const Failure& f : failures) {
    if (f.operation == operation && f.path == path) return true;
  }
  return false;
}

std::uint32_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Files below the work directory whose name marks them as the writer's unfinished files.
std::vector<std::string> Leftovers(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// ---- files replaced whole ----

// A hard-linked snapshot of an earlier project (cp -al) keeps its bytes when the project is
// written again.
TEST(SafeWriting, HardLinkedSnapshotKeepsTheEarlierBytes) {
  TempDir dir;
  MakeTemplates(dir.path());
  ASSERT_TRUE(Generate(dir.path(), Params(1)).empty());
  const std::string before = ReadFile(dir.path() / "bProj/Piccolo/startup.pc");
  fs::create_hard_link(dir.path() / "bProj/Piccolo/startup.pc", dir.path() / "snapshot.pc");
  ASSERT_TRUE(Generate(dir.path(), Params(40)).empty());
  EXPECT_NE(ReadFile(dir.path() / "bProj/Piccolo/startup.pc"), before);
  EXPECT_EQ(ReadFile(dir.path() / "snapshot.pc"), before);
}

// A disk that fills up during a second run leaves every file of the first run as it was.
TEST(SafeWriting, FullDiskKeepsTheEarlierProject) {
  TempDir dir;
  MakeTemplates(dir.path());
  ASSERT_TRUE(Generate(dir.path(), Params(1)).empty());
  const auto before = FileSnapshot(dir.path() / "bProj");
  struct NoSpace : FaultyFileSystem {
    using FaultyFileSystem::FaultyFileSystem;
    std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                   std::unique_ptr<WritableFile>* file) override {
      struct Full : ForwardingWritableFile {
        using ForwardingWritableFile::ForwardingWritableFile;
        std::error_code Append(const char* data, std::size_t size) override {
          Inner().Append(data, size / 2);  // half of it reaches the disk
          return std::make_error_code(std::errc::no_space_on_device);
        }
      };
      std::unique_ptr<WritableFile> inner;
      if (std::error_code error = FaultyFileSystem::OpenForWriting(path, permissions, &inner)) return error;
      *file = std::make_unique<Full>(std::move(inner));
      return {};
    }
    std::error_code Transfer(ReadableFile& source, WritableFile& destination, std::uint64_t limit,
                             TransferSide* side) override {
      return FileSystem::Transfer(source, destination, limit, side);  // block by block, through Append
    }
  } noSpace(dir.str());
  const std::vector<Failure> run = Generate(noSpace, Params(40));
  EXPECT_FALSE(run.empty());
  EXPECT_EQ(FileSnapshot(dir.path() / "bProj"), before);
  EXPECT_TRUE(Leftovers(dir.path()).empty());
}

// A run killed (SIGKILL) half-way through writing a large floor leaves Floor.xsi with the
// earlier run's bytes, all of them and nothing else.
TEST(SafeWriting, RunKilledWhileWritingTheFloorLeavesTheEarlierFloor) {
  TempDir dir;
  MakeTemplates(dir.path());
  ScenarioParams params = Params();
  params.floor.bytes = std::string(4 << 20, 'a');
  ASSERT_TRUE(Generate(dir.path(), params).empty());
  const std::string oldFloor = params.floor.bytes;
  params.floor.bytes = std::string(16 << 20, 'b');

  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes the floor in 64 KiB pieces, slowly, and tells the parent once 1 MiB is on its way.
    struct Paced : ForwardingWritableFile {
      Paced(std::unique_ptr<WritableFile> inner, int signal)
          : ForwardingWritableFile(std::move(inner)), m_signal(signal) {}
      std::error_code Append(const char* data, std::size_t size) override {
        const std::size_t kPiece = 64 * 1024;
        for (std::size_t at = 0; at < size; at += kPiece) {
          const std::size_t piece = std::min(kPiece, size - at);
          if (std::error_code error = ForwardingWritableFile::Append(data + at, piece)) return error;
          m_written += piece;
          if (m_written >= (1u << 20) && m_signal >= 0) {
            (void)!::write(m_signal, "x", 1);
            m_signal = -1;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
      }
      int m_signal;
      std::size_t m_written = 0;
    };
    struct Slow : ForwardingFileSystem {
      Slow(std::unique_ptr<FileSystem> inner, int signal) : ForwardingFileSystem(std::move(inner)), m_signal(signal) {}
      std::error_code OpenForWriting(const std::string& path, std::uint32_t permissions,
                                     std::unique_ptr<WritableFile>* file) override {
        std::unique_ptr<WritableFile> inner;
        if (std::error_code error = ForwardingFileSystem::OpenForWriting(path, permissions, &inner)) return error;
        if (paths::FileName(path) == "Floor.xsi") {
          *file = std::make_unique<Paced>(std::move(inner), m_signal);
        } else {
          *file = std::move(inner);
        }
        return {};
      }
      int m_signal;
    } slow(RealFileSystemAt(dir.str()), ready[1]);
    CProjectWriter writer(params, slow);
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child never started writing the floor";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(ReadFile(dir.path() / "bProj/Content/Actors/Floor/Floor.xsi") == oldFloor)
      << "Floor.xsi is torn: neither the old floor nor the new one";
}

// ---- one run at a time ----

// While another process holds the work directory's lock, a run fails at once, names the lock
// and writes nothing.
TEST(SafeWriting, SecondRunOnTheSameWorkDirectoryFailsAndWritesNothing) {
  TempDir dir;
  MakeTemplates(dir.path());
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first run: takes the lock as a writer does, then waits to be let go.
    ::close(ready[0]);
    ::close(release[1]);
    std::unique_ptr<FileSystem> work;
    if (OpenFileSystem(dir.str(), &work)) ::_exit(2);
    std::unique_ptr<RunLock> lock;
    if (work->LockRun(kRunLockName, &lock)) ::_exit(3);
    (void)!::write(ready[1], "x", 1);
    char byte;
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);

  const std::vector<Failure> second = Generate(dir.path(), Params());
  ASSERT_EQ(second.size(), 1u) << Listed(second);
  EXPECT_EQ(second[0].operation, "lock");
  EXPECT_EQ(second[0].path, (dir.path() / kRunLockName).string());
  EXPECT_EQ(second[0].code, FileError::kBusy);
  EXPECT_FALSE(fs::exists(dir.path() / "bProj"));

  ::close(release[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The lock dies with its holder: the next run writes the project.
  EXPECT_TRUE(Generate(dir.path(), Params()).empty());
}

// ---- links and special files ----

// A link planted where a project directory belongs is not entered: its files fail, nothing
// lands where it points, and the rest of the project is written.
TEST(SafeWriting, LinkPlantedAsAProjectDirectoryIsRefused) {
  TempDir dir, elsewhere;
  MakeTemplates(dir.path());
  fs::create_directories(dir.path() / "bProj");
  fs::create_directory_symlink(elsewhere.path(), dir.path() / "bProj/Piccolo");
  const std::vector<Failure> run = Generate(dir.path(), Params());
  EXPECT_TRUE(Recorded(run, "create directory", "bProj/Piccolo"));
  EXPECT_TRUE(Recorded(run, "create", "bProj/Piccolo/startup.pc"));
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "bProj/Piccolo"));
  EXPECT_TRUE(fs::exists(dir.path() / "bProj/Content/Actors/Floor/Floor.xsi"));
  for (const Failure& f : run) {
    EXPECT_EQ(f.path.rfind("bProj/Piccolo", 0), 0u) << Describe(f);
    EXPECT_EQ(f.code, FileError::kLinkRefused) << Describe(f);
  }
}

// A link planted where a project file belongs is replaced by the file; its target keeps its bytes.
// A FIFO there is replaced the same way, never opened (opening it would wait for a reader).
TEST(SafeWriting, LinkOrFifoPlantedAsAProjectFileIsReplaced) {
  TempDir dir, elsewhere;
  MakeTemplates(dir.path());
  const std::string secret(256, 's');
  WriteFile(elsewhere.path() / "secret", secret);
  fs::create_directories(dir.path() / "bProj/Piccolo");
  fs::create_symlink(elsewhere.path() / "secret", dir.path() / "bProj/Piccolo/helperdata.pcs");
  ASSERT_EQ(::mkfifo((dir.path() / "bProj/Piccolo/startup.pc").c_str(), 0666), 0);
  const std::vector<Failure> run = Generate(dir.path(), Params());
  EXPECT_TRUE(run.empty()) << Listed(run);
  EXPECT_EQ(ReadFile(elsewhere.path() / "secret"), secret);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "bProj/Piccolo/helperdata.pcs")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "bProj/Piccolo/startup.pc")));
  EXPECT_FALSE(ReadFile(dir.path() / "bProj/Piccolo/startup.pc").empty());
}

// bProj itself may be a link of the user's own (a project kept on another disk).
TEST(SafeWriting, ProjectDirectoryMayBeTheUsersOwnLink) {
  TempDir dir, elsewhere;
  MakeTemplates(dir.path());
  fs::create_directory_symlink(elsewhere.path(), dir.path() / "bProj");
  const std::vector<Failure> run = Generate(dir.path(), Params());
  EXPECT_TRUE(run.empty()) << Listed(run);
  EXPECT_TRUE(fs::exists(elsewhere.path() / "Piccolo/startup.pc"));
}

// A copy keeps its template's permission bits, also through a link to the template; the floor
// gets the bits it was read with.
TEST(SafeWriting, PrivateTemplatesAndFloorStayPrivate) {
  TempDir dir;
  MakeTemplates(dir.path());
  fs::permissions(dir.path() / "unchanged/rtk.pc", fs::perms::owner_read | fs::perms::owner_write);
  WriteFile(dir.path() / "private-mocap", "private");
  fs::permissions(dir.path() / "private-mocap", fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(dir.path() / "unchanged/mocap.pc");
  fs::create_symlink(dir.path() / "private-mocap", dir.path() / "unchanged/mocap.pc");
  ScenarioParams params = Params();
  params.floor.permissions = 0600;
  ASSERT_TRUE(Generate(dir.path(), params).empty());
  EXPECT_EQ(ModeOf(dir.path() / "bProj/Piccolo/rtk.pc"), 0600u);
  EXPECT_EQ(ModeOf(dir.path() / "bProj/Content/Actors/Floor/Floor.xsi"), 0600u);
  EXPECT_EQ(ModeOf(dir.path() / "bProj/Piccolo/mocap.pc"), 0600u);
  EXPECT_EQ(ReadFile(dir.path() / "bProj/Piccolo/mocap.pc"), "private");
}

// ---- as root, against a second user ----

// The uid of a local user made for these tests.
bool IntruderUid(uid_t* uid) { return SecondUserUid(uid); }

// Run as root: another user who can write to the work directory plants links. A link to a
// root-only file at a project file's path leaves that file as it was; bProj planted as that
// user's link to another directory is refused, and nothing lands there.
TEST(SafeWriting, AsRootLinksPlantedByAnotherUserAreNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: run as root to check links planted by a second user";
  uid_t intruder = 0;
  if (!IntruderUid(&intruder)) GTEST_SKIP() << "cannot make a second user with useradd";
  TempDir dir, target, protectedDir;
  MakeTemplates(dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);  // anyone may write here, as in /tmp
  const std::string secret(256, 'r');
  WriteFile(protectedDir.path() / "shadow", secret);
  ASSERT_EQ(::chmod((protectedDir.path() / "shadow").c_str(), 0600), 0);

  // A link at a file's path: the project file replaces the link, the root-only file is untouched.
  fs::create_directories(dir.path() / "bProj/Piccolo");
  fs::create_symlink(protectedDir.path() / "shadow", dir.path() / "bProj/Piccolo/helperdata.pcs");
  ASSERT_EQ(::lchown((dir.path() / "bProj/Piccolo/helperdata.pcs").c_str(), intruder, intruder), 0);
  std::vector<Failure> run = Generate(dir.path(), Params());
  EXPECT_TRUE(run.empty()) << Listed(run);
  EXPECT_EQ(ReadFile(protectedDir.path() / "shadow"), secret);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "bProj/Piccolo/helperdata.pcs")));

  // bProj itself as the other user's link: refused, nothing written through it.
  fs::remove_all(dir.path() / "bProj");
  fs::create_directory_symlink(target.path(), dir.path() / "bProj");
  ASSERT_EQ(::lchown((dir.path() / "bProj").c_str(), intruder, intruder), 0);
  run = Generate(dir.path(), Params());
  EXPECT_TRUE(Recorded(run, "create directory", "bProj"));
  EXPECT_TRUE(fs::is_empty(target.path()));
}

// ---- round two: the lock, leftovers, templates ----

// The lock file is the user's alone: nobody else can open it to hold it, and a second run of the
// same user is kept out while the first holds it (above).
TEST(SafeWriting, TheLockFileIsPrivateToItsOwner) {
  TempDir dir;
  MakeTemplates(dir.path());
  ASSERT_TRUE(Generate(dir.path(), Params()).empty());
  EXPECT_EQ(ModeOf(dir.path() / kRunLockName), 0600u);
}

// A lock file that belongs to another user (left by their run) is not taken, and the message
// names its owner; nothing is written.
TEST(SafeWriting, AsRootALockFileOfAnotherUserIsRefusedByName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: run as root to check a lock file of a second user";
  uid_t intruder = 0;
  if (!IntruderUid(&intruder)) GTEST_SKIP() << "cannot make a second user with useradd";
  TempDir dir;
  MakeTemplates(dir.path());
  WriteFile(dir.path() / kRunLockName, "");
  ASSERT_EQ(::chown((dir.path() / kRunLockName).c_str(), intruder, intruder), 0);
  const std::vector<Failure> run = Generate(dir.path(), Params());
  ASSERT_EQ(run.size(), 1u) << Listed(run);
  EXPECT_EQ(run[0].operation, "lock");
  EXPECT_EQ(run[0].code, FileError::kNotOwned);
  EXPECT_NE(run[0].Reason().find("it belongs to egressa-intruder"), std::string::npos) << run[0].Reason();
  EXPECT_FALSE(fs::exists(dir.path() / "bProj"));
}

// A run paused between two files (its script written, its floor not yet) while something else
// removes or replaces its lock file (a clean-up script, `git clean`, a second run that then takes
// the lock): from then on it puts nothing more in place and says why, so the project is wholly
// one run's.
TEST(SafeWriting, ARunWhoseLockFileGoesPutsNothingMoreInPlace) {
  const std::string floor = paths::Native("bProj/Content/Actors/Floor/Floor.xsi");
  ScenarioParams second = Params(3);
  second.floor.bytes = "xsi 0300txt 0032\r\n\r\nthe second run's floor\r\n";
  TempDir reference;
  MakeTemplates(reference.path());
  ASSERT_TRUE(Generate(reference.path(), second).empty());

  struct Case {
    std::string name;
    std::function<void(const fs::path& work)> meanwhile;
    bool secondRun;  // a second run wrote its whole project while the first was paused
  };
  const std::vector<Case> cases = {
      {"removed", [](const fs::path& work) { fs::remove(work / kRunLockName); }, false},
      {"replaced by another file",
       [](const fs::path& work) {
         WriteFile(work / "new-lock", "");
         fs::rename(work / "new-lock", work / kRunLockName);
       },
       false},
      {"removed, and a second run writes its project meanwhile",
       [&second](const fs::path& work) {
         fs::remove(work / kRunLockName);
         EXPECT_TRUE(Generate(work, second).empty()) << "the second run takes the lock afresh";
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeTemplates(dir.path());
    auto pause = std::make_shared<PausingFileSystem::Pause>();
    pause->at = floor;
    pause->meanwhile = [&c, &dir] { c.meanwhile(dir.path()); };
    PausingFileSystem pausing(RealFileSystemAt(dir.str()), pause);
    CProjectWriter writer(Params(), pausing);
    EXPECT_FALSE(pause->meanwhile) << "the run was paused";
    EXPECT_TRUE(writer.LockLost());
    ASSERT_EQ(writer.Failures().size(), 1u) << Listed(writer.Failures());
    const Failure& lost = writer.Failures().back();
    EXPECT_EQ(lost.operation, "keep the lock");
    EXPECT_EQ(lost.path, (dir.path() / kRunLockName).string());
    EXPECT_EQ(lost.code, FailureCode::kLockLost);
    EXPECT_EQ(lost.Reason(), kRunLockLost);
    if (c.secondRun) {
      EXPECT_EQ(TreeDifference(FileSnapshot(reference.path() / "bProj"), FileSnapshot(dir.path() / "bProj")), "")
          << "the project is the second run's, every file of it";
    } else {
      EXPECT_TRUE(fs::exists(dir.path() / "bProj/Piccolo/startup.pc")) << "what was in place before stays";
      EXPECT_FALSE(fs::exists(dir.path() / floor)) << "nothing more is put in place";
      EXPECT_FALSE(fs::exists(dir.path() / "bProj/Content/Worlds/world.xsi"));
    }
    EXPECT_TRUE(Leftovers(dir.path()).empty());
  }
}

// What killed runs left is swept under the lock: the writer's own temporary names only.
TEST(SafeWriting, StaleTemporariesOfKilledRunsAreSwept) {
  TempDir dir;
  MakeTemplates(dir.path());
  ASSERT_TRUE(Generate(dir.path(), Params()).empty());
  const fs::path piccolo = dir.path() / "bProj/Piccolo";
  for (const char* stale : {".startup.pc.0123456789.tmp", ".rtk.pc.abcdefghij.tmp", ".rtk.pc.abcdefghij.tmp.old"}) {
    WriteFile(piccolo / stale, std::string(1000, 'x'));
  }
  for (const char* kept : {".startup.pc.keep", "notes.tmp", ".other.pc.0123456789.tmp"})
    WriteFile(piccolo / kept, "mine");
  fs::create_directory(piccolo / ".startup.pc.aaaaaaaaaa.tmp");  // a folder of that name stays
  ASSERT_TRUE(Generate(dir.path(), Params()).empty());
  std::vector<std::string> left = Leftovers(dir.path());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{(piccolo / ".other.pc.0123456789.tmp").string(),
                                            (piccolo / ".startup.pc.aaaaaaaaaa.tmp").string()}));
  for (const char* kept : {".startup.pc.keep", "notes.tmp", ".other.pc.0123456789.tmp"}) {
    EXPECT_EQ(ReadFile(piccolo / kept), "mine") << kept;
  }
  EXPECT_TRUE(fs::is_directory(piccolo / ".startup.pc.aaaaaaaaaa.tmp"));
}

// Templates: an endless or huge one is refused, not copied; a file of the kernel's own file systems
// is never read; a copy of a read-only template can be replaced by the next run.
TEST(SafeWriting, TemplatesAreBoundedAndCopiesStayWritable) {
  TempDir dir;
  MakeTemplates(dir.path());
  {
    // Larger than a template may be, though sparse on the disk.
    std::ofstream big(dir.path() / "unchanged/rtk.pc", std::ios::binary);
    big.seekp(static_cast<std::streamoff>(kMaxTemplateBytes) + 10);
    big.put('x');
  }
  fs::remove(dir.path() / "unchanged/flock.pc");
  fs::create_symlink("/proc/self/pagemap", dir.path() / "unchanged/flock.pc");  // the user's own link
  ASSERT_EQ(::chmod((dir.path() / "unchanged/helper.pc").c_str(), 0444), 0);
  std::vector<Failure> run = Generate(dir.path(), Params());
  EXPECT_TRUE(Recorded(run, "read", paths::Native("unchanged/rtk.pc")));
  EXPECT_TRUE(Recorded(run, "open", paths::Native("unchanged/flock.pc")));
  ASSERT_EQ(run.size(), 2u) << Listed(run);
  EXPECT_EQ(run[0].code, FileError::kTooLarge);
  EXPECT_EQ(run[0].Reason(), "larger than the 16 MiB a template may have");
  EXPECT_FALSE(fs::exists(dir.path() / "bProj/Piccolo/rtk.pc"));
  EXPECT_FALSE(fs::exists(dir.path() / "bProj/Piccolo/flock.pc"));
  EXPECT_EQ(ModeOf(dir.path() / "bProj/Piccolo/helper.pc") & 0200, 0200u);
  // And the next run replaces it.
  run = Generate(dir.path(), Params());
  EXPECT_FALSE(Recorded(run, "create", paths::Native("bProj/Piccolo/helper.pc"))) << Listed(run);
}

// Run as root: a template that is a link planted by another user in a shared template folder is
// not followed, so a file private to root through its folder cannot reach the project.
TEST(SafeWriting, AsRootATemplateLinkOfAnotherUserIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root: run as root to check a template link of a second user";
  uid_t intruder = 0;
  if (!IntruderUid(&intruder)) GTEST_SKIP() << "cannot make a second user with useradd";
  TempDir dir, privateDir;
  MakeTemplates(dir.path());
  ASSERT_EQ(::chmod(privateDir.path().c_str(), 0700), 0);
  WriteFile(privateDir.path() / "secret", "root's secret");
  fs::remove(dir.path() / "unchanged/crowd.pc");
  fs::create_symlink(privateDir.path() / "secret", dir.path() / "unchanged/crowd.pc");
  ASSERT_EQ(::lchown((dir.path() / "unchanged/crowd.pc").c_str(), intruder, intruder), 0);
  const std::vector<Failure> run = Generate(dir.path(), Params());
  ASSERT_TRUE(Recorded(run, "open", paths::Native("unchanged/crowd.pc"))) << Listed(run);
  EXPECT_FALSE(fs::exists(dir.path() / "bProj/Piccolo/crowd.pc"));
}

}  // namespace
