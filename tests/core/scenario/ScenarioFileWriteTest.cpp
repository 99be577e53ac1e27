// Writing scenario files: what is written reads back as the same scenario (every example, and
// values at the edges of single precision), floor paths are stored relative to the file where
// they can be and resolved against it when opened, and a failed save leaves the old file whole.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "FaultyFileSystem.h"
#include "Fixtures.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "model/Scenario.h"
#include "platform/Paths.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace {

namespace fs = std::filesystem;
using testing_support::kSquareFloor;
using testing_support::ReadFile;
using testing_support::SourceDir;
using testing_support::TempDir;
using testing_support::WriteFile;

// Turns scenarios into text and back, on disk and in memory, and checks that nothing is lost on
// the way. Parsed and Text are the two halves of the round trip: Text runs ScenarioText, Parsed
// runs ParseScenario, and both report a failure to the running test. The tests of files go through
// SaveScenarioFile and OpenScenarioFile, which store a floor's path relative to the scenario file
// and resolve it again. They are handed either the real disk or a file system that fails at a
// chosen step, so that messages and leftovers can be checked. ParseCoordinate, which reads a typed
// number, is tested last against the file reader's rounding.
Scenario Parsed(const std::string& text) {
  ScenarioRead read = ParseScenario(text, "written");
  EXPECT_FALSE(read.failure) << Describe(read.failure) << "\n" << text;
  return read.scenario;
}

// EXPECT is needed here because GoogleTest's ASSERT macros return without a value and so do not
// compile in a function that returns one. After a failure the caller still gets a string, and its
// own comparisons go on to fail as well.
std::string Text(const Scenario& s) {
  std::string text;
  const Failure failed = ScenarioText(s, &text);
  EXPECT_FALSE(failed) << Describe(failed);
  return text;
}

TEST(ScenarioFileWrite, EveryExampleReadsBackAsTheSameScenario) {
  int examples = 0;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "examples")) {
    // The folder may hold other kinds of files; those are passed over and not counted.
    if (entry.path().extension() != ".json") continue;
    ++examples;
    SCOPED_TRACE(entry.path().filename().string());
    // The entry's path already contains the examples folder, so it is handed on as it is.
    ScenarioRead read = ReadScenarioFile(*RealFileSystemAt(SourceDir().string()), entry.path().string());
    ASSERT_FALSE(read.failure) << Describe(read.failure);
    const std::string text = Text(read.scenario);
    // Compares values and not text, because an example written by hand need not have the layout
    // the writer uses.
    EXPECT_TRUE(Parsed(text) == read.scenario) << text;
    // Writing is a fixed point: once a scenario has been through the writer, saving it again gives
    // the same bytes.
    EXPECT_EQ(Text(Parsed(text)), text) << "writing what was read back changes nothing";
  }
  // Without a count, an empty or moved examples folder would let the loop run zero times and the
  // test pass.
  EXPECT_GT(examples, 0);
}

TEST(ScenarioFileWrite, CoordinatesKeepEveryBit) {
  Scenario s;
  s.pairs = 99;
  s.recording = Recording::kAVI;
  s.hasFloor = true;
  // The quotes and the backslash have to be escaped in JSON and come back as single characters.
  s.floor = "plans/level \"2\"\\b.xsi";
  // FLT_MAX and FLT_MIN are the largest float and the smallest normal one; the negative zero
  // checks that a sign survives without a value.
  s.exits = {{FLT_MAX, -FLT_MAX}, {FLT_MIN, -0.0f}};
  // Values that show up lost digits: 0.1f and a third have no exact decimal of a few digits,
  // nextafter gives the float just above 1 (about 1.00000012), and 1e-45f rounds to the smallest
  // float above zero.
  s.groups = {{0.1f, 1.0f / 3.0f}, {12.3f, -40.5f}, {std::nextafter(1.0f, 2.0f), 1e-45f}, {1e6f, -7.74f}};
  const Scenario back = Parsed(Text(s));
  EXPECT_TRUE(back == s);
  // An ordinary comparison holds -0.0 and 0.0 to be equal, so the sign is asked for separately.
  EXPECT_TRUE(std::signbit(back.exits[1].z));
  EXPECT_EQ(back.floor, s.floor);
}

// Compares the whole text, so any change to key order, indentation or line ends shows up here.
// Exits share one line while each group has its own, whole numbers are written without a fraction
// (-10 and not -10.0), and the floor and the walking limit are absent because neither is set.
TEST(ScenarioFileWrite, LayoutIsFixedWithCrLfLineEnds) {
  Scenario s;
  s.pairs = 5;
  s.adults = 3;
  s.children = 2;
  s.recording = Recording::kXSI;
  s.scatter = Scatter::kFloor;
  s.seed = 4294967295u;
  s.exits = {{12.3f, -40.5f}};
  s.groups = {{1.5f, 2.5f}, {-10, 7}, {30, -12.5f}};
  EXPECT_EQ(Text(s),
            "{\r\n  \"pairs\": 5,\r\n  \"adults\": 3,\r\n  \"children\": 2,\r\n  \"recording\": \"xsi\",\r\n"
            "  \"scatter\": \"floor\",\r\n  \"seed\": 4294967295,\r\n"
            "  \"exits\": [[12.3, -40.5]],\r\n"
            "  \"groups\": [\r\n    [1.5, 2.5],\r\n    [-10, 7],\r\n    [30, -12.5]\r\n  ]\r\n}\r\n");
}

// A plain bar is written [x, z] as every exit was; a door of its own width or direction as an object that reads
// back bit for bit.
TEST(ScenarioFileWrite, DoorsAsObjectsAndPlainBarsAsBefore) {
  Scenario s;
  // The second door has the bar's direction but a width of 25, reached by a float sum. Its centre
  // keeps the minus sign as "-0.0", so that x reads back bit for bit, while its direction of minus
  // zero is written as plain 0.
  s.exits = {ExitDoor(12.3f, -40.5f), ExitDoor(-0.0f, 7.0f, 0.1f + 24.9f, -0.0f)};
  EXPECT_NE(Text(s).find("\"exits\": [[12.3, -40.5], {\"at\": [-0.0, 7], \"width\": 25, \"direction\": 0}]"),
            std::string::npos)
      << Text(s);
  s.exits = {ExitDoor(1.0f, 2.0f, 25.0f, 90.0f), ExitDoor(3.0f, 4.0f, 1.0f / 3.0f, -0.0f)};
  // Replaces the direction given above. With a width of a third, written as 0.33333334, both
  // optional fields now hold values that differ from the bar's.
  s.exits[1].direction = -45.25f;
  EXPECT_NE(Text(s).find("[{\"at\": [1, 2], \"width\": 25, \"direction\": 90}, {\"at\": [3, 4], \"width\": "
                         "0.33333334, \"direction\": -45.25}]"),
            std::string::npos)
      << Text(s);
  const Scenario back = Parsed(Text(s));
  EXPECT_TRUE(back == s);
  // JSON has no way to write NaN, so the writer has to refuse the scenario; the message names the
  // exit by its index, as the reader's messages do.
  s.exits[0].width = NAN;
  std::string text;
  const std::string error = ScenarioText(s, &text).Reason();
  EXPECT_NE(error.find("\"exits\"[0]"), std::string::npos) << error;
}

// The walking limit goes after the floor, only when set, so files without one keep their bytes.
TEST(ScenarioFileWrite, TheWalkingLimitOnlyWhenSet) {
  Scenario s;
  s.exits = {{12.3f, -40.5f}};
  // A maxWalk of 0 stands for no limit, and the reader refuses a written 0, so the writer must
  // leave the field out.
  const std::string without = Text(s);
  EXPECT_EQ(without.find("max_walk"), std::string::npos);
  s.maxWalk = 35.5;
  // Fields other than the floor and the limit are written even at their defaults, and an empty
  // list of groups becomes "[]" on one line.
  EXPECT_EQ(Text(s),
            "{\r\n  \"pairs\": 0,\r\n  \"adults\": 0,\r\n  \"children\": 0,\r\n  \"recording\": \"none\",\r\n"
            "  \"scatter\": \"square\",\r\n  \"seed\": 0,\r\n  \"max_walk\": 35.5,\r\n"
            "  \"exits\": [[12.3, -40.5]],\r\n  \"groups\": []\r\n}\r\n");
  ScenarioRead back = ParseScenario(Text(s));
  ASSERT_FALSE(back.failure) << Describe(back.failure);
  EXPECT_EQ(back.scenario, s);
  // As a double this is 0.30000000000000004, which takes 17 digits. Writing it with 15 digits, or
  // in single precision like the coordinates, would bring back a different number.
  s.maxWalk = 0.1 + 0.2;  // every bit kept
  back = ParseScenario(Text(s));
  EXPECT_EQ(back.scenario.maxWalk, s.maxWalk);
}

TEST(ScenarioFileWrite, ValuesThatCannotReadBackAreRefused) {
  Scenario s;
  s.groups = {{1, 2}, {NAN, 0}};
  // A marker value: it has to be intact after the refusal, which shows that the output is filled
  // in only when the whole scenario can be written.
  std::string text = "unchanged";
  std::string error = ScenarioText(s, &text).Reason();
  EXPECT_NE(error.find("\"groups\"[1]"), std::string::npos) << error;
  EXPECT_EQ(text, "unchanged");

  // Removes the NaN group so that the floor is the remaining reason to refuse. The byte FF does
  // not occur in valid UTF-8, so the path could not be stored as JSON text.
  s.groups.clear();
  s.hasFloor = true;
  s.floor = "plan\xff.xsi";
  error = ScenarioText(s, &text).Reason();
  EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
}

// One floor and one scenario file, with the path expected in the file. An empty "stored" means
// that no relative form is expected and that the normalized absolute path is stored.
struct PathCase {
  const char* name;
  const char* floor;     // relative to the temporary root, or absolute
  const char* scenario;  // relative to the temporary root
  const char* stored;    // "" = the absolute floor path
};
// As in the reader's table, this makes GoogleTest print the case by its name and has to stay in
// the type's namespace.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class FloorPathTest : public ::testing::TestWithParam<PathCase> {};

// Checks both directions with the same pair of paths: what FloorPathForFile stores has to lead
// ResolveFloorPath back to the normalized floor, whichever form was chosen.
TEST_P(FloorPathTest, StoredRelativeToTheFileWhereItCanBeAndResolvedBack) {
  const PathCase& c = GetParam();
  TempDir temp;
  // On Windows "/usr/share/hall.xsi" has no drive and so is not absolute; joining it then keeps
  // the temporary folder's drive and drops its folders, which still gives a path with nothing but
  // the root in common.
  const fs::path floor = fs::path(c.floor).is_absolute() ? fs::path(c.floor) : temp.path() / c.floor;
  const fs::path scenario = temp.path() / c.scenario;
  const std::string stored = FloorPathForFile(floor.string(), scenario.string());
  // The first character decides: it is the terminating zero when "stored" is empty, and the
  // expected value is then the floor's own path with its dots removed.
  EXPECT_EQ(stored, *c.stored ? std::string(c.stored) : floor.lexically_normal().string());
  EXPECT_EQ(ResolveFloorPath(stored, scenario.string()), floor.lexically_normal().string());
}

// SiblingFolder shows the way up: from the folder "scenarios" the floor is reached by one ".." and
// then "floors". OnlyTheRootInCommon would have to climb to the root, so the absolute path is
// kept. DotsInTheFloorPath folds "plans/../plans/." into "plans" before storing.
INSTANTIATE_TEST_SUITE_P(
    Table, FloorPathTest,
    ::testing::Values(PathCase{"Beside", "hall.xsi", "s.json", "hall.xsi"},
                      PathCase{"Below", "plans/a/hall.xsi", "s.json", "plans/a/hall.xsi"},
                      PathCase{"SiblingFolder", "floors/hall.xsi", "scenarios/s.json", "../floors/hall.xsi"},
                      PathCase{"OnlyTheRootInCommon", "/usr/share/hall.xsi", "s.json", ""},
                      PathCase{"DotsInTheFloorPath", "plans/../plans/./hall.xsi", "s.json", "plans/hall.xsi"}),
    testing_support::CaseName());

#ifdef _WIN32
// A floor on a network share stays there: it is stored as it is and resolves back to itself.
TEST(ScenarioFileWrite, AFloorOnANetworkShareKeepsItsPath) {
  // The temporary folder and the share have different roots, so no relative path leads from one to
  // the other.
  TempDir temp;
  const std::string floor = R"(\\server\share\plans\hall.xsi)";
  const std::string scenario = (temp.path() / "s.json").string();
  EXPECT_EQ(FloorPathForFile(floor, scenario), floor);
  EXPECT_EQ(ResolveFloorPath(floor, scenario), floor);
  // The dots are folded inside the share, and the two leading backslashes with the server and
  // share names have to survive that.
  EXPECT_EQ(ResolveFloorPath(R"(\\server\share\plans\..\hall.xsi)", scenario), R"(\\server\share\hall.xsi)");
}
#endif

TEST(ScenarioFileWrite, SaveStoresTheFloorRelativelyAndOpenResolvesIt) {
  TempDir temp;
  WriteFile(temp.path() / "floors" / "square.xsi", kSquareFloor);
  fs::create_directories(temp.path() / "scenarios");
  Scenario s;
  s.adults = 7;
  s.hasFloor = true;
  // In memory the floor is an absolute path; the relative form exists only in the saved text.
  s.floor = (temp.path() / "floors" / "square.xsi").string();
  s.exits = {{8, 0}};
  const std::string path = (temp.path() / "scenarios" / "study.json").string();
  ASSERT_FALSE(SaveScenarioFile(*RealFileSystemAt(temp.str()), path, s));
  // Both folders lie in the temporary root, so the path goes up one level. Moving the root with
  // both folders in it would keep the scenario usable.
  EXPECT_NE(ReadFile(path).find("\"floor\": \"../floors/square.xsi\""), std::string::npos) << ReadFile(path);

  // Opened through a file system rooted elsewhere: the floor is found from the file's own folder.
  OpenedScenario opened = OpenScenarioFile(*RealFileSystemAt((temp.path() / "floors").string()), path);
  ASSERT_FALSE(opened.failure) << Describe(opened.failure);
  // The comparison includes the floor, so it holds only if the stored relative path was resolved
  // back to the absolute one.
  EXPECT_TRUE(opened.scenario == s);
  // This number comes from the floor plan's own content, which shows that the plan was read and
  // not merely found.
  EXPECT_EQ(opened.floor.read.extent, 8.0f);
  // A default-made directory_iterator is the end, so the distance is the number of entries. A
  // temporary file left by the save would make it 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "scenarios"), fs::directory_iterator()), 1)
      << "nothing but the scenario is left in its folder";
}

// Folders and files named beyond ASCII keep their names from saving to opening, on every system:
// the floor is stored as its UTF-8 name relative to the file, and found again from it.
TEST(ScenarioFileWrite, NamesBeyondAsciiSurviveSavingAndOpening) {
  TempDir temp;
  const std::unique_ptr<FileSystem> disk = RealFileSystemAt(temp.str());
  // Holds characters of two, three and four bytes in UTF-8. The last one lies beyond U+FFFF and
  // takes a surrogate pair in the UTF-16 names that Windows uses.
  const std::string folder = "J\xC3\xBCrgen \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8F\xA2";  // "Jürgen 日本 🏢"
  ASSERT_FALSE(disk->CreateDirectory(folder));
  const std::string floorName = "pl\xC3\xA4n.xsi";  // "plän.xsi"
  {
    // The inner block ends the writer's life before the scenario is saved and its floor is opened.
    std::unique_ptr<WritableFile> floor;
    ASSERT_FALSE(disk->OpenForWriting(folder + "/" + floorName, kNewFilePermissions, &floor));
    // The size of the literal includes its terminating zero, which must not get into the floor
    // file.
    ASSERT_FALSE(floor->Append(kSquareFloor, sizeof kSquareFloor - 1));
    // Closing is a step of its own that can fail, so its result is checked like the others.
    ASSERT_FALSE(floor->Close());
  }
  Scenario s;
  s.hasFloor = true;
  s.floor = paths::Absolute(folder + "/" + floorName, temp.str());
  const std::string path = paths::Absolute(folder + "/pl\xC3\xA4nung.json", temp.str());
  ASSERT_FALSE(SaveScenarioFile(*disk, path, s));
  FileContent saved;
  // Reads the raw bytes, with a limit of 4096, to see the stored name itself before opening
  // resolves it.
  ASSERT_FALSE(ReadWholeFile(*disk, path, 4096, &saved));
  EXPECT_NE(saved.bytes.find("\"floor\": \"" + floorName + "\""), std::string::npos) << saved.bytes;
  const OpenedScenario opened = OpenScenarioFile(*disk, path);
  ASSERT_FALSE(opened.failure) << Describe(opened.failure);
  EXPECT_EQ(opened.scenario.floor, s.floor);
  EXPECT_EQ(opened.floor.read.extent, 8.0f);
}

// A fault in the scenario file is reported under that file's name, and a fault in its floor under
// "floor plan: ". The second message gives the resolved path, although the file itself says just
// "gone.xsi", so that the user can see where it was looked for.
TEST(ScenarioFileWrite, OpenNamesTheFileOrTheFloorThatIsBad) {
  TempDir temp;
  WriteFile(temp.path() / "bad.json", R"({"adults": 120})");
  WriteFile(temp.path() / "lost.json", R"({"floor": "gone.xsi"})");
  const std::unique_ptr<FileSystem> disk = RealFileSystemAt(temp.str());
  OpenedScenario bad = OpenScenarioFile(*disk, (temp.path() / "bad.json").string());
  EXPECT_TRUE(bad.failure);
  EXPECT_EQ(Describe(bad.failure),
            (temp.path() / "bad.json").string() + ": field \"adults\": 120 is out of range 0 to 99");
  OpenedScenario lost = OpenScenarioFile(*disk, (temp.path() / "lost.json").string());
  EXPECT_TRUE(lost.failure);
  EXPECT_EQ(Describe(lost.failure).rfind("floor plan: ", 0), 0u) << Describe(lost.failure);
  EXPECT_NE(Describe(lost.failure).find((temp.path() / "gone.xsi").string()), std::string::npos)
      << Describe(lost.failure);
}

// The real file system, except that opening `refusedOpen` is refused and reading `failedRead`
// fails, each with its own reason.
class FailingReadsFileSystem : public ForwardingFileSystem {
 public:
  using ForwardingFileSystem::ForwardingFileSystem;
  // Either refuses before the disk is touched or lets the real file system open the file and then
  // swaps in a reader that fails. The default for links is repeated because C++ takes default
  // arguments from the type a call is made through, not from the overridden method.
  std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                 LinkPolicy links = LinkPolicy::kFollow) override {
    if (path == refusedOpen) return std::make_error_code(std::errc::permission_denied);
    std::error_code error = ForwardingFileSystem::OpenForReading(path, file, links);
    // The wrapper takes ownership of the file that was just opened and is then put in its place. A
    // failed open is passed on unwrapped, since there may be no file to wrap.
    if (!error && path == failedRead) *file = std::make_unique<FailingRead>(std::move(*file));
    return error;
  }
  // Compared as plain strings, so a test has to give the exact spelling of the path that the code
  // under test will open.
  std::string refusedOpen, failedRead;

 private:
  struct FailingRead : ForwardingReadableFile {
    using ForwardingReadableFile::ForwardingReadableFile;
    // Reports zero bytes along with the error, so that the caller has a defined count and no data
    // to use.
    std::error_code Read(char*, std::size_t, std::size_t* delivered) override {
      *delivered = 0;
      return std::make_error_code(std::errc::io_error);
    }
  };
};

// Opening reads the scenario file and checks its floor through the file system it is given: a
// failure of either names the file and the system's reason.
TEST(ScenarioFileWrite, OpenReadsTheFileAndItsFloorThroughTheFileSystem) {
  TempDir temp;
  WriteFile(temp.path() / "square.xsi", kSquareFloor);
  WriteFile(temp.path() / "s.json", R"({"floor": "square.xsi"})");
  const std::string scenario = (temp.path() / "s.json").string();
  // Normalized because opening resolves the floor to a normalized path, and FailingReadsFileSystem
  // matches by exact text.
  const std::string floor = (temp.path() / "square.xsi").lexically_normal().string();
  // The wording of system errors differs between platforms, so the expected text is asked for at
  // run time.
  const std::string ioError = std::make_error_code(std::errc::io_error).message();
  const std::string denied = std::make_error_code(std::errc::permission_denied).message();

  FailingReadsFileSystem failing(RealFileSystemAt(temp.str()));
  failing.failedRead = scenario;
  OpenedScenario opened = OpenScenarioFile(failing, scenario);
  EXPECT_TRUE(opened.failure);
  EXPECT_EQ(Describe(opened.failure), "cannot read scenario file " + scenario + ": " + ioError);

  // The scenario file can be read again and the same kind of fault now hits the floor. The start
  // of the message shows which of the two failed.
  failing.failedRead = floor;
  opened = OpenScenarioFile(failing, scenario);
  EXPECT_TRUE(opened.failure);
  EXPECT_EQ(Describe(opened.failure), "floor plan: cannot read " + floor + ": " + ioError);

  failing.failedRead.clear();
  failing.refusedOpen = floor;
  opened = OpenScenarioFile(failing, scenario);
  EXPECT_TRUE(opened.failure);
  // "cannot open" instead of "cannot read": the two steps are reported differently, so the user
  // can tell a refusal from a fault in the middle of the file.
  EXPECT_EQ(Describe(opened.failure), "floor plan: cannot open " + floor + ": " + denied);

  failing.refusedOpen.clear();
  // With both names cleared the same object opens the scenario without trouble, so the failures
  // above came from the injected faults and not from the files.
  opened = OpenScenarioFile(failing, scenario);
  ASSERT_FALSE(opened.failure) << Describe(opened.failure);
  EXPECT_EQ(opened.floor.read.extent, 8.0f);
}

// Saving goes through the file system's replace-at-close writing: whichever step fails, the
// earlier file is whole and no temporary file is left beside it.
TEST(ScenarioFileWrite, AFailedSaveLeavesTheEarlierFileWhole) {
  TempDir temp;
  const fs::path path = temp.path() / "s.json";
  Scenario s;
  // Calls: open for writing, append, close. Opening and appending fail in turn.
  for (int failAt = 1; failAt <= 2; ++failAt) {
    SCOPED_TRACE("failing call " + std::to_string(failAt));
    // Written anew in each round, so that a round does not depend on what the one before it left
    // behind.
    WriteFile(path, "earlier");
    FaultyFileSystem faulty(temp.str(), failAt);
    const std::string error = Describe(SaveScenarioFile(faulty, path.string(), s));
    // Asks for a match at the start only, as the reason that follows depends on the step that
    // failed.
    EXPECT_EQ(error.rfind("cannot write scenario file " + path.string() + ": ", 0), 0u) << error;
    EXPECT_EQ(ReadFile(path), "earlier");
    // One entry is the earlier file itself; a second would be a temporary file that the failed
    // save did not remove.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
  }
  // A failed close is told.
  FaultyFileSystem noClose(temp.str(), 3);
  // The third call is the close. What is checked here is that its error reaches the caller instead
  // of being taken for a successful save.
  EXPECT_EQ(Describe(SaveScenarioFile(noClose, path.string(), s)).rfind("cannot write scenario file ", 0), 0u);

  // Saving does not create the folder it is pointed at; the missing folder is reported with the
  // system's reason.
  const std::string nowhere = (temp.path() / "missing" / "s.json").string();
  EXPECT_NE(
      Describe(SaveScenarioFile(*RealFileSystemAt(temp.str()), nowhere, s)).find(testing_support::MissingFileReason()),
      std::string::npos);
}

#ifndef _WIN32
// A scenario saved again keeps the permissions its owner gave it; one made read-only is refused
// and left as it is.
TEST(ScenarioFileWrite, SavingKeepsTheOwnersPermissionsAndRefusesAReadOnlyFile) {
  TempDir temp;
  const fs::path path = temp.path() / "private.json";
  WriteFile(path, "{}");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  Scenario s;
  s.adults = 3;
  ASSERT_FALSE(SaveScenarioFile(*RealFileSystemAt(temp.str()), path.string(), s));
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // Exactly: shared with the group, it stays so whatever the file-creation mask.
  ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
  // This mask would turn a file created with 0664 into 0644, so the permissions have to be set
  // explicitly on the new file to come out the same.
  const mode_t mask = ::umask(022);
  // The result is kept and checked after the mask has been put back. An ASSERT in between would
  // leave the test early with the whole process still on the changed mask.
  const Failure shared = SaveScenarioFile(*RealFileSystemAt(temp.str()), path.string(), s);
  ::umask(mask);
  ASSERT_FALSE(shared) << Describe(shared);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mode also holds the file type, so it is cut down to the nine permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0664u);

  // On POSIX, replacing a file needs write permission on its folder and not on the file, so a
  // read-only file is protected only if the save looks for this itself.
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadFile(path);
  // The changed count would alter the text, so a save that went through in spite of the message
  // would show in the comparison below.
  s.adults = 4;
  const std::string error = Describe(SaveScenarioFile(*RealFileSystemAt(temp.str()), path.string(), s));
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), before);
}

// A scenario opened through a folder that is the user's own link is saved there again, however the
// path names it; a link at the file's own name is left as it is, and the message says what to do.
TEST(ScenarioFileWrite, SavingFollowsTheUsersFolderLinksButLeavesALinkAtTheName) {
  TempDir temp;
  fs::create_directory(temp.path() / "real");
  // The link is on the way to the file and not at its name, which is the case that saving has to
  // follow.
  fs::create_directory_symlink(temp.path() / "real", temp.path() / "studies");
  Scenario s;
  s.adults = 5;
  const std::unique_ptr<FileSystem> disk = RealFileSystemAt(temp.str());
  ASSERT_FALSE(SaveScenarioFile(*disk, (temp.path() / "studies" / "a.json").string(), s));
  // The extra "." makes a different spelling of the same folder, and the link has to be followed
  // here too.
  ASSERT_FALSE(SaveScenarioFile(*disk, (temp.path() / "studies" / "." / "b.json").string(), s));
  // symlink_status does not follow a link at the last name, so this shows real files in the real
  // folder.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp.path() / "real" / "a.json")));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(temp.path() / "real" / "b.json")));

  fs::create_symlink(temp.path() / "real" / "a.json", temp.path() / "linked.json");
  const std::string before = ReadFile(temp.path() / "real" / "a.json");
  s.adults = 6;
  const std::string path = (temp.path() / "linked.json").string();
  // Replacing the name would have turned the link into a separate file and left a.json outdated;
  // the save is refused instead, with its own error.
  EXPECT_EQ(Describe(SaveScenarioFile(*disk, path, s)),
            "cannot write scenario file " + path + ": " + make_error_code(FileError::kLinkNotReplaced).message());
  EXPECT_TRUE(fs::is_symlink(path));
  // The new count of 6 reached neither the link nor the file it points to.
  EXPECT_EQ(ReadFile(temp.path() / "real" / "a.json"), before);
}
#endif

}  // namespace

namespace {

// A number as typed by a user and what should come of it: "value" counts when "ok" is true, and
// "reason" when it is false.
struct CoordinateCase {
  const char* name;
  const char* typed;
  bool ok;
  float value;         // when ok
  const char* reason;  // when not ok: a part of the reason
};
// Gives GoogleTest the case's name to print instead of the raw bytes of the struct.
void PrintTo(const CoordinateCase& c, std::ostream* os) { *os << c.name; }

class ParseCoordinateTest : public ::testing::TestWithParam<CoordinateCase> {};

// Accepted text must give the expected float and, where JSON also allows the spelling, the same
// float as a coordinate in a file. Refused text must give a reason that quotes what was typed.
TEST_P(ParseCoordinateTest, ReadsAsTheFileReaderRounds) {
  const CoordinateCase& c = GetParam();
  // No accepted case expects -1, so a call that reports success without setting the value is
  // noticed.
  float value = -1.0f;
  std::string reason;
  EXPECT_EQ(ParseCoordinate(c.typed, &value, &reason), c.ok) << reason;
  if (c.ok) {
    EXPECT_EQ(value, c.value);
    ScenarioRead read = ParseScenario(std::string("{\"exits\": [[") + c.typed + ", 0]]}");
    // Typed input is more lenient than JSON, which has no leading plus sign: " +7.25 " is fine
    // when typed but makes the file unreadable, so the comparison is skipped for it.
    if (!read.failure) {
      EXPECT_EQ(read.scenario.exits[0].x, value) << "the same number as in a file";
    }
  } else {
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // Looks for the opening quote followed by the typed text, so the reason shows the input and
    // does not just describe it.
    EXPECT_NE(reason.find(std::string("\"") + c.typed), std::string::npos) << reason;
  }
}

// The limits follow single precision: 1e39 fits a double but exceeds the largest float, about
// 3.4e38, while -1e400 exceeds even a double, and both get the same reason. At the other end
// 1e-400 rounds to 0 and is accepted. The whole text has to be a number, so "12 m" and "12,5" are
// refused instead of being read as 12, and "inf" and "nan" are refused although C's strtod would
// take them.
INSTANTIATE_TEST_SUITE_P(Table, ParseCoordinateTest,
                         ::testing::Values(CoordinateCase{"Integer", "12", true, 12.0f, ""},
                                           CoordinateCase{"Decimal", "-40.5", true, -40.5f, ""},
                                           CoordinateCase{"RoundedToFloat", "12.3", true, 12.3f, ""},
                                           CoordinateCase{"Exponent", "1e2", true, 100.0f, ""},
                                           CoordinateCase{"PlusSignAndBlanks", " +7.25 ", true, 7.25f, ""},
                                           CoordinateCase{"Underflow", "1e-400", true, 0.0f, ""},
                                           CoordinateCase{"Empty", "", false, 0, "is not a number"},
                                           CoordinateCase{"Word", "abc", false, 0, "is not a number"},
                                           CoordinateCase{"TrailingText", "12 m", false, 0, "is not a number"},
                                           CoordinateCase{"Comma", "12,5", false, 0, "is not a number"},
                                           CoordinateCase{"Infinity", "inf", false, 0, "is not a number"},
                                           CoordinateCase{"NotANumber", "nan", false, 0, "is not a number"},
                                           CoordinateCase{"BeyondFloat", "1e39", false, 0, "single-precision range"},
                                           CoordinateCase{"BeyondDouble", "-1e400", false, 0,
                                                          "single-precision range"}),
                         testing_support::CaseName());

}  // namespace
