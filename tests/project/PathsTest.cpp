// Paths as users give them, on this platform: what is absolute, what a relative path is joined
// to, and the absolute form. On Windows, network and device paths keep their two leading
// separators and nothing is put in front of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "NamedCases.h"
#include "project/Paths.h"

using namespace egressa;

namespace {

struct PathCase {
  const char* name;
  const char* path;
  bool absolute;
  // Only joined, never normalised. An absolute path must come back character for character,
  // forward slashes included.
  const char* resolved;  // against kBase
};

#ifdef _WIN32
// Has no trailing separator, so the join has to add the one seen before "plans" in the relative
// row.
constexpr char kBase[] = R"(C:\work)";
const PathCase kCases[] = {
    {"Relative", R"(plans\hall.xsi)", false, R"(C:\work\plans\hall.xsi)"},
    {"Drive", R"(D:\plans\hall.xsi)", true, R"(D:\plans\hall.xsi)"},
    {"DriveForwardSlashes", "D:/plans/hall.xsi", true, "D:/plans/hall.xsi"},
    {"NetworkShare", R"(\\server\share\hall.xsi)", true, R"(\\server\share\hall.xsi)"},
    {"NetworkShareForwardSlashes", "//server/share/hall.xsi", true, "//server/share/hall.xsi"},
    {"Device", R"(\\.\NUL)", true, R"(\\.\NUL)"},
    {"LongPathPrefix", R"(\\?\C:\plans\hall.xsi)", true, R"(\\?\C:\plans\hall.xsi)"},
};
#else
constexpr char kBase[] = "/work";
// The two slashes of "//srv/hall.xsi" both stay, because resolving an absolute path does not tidy
// it.
const PathCase kCases[] = {
    {"Relative", "plans/hall.xsi", false, "/work/plans/hall.xsi"},
    {"Absolute", "/srv/plans/hall.xsi", true, "/srv/plans/hall.xsi"},
    {"DoubleSlash", "//srv/hall.xsi", true, "//srv/hall.xsi"},
};
#endif

// Lets gtest name the failing row instead of printing the struct's bytes; it must stay in the
// namespace of PathCase.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class PathsTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathsTest, AbsoluteOrJoinedToTheBase) {
  const PathCase& c = GetParam();
  EXPECT_EQ(paths::IsAbsolute(c.path), c.absolute);
  EXPECT_EQ(paths::ResolveAgainst(kBase, c.path), c.resolved);
  // An empty base adds nothing, not even a separator, which would turn the relative
  // "plans/hall.xsi" into a path from the root.
  EXPECT_EQ(paths::ResolveAgainst("", c.path), c.path);
}

INSTANTIATE_TEST_SUITE_P(Table, PathsTest, ::testing::ValuesIn(kCases), testing_support::CaseName());

TEST(Paths, AbsoluteFormTakesOutDotsAndKeepsNetworkAndDevicePrefixes) {
  std::error_code error;
  // No base is passed to Absolute here, so the expected value is built from the process's current
  // folder and the check holds wherever the test is started.
  const std::filesystem::path here = std::filesystem::current_path();
  // "plans" and ".." cancel out, which leaves "hall.xsi" directly below the current folder.
  EXPECT_EQ(paths::Absolute("plans/../hall.xsi", &error), (here / "hall.xsi").string());
  EXPECT_FALSE(error);
  // Empty input stays empty and does not become the current folder.
  EXPECT_EQ(paths::Absolute("", &error), "");
#ifdef _WIN32
  EXPECT_EQ(paths::Absolute(R"(\\server\share\plans\..\hall.xsi)", &error), R"(\\server\share\hall.xsi)");
  EXPECT_EQ(paths::Absolute(R"(\\.\NUL)", &error), R"(\\.\NUL)");
  // "." is dropped and "b" is cancelled by the ".." after it, which leaves "C:\a\c".
  EXPECT_EQ(paths::Absolute(R"(C:\a\.\b\..\c)", &error), R"(C:\a\c)");
#else
  EXPECT_EQ(paths::Absolute("/a/./b/../c", &error), "/a/c");
#endif
  EXPECT_FALSE(error);
}

}  // namespace
