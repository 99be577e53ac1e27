// The generated project: fixed files byte for byte, the startup script's rules, copies,
// second runs and failures on real temporary directories.
#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <locale>
#include <memory>
#include <set>

#include "Fixtures.h"
#include "NamedCases.h"
#include "ProjectFixtures.h"
#include "TreeSupport.h"
#include "platform/Paths.h"
#include "project/ProjectWriter.h"

using namespace egressa;

namespace {

using namespace testing_support;

// Expected files are read from the source tree, never from the work folder a test has just
// generated.
fs::path Golden(const std::string& name) { return SourceDir() / "tests" / "core" / "project" / "golden" / name; }

// Splits a CR LF text into its lines; fails the test on a lone CR or LF or a missing final line end.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at byte " << i;
    } else if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at byte " << i;
      // Leaves out the CR as well as the LF: for "ab\r\n" the LF is at 3, so the length is 3 - 1 -
      // 0 = 2.
      lines.push_back(text.substr(start, i - 1 - start));
      start = i + 1;
    }
  }
  // After a final line end `start` is one past the last byte. An empty text passes too and gives
  // no lines.
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// A work folder with the tests' own templates.
struct WorkFolder : TempDir {
  // The base class is built first, so the folder already has its path when the templates are
  // written into it.
  WorkFolder() { MakeTemplates(path()); }
};

// ---------------------------------------------------------------------------------------------
// Fixed files

struct FixedFileCase {
  const char* path;
  const char* golden;
  std::size_t lines;
  // Counts the CR and LF of each line too: the single line of helperdata.pcs has 20 characters and
  // so 22 bytes.
  std::size_t bytes;
  std::size_t spotLine;  // 1-based
  // The whole line without its CR LF; it is compared for equality, so leading blanks count.
  const char* spotText;
};

// Size, line count and one line of text are held here as well as in the golden file, so a change
// of length made alike in the writer and the golden file still fails.
TEST(GeneratedFiles, FixedFilesAreByteExact) {
  const FixedFileCase cases[] = {
      {"bProj/something.spj", "something.spj", 141, 4518, 75, "        <folder name=\"Content\" path=\".\\content\""},
      {"bProj/something.spj", "something.spj", 141, 4518, 20,
       "<!ELEMENT folder (asset|file|filters|folder|property)*>"},
      {"bProj/something.sws", "something.sws", 48, 2359, 7, "x00"},
      {"bProj/something.sws", "something.sws", 48, 2359, 27, "\"NumEditors\" (all) =(integer) 3"},
      {"bProj/template.sws", "template.sws", 26, 1064, 13, "x63,x63,x6f,x6c,x6f,x5c,x63,x72,x6f,x77,x64,x2e,x70,x63"},
      {"bProj/StateMachines/events.evt", "events.evt", 51, 2234, 44, "        <event name=\"DM_PING\" value=\"123\"/>"},
      {"bProj/Piccolo/helperdata.pcs", "helperdata.pcs", 1, 22, 1, "const DM_PING = 123;"},
      {"bProj/Piccolo/drive_event.pti", "drive_event.pti", 9, 259, 9, "</typeinfo>"},
  };
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), HallParams()).empty());
  for (const FixedFileCase& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " line " + std::to_string(c.spotLine));
    const std::string bytes = ReadFile(dir.path() / c.path);
    EXPECT_EQ(bytes.size(), c.bytes);
    const std::vector<std::string> lines = CrLfLines(bytes);
    // Fatal, because the next check indexes the lines by `spotLine` and would read past the end of
    // a short file.
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(lines[c.spotLine - 1], c.spotText);
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find('\t'), std::string::npos) << line;
      EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
    }
    EXPECT_EQ(bytes, ReadFile(Golden(c.golden)));
  }
}

// Takes the hex text of the workspace files apart again and reads the records inside, so that a
// wrong length prefix shows up as such and not just as a differing byte.
TEST(GeneratedFiles, WorkspaceBinaryValuesDecodeToTheirRecords) {
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), HallParams()).empty());
  // Gathers the bytes of one binary key: the key's line and the continuation lines after it.
  auto bytesOf = [](const std::vector<std::string>& lines, const std::string& key) {
    std::string hex;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // rfind with position 0 can match at the very start only, which makes it a test for a
      // prefix.
      if (lines[i].rfind("\"" + key + "\" (all) =(binary) ", 0) != 0) continue;
      // Moves past the bracket and the blank, so that `hex` begins at the first "x".
      hex = lines[i].substr(lines[i].find(") x") + 2);
      while (i + 1 < lines.size() && lines[i + 1].rfind("x", 0) == 0) hex += lines[++i];
      break;
    }
    std::string bytes;
    // Each byte takes four characters, "x45," for instance, with its digits at p + 1. The last
    // byte has no comma, which the loop allows for; a line continued without a comma would shift
    // all digits after it.
    for (std::size_t p = 0; p < hex.size(); p += 4)
      bytes += static_cast<char>(std::stoi(hex.substr(p + 1, 2), nullptr, 16));
    return bytes;
  };
  auto int32At = [](const std::string& b, std::size_t p) {
    uint32_t v = 0;
    // Little-endian: starts at the highest byte and shifts down to the lowest, so 45 00 00 00
    // gives 69. The cast to unsigned char keeps bytes from 0x80 up from spreading their sign over
    // the higher bits.
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[p + k]);
    return static_cast<int32_t>(v);
  };
  const auto sws = CrLfLines(ReadFile(dir.path() / "bProj/something.sws"));
  const auto tsws = CrLfLines(ReadFile(dir.path() / "bProj/template.sws"));
  struct Case {
    const std::vector<std::string>* lines;
    const char* key;
    std::size_t size;
    std::string name, path;
  };
  // A record is a counted string, 40 bytes, and three more counted strings, where a count takes
  // four bytes. With all four strings empty that is 4 + 40 + 3 x 4 = 56 bytes, the size of
  // Editor2.
  const Case cases[] = {
      {&sws, "Editor0", 122, "startup.pc", "H:\\behaviour\\Ex1_Hello\\Piccolo\\startup.pc"},
      {&sws, "Editor1", 128, "key.hfsm", "H:\\behaviour\\Ex1_Hello\\StateMachines\\key.hfsm"},
      {&sws, "Editor2", 56, "", ""},
      {&tsws, "Editor0", 147, "crowd.pc", "C:\\Rodovazar\\BEHAVIOR_1.5\\ProjectTemplates\\Behavior\\Piccolo\\crowd.pc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string b = bytesOf(*c.lines, c.key);
    ASSERT_EQ(b.size(), c.size);
    std::size_t p = 0;
    // Reads a 32-bit length and that many characters at `p`, then moves `p` behind them. The calls
    // below therefore have to follow the order of the record.
    auto counted = [&] {
      int32_t n = int32At(b, p);
      std::string s = b.substr(p + 4, static_cast<std::size_t>(n));
      p += 4 + static_cast<std::size_t>(n);
      return s;
    };
    EXPECT_EQ(counted(), c.name);
    // Steps over the block of fixed size between the first string and the second; its content is
    // not checked here.
    p += 40;
    counted();
    counted();
    EXPECT_EQ(counted(), c.path);
    // The strings and the block must use up the value exactly; a wrong count or stray bytes at the
    // end leave `p` elsewhere.
    EXPECT_EQ(p, b.size());
  }
  // Five 32-bit numbers of four bytes each, hence the 20 bytes.
  const std::string position = bytesOf(sws, "Position");
  ASSERT_EQ(position.size(), 20u);
  EXPECT_EQ((std::array<int32_t, 5>{int32At(position, 0), int32At(position, 4), int32At(position, 8),
                                    int32At(position, 12), int32At(position, 16)}),
            (std::array<int32_t, 5>{1, 69, 69, 709, 549}));
}

// ---------------------------------------------------------------------------------------------
// The startup script

std::vector<std::string> StartupLines(const ScenarioParams& params) {
  // Generates a project in a folder of its own and returns the script's lines. The check is an
  // EXPECT because fatal assertions can stand only in functions returning void; a caller that
  // indexes the lines should first assert their number.
  WorkFolder dir;
  const std::vector<Failure> failures = Generate(dir.path(), params);
  EXPECT_TRUE(failures.empty()) << Listed(failures);
  return CrLfLines(ReadFile(dir.path() / "bProj/Piccolo/startup.pc"));
}

// These 223 lines are the base for the tests below: each cluster adds two lines after index 64 and
// shifts everything behind them.
TEST(StartupScript, AllZeroScenarioMatchesGolden) {
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), HallParams()).empty());
  const std::string bytes = ReadFile(dir.path() / "bProj/Piccolo/startup.pc");
  EXPECT_EQ(bytes.size(), 6632u);
  EXPECT_EQ(CrLfLines(bytes).size(), 223u);
  EXPECT_EQ(bytes, ReadFile(Golden("startup_zero.pc")));
}

ScenarioParams CreateXsiExample() {
  ScenarioParams params = HallParams();
  params.scenario.pairs = 5;
  params.scenario.adults = 3;
  params.scenario.children = 2;
  params.scenario.recording = Recording::kXSI;
  params.scenario.exits = {{12.3f, -40.5f}, {-20.0f, 33.25f}};
  params.scenario.groups = {{1.5f, 2.5f}, {-10.0f, 7.0f}, {30.0f, -12.5f}};
  params.extent = 100;
  return params;
}

TEST(StartupScript, CreateXsiExampleMatchesGolden) {
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), CreateXsiExample()).empty());
  const std::string bytes = ReadFile(dir.path() / "bProj/Piccolo/startup.pc");
  EXPECT_EQ(bytes.size(), 6744u);
  const auto lines = CrLfLines(bytes);
  ASSERT_EQ(lines.size(), 225u);
  EXPECT_EQ(lines[7], "\tglobal var dumpToXSI = 1;");
  EXPECT_EQ(lines[8], "\tglobal var dumpToAVI = 0;");
  // The script, unlike the fixed files, has lines of nothing but tabs, and they must survive.
  EXPECT_EQ(lines[29], "\t\t");
  // 65 is where the cluster lines begin, 2 is for the one cluster, and 60 is the distance from
  // there.
  EXPECT_EQ(lines[65 + 2 + 60], "\t\t\tSubmitActor(\"h:\\mocap.xsi\", actor); ");
  EXPECT_EQ(bytes, ReadFile(Golden("startup_create_xsi.pc")));
}

// One row of the table below: the scenario's input first, then the text expected in the script.
// Expected coordinates are strings, so the number format is checked along with the arithmetic.
struct StartupCase {
  const char* name;
  int32_t pairs, adults, children;
  std::vector<ExitDoor> exits;
  std::vector<WorldPosition> groups;
  int32_t extent;
  // expected
  int32_t totalPeople;
  // The people left over once the clusters have taken ten each: 396 people and 39 clusters leave
  // 6. It is 0 when the total is negative.
  int32_t nonClustered;
  // Its size also tells the test how many lines the script grows by, two for each centre.
  std::vector<std::string> clusterCentres;  // "x,0,z" of each cluster line, in order
  std::array<std::string, 4> exitPoints;    // va, vb, va2, vb2 as "x,0,z"
  std::array<std::string, 3> camera;
};

// Puts group i at (i, -i), so that every centre differs and a swapped axis or a wrong order is
// noticed.
std::vector<WorldPosition> Groups(int n) {
  std::vector<WorldPosition> groups;
  // The negation is done on the integer: for i = 0 it gives plain 0, whereas negating the float
  // would give minus zero and the text "-0".
  for (int i = 0; i < n; ++i) groups.push_back({static_cast<float>(i), static_cast<float>(-i)});
  return groups;
}

// The text for the first n of Groups(), with 0 written apart because "-0" would be wrong there.
std::vector<std::string> Centres(int n) {
  std::vector<std::string> centres;
  for (int i = 0; i < n; ++i) centres.push_back(std::to_string(i) + ",0," + (i == 0 ? "0" : "-" + std::to_string(i)));
  return centres;
}

// The ends of the two doors written where the scenario has no exit: ten wide along x, centred at z
// = 65 and z = -65.
const std::array<std::string, 4> kDefaultExits{"5,0,65", "-5,0,65", "5,0,-65", "-5,0,-65"};
const std::array<std::string, 3> kZeroCamera{"0", "0", "0"};

// The total is 2 x pairs + adults + children. Clusters are as many as there are full tens of
// people, but no more than the groups given; the first groups are used. Up to two exits replace
// the default doors in order, and any further exit is left out.
TEST(StartupScript, ClusterExitAndCameraRules) {
  // An exit given only by its centre is ten wide along x: 12.3 becomes 17.3 and 7.3. In six digits
  // 1000005 becomes 1e+006 while 999995 stays whole. Three groups and 20 + 5 + 5 = 30 people leave
  // nobody over, and six people with two groups make no cluster at all.
  const StartupCase cases[] = {
      {"all zero", 0, 0, 0, {}, {}, 0, 0, 0, {}, kDefaultExits, kZeroCamera},
      {"99 of each, 40 groups", 99, 99, 99, {}, Groups(40), 0, 396, 6, Centres(39), kDefaultExits, kZeroCamera},
      {"people exactly fill the groups", 10, 5, 5, {}, Groups(3), 0, 30, 0, Centres(3), kDefaultExits, kZeroCamera},
      {"no group placed", 1, 2, 3, {}, {}, 0, 7, 7, {}, kDefaultExits, kZeroCamera},
      {"fewer people than one group", 2, 1, 1, {}, Groups(2), 0, 6, 6, {}, kDefaultExits, kZeroCamera},
      {"one exit",
       0,
       0,
       0,
       {{12.3f, -40.5f}},
       {},
       0,
       0,
       0,
       {},
       {"17.3,0,-40.5", "7.3,0,-40.5", "5,0,-65", "-5,0,-65"},
       kZeroCamera},
      {"exit at x=-5 and z=-0",
       0,
       0,
       0,
       {{-5.0f, -0.0f}, {1e6f, 1e-5f}},
       {},
       0,
       0,
       0,
       {},
       {"0,0,-0", "-10,0,-0", "1e+006,0,1e-005", "999995,0,1e-005"},
       kZeroCamera},
      {"extent 70", 0, 0, 0, {}, {}, 70, 0, 0, {}, kDefaultExits, {"-100", "20", "100"}},
      {"extent 100", 0, 0, 0, {}, {}, 100, 0, 0, {}, kDefaultExits, {"-142.857", "28.5714", "142.857"}},
      {"extent 700000", 0, 0, 0, {}, {}, 700000, 0, 0, {}, kDefaultExits, {"-1e+006", "200000", "1e+006"}},
      {"negative extent", 0, 0, 0, {}, {}, -7, 0, 0, {}, kDefaultExits, {"10", "-2", "-10"}},
      {"more exits than a scenario holds",
       0,
       0,
       0,
       {{1, 2}, {3, 4}, {5, 6}},
       {},
       0,
       0,
       0,
       {},
       {"6,0,2", "-4,0,2", "8,0,4", "-2,0,4"},
       kZeroCamera},
      {"more groups than a scenario holds",
       99,
       99,
       99,
       {},
       Groups(45),
       0,
       396,
       6,
       Centres(39),
       kDefaultExits,
       kZeroCamera},
      {"negative people", -10, 0, 0, {}, Groups(2), 0, -20, 0, {}, kDefaultExits, kZeroCamera},
  };
  for (const StartupCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioParams params = HallParams();
    params.scenario.pairs = c.pairs;
    params.scenario.adults = c.adults;
    params.scenario.children = c.children;
    params.scenario.exits = c.exits;
    params.scenario.groups = c.groups;
    params.extent = c.extent;
    const auto lines = StartupLines(params);
    const std::size_t clusters = c.clusterCentres.size();
    // Fatal, since the checks that follow index lines up to 45 places behind the clusters. Indexes
    // count from 0, so lines[6] is the seventh line of the script.
    ASSERT_EQ(lines.size(), 223 + 2 * clusters);
    EXPECT_EQ(lines[6], "\tglobal var TotalPeople=" + std::to_string(c.totalPeople) + ";");
    EXPECT_EQ(lines[14], "\tglobal var va = new DrvVector(" + c.exitPoints[0] + ");");
    EXPECT_EQ(lines[15], "\tglobal var vb = new DrvVector(" + c.exitPoints[1] + ");");
    EXPECT_EQ(lines[17], "\tglobal var va2 = new DrvVector(" + c.exitPoints[2] + ");");
    EXPECT_EQ(lines[18], "\tglobal var vb2 = new DrvVector(" + c.exitPoints[3] + ");");
    EXPECT_EQ(lines[60], "\tfor (var i=0; i<" + std::to_string(c.nonClustered) + "; i++) {");
    for (std::size_t k = 0; k < clusters; ++k) {
      EXPECT_EQ(lines[65 + 2 * k], "\tv0 = new DrvVector(" + c.clusterCentres[k] + ");");
      EXPECT_EQ(lines[66 + 2 * k], "\tMyCluster(v0, \"Archer\", \"Clustered\");");
    }
    // From here on the place of a line depends on the number of clusters, so each index carries 2
    // * clusters.
    EXPECT_EQ(lines[65 + 2 * clusters], "\tglobal var nonClusteredList = ExtractCluster(\"NonClustered\");");
    EXPECT_EQ(lines[65 + 2 * clusters + 43], "\tT.position.x = " + c.camera[0] + ";");
    EXPECT_EQ(lines[65 + 2 * clusters + 44], "\tT.position.y = " + c.camera[1] + ";");
    EXPECT_EQ(lines[65 + 2 * clusters + 45], "\tT.position.z = " + c.camera[2] + ";");
  }
}

// A door exit reaches the script as its two ends: half its width either way along its direction. The expected
// text was worked out apart from the writer (single-precision centres, the offsets in double precision, %.6g).
struct DoorCase {
  const char* name;
  // Centre x and z, then width, then direction in degrees: 0 lies along x and 90 along z.
  ExitDoor door;
  const char* va;
  const char* vb;
};
// GoogleTest finds this by the type of its argument and prints the case's name with it; otherwise
// it would show the raw bytes of the struct.
void PrintTo(const DoorCase& c, std::ostream* out) { *out << c.name; }

// Empty, but TEST_P needs a fixture that carries the parameter type.
class DoorExits : public testing::TestWithParam<DoorCase> {};

// Gives one door only, so the first pair of vectors must follow it and the second must still be
// the default door.
TEST_P(DoorExits, WriteTheEndsOfTheDoor) {
  const DoorCase& c = GetParam();
  ScenarioParams params = HallParams();
  params.scenario.exits = {c.door};
  const auto lines = StartupLines(params);
  ASSERT_EQ(lines.size(), 223u);
  EXPECT_EQ(lines[14], std::string("\tglobal var va = new DrvVector(") + c.va + ");");
  EXPECT_EQ(lines[15], std::string("\tglobal var vb = new DrvVector(") + c.vb + ");");
  EXPECT_EQ(lines[17], "\tglobal var va2 = new DrvVector(5,0,-65);");
}

INSTANTIATE_TEST_SUITE_P(
    Directions, DoorExits,
    testing::Values(DoorCase{"bar", {12.3f, -40.5f, 10.0f, 0.0f}, "17.3,0,-40.5", "7.3,0,-40.5"},
                    DoorCase{"along_z", {12.3f, -40.5f, 10.0f, 90.0f}, "12.3,0,-35.5", "12.3,0,-45.5"},
                    DoorCase{"diagonal", {0.0f, 0.0f, 10.0f, 45.0f}, "3.53553,0,3.53553", "-3.53553,0,-3.53553"},
                    DoorCase{"turned_round", {1.0f, 2.0f, 10.0f, 180.0f}, "-4,0,2", "6,0,2"},
                    DoorCase{"wide_bar", {-20.0f, 33.25f, 25.0f, 0.0f}, "-7.5,0,33.25", "-32.5,0,33.25"},
                    DoorCase{"wide_along_z", {-20.0f, 33.25f, 25.0f, 90.0f}, "-20,0,45.75", "-20,0,20.75"},
                    DoorCase{"wide_diagonal", {10.0f, 10.0f, 25.0f, 45.0f}, "18.8388,0,18.8388", "1.16117,0,1.16117"},
                    DoorCase{"wide_turned_round", {12.3f, -40.5f, 25.0f, 180.0f}, "-0.2,0,-40.5", "24.8,0,-40.5"},
                    DoorCase{"minus_ninety", {3.0f, 4.0f, 25.0f, -90.0f}, "3,0,-8.5", "3,0,16.5"},
                    DoorCase{"along_z_keeps_minus_zero_x", {-0.0f, 7.0f, 10.0f, 90.0f}, "-0,0,12", "-0,0,2"}),
    testing_support::CaseName());

// A plain bar given its width and direction is the exit of old: the example's bytes exactly.
TEST(StartupScript, PlainBarsGivenTheirShapeWriteTheGoldenScript) {
  ScenarioParams params = CreateXsiExample();
  // The second direction is minus zero, which must write the same bytes as plain zero.
  params.scenario.exits = {ExitDoor(12.3f, -40.5f, 10.0f, 0.0f), ExitDoor(-20.0f, 33.25f, 10.0f, -0.0f)};
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), params).empty());
  EXPECT_EQ(ReadFile(dir.path() / "bProj/Piccolo/startup.pc"), ReadFile(Golden("startup_create_xsi.pc")));
}

// The actors get their kinds in the order they are loaded: the first 2 x pairs are children and
// parents of the pairs, the next `adults` are adults, the rest children. Only the three numbers of
// those lines follow the counts.
TEST(StartupScript, HeadCountsSetTheClassThresholds) {
  const struct {
    const char* name;
    int32_t pairs, adults, children;
    // Twice the number of pairs: 4 pairs give "8", so among actors 0 to 7 the even ones are
    // children and the odd ones parents.
    const char* pairActors;
    // Compared with the script's `count`, not with `i`, so it is the number of adults alone and
    // does not include the pairs.
    const char* adults_;
  } cases[] = {{"no pairs", 0, 7, 3, "0", "7"},
               {"no adults", 4, 0, 9, "8", "0"},
               {"99 of each", 99, 99, 99, "198", "99"},
               {"only children", 0, 0, 50, "0", "0"},
               {"one of each", 1, 1, 1, "2", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioParams params = HallParams();
    params.scenario.pairs = c.pairs;
    params.scenario.adults = c.adults;
    params.scenario.children = c.children;
    const auto lines = StartupLines(params);
    // Holds without an offset because these scenarios have no groups and therefore no cluster
    // lines, however many people there are.
    const std::size_t loop = 65 + 15;  // the loop over the actors, after the non-clustered ones are scattered
    EXPECT_EQ(lines[loop], "\t\tif ((i%2 == 0) && (i < " + std::string(c.pairActors) + ")) {\t// make Child");
    EXPECT_EQ(lines[loop + 3], "\t\t} else if (i < " + std::string(c.pairActors) + ") {\t// make Parent");
    EXPECT_EQ(lines[loop + 6], "\t\t} else if (count < " + std::string(c.adults_) + ") {\t// make Adult");
  }
}

// People scattered on the floor by Egressa: the script loads none itself, stands each one where it
// was put (before the clusters, in the order the others were loaded), and carries the function that
// does it; everything else is as for the script's own square.
TEST(StartupScript, PeopleScatteredOnTheFloorAreStoodOneByOne) {
  // Ten people from the pairs fill the one group, and two more positions are given apart from it,
  // so both kinds of line appear in the same script.
  ScenarioParams params = HallParams();
  params.scenario.pairs = 5;
  params.scenario.groups = {{1.5f, -2.5f}};
  params.scattered = {{12.25f, -3.5f}, {-40.0f, 7.125f}};
  const auto lines = StartupLines(params);
  // Two lines for each of the two scattered people, two for the one cluster, and 11 that come with
  // the extra function: 240 in all.
  ASSERT_EQ(lines.size(), 223u + 2 * 2 + 2 * 1 + 11);
  EXPECT_EQ(lines[60], "\tfor (var i=0; i<0; i++) {");
  EXPECT_EQ(lines[65], "\tv0 = new DrvVector(12.25,0,-3.5);");
  EXPECT_EQ(lines[66], "\tMyPerson(v0, \"Archer\", \"Scattered\");");
  EXPECT_EQ(lines[67], "\tv0 = new DrvVector(-40,0,7.125);");
  // Index 65 + 2 x 2: the cluster begins behind both scattered people.
  EXPECT_EQ(lines[69], "\tv0 = new DrvVector(1.5,0,-2.5);");
  EXPECT_EQ(lines[70], "\tMyCluster(v0, \"Archer\", \"Clustered\");");
  EXPECT_EQ(lines[lines.size() - 10], "function MyPerson(center, actorclass, clustername) {");

  // Without people on the floor the script is the square's, byte for byte.
  params.scattered.clear();
  // The same object is used again after clear(), and compared with parameters that never had
  // scattered people, so a leftover line or function would show.
  const auto square = StartupLines(params);
  ScenarioParams plain = HallParams();
  plain.scenario.pairs = 5;
  plain.scenario.groups = {{1.5f, -2.5f}};
  EXPECT_EQ(square, StartupLines(plain));
}

// Each recording sets at most one of the two flags, and both lines are written in every case,
// which is why the script stays at 223 lines.
TEST(StartupScript, RecordingIsWrittenAsTwoDigits) {
  const struct {
    Recording recording;
    const char* xsi;
    const char* avi;
  } cases[] = {{Recording::kNone, "0", "0"}, {Recording::kXSI, "1", "0"}, {Recording::kAVI, "0", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(RecordingName(c.recording));
    ScenarioParams params = HallParams();
    params.scenario.recording = c.recording;
    const auto lines = StartupLines(params);
    ASSERT_EQ(lines.size(), 223u);
    EXPECT_EQ(lines[7], std::string("\tglobal var dumpToXSI = ") + c.xsi + ";");
    EXPECT_EQ(lines[8], std::string("\tglobal var dumpToAVI = ") + c.avi + ";");
  }
}

// A decimal comma in the process locale must not reach the script.
struct CommaDecimal : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit '3': groups of three digits. A stream using this
  // locale would write 6632 as "6.632".
  std::string do_grouping() const override { return "\3"; }
};

TEST(StartupScript, NumbersIgnoreTheProcessLocale) {
  // Copied into a string at once, because a later call of setlocale may overwrite the text behind
  // the returned pointer.
  const std::string savedC = std::setlocale(LC_ALL, nullptr);
  // The new locale owns the facet and deletes it. Having no name, this locale leaves the C locale
  // as it is, so that one is set separately below.
  const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  bool commaLocale = false;
  // Which locales are installed differs between machines, so the first that can be set is taken.
  // If none can, the C++ locale alone still has the comma.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) {
      commaLocale = true;
      break;
    }
  }
  WorkFolder dir;
  const std::vector<Failure> failures = Generate(dir.path(), CreateXsiExample());
  // Both locales go back before the first assertion, since a failed ASSERT leaves the function and
  // later tests would run with the comma. The C locale comes last because setting a named C++
  // locale sets the C one too.
  std::locale::global(savedCpp);
  std::setlocale(LC_ALL, savedC.c_str());
  ASSERT_TRUE(failures.empty()) << Listed(failures);
  EXPECT_EQ(ReadFile(dir.path() / "bProj/Piccolo/startup.pc"), ReadFile(Golden("startup_create_xsi.pc")))
      << (commaLocale ? "under a comma-decimal C locale" : "under a comma-decimal C++ locale");
}

// ---------------------------------------------------------------------------------------------
// The tree and its copies

TEST(ProjectTree, HoldsExactlyTheExpectedFilesAndCopies) {
  WorkFolder work;
  ScenarioParams params = HallParams();
  // The length is needed because of the zero byte: without it the string would end after 21 bytes
  // and lose the last two.
  params.floor.bytes = std::string("floor bytes as read\r\n\0\xff", 23);
  ASSERT_TRUE(Generate(work.path(), params).empty());

  std::set<std::string> expected = {"bProj/something.spj",
                                    "bProj/something.sws",
                                    "bProj/template.sws",
                                    "bProj/StateMachines/events.evt",
                                    "bProj/Piccolo/startup.pc",
                                    "bProj/Piccolo/helperdata.pcs",
                                    "bProj/Piccolo/drive_event.pti",
                                    "bProj/Content/Actors/Floor/Floor.xsi"};
  // Taken from the writer's own list, so a new template needs no change here; the files named
  // above are those that do not come from a template.
  for (const TemplateFile& file : TemplateFiles()) expected.insert(file.destination);
  std::set<std::string> actual;
  // Snapshot paths start below bProj, so the prefix is put back before the sets are compared.
  for (const auto& [path, bytes] : FileSnapshot(work.path() / "bProj")) actual.insert("bProj/" + path);
  EXPECT_EQ(actual, expected);
  EXPECT_TRUE(fs::is_directory(work.path() / "bProj/Content/Worlds"));

  for (const TemplateFile& file : TemplateFiles()) {
    SCOPED_TRACE(file.source);
    EXPECT_EQ(ReadFile(work.path() / file.destination), ReadFile(work.path() / file.source));
  }
  EXPECT_EQ(ReadFile(work.path() / "bProj/Content/Actors/Floor/Floor.xsi"), params.floor.bytes);
}

TEST(ProjectTree, CopiesAreByteExact) {
  std::string large;
  // 196615 bytes, so the last block is a short one of 7 if blocks are 65536 long. The factor is
  // odd, so any 256 bytes in a row hold every byte value once.
  for (std::size_t i = 0; i < 3 * 65536 + 7; ++i) large += static_cast<char>((i * 7919) % 256);
  // One literal is split after \x1a because the "b" that follows would otherwise be read as a
  // further hex digit. The explicit length of 10 keeps what comes after its zero byte.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF pairs and lone LF", "one\r\ntwo\nthree\r\n\n"},
      {"control and high bytes", std::string("a\x1a"
                                             "b\0c\xff\xfe\r\r\n",
                                             10)},
      {"tabs, spaces, no final line end", "\t lead  \t trail  "},
      {"empty", ""},
      {"several blocks, odd length", large},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder dir;
    // Replaces one template. The same bytes also go in as the floor, so each case covers both
    // routes into the project: the copy of a file and the writing of bytes held in memory.
    WriteFile(dir.path() / "unchanged/rtk.pc", c.bytes);
    ScenarioParams params = HallParams();
    params.floor.bytes = c.bytes;
    ASSERT_TRUE(Generate(dir.path(), params).empty());
    EXPECT_EQ(ReadFile(dir.path() / "bProj/Piccolo/rtk.pc"), c.bytes);
    EXPECT_EQ(ReadFile(dir.path() / "bProj/Content/Actors/Floor/Floor.xsi"), c.bytes);
  }
}

TEST(ProjectTree, RepositoryTemplatesAreCompleteAndCopied) {
  const fs::path unchanged = SourceDir() / "unchanged";
  TempDir dir;
  // copy_file makes no directories. The folder is a plain TempDir, without the tests' own
  // templates, because copy_options::none reports an error if the target already exists.
  fs::create_directories(dir.path() / "unchanged");
  for (const TemplateFile& file : TemplateFiles()) {
    SCOPED_TRACE(file.source);
    ASSERT_TRUE(fs::is_regular_file(SourceDir() / file.source));
    fs::copy_file(SourceDir() / file.source, dir.path() / file.source, fs::copy_options::none);
  }
  for (const char* scene : {"Archer.xsi", "Proxy.xsi", "Wall.xsi", "world.xsi", "floor.xsi"}) {
    // These 17 bytes end in a lone LF, so a checkout that turned line ends into CR LF fails here.
    EXPECT_EQ(ReadFile(unchanged / scene).substr(0, 17), "xsi 0300txt 0032\n") << scene;
  }
  ScenarioParams params = HallParams();
  params.floor.bytes = ReadFile(unchanged / kDefaultFloorName);
  const std::vector<Failure> failures = Generate(dir.path(), params);
  EXPECT_TRUE(failures.empty()) << Listed(failures);
  EXPECT_EQ(ReadFile(dir.path() / "bProj/Content/Actors/Floor/Floor.xsi"), ReadFile(unchanged / kDefaultFloorName));
}

TEST(ProjectTree, SecondRunReusesTheTreeAndReplacesEveryFile) {
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), HallParams()).empty());
  const auto first = FileSnapshot(dir.path() / "bProj");

  // Longer old contents must be cut, not overwritten in place; foreign files stay.
  WriteFile(dir.path() / "bProj/Piccolo/startup.pc", std::string(20000, 'x'));
  WriteFile(dir.path() / "bProj/Piccolo/rtk.pc", std::string(20000, 'y'));
  WriteFile(dir.path() / "bProj/notes.txt", "mine");
  const std::vector<Failure> second = Generate(dir.path(), HallParams());
  EXPECT_TRUE(second.empty()) << Listed(second);
  auto after = FileSnapshot(dir.path() / "bProj");
  // operator[] adds an empty entry if the file is gone, so this check fails then and the erase
  // below works either way.
  EXPECT_EQ(after["notes.txt"], "mine");
  after.erase("notes.txt");
  EXPECT_EQ(after, first);
}

// The template folder may lie anywhere: an absolute one is read where it is, and nothing is
// looked for below the work folder.
TEST(ProjectTree, TemplatesComeFromAnAbsoluteTemplateFolder) {
  // Has no templates of its own, so the run can succeed only by reading them from `shared`.
  TempDir work;
  WorkFolder shared;
  ScenarioParams params = HallParams();
  params.templateFolder = (shared.path() / kTemplateFolder).string();
  const std::vector<Failure> failures = Generate(work.path(), params);
  EXPECT_TRUE(failures.empty()) << Listed(failures);
  for (const TemplateFile& file : TemplateFiles()) {
    SCOPED_TRACE(file.source);
    EXPECT_EQ(ReadFile(work.path() / file.destination), ReadFile(shared.path() / file.source));
  }
  // The run must neither bring the templates into the work folder nor write a project beside the
  // shared ones.
  EXPECT_FALSE(fs::exists(work.path() / kTemplateFolder));
  EXPECT_FALSE(fs::exists(shared.path() / kProjectFolder));
}

// A work folder whose absolute path is longer than 300 characters (beyond the 260 that older
// Windows calls take): every file lands below it, byte for byte as in a short one, and the
// process's current directory stays where it was. Folders and files are made and read through
// the seam, which takes such paths on every platform.
TEST(ProjectTree, WorkFolderWithAVeryLongPath) {
  WorkFolder reference;
  ScenarioParams params = CreateXsiExample();
  ASSERT_TRUE(Generate(reference.path(), params).empty());

  TempDir dir;
  std::string relative;
  {
    const std::unique_ptr<FileSystem> top = RealFileSystemAt(dir.str());
    ASSERT_TRUE(top);
    for (int i = 0; i < 6; ++i) {
      // Six names of 60 characters and five separators make 365, beyond 300 whatever the temporary
      // folder is called. Each pass adds one level below the directory made by the pass before.
      relative += (i == 0 ? "" : std::string(1, paths::kSeparator)) + std::string(60, static_cast<char>('a' + i));
      // The call returns an error code, which is false when there was no error.
      ASSERT_FALSE(top->CreateDirectory(relative)) << relative;
    }
  }
  const std::string deep = paths::ResolveAgainst(dir.str(), relative);
  ASSERT_GT(deep.size(), 300u);
  MakeTemplates(deep);
  const std::unique_ptr<FileSystem> work = RealFileSystemAt(deep);
  ASSERT_TRUE(work);

  std::string before, after;
  ASSERT_FALSE(paths::CurrentFolder(&before));
  const std::vector<Failure> failures = Generate(*work, params);
  // Read straight after the run, before any check, so that the two values enclose nothing but
  // Generate().
  ASSERT_FALSE(paths::CurrentFolder(&after));
  EXPECT_TRUE(failures.empty()) << Listed(failures);
  EXPECT_EQ(after, before);
  const auto expected = FileSnapshot(reference.path() / kProjectFolder);
  // Without this an empty reference would let the loop below pass with nothing compared.
  ASSERT_FALSE(expected.empty());
  for (const auto& [path, bytes] : expected) {
    // Compares with == inside EXPECT_TRUE, so a difference names the path and does not print both
    // files in full.
    EXPECT_TRUE(GetFile(*work, std::string(kProjectFolder) + "/" + path) == bytes) << path;
  }
}

// ---------------------------------------------------------------------------------------------
// Failures

// `path` with '/'; the writer reports paths with the platform's separator.
bool Recorded(const std::vector<Failure>& failures, const std::string& operation, const std::string& path) {
  for (const Failure& f : failures) {
    // An entry counts only if it also carries an error code; operation and path alone are not
    // enough.
    if (f.operation == operation && fs::path(f.path).generic_string() == path && f.code) return true;
  }
  return false;
}

TEST(Failures, MissingTemplateCreatesNoDestinationAndSpoilsNothingElse) {
  WorkFolder dir;
  ASSERT_TRUE(Generate(dir.path(), HallParams()).empty());
  const auto good = FileSnapshot(dir.path() / "bProj");

  // A second run with the template gone keeps the good copy of the first run.
  fs::remove(dir.path() / "unchanged/Proxy.xsi");
  std::vector<Failure> run = Generate(dir.path(), HallParams());
  ASSERT_EQ(run.size(), 1u) << Listed(run);
  EXPECT_TRUE(Recorded(run, "open", "unchanged/Proxy.xsi"));
  EXPECT_EQ(Describe(run[0]), "cannot open " + paths::Native("unchanged/Proxy.xsi") + ": " + MissingFileReason());
  // The source is opened before its destination, so a missing template stops the copy before the
  // old file is cut.
  EXPECT_EQ(FileSnapshot(dir.path() / "bProj"), good);

  // On a fresh tree the destination is simply absent.
  WorkFolder fresh;
  fs::remove(fresh.path() / "unchanged/Proxy.xsi");
  std::vector<Failure> freshRun = Generate(fresh.path(), HallParams());
  EXPECT_EQ(freshRun.size(), 1u);
  EXPECT_FALSE(fs::exists(fresh.path() / "bProj/Content/Actors/Proxy/Proxy.xsi"));
  auto files = FileSnapshot(fresh.path() / "bProj");
  auto expected = good;
  expected.erase("Content/Actors/Proxy/Proxy.xsi");
  EXPECT_EQ(files, expected);

  // A template folder given absolute is named as it was given.
  TempDir work;
  ScenarioParams params = HallParams();
  // Uses `fresh` because its Proxy.xsi has been removed above, which gives exactly one failure to
  // look at.
  params.templateFolder = (fresh.path() / kTemplateFolder).string();
  run = Generate(work.path(), params);
  ASSERT_EQ(run.size(), 1u) << Listed(run);
  EXPECT_EQ(run[0].path, paths::Native(params.templateFolder + "/Proxy.xsi"));
}

// An unopenable text file spoils only itself: every later text file is complete.
TEST(Failures, UnopenableTextFileSpoilsOnlyItself) {
  for (const char* blocked : {"bProj/something.spj", "bProj/Piccolo/helperdata.pcs"}) {
    SCOPED_TRACE(blocked);
    WorkFolder reference;
    ASSERT_TRUE(Generate(reference.path(), HallParams()).empty());
    auto expected = FileSnapshot(reference.path() / "bProj");
    // Drops the six characters of "bProj/", as snapshot keys start below the project folder.
    expected.erase(std::string(blocked).substr(6));

    WorkFolder dir;
    fs::create_directories(dir.path() / blocked);  // a directory where the file belongs: cannot be opened, even by root
    const std::vector<Failure> run = Generate(dir.path(), HallParams());
    ASSERT_EQ(run.size(), 1u) << Listed(run);
    EXPECT_TRUE(Recorded(run, "create", blocked));
    EXPECT_EQ(FileSnapshot(dir.path() / "bProj"), expected);
  }
}

// Takes every write bit away from a file (on Windows: sets its read-only attribute).
bool ClearWriteBits(const fs::path& path) {
  std::error_code error;
  // Removes these three bits and leaves the others as they are. With the error code given, a
  // failure is returned and not thrown.
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove, error);
  return !error;
}

// A project file the user may not write keeps its content. A file without any write bit counts
// as read-only for every user, root included (who could write it anyway); the unwritable case
// stops root by the immutable attribute.
TEST(Failures, ReadOnlyTargetKeepsItsContent) {
  const struct {
    const char* name;
    bool (*makeReadOnly)(const fs::path&);
  } cases[] = {{"no write bit, whoever runs", ClearWriteBits}, {"unwritable for this user", MakeUnwritable}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkFolder dir;
    WriteFile(dir.path() / "bProj/something.spj", "old");
    // Goes on to the next case where this one cannot be set up; GTEST_SKIP would leave the whole
    // test and the other case with it.
    if (!c.makeReadOnly(dir.path() / "bProj/something.spj")) {
      std::cout << "case not run: " << c.name << ": cannot make a file read-only here\n";
      continue;
    }
    const std::vector<Failure> run = Generate(dir.path(), HallParams());
    // Made writable before the first fatal check, so that a failure does not leave a read-only
    // file behind.
    MakeWritable(dir.path() / "bProj/something.spj");
    ASSERT_EQ(run.size(), 1u) << Listed(run);
    EXPECT_TRUE(Recorded(run, "create", "bProj/something.spj"));
    EXPECT_EQ(ReadFile(dir.path() / "bProj/something.spj"), "old");
    // The sizes of a complete workspace file and of the all-zero script: the files after the
    // refused one are written whole.
    EXPECT_EQ(ReadFile(dir.path() / "bProj/something.sws").size(), 2359u);
    EXPECT_EQ(ReadFile(dir.path() / "bProj/Piccolo/startup.pc").size(), 6632u);
  }
}

TEST(Failures, ProjectDirectoryThatCannotBeCreated) {
  WorkFolder dir;
  WriteFile(dir.path() / "bProj", "a file where the project directory belongs");
  const std::vector<Failure> run = Generate(dir.path(), HallParams());
  // Fatal, because front() on an empty list is undefined.
  ASSERT_FALSE(run.empty());
  EXPECT_EQ(run.front().operation, "create directory");
  EXPECT_EQ(fs::path(run.front().path).generic_string(), "bProj");
  // The run goes on after the directory has failed, so files that belong below it are reported one
  // by one with their own paths.
  EXPECT_TRUE(Recorded(run, "create", "bProj/Piccolo/startup.pc"));
  EXPECT_TRUE(Recorded(run, "create", "bProj/Content/Actors/Floor/Floor.xsi"));
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "bProj"));
  EXPECT_EQ(ReadFile(dir.path() / "bProj"), "a file where the project directory belongs");
}

// Where no lock file can be made, nothing keeps a second run out: the run is refused whole.
TEST(Failures, UnwritableWorkDirectory) {
  WorkFolder dir;
  if (!MakeUnwritable(dir.path())) GTEST_SKIP() << "cannot make a directory read-only here";
  const std::vector<Failure> run = Generate(dir.path(), HallParams());
  // Undone before any check that may leave the test, so the folder can be cleared away afterwards.
  MakeWritable(dir.path());
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(run.front().operation, "lock");
  // Given as a full path, unlike the other failures, whose paths start at the work folder.
  EXPECT_EQ(fs::path(run.front().path), dir.path() / ".egressa.lock");
  EXPECT_FALSE(fs::exists(dir.path() / "bProj"));
}

}  // namespace
