// The scenario-file reader: accepted files give the values written, every kind of bad file gives
// one message naming the field (or the position) and the reason.
#include "scenario/ScenarioFile.h"

#include <cfloat>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "DiskSupport.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"

using namespace egressa;

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

// Feeds scenario text to ParseScenario, and files on disk to ReadScenarioFile, and checks either
// the Scenario that comes back or the failure that replaces it. Both calls return a ScenarioRead,
// whose failure converts to true when the text was refused, so a test looks at the failure before
// it trusts a value. Accepted texts come first, with the two forms of an exit, the defaults and
// the range edges. A table of refused texts then runs through one shared check of the message. The
// last tests cover byte-order marks, UTF-16, paths that cannot be read, and the line and column
// numbers that the messages quote.
TEST(ScenarioFile, ReadsEveryField) {
  ScenarioRead read = ParseScenario(R"({
    "pairs": 5, "adults": 3, "children": 2, "recording": "xsi", "scatter": "floor", "seed": 4294967295,
    "floor": "plans/level 2.xsi", "max_walk": 35.5,
    "exits": [[12.3, -40.5], [-20, 33.25]],
    "groups": [[1.5, 2.5], [-10, 7], [30, -12.5]]
  })");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  const Scenario& s = read.scenario;
  EXPECT_EQ(s.pairs, 5);
  EXPECT_EQ(s.adults, 3);
  EXPECT_EQ(s.children, 2);
  EXPECT_EQ(s.recording, Recording::kXSI);
  EXPECT_EQ(s.scatter, Scatter::kFloor);
  EXPECT_EQ(s.seed, 4294967295u);
  EXPECT_TRUE(s.hasFloor);
  EXPECT_EQ(s.floor, "plans/level 2.xsi");
  EXPECT_EQ(s.maxWalk, 35.5);
  ASSERT_EQ(s.exits.size(), 2u);
  EXPECT_EQ(s.exits[0].x, 12.3f);  // rounded to single precision
  EXPECT_EQ(s.exits[0].z, -40.5f);
  EXPECT_EQ(s.exits[1].x, -20.0f);
  EXPECT_EQ(s.exits[1].z, 33.25f);
  ASSERT_EQ(s.groups.size(), 3u);
  EXPECT_EQ(s.groups[2].x, 30.0f);
  EXPECT_EQ(s.groups[2].z, -12.5f);
}

// An exit is either a pair [x, z] or an object. In the object "at" is required, while "width" and
// "direction" may be left out, and the order of the keys does not matter: the second exit gives
// its direction before its centre.
TEST(ScenarioFile, ReadsExitsAsDoorsOrAsPlainBars) {
  ScenarioRead read = ParseScenario(R"({"exits": [{"at": [12.5, -40], "width": 25, "direction": 90},
                                                  {"direction": -45.5, "at": [3, 4]}]})");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  ASSERT_EQ(read.scenario.exits.size(), 2u);
  // The arguments of ExitDoor are x, z, width and direction, in the order the expected values are
  // written here.
  EXPECT_TRUE(SameExit(read.scenario.exits[0], ExitDoor(12.5f, -40.0f, 25.0f, 90.0f)));
  EXPECT_TRUE(SameExit(read.scenario.exits[1], ExitDoor(3.0f, 4.0f, kExitWidth, -45.5f)));  // the width is the bar's

  // A door as wide as the bar and along x is the bar: the same scenario as [x, z].
  ScenarioRead door = ParseScenario(R"({"exits": [{"at": [1, 2], "width": 10, "direction": 0}]})");
  ScenarioRead bar = ParseScenario(R"({"exits": [[1, 2]]})");
  // Both reads have to succeed before they are compared. Two failed reads could hold equal
  // scenarios, and the comparison below would then pass without having shown anything.
  ASSERT_TRUE(!door.failure && !bar.failure);
  // Equality here fixes the plain bar at width 10 and direction 0. The writer relies on the same
  // rule when it shortens such a door to [x, z].
  EXPECT_TRUE(door.scenario == bar.scenario);
  EXPECT_TRUE(bar.scenario.exits[0].IsPlainBar());
}

// Every field may be left out, so these are the values a file gets for what it does not mention.
// Changing a default changes the meaning of existing files that omit the field.
TEST(ScenarioFile, EmptyObjectGivesTheDefaults) {
  ScenarioRead read = ParseScenario("{}");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  EXPECT_EQ(read.scenario.pairs, 0);
  EXPECT_EQ(read.scenario.adults, 0);
  EXPECT_EQ(read.scenario.children, 0);
  EXPECT_EQ(read.scenario.recording, Recording::kNone);
  EXPECT_EQ(read.scenario.scatter, Scatter::kSquare);  // as every file written before seeds existed
  EXPECT_EQ(read.scenario.seed, 0u);
  EXPECT_FALSE(read.scenario.hasFloor);
  EXPECT_EQ(read.scenario.maxWalk, 0.0);  // no walking limit
  EXPECT_TRUE(read.scenario.exits.empty());
  EXPECT_TRUE(read.scenario.groups.empty());
}

TEST(ScenarioFile, AcceptsTheEdgesOfEveryRange) {
  std::string groups;
  // Gives "[0, 0],[1, 0]" and so on up to "[39, 0]", with a comma before each entry but the first.
  // Forty is the most groups a file may hold; the table of bad files tries 41.
  for (int i = 0; i < 40; ++i) groups += std::string(i ? "," : "") + "[" + std::to_string(i) + ", 0]";
  // Each value sits on the last accepted step: 0 and 99 for counts, the largest finite float for
  // coordinates, and 1e-50, which is far below the smallest float above zero (about 1.4e-45).
  ScenarioRead read = ParseScenario(R"({"pairs": 0, "adults": 99, "children": 99.0, "recording": "avi",
    "exits": [[3.4028235e38, -3.4028235e38], [1e-50, -0.0]], "groups": [)" +
                                    groups + "]}");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  EXPECT_EQ(read.scenario.adults, 99);
  EXPECT_EQ(read.scenario.children, 99);  // a number with an integral value counts as an integer
  EXPECT_EQ(read.scenario.recording, Recording::kAVI);
  EXPECT_EQ(read.scenario.exits[0].x, FLT_MAX);  // the shortest text of FLT_MAX reads back as it
  EXPECT_EQ(read.scenario.exits[0].z, -FLT_MAX);
  // A coordinate may round to zero because zero is a valid place. A door's width of the same 1e-50
  // is refused in the table below, since a width has to stay above 0 after rounding.
  EXPECT_EQ(read.scenario.exits[1].x, 0.0f);  // underflows to zero, still finite
  EXPECT_EQ(read.scenario.groups.size(), 40u);
}

// Zero written as "-0" is zero: a count and a seed of 0.
TEST(ScenarioFile, MinusZeroIsZero) {
  // Covers both spellings, the integer "-0" and the fraction "-0.0", for signed counts and for the
  // unsigned seed. The range check must therefore go by the value and not by the minus sign: -1 is
  // refused for the same fields.
  const ScenarioRead read = ParseScenario(R"({"seed": -0, "pairs": -0, "adults": -0.0})");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  EXPECT_EQ(read.scenario.seed, 0u);
  EXPECT_EQ(read.scenario.pairs, 0);
  EXPECT_EQ(read.scenario.adults, 0);
}

// One refused text and what its message has to say. The text is a std::string because some cases
// hold NUL bytes and are built with an explicit length; a plain C string would end at the first
// NUL and the case would test something else.
struct BadScenario {
  const char* name;
  std::string text;
  std::vector<std::string> mentions;  // each must appear in the message
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of BadScenario. Without it a failing case would be shown as a dump of the
// object's bytes.
void PrintTo(const BadScenario& c, std::ostream* os) { *os << c.name; }

// Builds a well-formed list of n equal points, so that the number of entries is the one thing
// wrong with it. Entries(3) gives "[[1, 2],[1, 2],[1, 2]]", one more than the two exits allowed,
// and Entries(0) would give "[]".
std::string Entries(int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += std::string(i ? "," : "") + "[1, 2]";
  return "[" + list + "]";
}

class BadScenarioTest : public ::testing::TestWithParam<BadScenario> {};

// Runs once for each row of the table. Beyond the row's own fragments it holds every message to
// the same form: the kInvalid code, the source's name in front, and no control characters, even
// where the refused value contains some.
TEST_P(BadScenarioTest, IsRejectedWithOneMessageNamingFieldAndReason) {
  const BadScenario& c = GetParam();
  // The second argument is the name that the message puts before its reason; it need not be an
  // existing file, as the text is passed in directly.
  ScenarioRead read = ParseScenario(c.text, "study.json");
  ASSERT_TRUE(read.failure);
  EXPECT_EQ(read.failure.code, FailureCode::kInvalid);
  const std::string error = Describe(read.failure);
  // With a start position of 0, rfind can match nowhere but at the very beginning, so this asks
  // whether the message starts with the name.
  EXPECT_EQ(error.rfind("study.json: ", 0), 0u) << error;
  // One line, and nothing a terminal or a window would act on, whatever the file holds.
  for (std::size_t i = 0; i < error.size(); ++i) {
    // Plain char may be signed. Without the cast a byte such as 0xC3 would be negative, fall below
    // 0x20 and be taken for a control character in any message with accented text.
    const unsigned char byte = static_cast<unsigned char>(error[i]);
    // The control characters U+0080 to U+009F are two bytes in UTF-8, 0xC2 and then 0x80 to 0x9F.
    // U+009B, which one case feeds in, would show up as C2 9B, while the printable U+00E4 is C3 A4
    // and passes. The length test keeps the look at the next byte inside the string.
    const bool c1 = byte == 0xC2 && i + 1 < error.size() && static_cast<unsigned char>(error[i + 1]) < 0xA0;
    // Bytes below 0x20 include the line feed and the carriage return, so this also proves that the
    // message is a single line.
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || c1) << "a control character at " << i << ": " << error;
  }
  // The fragments are looked for one by one and may stand in any order, which leaves the wording
  // around them free to change.
  for (const std::string& part : c.mentions) EXPECT_NE(error.find(part), std::string::npos) << error;
}

// Positions count from 1. In CrLfLines the third line begins with "adults" in quotes, eight bytes,
// so the parser stops at column 8. In NestedSixtyThousandLevels the object is level 1 and ten
// bytes come before the first bracket; the 64th bracket opens level 65 at column 10 + 64 = 74.
// NestedSixtyFourLevels has 63 brackets inside the object, exactly 64 levels, and so gets as far
// as the check of its value. In Utf16NulAtItsOwnByte the mark, "{" and a two-unit character take 2
// + 2 + 4 bytes, which puts the NUL at byte 8 but in column 3.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScenarioTest,
    ::testing::Values(
        BadScenario{"EmptyFile", "", {"invalid JSON at line 1, column 1", "unexpected end of input"}},
        BadScenario{"MissingValue", "{\n  \"pairs\": 5,\n  \"adults\": }", {"line 3, column 13"}},
        // The position is where the parser stopped: the last byte of the unexpected token.
        BadScenario{"CrLfLines", "{\r\n\"pairs\": 5\r\n\"adults\": 1}", {"line 3, column 8"}},
        BadScenario{"TrailingText", "{\"pairs\": 1} {}", {"line 1, column 14", "end of input"}},
        BadScenario{"CrOnlyLines", "{\r\"pairs\": 5\r\"adults\": 1}", {"line 3, column 8"}},
        // What follows a NUL is not ignored: the file is no text.
        BadScenario{"NulAfterTheObject",
                    std::string("{\"pairs\": 3}\0{\"adults\": 120}", 28),
                    {"a NUL byte at offset 12 (line 1, column 13)"}},
        BadScenario{"Utf16CutInACodeUnit", std::string("\xFF\xFE{\0}", 5), {"UTF-16 (little-endian) text", "byte 4"}},
        // Named by its place in the file: the mark, "{", a character of two code units, then the NUL's two bytes.
        BadScenario{
            "Utf16NulAtItsOwnByte",
            std::string("\xFF\xFE{\0\x3D\xD8\x00\xDE\0\0}\0", 12),
            {"a NUL character (two zero bytes) at byte 8 of the UTF-16 (little-endian) text", "(line 1, column 3)"}},
        BadScenario{"Utf16BigEndianNul",
                    std::string("\xFE\xFF\0{\0\0\0}", 8),
                    {"a NUL character (two zero bytes) at byte 4 of the UTF-16 (big-endian) text"}},
        BadScenario{"CoordinateOverflowingDouble",
                    R"({"exits": [[1, 2], [0, -1e400]]})",
                    {"field \"exits\"[1][1]", "-1e400 is not a finite number"}},
        BadScenario{"CountOverflowingDouble", R"({"pairs": 1e999})", {"field \"pairs\"", "not a finite number"}},
        BadScenario{"NotAnObject", "[1, 2]", {"JSON object", "an array"}},
        BadScenario{"CountAsString", R"({"pairs": "5"})", {"\"pairs\"", "integer", "a string \"5\""}},
        BadScenario{"CountAsBoolean", R"({"adults": true})", {"\"adults\"", "got true"}},
        BadScenario{"CountNull", R"({"children": null})", {"\"children\"", "got null"}},
        BadScenario{"CountTooLarge", R"({"pairs": 100})", {"\"pairs\"", "100 is out of range 0 to 99"}},
        BadScenario{"CountNegative", R"({"adults": -1})", {"\"adults\"", "out of range"}},
        BadScenario{"CountHuge", R"({"children": 18446744073709551615})", {"\"children\"", "out of range"}},
        BadScenario{"CountHugeFloat", R"({"children": 1e20})", {"\"children\"", "out of range"}},
        BadScenario{"CountFraction", R"({"pairs": 2.5})", {"\"pairs\"", "2.5 is not an integer"}},
        BadScenario{"ThreeExits", R"({"exits": )" + Entries(3) + "}", {"\"exits\"", "at most 2 exits"}},
        BadScenario{"FortyOneGroups", R"({"groups": )" + Entries(41) + "}", {"\"groups\"", "at most 40 groups"}},
        BadScenario{"ExitsNotArray", R"({"exits": {"x": 1}})", {"\"exits\"", "array", "an object"}},
        BadScenario{"EntryOneNumber", R"({"exits": [[1, 2], [3]]})", {"\"exits\"[1]", "two numbers"}},
        BadScenario{"ExitAsString", R"({"exits": ["door"]})", {"\"exits\"[0]", "[x, z] or {\"at\""}},
        BadScenario{"DoorWithoutCentre", R"({"exits": [{"width": 20}]})", {"\"exits\"[0]", "no \"at\""}},
        BadScenario{"DoorCentreOneNumber", R"({"exits": [{"at": [1]}]})", {"\"exits\"[0].\"at\"", "two numbers"}},
        BadScenario{"DoorUnknownField",
                    R"({"exits": [{"at": [1, 2], "wdth": 20}]})",
                    {"\"exits\"[0]", "unknown field \"wdth\"", "\"width\""}},
        BadScenario{"DoorWidthZero",
                    R"({"exits": [{"at": [1, 2], "width": 0}]})",
                    {"\"exits\"[0].\"width\"", "0 is not a door's width in world units above 0"}},
        BadScenario{"DoorWidthNegative", R"({"exits": [{"at": [1, 2], "width": -10}]})", {"\"width\"", "-10 is not"}},
        BadScenario{"DoorWidthBelowSinglePrecision",
                    R"({"exits": [{"at": [1, 2], "width": 1e-50}]})",
                    {"\"width\"", "1e-50 is not"}},
        BadScenario{"DoorTooWide", R"({"exits": [{"at": [1, 2], "width": 2e6}]})", {"\"width\"", "at most 1000000"}},
        BadScenario{"DoorWidthAsString", R"({"exits": [{"at": [1, 2], "width": "2 m"}]})", {"a string \"2 m\""}},
        BadScenario{"DoorDirectionBeyondATurn",
                    R"({"exits": [[0, 0], {"at": [1, 2], "direction": 361}]})",
                    {"\"exits\"[1].\"direction\"", "361 is not a direction in degrees", "from -360 to 360"}},
        BadScenario{"EntryThreeNumbers", R"({"groups": [[1, 2, 3]]})", {"\"groups\"[0]", "two numbers"}},
        BadScenario{"EntryWithString", R"({"groups": [[1, 2], [3, "4"]]})", {"\"groups\"[1]", "two numbers"}},
        BadScenario{"EntryNotArray", R"({"groups": [5]})", {"\"groups\"[0]", "two numbers"}},
        BadScenario{
            "CoordinateBeyondFloat", R"({"groups": [[0, 1e39]]})", {"\"groups\"[0][1]", "single-precision range"}},
        BadScenario{"NegativeCoordinateBeyondFloat",
                    R"({"exits": [[-3.5e38, 0]]})",
                    {"\"exits\"[0][0]", "single-precision range"}},
        BadScenario{"UnknownField", R"({"pairs": 1, "adult": 2})", {"unknown field \"adult\"", "adults"}},
        BadScenario{"UnknownRecording", R"({"recording": "XSI"})", {"\"recording\"", "unknown recording mode \"XSI\""}},
        BadScenario{"RecordingNotString", R"({"recording": 1})", {"\"recording\"", "got 1"}},
        BadScenario{"UnknownScatter", R"({"scatter": "room"})", {"\"scatter\"", "unknown scatter mode \"room\""}},
        BadScenario{"SeedNegative", R"({"seed": -1})", {"\"seed\"", "-1 is out of range 0 to 4294967295"}},
        BadScenario{"SeedTooLarge", R"({"seed": 4294967296})", {"\"seed\"", "out of range"}},
        BadScenario{"SeedFraction", R"({"seed": 1.5})", {"\"seed\"", "not an integer"}},
        BadScenario{"SeedAsString", R"({"seed": "7"})", {"\"seed\"", "a string \"7\""}},
        BadScenario{"WalkLimitZero",
                    R"({"max_walk": 0})",
                    {"\"max_walk\"", "0 is not a walking distance in metres above 0 and at most 10000", "35"}},
        BadScenario{"WalkLimitNegative", R"({"max_walk": -35})", {"\"max_walk\"", "-35 is not"}},
        BadScenario{"WalkLimitTooLong", R"({"max_walk": 10000.5})", {"\"max_walk\"", "at most 10000"}},
        BadScenario{"WalkLimitAsString", R"({"max_walk": "35 m"})", {"\"max_walk\"", "a string \"35 m\""}},
        BadScenario{"FloorNotString", R"({"floor": 3})", {"\"floor\"", "path"}},
        BadScenario{"FloorEmpty", R"({"floor": ""})", {"\"floor\"", "empty"}},
        BadScenario{"FloorWithNul", R"({"floor": "a\u0000b"})", {"\"floor\"", "NUL"}},
        BadScenario{"FloorWithALineFeed",
                    R"({"floor": "a\nProject written to b.xsi"})",
                    {"\"floor\"", R"("a\nProject written to b.xsi" holds a control character)"}},
        // The file's own escapes stay escapes, and what JSON would write as it is (C1, reordering) is escaped.
        BadScenario{"ValueWithTerminalCodes",
                    R"({"recording": "\u001b]0;x\u0007\u009b\u202e"})",
                    {R"(unknown recording mode "\u001b]0;x\u0007\x9B\u{202E}")"}},
        BadScenario{"FortyDeepExits",
                    "{\"exits\": " + std::string(40, '[') + std::string(40, ']') + "}",
                    {"field \"exits\"[0]: expected two numbers [x, z], got an array of 1 element"}},
        BadScenario{"FloatOutOfRangeInTheMessagesForm", R"({"seed": 5e20})", {"5e20 is out of range 0 to 4294967295"}},
        // Refused before any value is described (describing walks a value recursively).
        BadScenario{"NestedSixtyThousandLevels",
                    "{\"exits\": " + std::string(60000, '[') + std::string(60000, ']') + "}",
                    {"invalid JSON at line 1, column 74", "nested deeper than 64 levels"}},
        // 64 levels are within the limit: the value is judged as a value.
        BadScenario{"NestedSixtyFourLevels",
                    "{\"exits\": " + std::string(63, '[') + std::string(63, ']') + "}",
                    {"\"exits\"[0]", "two numbers"}},
        BadScenario{"FieldTwice", R"({"pairs": 1, "adults": 2, "pairs": 3})", {"\"pairs\"", "more than once"}}),
    testing_support::CaseName());

// Both fields are bad, one by its range and the other by its type, so the message shows which was
// judged first. The order in the file decides, not the kind of error.
TEST(ScenarioFile, ReportsTheFirstBadFieldInFileOrder) {
  ScenarioRead read = ParseScenario(R"({"pairs": 200, "adults": "x"})", "s.json");
  ASSERT_TRUE(read.failure);
  EXPECT_NE(Describe(read.failure).find("\"pairs\""), std::string::npos) << Describe(read.failure);
}

TEST(ScenarioFile, ReadsAFile) {
  TempDir dir;
  WriteFile(dir.path() / "s.json", "\xEF\xBB\xBF{\"pairs\": 7}\n");  // a byte-order mark is allowed
  // The relative name is looked up in the folder the file system was made for, not in the
  // process's working directory. The file system is a temporary that ends with this statement, so
  // the result must not depend on it afterwards.
  ScenarioRead read = ReadScenarioFile(*egressa::RealFileSystemAt(dir.str()), "s.json");
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  EXPECT_EQ(read.scenario.pairs, 7);
}

// Windows tools save "Unicode" text as UTF-16 with a byte-order mark: it reads as the same scenario.
TEST(ScenarioFile, ReadsUtf16TextOfEitherByteOrder) {
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "little-endian" : "big-endian");
    // U+FEFF as the first code unit tells the reader the byte order: FF FE for little-endian, FE
    // FF for big-endian.
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    // ASCII and one U+00E4, as UTF-16 code units.
    const std::u16string units = u"{\"pairs\": 7, \"floor\": \"pl\u00e4n.xsi\"}";
    for (char16_t unit : units) {
      // Splits a code unit into its two bytes. "{" is 0x007B, giving hi 00 and lo 7B, which is
      // written 7B 00 in little-endian order and 00 7B in big-endian order.
      const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
      // The braces build a string of exactly two characters, so the zero bytes of ASCII units are
      // kept. Appending through a C string would stop at them.
      bytes += little ? std::string{lo, hi} : std::string{hi, lo};
    }
    const ScenarioRead read = ParseScenario(bytes, "unicode.json");
    ASSERT_FALSE(read.failure) << Describe(read.failure);
    EXPECT_EQ(read.scenario.pairs, 7);
    // The scenario holds UTF-8 whatever the encoding of the file: the single unit 00E4 has become
    // the two bytes C3 A4.
    EXPECT_EQ(read.scenario.floor, "pl\xC3\xA4n.xsi");
  }
}

// Covers paths that fail before there is any text to parse. The message has to contain the path as
// it was passed in, along with the reason.
TEST(ScenarioFile, NamesAFileThatCannotBeRead) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string path;
    std::string mentions;
  };
  // Valid JSON followed by blanks, 12 bytes over the limit in total, so that size is the one
  // reason left for refusing it.
  WriteFile(dir.path() / "big.json", "{\"pairs\": 1}" + std::string(kMaxScenarioFileBytes, ' '));
#ifndef _WIN32
  // A POSIX open of a FIFO for reading normally waits until some process opens it for writing. A
  // reader that simply opened this path would hang the test instead of failing it.
  ASSERT_EQ(mkfifo((dir.path() / "pipe.json").c_str(), 0600), 0);  // no writer: opening it must not wait
#endif
  std::vector<Case> cases = {Case{"missing", (dir.path() / "none.json").string(), testing_support::MissingFileReason()},
                             Case{"directory", dir.path().string(), "Is a directory"},
                             Case{"too large", (dir.path() / "big.json").string(), "larger than"}};
#ifdef _WIN32
  cases.push_back(Case{"device", "NUL", "not a regular file"});
#else
  cases.push_back(Case{"fifo", (dir.path() / "pipe.json").string(), "not a regular file"});
  // This device delivers zero bytes without end, so it has to be refused by its kind and not by
  // reading until the data runs out.
  cases.push_back(Case{"device", "/dev/zero", "not a regular file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenarioRead read = ReadScenarioFile(*egressa::RealFileSystemAt(dir.str()), c.path);
    ASSERT_TRUE(read.failure);
    EXPECT_NE(Describe(read.failure).find(c.path), std::string::npos) << Describe(read.failure);
    // Some reasons are the operating system's own words and others are the reader's; in both cases
    // part of the text is enough.
    EXPECT_NE(Describe(read.failure).find(c.mentions), std::string::npos) << Describe(read.failure);
  }
}

// Turns a byte offset counted from 0 into a line and a column counted from 1. In "ab\ncd" offset 4
// is the "d", the second byte of the second line.
TEST(ScenarioFile, PositionCountsLinesAndBytes) {
  EXPECT_EQ(PositionOfOffset("ab\ncd", 4).line, 2u);
  EXPECT_EQ(PositionOfOffset("ab\ncd", 4).column, 2u);
  EXPECT_EQ(PositionOfOffset("ab", 99).column, 3u);                 // past the end: just after the last byte
  EXPECT_EQ(PositionOfOffset("\xEF\xBB\xBF{x", 4).column, 2u);      // the byte-order mark takes no column
  // Offset 9 is the "x", the tenth byte. The é before it takes two bytes but one column, which
  // leaves column 9.
  EXPECT_EQ(PositionOfOffset("\"caf\xC3\xA9\", x", 9).column, 9u);  // nor does a continuation byte
}

}  // namespace
