// The list of recent scenario files as kept between runs: every name comes back as it went in,
// whatever bytes it holds (a name never splits into two entries), a list of the earlier form still
// reads, damaged lines are skipped, and keeping the list makes the configuration folders that a
// fresh account lacks, or says what failed.
#include "editing/RecentFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "platform/Paths.h"

namespace egressa {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// An absolute path on this system with `name` as its last part.
std::string Absolute(const std::string& name) {
#ifdef _WIN32
  return "C:\\plans\\" + name;
#else
  return "/plans/" + name;
#endif
}

struct RoundTripCase {
  const char* name;
  std::string file;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RecentFileNames : public testing::TestWithParam<RoundTripCase> {};

// Stored beside two other names, each name comes back once, whole, in its place.
TEST_P(RecentFileNames, ComeBackAsTheyWentIn) {
  const std::vector<std::string> files = {Absolute("first.json"), GetParam().file, Absolute("last.json")};
  const std::string text = RecentFilesText(files);
  EXPECT_EQ(ParseRecentFiles(text, 8), files) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecentFileNames,
    testing::Values(RoundTripCase{"plain", Absolute("hall.json")},
                    // Once, this was two entries, the second naming a file of its own.
                    RoundTripCase{"a_line_feed", Absolute("a\n" + Absolute("other.json"))},
                    RoundTripCase{"a_carriage_return_at_the_end", Absolute("hall.json\r")},
                    RoundTripCase{"a_per_cent_sign", Absolute("100%25 hall %0A.json")},
                    RoundTripCase{"tab_escape_and_delete", Absolute("a\tb\x1b[2Jc\x7f.json")},
                    RoundTripCase{"beyond_ascii", Absolute("pl\xC3\xA4n \xE6\x97\xA5\xE6\x9C\xAC.json")},
                    RoundTripCase{
                        "a_header_line_as_a_name",
                        Absolute("\n# recent scenario files, newest first; %XX is the byte with that hex code")}),
    testing_support::CaseName());

TEST(RecentFiles, TheFileHoldsOneLineAPathAndNoControlCharacter) {
  const std::string text = RecentFilesText({Absolute("a\nb.json"), Absolute("c.json")});
  std::size_t lines = 0;
  for (char c : text) {
    if (c == '\n') ++lines;
    EXPECT_FALSE(c != '\n' && static_cast<unsigned char>(c) < 0x20) << "a control character in " << text;
  }
  EXPECT_EQ(lines, 3u) << "the header and one line a path: " << text;
}

// A list as earlier versions kept it (a path a line, no header) reads as they wrote it; lines that
// are no absolute path, or do not decode, are skipped, and so is a second copy of a name.
TEST(RecentFiles, AnEarlierListReadsAndDamagedLinesAreSkipped) {
  const std::string earlier = Absolute("a.json") + "\r\n" + "relative.json\n" + Absolute("100%.json") + "\n" +
                              Absolute("a.json") + "\n" + Absolute("b.json");
  EXPECT_EQ(ParseRecentFiles(earlier, 8),
            (std::vector<std::string>{Absolute("a.json"), Absolute("100%.json"), Absolute("b.json")}));
  EXPECT_EQ(ParseRecentFiles(earlier, 2), (std::vector<std::string>{Absolute("a.json"), Absolute("100%.json")}));

  const std::string header = RecentFilesText({});
  const std::vector<std::string> damaged = {Absolute("bad%G1.json"), Absolute("nul%00.json"), Absolute("end%4"),
                                            Absolute("raw\x01.json"), "relative.json"};
  std::string text = header;
  for (const std::string& line : damaged) text += line + "\n";
  text += Absolute("good%25.json") + "\n";
  EXPECT_EQ(ParseRecentFiles(text, 8), (std::vector<std::string>{Absolute("good%.json")}));
}

// A fresh account has no configuration folder: it is made, with every folder missing above it.
TEST(RecentFiles, KeepingTheListMakesTheFoldersAFreshAccountLacks) {
  TempDir home;
  const std::string folder = (home.path() / ".config" / "egressa").string();
  const std::vector<std::string> files = {Absolute("a\nb.json"), Absolute("c.json")};
  const Failure failed = KeepRecentFiles(OpenFileSystem, folder, files);
  ASSERT_FALSE(failed) << Describe(failed);
  EXPECT_TRUE(fs::is_regular_file(home.path() / ".config" / "egressa" / kRecentFilesName));
  EXPECT_EQ(ReadRecentFiles(OpenFileSystem, folder, 8), files);
}

// A list that cannot be kept says what failed, where and why.
TEST(RecentFiles, AListThatCannotBeKeptSaysWhy) {
  TempDir home;
  WriteFile(home.path() / "config", "a file where the folder belongs");
  const std::string folder = (home.path() / "config" / "egressa").string();
  const Failure failed = KeepRecentFiles(OpenFileSystem, folder, {Absolute("a.json")});
  ASSERT_TRUE(failed);
#ifndef _WIN32
  EXPECT_EQ(Describe(failed),
            "cannot open " + folder + ": " + std::make_error_code(std::errc::not_a_directory).message());
#else
  EXPECT_EQ(failed.path.rfind((home.path() / "config").string(), 0), 0u) << Describe(failed);
  EXPECT_TRUE(failed.code);
#endif
  EXPECT_EQ(ReadFile(home.path() / "config"), "a file where the folder belongs");
  EXPECT_TRUE(ReadRecentFiles(OpenFileSystem, folder, 8).empty());
}

}  // namespace
}  // namespace egressa
