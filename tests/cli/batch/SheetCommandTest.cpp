// egressa-batch sheet, in-process: the format by the name, the paper by the option, bad input
// named with its mend (exit 2, nothing written), a write that fails (exit 1, the earlier sheet
// kept), and a floor that cannot be read.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "batch/BatchCommands.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::MakeWorkDir;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::WriteFile;

// Exit status and both streams of one sheet command; -1 means that RunBatch has not reported yet.
struct SheetRun {
  int status = -1;
  std::string out, err;
};

// Runs the sheet command with args as the rest of its line. A test that needs writes to fail or be
// logged passes an opener, which is moved into the environment; the other tests leave it null.
SheetRun Sheet(const std::vector<std::string>& args, const std::string& start, FileSystemOpener open = nullptr) {
  std::ostringstream out, err;
  BatchEnvironment environment;
  environment.startFolder = start;
  RecordingLauncher launcher;
  environment.launcher = &launcher;
  environment.open = std::move(open);
  std::vector<std::string> line{"sheet"};
  line.insert(line.end(), args.begin(), args.end());
  SheetRun run;
  run.status = RunBatch(line, out, err, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// GoogleTest builds a new fixture for each test, so every test gets its own temporary folder with
// the templates and office.json, and no sheet from one test can be seen by another.
class SheetCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeWorkDir(m_dir.path());
    fs::copy(SourceDir() / "examples" / "scatter-on-floor.json", m_dir.path() / "office.json");
  }
  TempDir m_dir;
};

TEST_F(SheetCommandTest, EachFormatIsWrittenAsItsNameSays) {
  // Each name is paired with the first bytes its format must have. In "\x89PNG" the hex escape
  // ends at P, which is no hex digit, so the string is the byte 0x89 followed by the letters PNG.
  for (const auto& [name, start] : std::vector<std::pair<std::string, std::string>>{
           {"sheet.pdf", "%PDF-"}, {"sheet.svg", "<?xml"}, {"sheet.png", "\x89PNG"}}) {
    const SheetRun run = Sheet({"office.json", "-o", name, "--paper", "letter"}, m_dir.str());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Sheet written to " + (m_dir.path() / name).string() + " (Letter)\n");
    // rfind with position 0 looks only at the start of the text, which makes it a prefix test: it
    // gives 0 on a match and npos otherwise.
    EXPECT_EQ(ReadFile(m_dir.path() / name).rfind(start, 0), 0u) << name;
  }
}

TEST_F(SheetCommandTest, TheChecksAreWarnedAsGenerateWarnsThem) {
  // The scenario is in world units and the warning in metres, ten units to the metre here: 12.3
  // and -40.5 become 1.23 and -4.05.
  WriteFile(m_dir.path() / "lonely.json", R"({"exits": [[12.3, -40.5]]})");
  const SheetRun run = Sheet({"lonely.json", "-o", "lonely.pdf"}, m_dir.str());
  // A warning alone leaves the exit status at 0, and the sheet command still counts as done.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("egressa-batch: warning: Exit 1 at (1.23, -4.05) m is 1.8 m from the floor's edge"),
            std::string::npos)
      << run.err;
}

// One refused command line: args is everything after "sheet", and name becomes the suffix of the
// test's name.
struct BadSheetCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // a part of the one message
};
// GoogleTest finds this by argument-dependent lookup and shows the case by its name; without it a
// failure would dump the bytes of the struct.
void PrintTo(const BadSheetCase& c, std::ostream* out) { *out << c.name; }
class BadSheetTest : public SheetCommandTest, public testing::WithParamInterface<BadSheetCase> {};

TEST_P(BadSheetTest, IsRefusedWithWhatToMendAndWritesNothing) {
  // Written for every case, though only floor_missing opens it. The scenario itself is readable,
  // so the refusal has to come from the floor it points at.
  WriteFile(m_dir.path() / "far-floor.json", R"({"floor": "missing.xsi"})");
  const BadSheetCase& c = GetParam();
  const SheetRun run = Sheet(c.args, m_dir.str());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  // Each of the three names is an -o value of some case in the table, and none of them may exist
  // after a refusal.
  for (const char* name : {"sheet.pdf", "sheet.jpeg", "sheet"}) EXPECT_FALSE(fs::exists(m_dir.path() / name)) << name;
}

// A message is matched as a substring, so a case quotes just the words that tell its refusal from
// the others. The no_extension case differs from unknown_format in having no dot at all, and must
// end in the same advice.
INSTANTIATE_TEST_SUITE_P(
    Bad, BadSheetTest,
    testing::Values(
        BadSheetCase{"no_output", {"office.json"}, "sheet needs -o SHEET.pdf (or .svg, .png)"},
        BadSheetCase{
            "unknown_format",
            {"office.json", "-o", "sheet.jpeg"},
            "sheet sheet.jpeg: the name ends in none of .pdf, .svg and .png, which choose the format; name it so"},
        BadSheetCase{"no_extension", {"office.json", "-o", "sheet"}, "ends in none of .pdf, .svg and .png"},
        BadSheetCase{
            "unknown_paper", {"office.json", "-o", "sheet.pdf", "--paper", "a3"}, "--paper takes a4 or letter"},
        BadSheetCase{"two_scenarios", {"office.json", "office.json", "-o", "sheet.pdf"}, "one scenario file, got 2"},
        BadSheetCase{"missing_scenario", {"none.json", "-o", "sheet.pdf"}, "cannot read scenario file none.json"},
        BadSheetCase{"floor_missing", {"far-floor.json", "-o", "sheet.pdf"}, "floor plan: "},
        BadSheetCase{"output_twice", {"office.json", "-o", "a.pdf", "-o", "sheet.pdf"}, "-o given more than once"}),
    testing_support::CaseName());

TEST_F(SheetCommandTest, AFailedWriteExitsOneNamingTheFileAndKeepsTheEarlierSheet) {
  WriteFile(m_dir.path() / "sheet.pdf", "last week's");
  // The first write into the sheet, found by a run in which nothing fails, is made to fail.
  FaultyFileSystem probe(m_dir.str());
  // The probe run writes to another name, so the earlier sheet.pdf stays untouched while the log
  // of file operations is gathered.
  ASSERT_EQ(Sheet({"office.json", "-o", "probe.pdf"}, m_dir.str(), probe.Opener()).status, 0);
  int firstAppend = 0;
  for (std::size_t i = 0; i < probe.Log().size() && firstAppend == 0; ++i) {
    // The log counts from 0 and the failing operation is given counting from 1: an append at index
    // 6 gives 7. That leaves 0 free to mean that none was found, which also ends the loop at the
    // first hit.
    if (probe.Log()[i].kind == "append" && probe.Log()[i].path == "probe.pdf") firstAppend = static_cast<int>(i) + 1;
  }
  ASSERT_GT(firstAppend, 0);
  // The number taken from the probe fits only while both runs make the same operations in the same
  // order up to that append, so the two command lines differ in nothing but the sheet's name.
  FaultyFileSystem faulty(m_dir.str(), firstAppend);
  const SheetRun run = Sheet({"office.json", "-o", "sheet.pdf"}, m_dir.str(), faulty.Opener());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("egressa-batch: cannot write sheet.pdf: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the sheet was not written"), std::string::npos) << run.err;
  // The old content must survive whole; a command that emptied the sheet before its first write
  // would fail here.
  EXPECT_EQ(ReadFile(m_dir.path() / "sheet.pdf"), "last week's");
}

}  // namespace
