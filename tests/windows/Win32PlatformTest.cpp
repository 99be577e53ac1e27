// The Win32 side of the platform layer on the real disk (under wine): UTF-8 names and paths
// beyond MAX_PATH reach the disk, whether given whole or below a root folder that is itself
// beyond it; bytes (CR LF included) arrive unchanged; failures carry the system's own message;
// Strander converts and refuses to overwrite its input on such paths; outputs the user names leave
// devices, taken names and read-only files alone; copies of read-only templates stay writable; and
// the simulator start names a bad work directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "ProjectFixtures.h"
#include "converter/FileConversion.h"
#include "converter/StatementConverter.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Win32Text.h"
#include "scenario/SimulatorLauncher.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef CreateDirectory

namespace {

using namespace egressa;
namespace fs = std::filesystem;
using testing_support::GetFile;
using testing_support::PutFile;
using testing_support::TempDir;

bool Exists(const std::string& path) {
  return GetFileAttributesW(win32::ApiPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A directory path of more than 300 characters below `root`, made through the seam.
std::string LongDirectory(FileSystem& fileSystem, const std::string& root) {
  std::string path = root;
  for (int i = 0; path.size() < 320; ++i) {
    path += "\\level-" + std::to_string(i) + "-abcdefghijklmnopqrstuvwxyz";
    EXPECT_FALSE(fileSystem.CreateDirectory(path)) << path;
  }
  return path;
}

const std::string kName = "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC.pc";  // "grüß €.pc"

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

// Absolute paths, short and long, and relative ones below a root beyond MAX_PATH.
TEST(Win32FileSystem, WritesExactBytesUnderUtf8AndLongPaths) {
  TempDir dir;
  const std::unique_ptr<FileSystem> top = RealFileSystemAt(dir.str());
  ASSERT_TRUE(top);
  const std::string bytes = "line one\r\nline two\nno end \r\n\x1A tail";
  const std::string longDirectory = LongDirectory(*top, dir.str());
  for (const std::string& directory : {dir.str(), longDirectory}) {
    SCOPED_TRACE(directory);
    const std::string path = directory + "\\" + kName;
    PutFile(*top, path, bytes);
    EXPECT_EQ(GetFile(*top, path), bytes);
    // Written again, shorter: nothing of the old content stays.
    PutFile(*top, path, "short\r\n");
    EXPECT_EQ(GetFile(*top, path), "short\r\n");
    EXPECT_EQ(GetFile(*top, directory + "/" + kName), "short\r\n");
  }

  const std::unique_ptr<FileSystem> deep = RealFileSystemAt(longDirectory);
  ASSERT_TRUE(deep);
  PutFile(*deep, "sub/" + kName, bytes);
  EXPECT_EQ(GetFile(*top, longDirectory + "\\sub\\" + kName), bytes);
  EntryInfo info;
  ASSERT_FALSE(deep->Examine("sub", &info));
  EXPECT_EQ(info.kind, EntryKind::kDirectory);
  std::unique_ptr<RunLock> lock;
  EXPECT_FALSE(deep->LockRun(".egressa.lock", &lock));
  EXPECT_TRUE(Exists(longDirectory + "\\.egressa.lock"));
}

TEST(Win32FileSystem, FailuresCarryTheSystemMessage) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  std::unique_ptr<ReadableFile> in;
  const std::error_code missing = fileSystem->OpenForReading("absent.xsi", &in);
  EXPECT_EQ(missing, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.message(), testing_support::MissingFileReason());
  std::unique_ptr<WritableFile> out;
  const std::error_code noFolder = fileSystem->OpenForWriting("no\\such\\dir\\x.pc", kNewFilePermissions, &out);
  EXPECT_EQ(noFolder, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(noFolder.message().empty());
  EXPECT_EQ(Describe(OpenFailure("plans", fileSystem->OpenForReading(dir.str(), &in))),
            "cannot open plans: " + testing_support::DirectoryAsFileReason());
}

// Strander on the Win32 seam, in a folder beyond MAX_PATH: the output replaces the old one whole
// and leaves nothing else behind; a hard link to the input under the output's name is refused.
TEST(StranderOnWin32, ConvertsInALongFolderAndRefusesItsOwnInput) {
  TempDir dir;
  const std::unique_ptr<FileSystem> top = RealFileSystemAt(dir.str());
  ASSERT_TRUE(top);
  const std::unique_ptr<FileSystem> folder = RealFileSystemAt(LongDirectory(*top, dir.str()));
  ASSERT_TRUE(folder);
  const std::string text = "one\r\nsay \"hi\"\r\n";
  PutFile(*folder, "x.pc", text);
  PutFile(*folder, "x.txt", "old");
  const strander::ConvertResult result = strander::ConvertFile("x.pc", *folder);
  ASSERT_FALSE(result.failure) << Describe(result.failure);
  EXPECT_EQ(GetFile(*folder, "x.txt"), strander::ConvertText(text));
  EXPECT_EQ(GetFile(*folder, "x.pc"), text);
  EntryInfo info;
  ASSERT_FALSE(folder->Examine("x.txt", &info));
  EXPECT_TRUE(info.ownedByUser);

  PutFile(*folder, "z.pc", text);
  ASSERT_TRUE(CreateHardLinkW(win32::ApiPath(folder->Root() + "\\z.txt").c_str(),
                              win32::ApiPath(folder->Root() + "\\z.pc").c_str(), nullptr));
  const strander::ConvertResult linked = strander::ConvertFile("z.pc", *folder);
  ASSERT_TRUE(linked.failure);
  EXPECT_EQ(Describe(linked.failure), "cannot write z.txt: it is the input file z.pc");
  EXPECT_EQ(linked.ExitStatus(), strander::kExitBadInput);
  EXPECT_EQ(GetFile(*folder, "z.pc"), text);
}

// Files the user names (OpenOutput): the NUL device is never replaced by a file, written to
// only when that was asked; an exclusive output takes only a free name, up to the moment it is
// taken; a read-only file is left as it is.
TEST(Win32FileSystem, UserOutputsLeaveDevicesAndTakenNamesAlone) {
  TempDir dir;
  const std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  OutputOptions through;
  through.writeThrough = true;
  bool wentThrough = false;
  EXPECT_FALSE(WriteOutputFile(*fileSystem, "NUL", "floor", through, &wentThrough));
  EXPECT_TRUE(wentThrough);
  EXPECT_EQ(WriteOutputFile(*fileSystem, "NUL", "floor", OutputOptions{}).code, FileError::kNotReplaced);
  EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing was made in the folder";

  OutputOptions exclusive;
  exclusive.exclusive = true;
  ASSERT_FALSE(WriteOutputFile(*fileSystem, "copy.xsi", "mine", exclusive));
  EXPECT_EQ(WriteOutputFile(*fileSystem, "copy.xsi", "again", exclusive).code, std::errc::file_exists);
  std::unique_ptr<WritableFile> late;
  ASSERT_FALSE(fileSystem->OpenOutput("late.xsi", exclusive, &late));
  ASSERT_FALSE(late->Append("copy", 4));
  PutFile(*fileSystem, "late.xsi", "made meanwhile");
  EXPECT_EQ(late->Close(), std::errc::file_exists);
  EXPECT_EQ(GetFile(*fileSystem, "late.xsi"), "made meanwhile");
  EXPECT_EQ(GetFile(*fileSystem, "copy.xsi"), "mine");

  PutFile(*fileSystem, "locked.xsi", "kept");
  ASSERT_TRUE(SetFileAttributesW(win32::ApiPath(dir.str() + "\\locked.xsi").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(WriteOutputFile(*fileSystem, "locked.xsi", "new", OutputOptions{}).code, std::errc::permission_denied);
  SetFileAttributesW(win32::ApiPath(dir.str() + "\\locked.xsi").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFile(*fileSystem, "locked.xsi"), "kept");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"copy.xsi", "late.xsi", "locked.xsi"})) << "no temporary file left";
}

// Templates and a default floor that are read-only give copies the next run can replace.
TEST(Win32FileSystem, CopiesOfReadOnlyTemplatesStayWritable) {
  TempDir dir;
  testing_support::MakeTemplates(dir.path());
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "unchanged")) {
    if (entry.is_regular_file()) SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_READONLY);
  }
  ScenarioParams params = testing_support::HallParams();
  params.floor.permissions = 0444;  // as a read-only floor file reads
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::vector<Failure> failures = testing_support::Generate(dir.path(), params);
    EXPECT_TRUE(failures.empty()) << testing_support::Listed(failures);
  }
  const DWORD attributes =
      GetFileAttributesW((dir.path() / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi").c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
  for (const auto& entry : fs::recursive_directory_iterator(dir.path() / "unchanged")) {
    if (entry.is_regular_file()) SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST(SimulatorStart, MissingWorkDirectoryIsNamedWithTheSystemReason) {
  TempDir dir;
  const std::string missing = dir.str() + "\\gone";
  const Failure result = SystemSimulatorLauncher().Start(missing);
  EXPECT_TRUE(result);
  EXPECT_EQ(Describe(result), "cannot enter work directory " + missing + ": " + testing_support::MissingFileReason());

  testing_support::WriteFile(dir.path() / "file", "x");
  const Failure notDirectory = SystemSimulatorLauncher().Start(dir.str() + "\\file");
  EXPECT_TRUE(notDirectory);
  EXPECT_EQ(Describe(notDirectory).rfind("cannot enter work directory " + dir.str() + "\\file: ", 0), 0u)
      << Describe(notDirectory);
}

}  // namespace
