// The plan file beside a floor: its text, its tolerant reading, and its round trip through the file-system seam.
#include "floorplan/PlanFile.h"

#include <string>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"

namespace egressa {
namespace {

using testing_support::TempDir;

// The values are picked for what their text could get wrong: letters outside ASCII, quotes that
// need escaping, a negative zero, floats that have no exact decimal form and magnitudes that call
// for an exponent. Obstacles and openings stay empty, so the tests can also check that empty lists
// are not written.
PlanFacts Sample() {
  PlanFacts facts;
  facts.unitsPerMetre = 10;
  facts.labels.push_back({"Hörsaal 1", -12.5, 40.25, 3});
  facts.labels.push_back({"Büro \"A\"", 0.1, -0.0, 0});
  facts.walls = {0.1f, -2.5f, 3, 0, 1e-7f, 1e7f};
  return facts;
}

// The extension goes whatever its case, the folder stays, and a name without an extension just
// gets the new ending.
TEST(PlanFile, PathReplacesTheFloorsExtension) {
  EXPECT_EQ(PlanFilePath("plans/hall.xsi"), "plans/hall.plan.json");
  EXPECT_EQ(PlanFilePath("HALL.XSI"), "HALL.plan.json");
  EXPECT_EQ(PlanFilePath("hall"), "hall.plan.json");
}

TEST(PlanFile, TextIsFixedAndReadsBack) {
  const std::string text = PlanFileText(Sample());
  // The comparison is byte for byte, so field order, indentation and CR LF are all part of the
  // format. The label's z of -0.0 comes out as 0, and the wall coordinate 0.1f as 0.1, not as the
  // longer digits it has when widened to double.
  EXPECT_EQ(text,
            "{\r\n"
            "  \"units_per_metre\": 10,\r\n"
            "  \"labels\": [\r\n"
            "    {\"text\": \"Hörsaal 1\", \"x\": -12.5, \"z\": 40.25, \"height\": 3},\r\n"
            "    {\"text\": \"Büro \\\"A\\\"\", \"x\": 0.1, \"z\": 0, \"height\": 0}\r\n"
            "  ],\r\n"
            "  \"walls\": [\r\n"
            "    0.1, -2.5, 3, 0, 1e-07, 1e+07\r\n"
            "  ]\r\n"
            "}\r\n");
  const PlanFileRead read = ParsePlanFile(text, "hall.plan.json");
  ASSERT_EQ(read.state, PlanFileState::kRead);
  EXPECT_TRUE(read.warnings.empty());
  EXPECT_EQ(read.facts.unitsPerMetre, 10.0);
  ASSERT_EQ(read.facts.labels.size(), 2u);
  EXPECT_EQ(read.facts.labels[0].text, "Hörsaal 1");
  EXPECT_EQ(read.facts.labels[0].x, -12.5);
  EXPECT_EQ(read.facts.labels[0].z, 40.25);
  EXPECT_EQ(read.facts.labels[0].height, 3);
  EXPECT_EQ(read.facts.labels[1].text, "Büro \"A\"");
  // Exact equality is meant here: the short decimals must still lead back to the identical floats,
  // 1e-7f and 1e7f included.
  EXPECT_EQ(read.facts.walls, Sample().walls);  // the same floats
  EXPECT_TRUE(read.facts.obstacles.empty());
  // An empty plan is still an object with its list.
  EXPECT_EQ(PlanFileText(PlanFacts{}), "{\r\n  \"labels\": []\r\n}\r\n");
}

// One row of the tolerant-reading table: a text, and what must survive it. The counts are those of
// entries kept, not of entries in the text.
struct ReadCase {
  const char* name;
  const char* text;
  PlanFileState state;
  // False both when the field is missing and when its value was refused; the warning tells the two
  // apart.
  bool hasUnits;
  std::size_t labels;
  const char* warning;           // a part of the one warning expected, or null for none
  std::size_t shapeNumbers = 0;  // of the walls and the obstacles together
};
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class PlanFileReading : public testing::TestWithParam<ReadCase> {};

TEST_P(PlanFileReading, KeepsWhatIsGoodAndSaysWhatIsNot) {
  const ReadCase& c = GetParam();
  // The name passed here opens no file; the text is already in hand, and the test expects to find
  // the name in the warning.
  const PlanFileRead read = ParsePlanFile(c.text, "p.plan.json");
  EXPECT_EQ(read.state, c.state);
  EXPECT_EQ(read.facts.unitsPerMetre.has_value(), c.hasUnits);
  EXPECT_EQ(read.facts.labels.size(), c.labels);
  EXPECT_EQ(read.facts.walls.size() + read.facts.obstacles.size(), c.shapeNumbers);
  if (c.warning == nullptr) {
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
  } else {
    // This has to be an ASSERT, since the lines after it index the first warning. It also pins
    // that several bad entries share one warning.
    ASSERT_EQ(read.warnings.size(), 1u);
    EXPECT_NE(read.warnings[0].find(c.warning), std::string::npos) << read.warnings[0];
    EXPECT_NE(read.warnings[0].find("p.plan.json"), std::string::npos) << read.warnings[0];
  }
}

// Only a text that is not JSON, or whose top level is no object, makes the whole file kBad; a bad
// field costs that field alone and the state stays kRead. In "bad_labels_left_out" the first of
// six labels is good, and the others lack a text, have a number as text, have a text as x, are no
// object, or lack z: 5 in the warning. Shapes take six numbers a triangle, so one wall and two
// obstacles make 18, while 5 numbers drop the list.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlanFileReading,
    testing::Values(
        ReadCase{"lf_lines", "{\n\"units_per_metre\": 2.5,\n\"labels\": []\n}\n", PlanFileState::kRead, true, 0,
                 nullptr},
        ReadCase{"byte_order_mark", "\xEF\xBB\xBF{\"units_per_metre\": 10}", PlanFileState::kRead, true, 0, nullptr},
        ReadCase{"unknown_fields_passed_over",
                 "{\"stairs\": [[1, 2]], \"future\": {\"a\": 1}, \"labels\": [{\"text\": \"A\", \"x\": 1, "
                 "\"z\": 2, \"colour\": \"red\"}]}",
                 PlanFileState::kRead, false, 1, nullptr},
        ReadCase{"not_json", "{\"units_per_metre\": 10,", PlanFileState::kBad, false, 0, "is not valid JSON"},
        ReadCase{"empty", "", PlanFileState::kBad, false, 0, "is not valid JSON"},
        ReadCase{"not_an_object", "[1, 2]", PlanFileState::kBad, false, 0, "does not hold an object"},
        ReadCase{"units_zero", "{\"units_per_metre\": 0}", PlanFileState::kRead, false, 0, "no number above 0"},
        ReadCase{"units_text", "{\"units_per_metre\": \"10\"}", PlanFileState::kRead, false, 0, "no number above 0"},
        ReadCase{"labels_not_a_list", "{\"labels\": {\"text\": \"A\"}}", PlanFileState::kRead, false, 0, "as no list"},
        ReadCase{"bad_labels_left_out",
                 "{\"labels\": [{\"text\": \"A\", \"x\": 1, \"z\": 2}, {\"x\": 1, \"z\": 2}, {\"text\": 5, \"x\": 1, "
                 "\"z\": 2}, {\"text\": \"B\", \"x\": \"1\", \"z\": 2}, 7, {\"text\": \"C\", \"x\": 1}]}",
                 PlanFileState::kRead, false, 1, "has 5 labels without a text or a finite position"},
        ReadCase{"shapes", "{\"walls\": [0, 0, 1, 0, 0, 1], \"obstacles\": [0, 0, 1, 0, 0, 1, 2, 2, 3, 2, 2, 3]}",
                 PlanFileState::kRead, false, 0, nullptr, 18},
        ReadCase{"walls_not_a_list", "{\"walls\": 6, \"obstacles\": [0, 0, 1, 0, 0, 1]}", PlanFileState::kRead, false,
                 0, "gives \"walls\" as no list: the view shows no walls", 6},
        ReadCase{"obstacles_not_whole_triangles", "{\"obstacles\": [0, 0, 1, 0, 0]}", PlanFileState::kRead, false, 0,
                 "with 5 numbers, which are no whole triangles"},
        ReadCase{"walls_with_a_text", "{\"walls\": [0, 0, 1, 0, \"0\", 1]}", PlanFileState::kRead, false, 0,
                 "an entry that is not a finite number"}),
    testing_support::CaseName());

// The plan's exits: written after the labels in the plan's order, read back as written; an opening without a
// finite centre or a width above 0 is left out and counted, a direction missing is 0.
TEST(PlanFile, OpeningsReadBackAndBadOnesAreCounted) {
  PlanFacts facts;
  facts.openings.push_back({12.5, -30, 9, 90, "door", "A-DOOR"});
  // An opening with an empty layer and a direction of 0 checks that both fields are still written
  // out, not skipped as defaults.
  facts.openings.push_back({-4, 78.25, 11, 0, "gap", ""});
  const std::string text = PlanFileText(facts);
  EXPECT_NE(
      text.find("  \"openings\": [\r\n"
                "    {\"x\": 12.5, \"z\": -30, \"width\": 9, \"direction\": 90, \"kind\": \"door\", \"layer\": "
                "\"A-DOOR\"},\r\n"
                "    {\"x\": -4, \"z\": 78.25, \"width\": 11, \"direction\": 0, \"kind\": \"gap\", \"layer\": \"\"}\r\n"
                "  ]\r\n"),
      std::string::npos)
      << text;
  const PlanFileRead read = ParsePlanFile(text, "p.plan.json");
  EXPECT_TRUE(read.warnings.empty());
  ASSERT_EQ(read.facts.openings.size(), 2u);
  EXPECT_EQ(read.facts.openings[0].x, 12.5);
  EXPECT_EQ(read.facts.openings[0].direction, 90);
  EXPECT_EQ(read.facts.openings[0].layer, "A-DOOR");
  EXPECT_EQ(read.facts.openings[1].kind, "gap");
  // Without openings the file keeps the bytes it had.
  EXPECT_EQ(PlanFileText(Sample()).find("openings"), std::string::npos);

  // Of the four entries only the first is kept, and it has no direction. The others have no width,
  // a width of 0, and an array where an object belongs, which gives the 3 in the single warning.
  const PlanFileRead bad = ParsePlanFile(
      "{\"openings\": [{\"x\": 1, \"z\": 2, \"width\": 10}, {\"x\": 1, \"z\": 2}, {\"x\": 1, \"z\": 2, "
      "\"width\": 0}, [1, 2]]}",
      "p.plan.json");
  ASSERT_EQ(bad.facts.openings.size(), 1u);
  EXPECT_EQ(bad.facts.openings[0].direction, 0);
  ASSERT_EQ(bad.warnings.size(), 1u);
  EXPECT_NE(bad.warnings[0].find("p.plan.json has 3 openings without a finite centre or a width above 0"),
            std::string::npos)
      << bad.warnings[0];
  const PlanFileRead notList = ParsePlanFile("{\"openings\": 3}", "p.plan.json");
  ASSERT_EQ(notList.warnings.size(), 1u);
  EXPECT_NE(notList.warnings[0].find("as no list"), std::string::npos);
}

// The label is one "x" followed by two-byte characters, so each whole-character prefix has an odd
// length, 1 + 2k. A cut through the middle of an "ä" would leave an even length.
TEST(PlanFile, LongTextsAreCutAtACharacter) {
  std::string name;
  while (name.size() < kMaxLabelBytes + 10) name += "ä";  // two bytes each
  const std::string text = "{\"labels\": [{\"text\": \"x" + name + "\", \"x\": 0, \"z\": 0}]}";
  const PlanFileRead read = ParsePlanFile(text, "p");
  ASSERT_EQ(read.facts.labels.size(), 1u);
  const std::string& kept = read.facts.labels[0].text;
  EXPECT_LE(kept.size(), kMaxLabelBytes);
  // Cutting at a character may cost one byte at most here: with an even limit the longest whole
  // prefix is one byte short of it, with an odd limit it fills it.
  EXPECT_GE(kept.size(), kMaxLabelBytes - 1);
  EXPECT_EQ(kept.size() % 2, 1u);  // "x" and whole "ä"s
}

TEST(PlanFile, ReadAndWrittenBesideTheFloor) {
  TempDir dir("plan-file");
  // The file system is rooted in the temporary folder, so "hall.xsi" below is a relative name
  // inside it. That floor file is never created: the plan's path comes from the name alone.
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.str());
  // Nothing there yet: absent, without a warning.
  const PlanFileRead none = ReadPlanFileBeside(*fileSystem, "hall.xsi");
  EXPECT_EQ(none.state, PlanFileState::kAbsent);
  EXPECT_TRUE(none.warnings.empty());

  // The result converts to true on failure, hence ASSERT_FALSE; going on after a failed write
  // would make the reads below meaningless.
  ASSERT_FALSE(WritePlanFileBeside(*fileSystem, "hall.xsi", Sample()));
  EXPECT_EQ(testing_support::ReadFile(dir.path() / "hall.plan.json"), PlanFileText(Sample()));
  const PlanFileRead read = ReadPlanFileBeside(*fileSystem, "hall.xsi");
  EXPECT_EQ(read.state, PlanFileState::kRead);
  EXPECT_EQ(read.facts.labels.size(), 2u);

  // A folder in the file's place cannot be read: a warning, never a failure of the floor.
  testing_support::WriteFile(dir.path() / "store.xsi", "");
  // A folder holding the plan's name makes the path exist yet be unreadable as a file. This must
  // be told apart from the absent case above: kBad with one warning that names the path, instead
  // of a silent kAbsent.
  std::filesystem::create_directory(dir.path() / "store.plan.json");
  const PlanFileRead bad = ReadPlanFileBeside(*fileSystem, "store.xsi");
  EXPECT_EQ(bad.state, PlanFileState::kBad);
  ASSERT_EQ(bad.warnings.size(), 1u);
  EXPECT_NE(bad.warnings[0].find("store.plan.json"), std::string::npos) << bad.warnings[0];
}

}  // namespace
}  // namespace egressa
