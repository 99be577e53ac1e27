// The Win32 implementations of the platform seams, on the real file system: UTF-8 names and
// paths beyond MAX_PATH reach the disk, bytes (CR LF included) arrive unchanged, a file is
// replaced only when complete, the run lock keeps a second run out, failures carry the
// system's own message, and the simulator start names a bad work directory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "DiskSupport.h"
#include "FileSystem.h"  // Strander's
#include "scenario/SimulatorLauncher.h"
#include "project/FileSystem.h"
#include "win32/Win32Text.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CreateDirectory

namespace {

using namespace egressa;
namespace fs = std::filesystem;
using testing_support::TempDir;

// Whole-file reads and writes through the project file system, which takes long paths.
std::string Bytes(const std::string& path) {
  std::unique_ptr<ReadableFile> in;
  if (RealFileSystem().OpenForReading(path, &in)) return "<unreadable>";
  std::string bytes;
  char buffer[4096];
  std::size_t got = 0;
  while (!in->Read(buffer, sizeof buffer, &got) && got > 0) bytes.append(buffer, got);
  return bytes;
}

void Put(const std::string& path, const std::string& bytes) {
  std::unique_ptr<WritableFile> out;
  ASSERT_FALSE(RealFileSystem().OpenForWriting(path, kNewFilePermissions, &out));
  ASSERT_FALSE(out->Append(bytes.data(), bytes.size()));
  ASSERT_FALSE(out->Close());
}

bool Exists(const std::string& path) {
  return GetFileAttributesW(win32::ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A directory path of more than 300 characters below `root`, made with the wide API.
std::string LongDirectory(const fs::path& root) {
  std::string path = root.string();
  for (int i = 0; path.size() < 320; ++i) {
    path += "\\level-" + std::to_string(i) + "-abcdefghijklmnopqrstuvwxyz";
    EXPECT_FALSE(RealFileSystem().CreateDirectory(path)) << path;
  }
  return path;
}

TEST(Win32Text, Utf8RoundTripsThroughUtf16) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82";
  EXPECT_EQ(win32::Widen(text), std::wstring(L"caf\u00E9 \u20AC \U0001F642"));
  EXPECT_EQ(win32::Narrow(win32::Widen(text)), text);
}

TEST(Win32Text, LongPathsTakeTheExtendedForm) {
  EXPECT_EQ(win32::ApiPath("a/b\\c.txt"), L"a\\b\\c.txt");
  const std::string longPath = "C:/" + std::string(300, 'x');
  EXPECT_EQ(win32::ApiPath(longPath), L"\\\\?\\C:\\" + std::wstring(300, L'x'));
  EXPECT_EQ(win32::ApiPath("//server/share/" + std::string(300, 'y')).rfind(L"\\\\?\\UNC\\server\\share\\", 0), 0u);
}

TEST(Win32Text, ErrorsCarryTheSystemMessageAndCompareAsErrc) {
  const std::error_code error = win32::Win32Error(2);  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(error.message(), win32::SystemReason(2));
  EXPECT_FALSE(error.message().empty());
  EXPECT_NE(error.message().back(), '\n');
  EXPECT_EQ(error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(win32::Win32Error(5), std::errc::permission_denied);
}

TEST(ProjectFileSystem, WritesExactBytesUnderUtf8AndLongPaths) {
  TempDir dir;
  const std::string bytes = "line one\r\nline two\nno end \r\n\x1A tail";
  for (const std::string& directory : {dir.str(), LongDirectory(dir.path())}) {
    SCOPED_TRACE(directory);
    const std::string path = directory + "\\gr\xC3\xBC\xC3\x9F " + "\xE2\x82\xAC.pc";
    Put(path, bytes);
    EXPECT_EQ(Bytes(path), bytes);
    // Written again, shorter: nothing of the old content stays.
    Put(path, "short\r\n");
    EXPECT_EQ(Bytes(path), "short\r\n");
    EXPECT_EQ(Bytes(directory + "/gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.pc"), "short\r\n");
  }
}

TEST(ProjectFileSystem, FailuresCarryTheSystemMessage) {
  TempDir dir;
  std::unique_ptr<ReadableFile> in;
  const std::error_code missing = RealFileSystem().OpenForReading(dir.str() + "\\absent.xsi", &in);
  EXPECT_EQ(missing, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.message(), testing_support::MissingFileReason());
  EXPECT_EQ(RealFileSystem().OpenForReading(dir.str(), &in), std::errc::is_a_directory);
  EXPECT_FALSE(RealFileSystem().CreateDirectory(dir.str()));  // an existing directory is fine
  std::unique_ptr<WritableFile> out;
  EXPECT_EQ(RealFileSystem().OpenForWriting(dir.str() + "\\no\\such\\dir\\x.pc", kNewFilePermissions, &out),
            std::errc::no_such_file_or_directory);
  EXPECT_EQ(RealFileSystem().OpenForReading("NUL", &in), FileError::kNotRegularFile);
}

TEST(ProjectFileSystem, ReplacesOnlyAtCloseAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string path = dir.str() + "\\startup.pc";
  Put(path, "old\r\n");
  std::unique_ptr<WritableFile> out;
  ASSERT_FALSE(RealFileSystem().OpenForWriting(path, kNewFilePermissions, &out));
  ASSERT_FALSE(out->Append("new\r\n", 5));
  EXPECT_EQ(Bytes(path), "old\r\n") << "replaced before Close";
  ASSERT_FALSE(out->Close());
  EXPECT_EQ(Bytes(path), "new\r\n");

  // Dropped without Close: the old file stays and the temporary file goes.
  ASSERT_FALSE(RealFileSystem().OpenForWriting(path, kNewFilePermissions, &out));
  ASSERT_FALSE(out->Append("lost", 4));
  out.reset();
  EXPECT_EQ(Bytes(path), "new\r\n");
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);

  // A directory where the file belongs is refused.
  ASSERT_FALSE(RealFileSystem().CreateDirectory(dir.str() + "\\taken"));
  EXPECT_EQ(RealFileSystem().OpenForWriting(dir.str() + "\\taken", kNewFilePermissions, &out),
            std::errc::is_a_directory);
}

TEST(ProjectFileSystem, RunLockKeepsASecondRunOut) {
  TempDir dir;
  testing_support::CurrentDirectoryGuard guard;
  ASSERT_FALSE(RealFileSystem().ChangeDirectory(dir.str()));
  std::unique_ptr<RunLock> first;
  ASSERT_FALSE(RealFileSystem().LockRun(".egressa.lock", &first));
  std::unique_ptr<RunLock> second;
  EXPECT_EQ(RealFileSystem().LockRun(".egressa.lock", &second), FileError::kBusy);
  first.reset();
  EXPECT_FALSE(RealFileSystem().LockRun(".egressa.lock", &second));
}

TEST(StranderFileSystem, ReplacesTheOutputInOneStepOnLongPaths) {
  TempDir dir;
  const std::string directory = LongDirectory(dir.path()) + "\\";
  strander::Win32FileSystem files;
  const std::string output = directory + "x.txt";
  Put(output, "old");

  int handle = -1;
  std::string temporary;
  ASSERT_EQ(files.CreateTemporary(directory, &handle, &temporary), 0);
  EXPECT_EQ(temporary.rfind(directory + ".strander-", 0), 0u) << temporary;
  ASSERT_EQ(files.Write(handle, "new\r\n", 5), 0);
  ASSERT_EQ(files.Close(handle), 0);
  ASSERT_EQ(files.Rename(temporary, output), 0);
  EXPECT_EQ(Bytes(output), "new\r\n");
  EXPECT_FALSE(Exists(temporary));

  ASSERT_EQ(files.OpenForReading(output, &handle), 0);
  EXPECT_TRUE(files.IsSameFile(handle, output));
  EXPECT_FALSE(files.IsSameFile(handle, directory + "other.txt"));
  ASSERT_EQ(files.Close(handle), 0);

  const int error = files.OpenForReading(directory + "absent.txt", &handle);
  EXPECT_EQ(error, 2);  // ERROR_FILE_NOT_FOUND
  EXPECT_EQ(files.Reason(error), testing_support::MissingFileReason());
}

TEST(SimulatorStart, MissingWorkDirectoryIsNamedWithTheSystemReason) {
  TempDir dir;
  const std::string missing = dir.str() + "\\gone";
  const LaunchResult result = SystemSimulatorLauncher().Start(missing);
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.error, "cannot enter work directory " + missing + ": " + testing_support::MissingFileReason());

  testing_support::WriteFile(dir.path() / "file", "x");
  const LaunchResult notDirectory = SystemSimulatorLauncher().Start(dir.str() + "\\file");
  EXPECT_FALSE(notDirectory.started);
  EXPECT_EQ(notDirectory.error.rfind("cannot enter work directory " + dir.str() + "\\file: ", 0), 0u)
      << notDirectory.error;
}

}  // namespace
