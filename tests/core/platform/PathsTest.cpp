// The path rules of this platform, one table per question: what is absolute and what a path
// becomes below a base, the normal form, a path's parts, the native form and a path relative to
// a folder. On Windows, network shares (\\server\share\) and device paths (\\.\, \\?\) are
// absolute, keep their leading separators, and device paths are never rewritten.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "DiskSupport.h"
#include "NamedCases.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"

using namespace egressa;

namespace {

// ---- absoluteness and resolution ----

struct ResolveCase {
  // Label only: PrintTo shows it in place of the row's contents, and it plays no part in the
  // checks.
  const char* name;
  const char* base;
  const char* path;
  // Expected from IsAbsolute for `path` alone, without the base. A Windows path that lacks either
  // its drive or its root is not absolute: "D:plans" and "\plans\hall.xsi" are both false.
  bool absolute;
  const char* resolved;  // ResolveAgainst(base, path)
  const char* full;      // Absolute(path, base)
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ResolveCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
const ResolveCase kResolveCases[] = {
    {"Relative", R"(C:\work)", R"(plans\hall.xsi)", false, R"(C:\work\plans\hall.xsi)", R"(C:\work\plans\hall.xsi)"},
    {"RelativeForwardSlashes", R"(C:\work)", "plans/hall.xsi", false, R"(C:\work\plans/hall.xsi)",
     R"(C:\work\plans\hall.xsi)"},
    {"BaseEndsInASeparator", R"(C:\)", "hall.xsi", false, R"(C:\hall.xsi)", R"(C:\hall.xsi)"},
    {"ClimbsOutOfTheBase", R"(C:\work\scen)", R"(..\plans\hall.xsi)", false, R"(C:\work\scen\..\plans\hall.xsi)",
     R"(C:\work\plans\hall.xsi)"},
    {"Drive", R"(C:\work)", R"(D:\plans\hall.xsi)", true, R"(D:\plans\hall.xsi)", R"(D:\plans\hall.xsi)"},
    {"DriveForwardSlashes", R"(C:\work)", "D:/plans/hall.xsi", true, "D:/plans/hall.xsi", R"(D:\plans\hall.xsi)"},
    {"DriveRelative", R"(C:\work)", "D:plans", false, R"(D:\plans)", R"(D:\plans)"},
    {"RootedOnTheBasesDrive", R"(C:\work)", R"(\plans\hall.xsi)", false, R"(C:\plans\hall.xsi)",
     R"(C:\plans\hall.xsi)"},
    {"RootedOnTheBasesShare", R"(\\server\share\work)", R"(\plans\hall.xsi)", false, R"(\\server\share\plans\hall.xsi)",
     R"(\\server\share\plans\hall.xsi)"},
    {"NetworkShare", R"(C:\work)", R"(\\server\share\hall.xsi)", true, R"(\\server\share\hall.xsi)",
     R"(\\server\share\hall.xsi)"},
    {"NetworkShareForwardSlashes", R"(C:\work)", "//server/share/hall.xsi", true, "//server/share/hall.xsi",
     R"(\\server\share\hall.xsi)"},
    {"NetworkShareKeepsItsRoot", R"(C:\work)", R"(\\server\share\..\..\hall.xsi)", true,
     R"(\\server\share\..\..\hall.xsi)", R"(\\server\share\hall.xsi)"},
    {"Device", R"(C:\work)", R"(\\.\NUL)", true, R"(\\.\NUL)", R"(\\.\NUL)"},
    {"LongPathPrefixIsNeverRewritten", R"(C:\work)", R"(\\?\C:\plans\..\hall.xsi)", true, R"(\\?\C:\plans\..\hall.xsi)",
     R"(\\?\C:\plans\..\hall.xsi)"},
    {"Empty", R"(C:\work)", "", false, R"(C:\work)", R"(C:\work)"},
};
#else
// Here a backslash is an ordinary character, so "plans\hall.xsi" stays a single name below /work.
// An empty path gives the base with nothing added, whereas "." is joined as "/work/." and goes
// away only in `full`. "//srv/hall.xsi" keeps both slashes when resolved and loses one when
// normalised.
const ResolveCase kResolveCases[] = {
    {"Relative", "/work", "plans/hall.xsi", false, "/work/plans/hall.xsi", "/work/plans/hall.xsi"},
    {"BaseEndsInASeparator", "/", "hall.xsi", false, "/hall.xsi", "/hall.xsi"},
    {"ClimbsOutOfTheBase", "/work/scen", "../plans/hall.xsi", false, "/work/scen/../plans/hall.xsi",
     "/work/plans/hall.xsi"},
    {"Absolute", "/work", "/srv/plans/hall.xsi", true, "/srv/plans/hall.xsi", "/srv/plans/hall.xsi"},
    {"DoubleSlash", "/work", "//srv/hall.xsi", true, "//srv/hall.xsi", "/srv/hall.xsi"},
    {"AboveTheRoot", "/work", "/../hall.xsi", true, "/../hall.xsi", "/hall.xsi"},
    {"BackslashIsPartOfAName", "/work", "plans\\hall.xsi", false, "/work/plans\\hall.xsi", "/work/plans\\hall.xsi"},
    {"Dot", "/work", ".", false, "/work/.", "/work"},
    {"Empty", "/work", "", false, "/work", "/work"},
};
#endif

class Resolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(Resolve, AbsoluteOrBelowTheBase) {
  const ResolveCase& c = GetParam();
  EXPECT_EQ(paths::IsAbsolute(c.path), c.absolute);
  EXPECT_EQ(paths::ResolveAgainst(c.base, c.path), c.resolved);
  EXPECT_EQ(paths::ResolveAgainst("", c.path), c.path) << "no base: the path as it is";
  // The arguments run the other way round from ResolveAgainst: path first, then base. Both are
  // plain strings, so a swap would still compile.
  EXPECT_EQ(paths::Absolute(c.path, c.base), c.full);
  // This looks at the expected column, not at a result; together with the line above it shows that
  // Absolute gives an absolute path. It can hold for relative and empty paths because the base in
  // every row is absolute.
  EXPECT_TRUE(paths::IsAbsolute(c.full));
}

// The preprocessor leaves one table of this name, so a row added for one system does not run on
// the other. A rule that holds on both needs a row in each table.
INSTANTIATE_TEST_SUITE_P(Table, Resolve, ::testing::ValuesIn(kResolveCases), testing_support::CaseName());

// ---- the normal form ----

struct NormalCase {
  const char* name;
  const char* path;
  // A trailing separator is dropped unless it belongs to the root. An empty path stays empty, but
  // a path whose parts cancel out becomes ".".
  const char* normal;
};
void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
// In a\..\..\b the first ".." cancels "a" and the second has nothing left to cancel, so it stays:
// ..\b. After a root the surplus ".." is dropped instead, so C:/a/../.. ends at C:\.
const NormalCase kNormalCases[] = {
    {"Empty", "", ""},
    {"DotsAndRepeatedSeparators", "a/./b//c/", R"(a\b\c)"},
    {"NothingLeft", R"(a\..)", "."},
    {"RelativeMayClimb", R"(a\..\..\b)", R"(..\b)"},
    {"DriveRootStops", "C:/a/../..", R"(C:\)"},
    {"RootedOnTheCurrentDrive", R"(\a\..\b)", R"(\b)"},
    {"Share", R"(\\server\share\\a\.\b\)", R"(\\server\share\a\b)"},
    {"DeviceUntouched", R"(\\.\pipe\..\x)", R"(\\.\pipe\..\x)"},
};
#else
// "../../a" keeps both climbs because a relative path has no root to stop them, while "/.." stops
// at "/". Three leading slashes count as one root.
const NormalCase kNormalCases[] = {
    {"Empty", "", ""},
    {"DotsAndRepeatedSeparators", "a/./b//c/", "a/b/c"},
    {"NothingLeft", "a/..", "."},
    {"OnlyADot", "./", "."},
    {"RelativeMayClimb", "a/../../b", "../b"},
    {"LeadingClimbsStay", "../../a", "../../a"},
    {"RootStops", "/..", "/"},
    {"RepeatedRoot", "///a//b", "/a/b"},
};
#endif

class NormalForm : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalForm, TakesOutDotsAndSeparators) {
  const NormalCase& c = GetParam();
  EXPECT_EQ(paths::Normal(c.path), c.normal);
  // Normalising twice must change nothing, which also guards the table: an expected value that is
  // not itself in normal form fails here.
  EXPECT_EQ(paths::Normal(c.normal), c.normal) << "the normal form is its own normal form";
}

INSTANTIATE_TEST_SUITE_P(Table, NormalForm, ::testing::ValuesIn(kNormalCases), testing_support::CaseName());

// ---- a path's parts ----

struct PartsCase {
  const char* name;
  const char* path;
  // Empty when the path names no folder. A root is its own parent, so a loop that climbs by Parent
  // has to stop when the path no longer changes, not only when it is empty.
  const char* parent;
  // Empty for a root. A trailing separator is skipped first, so "a/b/" gives "b".
  const char* fileName;
  // Includes the dot and is taken from the last one in the file name: "archive.tar.gz" gives
  // ".gz". A dot that starts the name does not count, nor does one in a folder's name.
  const char* extension;
};
void PrintTo(const PartsCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
// Parts come back as written, so the parent of C:/plans/b.xsi keeps its forward slash. The parent
// at a drive root keeps its separator, since "C:" alone would mean the current folder on that
// drive.
const PartsCase kPartsCases[] = {
    {"InAFolder", R"(C:\plans\b.xsi)", R"(C:\plans)", "b.xsi", ".xsi"},
    {"ForwardSlashes", "C:/plans/b.xsi", "C:/plans", "b.xsi", ".xsi"},
    {"AtTheDriveRoot", R"(C:\b.xsi)", R"(C:\)", "b.xsi", ".xsi"},
    {"AtTheShareRoot", R"(\\server\share\b.xsi)", R"(\\server\share\)", "b.xsi", ".xsi"},
    {"TheShareItself", R"(\\server\share)", R"(\\server\share)", "", ""},
    {"Device", R"(\\.\NUL)", R"(\\.\)", "NUL", ""},
    {"Relative", R"(plans\b.xsi)", "plans", "b.xsi", ".xsi"},
    {"TrailingSeparator", R"(plans\b\)", "plans", "b", ""},
    {"DotInTheFolderOnly", R"(data.v2\notes)", "data.v2", "notes", ""},
    {"LeadingDotIsNoExtension", R"(C:\home\.profile)", R"(C:\home)", ".profile", ""},
    {"LastDotCounts", "archive.tar.gz", "", "archive.tar.gz", ".gz"},
};
#else
// The split goes by the text alone: "a/.." gives the parent "a" and the file name "..", and the
// climb is not carried out.
const PartsCase kPartsCases[] = {
    {"InAFolder", "/a/b.xsi", "/a", "b.xsi", ".xsi"},
    {"AtTheRoot", "/b.xsi", "/", "b.xsi", ".xsi"},
    {"TheRootItself", "/", "/", "", ""},
    {"Relative", "b.xsi", "", "b.xsi", ".xsi"},
    {"TrailingSeparator", "a/b/", "a", "b", ""},
    {"DotInTheFolderOnly", "data.v2/notes", "data.v2", "notes", ""},
    {"LeadingDotIsNoExtension", "/home/.profile", "/home", ".profile", ""},
    {"DotDot", "a/..", "a", "..", ""},
    {"LastDotCounts", "archive.tar.gz", "", "archive.tar.gz", ".gz"},
    {"BackslashIsPartOfAName", "a\\b.xsi", "", "a\\b.xsi", ".xsi"},
};
#endif

class Parts : public ::testing::TestWithParam<PartsCase> {};

TEST_P(Parts, ParentFileNameAndExtension) {
  const PartsCase& c = GetParam();
  EXPECT_EQ(paths::Parent(c.path), c.parent);
  EXPECT_EQ(paths::FileName(c.path), c.fileName);
  EXPECT_EQ(paths::Extension(c.path), c.extension);
}

INSTANTIATE_TEST_SUITE_P(Table, Parts, ::testing::ValuesIn(kPartsCases), testing_support::CaseName());

TEST(NativeForm, TurnsSlashesIntoTheSystemsSeparator) {
#ifdef _WIN32
  EXPECT_EQ(paths::Native("bProj/Piccolo\\startup.pc"), R"(bProj\Piccolo\startup.pc)");
  // Both leading separators must survive the change, or the path would no longer name a share.
  EXPECT_EQ(paths::Native("//server/share/x"), R"(\\server\share\x)");
#else
  // Nothing changes here, as a backslash may be part of a file's name.
  EXPECT_EQ(paths::Native("bProj/Piccolo\\startup.pc"), "bProj/Piccolo\\startup.pc");
#endif
}

// ---- relative to a folder ----

struct RelativeCase {
  const char* name;
  const char* path;
  const char* folder;
  std::optional<std::string> relative;  // nothing: the path stays absolute
};
void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.name; }

#ifdef _WIN32
// The result has forward slashes on Windows too. For C:\a\plans\hall.xsi seen from C:\a\scen the
// common folder is C:\a, so one ".." leaves "scen" and the rest follows: ../plans/hall.xsi.
// Sharing just the drive, or just the server of two different shares, gives nothing.
const RelativeCase kRelativeCases[] = {
    {"SameFolder", R"(C:\a\b\hall.xsi)", R"(C:\a\b)", "hall.xsi"},
    {"Sibling", R"(C:\a\plans\hall.xsi)", R"(C:\a\scen)", "../plans/hall.xsi"},
    {"Below", R"(C:\a\b\c\d.xsi)", R"(C:\a)", "b/c/d.xsi"},
    {"TheFolderItself", R"(C:\a\b)", R"(C:\a\b\)", "."},
    {"CaseIsIgnored", R"(C:\A\Plans\x.xsi)", R"(c:\a\plans)", "x.xsi"},
    {"OnlyTheDriveShared", R"(C:\x\hall.xsi)", R"(C:\a)", std::nullopt},
    {"OtherDrive", R"(D:\a\x.xsi)", R"(C:\a)", std::nullopt},
    {"SameShare", R"(\\server\share\a\x.xsi)", R"(\\server\share\a\b)", "../x.xsi"},
    {"OtherShare", R"(\\server\other\a\x.xsi)", R"(\\server\share\a)", std::nullopt},
    {"DevicePath", R"(\\?\C:\a\x.xsi)", R"(C:\a)", std::nullopt},
    {"RelativePath", R"(a\x.xsi)", R"(C:\a)", std::nullopt},
};
#else
// Dots go before the comparison: /a/./b/../c.xsi counts as /a/c.xsi, hence "c.xsi" from /a/. As
// case counts here, /A and /a have only the root in common, which is not enough.
const RelativeCase kRelativeCases[] = {
    {"SameFolder", "/a/b/hall.xsi", "/a/b", "hall.xsi"},
    {"Sibling", "/a/plans/hall.xsi", "/a/scen", "../plans/hall.xsi"},
    {"Below", "/a/b/c/d.xsi", "/a", "b/c/d.xsi"},
    {"TheFolderItself", "/a/b", "/a/b/", "."},
    {"DotsTakenOut", "/a/./b/../c.xsi", "/a/", "c.xsi"},
    {"CaseCounts", "/A/x.xsi", "/a", std::nullopt},
    {"OnlyTheRootShared", "/x/hall.xsi", "/a/b", std::nullopt},
    {"RelativePath", "a/x.xsi", "/a", std::nullopt},
};
#endif

class Relative : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(Relative, WhenBothShareAFolderBelowTheRoot) {
  const RelativeCase& c = GetParam();
  // An empty optional equals only another empty one, so a row with nullopt fails on any returned
  // path, even an empty string.
  EXPECT_EQ(paths::RelativeTo(c.path, c.folder), c.relative);
}

INSTANTIATE_TEST_SUITE_P(Table, Relative, ::testing::ValuesIn(kRelativeCases), testing_support::CaseName());

// ---- the two questions asked of the system ----

TEST(SystemFolders, CurrentFolderIsAnAbsoluteDirectory) {
  std::string folder;
  // A false result means success, here and in the calls below; the answer itself arrives through
  // the pointer.
  ASSERT_FALSE(paths::CurrentFolder(&folder));
  EXPECT_TRUE(paths::IsAbsolute(folder)) << folder;
  std::unique_ptr<FileSystem> fileSystem;
  EXPECT_FALSE(OpenFileSystem(folder, &fileSystem)) << folder;
}

TEST(SystemFolders, ProgramFolderHoldsTheRunningProgram) {
  std::string folder;
  ASSERT_FALSE(paths::ProgramFolder(&folder));
  ASSERT_TRUE(paths::IsAbsolute(folder)) << folder;
  std::unique_ptr<FileSystem> fileSystem;
  // ASSERT rather than EXPECT, because `fileSystem` is dereferenced below and needs a successful
  // open.
  ASSERT_FALSE(OpenFileSystem(folder, &fileSystem)) << folder;
  EntryInfo info;
#ifdef _WIN32
  // The name is looked up in the folder just opened and must match the test executable's, so
  // renaming that program means changing both branches.
  ASSERT_FALSE(fileSystem->Examine("platform_test.exe", &info));
#else
  ASSERT_FALSE(fileSystem->Examine("platform_test", &info));
#endif
  EXPECT_EQ(info.kind, EntryKind::kRegularFile) << folder;
}

}  // namespace
