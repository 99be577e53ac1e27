// The scenario document without a window: the floor choice with its fallback and reasons, placing
// and picking in world units, a full set replacing its oldest, remove, move, clear, undo and redo
// with their messages, scenario files saved and opened again (a floor path relative to the file,
// a bad file that changes nothing), the checks before writing, and the command: for each example
// file the document writes the project egressa-batch writes for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "TreeSupport.h"
#include "scenario/ScenarioDocument.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// A floor that does not lie flat: a wall standing in x-y, 10 wide and 8 high.
constexpr char kUprightFloor[] =
    "SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\",\n"
    "  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }\n";

// Drives a ScenarioDocument the way a window would and checks what it then shows: the floor, the
// scenario, the status line, the warnings and the project on disk. A test gets its own temporary
// root with a work folder of templates, and Doc() builds the one document on its first call, so
// whatever the document must find on disk has to be in place before that. Edits go in through the
// document's methods and come back through Current() and Status(). The parameterised fixtures
// derive from this one and add a table of cases. m_refuse and m_launcher stay shared with the
// document after it is built, which lets a test alter write failures and count starts midway.
class ScenarioDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::MakeWorkDir(m_work);
    m_place.folder = m_work.string();
    m_place.templates = (m_work / "unchanged").string();
  }

  // A document in m_work that writes through a file system refusing what m_refuse names.
  ScenarioDocument& Doc() {
    // Built on the first call rather than in SetUp, so a test can first remove a template, as the
    // one that deletes floor.xsi does, and see how a document starts without it.
    if (!m_doc) m_doc = std::make_unique<ScenarioDocument>(m_place, RefusingFileSystem::Opener(m_refuse), m_launcher);
    return *m_doc;
  }
  // Writes the file when it is absent and otherwise leaves it alone, so a later call does not undo
  // a test's own change to it. The path is absolute and lies outside the work folder.
  std::string Square() {
    const fs::path path = m_root / "floors" / "square.xsi";
    if (!fs::exists(path)) WriteFile(path, testing_support::kSquareFloor);
    return path.string();
  }
  std::string DefaultFloor() const { return (m_work / "unchanged" / "floor.xsi").string(); }

  // The order of these members matters: m_root and m_work are computed from m_temp, so it must
  // come first, and being destroyed last it removes the folder after everything else is gone.
  testing_support::TempDir m_temp{"egressa-document"};
  const fs::path m_root = m_temp.path();
  const fs::path m_work = m_root / "work";
  WorkPlace m_place;
  // Shared with the opener given to the document, so a new name written here takes effect on a
  // document that already exists.
  std::shared_ptr<std::string> m_refuse = std::make_shared<std::string>();
  RecordingLauncher m_launcher;
  // Declared after m_launcher because the document goes on using that launcher; members are
  // destroyed in reverse order, so the document goes first.
  std::unique_ptr<ScenarioDocument> m_doc;
};

// ---- the floor ----

TEST_F(ScenarioDocumentTest, StartsWithTheDefaultFloorAndTheStartingCounts) {
  const ScenarioDocument::FloorShown& floor = Doc().Floor();
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_TRUE(floor.isDefault);
  EXPECT_FALSE(floor.fellBack);
  EXPECT_EQ(floor.path, DefaultFloor());
  EXPECT_EQ(floor.read.extent, 65.0f);
  EXPECT_FALSE(floor.outline.empty());
  const Scenario current = Doc().Current();
  EXPECT_EQ(current.pairs, kStartingCount);
  EXPECT_EQ(current.adults, kStartingCount);
  EXPECT_EQ(current.children, kStartingCount);
  // The default floor is expressed by the absence of a floor in the scenario, not by its path.
  // Tests below use hasFloor to tell which floor would be written.
  EXPECT_FALSE(current.hasFloor);
  EXPECT_TRUE(current.exits.empty() && current.groups.empty());
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Doc().Path().empty());
}

TEST_F(ScenarioDocumentTest, BasicAndUserSelectedSwitchBetweenTheDefaultFloorAndTheChosenFile) {
  const std::string square = Square();
  // Choosing a file also switches the choice to kUserSelected; no separate call to
  // ChooseUserSelected is needed.
  Doc().ChooseFloorFile(square);
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_EQ(Doc().Floor().path, square);
  EXPECT_FALSE(Doc().Floor().isDefault);
  EXPECT_EQ(Doc().Floor().read.extent, 8.0f);
  EXPECT_TRUE(Doc().Current().hasFloor);
  EXPECT_EQ(Doc().Current().floor, square);

  Doc().ChooseBasic();
  EXPECT_TRUE(Doc().Floor().isDefault);
  EXPECT_EQ(Doc().Floor().read.extent, 65.0f);
  EXPECT_EQ(Doc().UserFloorPath(), square) << "the chosen file is kept for the next switch";
  EXPECT_FALSE(Doc().Current().hasFloor);

  // Switching back reads the file again: a file saved meanwhile is shown as it is now.
  WriteFile(square, testing_support::FloorText({"-30,0,-2,", "30,0,-2,", "30,0,2,", "-30,0,2,"}));
  Doc().ChooseUserSelected();
  // The new outline runs from -30 to 30 in x and from -2 to 2 in z, and the extent is 30: the
  // reach from the origin along the longer axis, not the full width of 60.
  EXPECT_EQ(Doc().Floor().read.extent, 30.0f);
}

TEST_F(ScenarioDocumentTest, ARelativeFloorPathIsTakenBelowTheWorkFolder) {
  WriteFile(m_work / "plans" / "hall.xsi", testing_support::kSquareFloor);
  // The file exists below m_work, so a path taken from the process's current directory instead
  // would miss it and end in the fallback, whose reason the next check prints.
  Doc().ChooseFloorFile("plans/hall.xsi");
  EXPECT_FALSE(Doc().Floor().fellBack) << Doc().Floor().reason;
  EXPECT_EQ(Doc().Floor().read.extent, 8.0f);
}

struct FallbackCase {
  const char* name;
  const char* content;  // nullptr: no file; "/": a directory
  const char* reason;   // in the reason given
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FallbackCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

// ScenarioDocumentTest already brings ::testing::Test, so only the parameter interface is added;
// deriving from TestWithParam as well would bring in a second Test base.
class FloorFallback : public ScenarioDocumentTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FloorFallback, AChosenFloorThatCannotBeShownGivesTheDefaultFloorAndTheReason) {
  const fs::path chosen = m_root / "chosen.xsi";
  // The null check has to come first, since building a std::string from a null pointer is
  // undefined. With a null content neither branch runs and the chosen path stays missing.
  if (GetParam().content != nullptr && std::string(GetParam().content) == "/") {
    fs::create_directory(chosen);
  } else if (GetParam().content != nullptr) {
    WriteFile(chosen, GetParam().content);
  }
  Doc().ChooseFloorFile(chosen.string());
  const ScenarioDocument::FloorShown& floor = Doc().Floor();
  EXPECT_TRUE(floor.fellBack);
  EXPECT_TRUE(floor.isDefault);
  EXPECT_EQ(floor.path, DefaultFloor());
  // Two paths are kept apart: path names the floor on show, requestedPath the one asked for. The
  // user's choice also stays kUserSelected, although the scenario carries no floor.
  EXPECT_EQ(floor.requestedPath, chosen.string());
  EXPECT_EQ(floor.read.extent, 65.0f);
  EXPECT_NE(floor.reason.find(chosen.string()), std::string::npos) << floor.reason;
  EXPECT_NE(floor.reason.find(GetParam().reason), std::string::npos) << floor.reason;
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  // What is written is what is shown, and the checks say so.
  EXPECT_FALSE(Doc().Current().hasFloor);
  // Searches all warnings instead of a fixed position, so other warnings may stand before or after
  // this one.
  bool said = false;
  for (const std::string& w : Doc().Warnings()) said = said || w.find("\"User Selected\" is checked") != std::string::npos;
  EXPECT_TRUE(said);
}

// The first two cases fail in the file system and carry its own words. The last two are read but
// yield no outline; a mesh without vertices counts as no mesh, so both give the same reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, FloorFallback,
    ::testing::Values(FallbackCase{"missing", nullptr, "No such file or directory"},
                      FallbackCase{"directory", "/", "Is a directory"},
                      FallbackCase{"no_floor_mesh", "just some text\n", "no floor mesh"},
                      FallbackCase{"no_vertex", "SI_Mesh MSH-Floor { }\n", "no floor mesh"}),
    testing_support::CaseName());

TEST_F(ScenarioDocumentTest, WhenTheDefaultFloorFailsTooBothReasonsAreGiven) {
  // Must come before the first Doc() call, so that the document already starts without its default
  // floor and has an empty outline to show.
  fs::remove(m_work / "unchanged" / "floor.xsi");
  EXPECT_TRUE(Doc().Floor().outline.empty());
  EXPECT_NE(Doc().Floor().reason.find(DefaultFloor()), std::string::npos) << Doc().Floor().reason;
  Doc().ChooseFloorFile((m_root / "missing.xsi").string());
  const std::string& reason = Doc().Floor().reason;
  EXPECT_NE(reason.find("missing.xsi"), std::string::npos) << reason;
  // The reasons are joined in the order of the attempts: the chosen file first, then a semicolon
  // and the default floor.
  EXPECT_NE(reason.find("; cannot open " + DefaultFloor()), std::string::npos) << reason;
}

TEST_F(ScenarioDocumentTest, AFloorThatDoesNotLieFlatIsShownWithItsWarning) {
  WriteFile(m_root / "upright.xsi", kUprightFloor);
  Doc().ChooseFloorFile((m_root / "upright.xsi").string());
  const ScenarioDocument::FloorShown& floor = Doc().Floor();
  ASSERT_FALSE(floor.fellBack) << floor.reason;
  // Here x runs from 0 to 10, and the extent is 10 rather than half the width: it is measured from
  // the origin, not from the middle of the outline. The odd orientation brings a warning but no
  // fallback.
  EXPECT_EQ(floor.read.extent, 10.0f);
  ASSERT_FALSE(floor.read.warnings.empty());
  EXPECT_NE(floor.read.warnings[0].find("does not lie flat"), std::string::npos) << floor.read.warnings[0];
}

// ---- placing, picking, editing ----

TEST(NearestPlacement, PicksWithinTheToleranceAmongTheKindAsked) {
  // The coordinates are picked so that each rule decides one case. At (10, 0.9) the exit is 0.9
  // away and the group 0.1, so the group wins unless only exits are asked for. At (10, 0.5) both
  // are exactly 0.5 away, a value floats hold without rounding, so the tie rule decides and not an
  // error in the last digit. At (13, 0) the distance equals the tolerance of 3 and still counts.
  Scenario s;
  s.exits = {{10, 0}, {0, 10}};
  s.groups = {{10, 1}, {30, 30}, {31, 30}};
  struct Case {
    const char* name;
    WorldPosition at;
    double tolerance;
    std::optional<PlacementKind> kind;
    std::optional<PlacementRef> expected;
  } cases[] = {
      {"nothing_near", {50, 50}, 5, std::nullopt, std::nullopt},
      {"the_nearest_of_both_kinds", {10, 0.9f}, 5, std::nullopt, PlacementRef{PlacementKind::kGroup, 0}},
      {"only_exits_asked", {10, 0.9f}, 5, PlacementKind::kExit, PlacementRef{PlacementKind::kExit, 0}},
      {"the_nearer_of_two_groups", {30.9f, 30}, 5, PlacementKind::kGroup, PlacementRef{PlacementKind::kGroup, 2}},
      {"a_tie_goes_to_the_exit", {10, 0.5f}, 5, std::nullopt, PlacementRef{PlacementKind::kExit, 0}},
      {"a_tie_between_groups_goes_to_the_earlier", {30.5f, 30}, 5, std::nullopt,
       PlacementRef{PlacementKind::kGroup, 1}},
      {"on_the_tolerance", {13, 0}, 3, PlacementKind::kExit, PlacementRef{PlacementKind::kExit, 0}},
      {"beyond_the_tolerance", {13.5f, 0}, 3, PlacementKind::kExit, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlacementRef> found = NearestPlacement(s, c.at, c.tolerance, c.kind);
    // Compares presence before content, so neither optional is read while empty. When both are
    // empty the case is done and the loop goes on.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind, c.expected->kind);
    EXPECT_EQ(found->index, c.expected->index);
  }
}

TEST_F(ScenarioDocumentTest, AClickPlacesAtTheWorldPointAndAClickOnAPlacementOfTheKindPicksIt) {
  // The last argument is the picking tolerance in world units. The second click below is about
  // 1.03 from the group and picks it; the last one is 2.5 away, more than 2, and places a new
  // group.
  Doc().PlaceOrPick(PlacementKind::kGroup, {12.5f, -3.25f}, 2.0);
  ASSERT_EQ(Doc().Current().groups.size(), 1u);
  EXPECT_EQ(Doc().Current().groups[0].x, 12.5f);
  EXPECT_EQ(Doc().Current().groups[0].z, -3.25f);
  EXPECT_EQ(Doc().Status(), "Group 1 placed at (12.50, -3.25)");

  // Within the tolerance of the group: picked, not stacked.
  Doc().PlaceOrPick(PlacementKind::kGroup, {13.5f, -3.0f}, 2.0);
  EXPECT_EQ(Doc().Current().groups.size(), 1u);
  // rfind with position 0 tests for a prefix: the status for a picked placement goes on after the
  // coordinates, and that part is left open here.
  EXPECT_EQ(Doc().Status().rfind("Group 1 is at (12.50, -3.25)", 0), 0u) << Doc().Status();
  // An exit may stand where a group stands; another exit on it is picked.
  Doc().PlaceOrPick(PlacementKind::kExit, {12.5f, -3.25f}, 2.0);
  EXPECT_EQ(Doc().Current().exits.size(), 1u);
  Doc().PlaceOrPick(PlacementKind::kExit, {12.0f, -3.25f}, 2.0);
  EXPECT_EQ(Doc().Current().exits.size(), 1u);
  // Beyond the tolerance: a second group.
  Doc().PlaceOrPick(PlacementKind::kGroup, {15.0f, -3.25f}, 2.0);
  EXPECT_EQ(Doc().Current().groups.size(), 2u);
}

TEST_F(ScenarioDocumentTest, AFullSetReplacesItsOldestAndSaysSo) {
  Doc().PlaceOrPick(PlacementKind::kExit, {-50, 0}, 1.0);
  Doc().PlaceOrPick(PlacementKind::kExit, {50, 0}, 1.0);
  EXPECT_EQ(Doc().Status(), "Exit 2 placed at (50.00, 0.00)");
  // The replacement takes over the slot of the oldest, so Exit 1 keeps its number and Exit 2 its
  // place in the list. Appending instead would renumber both.
  Doc().PlaceOrPick(PlacementKind::kExit, {0, -60}, 1.0);
  EXPECT_EQ(Doc().Status(), "All 2 exits placed: Exit 1, the oldest, moved to (0.00, -60.00)");
  ASSERT_EQ(Doc().Current().exits.size(), 2u);
  EXPECT_EQ(Doc().Current().exits[0].z, -60.0f);
  EXPECT_EQ(Doc().Current().exits[1].x, 50.0f);

  // The groups stand 3 apart with a tolerance of 1, so no click picks an earlier group and each
  // adds one. They run from x = 0 to x = 117, past the default floor's extent of 65: placing does
  // not refuse a point off the floor.
  for (int i = 0; i < kMaxGroups; ++i) Doc().PlaceOrPick(PlacementKind::kGroup, {static_cast<float>(3 * i), 0}, 1.0);
  Doc().PlaceOrPick(PlacementKind::kGroup, {0, 40}, 1.0);
  EXPECT_EQ(Doc().Status(), "All 40 groups placed: Group 1, the oldest, moved to (0.00, 40.00)");
  EXPECT_EQ(Doc().Current().groups.size(), static_cast<std::size_t>(kMaxGroups));
}

TEST_F(ScenarioDocumentTest, RemoveMoveClearUndoAndRedoSayWhatTheyDid) {
  Doc().PlaceOrPick(PlacementKind::kGroup, {1, 1}, 0.5);
  Doc().PlaceOrPick(PlacementKind::kGroup, {2, 2}, 0.5);
  Doc().PlaceOrPick(PlacementKind::kExit, {3, 3}, 0.5);
  // The state after three edits, kept to compare with once the later edits are undone.
  const Scenario placed = Doc().Current();

  EXPECT_TRUE(Doc().Remove({PlacementKind::kGroup, 0}));
  EXPECT_EQ(Doc().Status(), "Group 1 removed");
  ASSERT_EQ(Doc().Current().groups.size(), 1u);
  // Removing shifts the later groups down, so the group placed second is now at index 0. A
  // PlacementRef taken before a removal may therefore name another group afterwards.
  EXPECT_EQ(Doc().Current().groups[0].x, 2.0f);
  // An index past the end is refused with false. Refused calls must add no step to the history, or
  // the count of undos further down would no longer fit.
  EXPECT_FALSE(Doc().Remove({PlacementKind::kGroup, 5}));

  EXPECT_TRUE(Doc().Move({PlacementKind::kExit, 0}, {59, 0.1f}));
  EXPECT_EQ(Doc().Status(), "Exit 1 moved to (59.00, 0.10)");
  EXPECT_EQ(Doc().Current().exits[0].z, 0.1f);
  EXPECT_FALSE(Doc().Move({PlacementKind::kExit, 1}, {0, 0}));

  EXPECT_TRUE(Doc().Clear(PlacementKind::kGroup));
  EXPECT_EQ(Doc().Status(), "All groups removed");
  EXPECT_FALSE(Doc().Clear(PlacementKind::kGroup));
  EXPECT_TRUE(Doc().Clear(PlacementKind::kExit));
  EXPECT_EQ(Doc().Status(), "All exits removed");

  // Four steps back: the removal, the move and the two clears that succeeded. The refused Remove,
  // Move and second Clear are not among them.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Doc().Undo());
  EXPECT_TRUE(Doc().Current() == placed);
  EXPECT_EQ(Doc().Status(), "Undone");
  // Three placements are left to undo, so the last three of these six calls find nothing. They
  // must do no harm: the redo that follows brings back the first group alone.
  for (int i = 0; i < 6; ++i) Doc().Undo();
  EXPECT_EQ(Doc().Status(), "Nothing to undo");
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Doc().Redo());
  EXPECT_EQ(Doc().Status(), "Redone");
  EXPECT_EQ(Doc().Current().groups.size(), 1u);
}

TEST_F(ScenarioDocumentTest, CountsAreHeldInRangeAndUndoneAsEdits) {
  // A value out of range is held at the nearest limit, here 99, and the call returns whether the
  // count changed. Setting 120 next gives 99 again, hence false and no history step, which is why
  // two undos reach the starting state.
  EXPECT_TRUE(Doc().SetCount(CountField::kAdults, 150));
  EXPECT_EQ(Doc().Current().adults, kMaxCount);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_FALSE(Doc().SetCount(CountField::kAdults, 120)) << "held at 99 already: no change";
  EXPECT_TRUE(Doc().SetCount(CountField::kPairs, -3));
  EXPECT_EQ(Doc().Current().pairs, kMinCount);
  Doc().Undo();
  Doc().Undo();
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(Doc().Current().adults, kStartingCount);
}

// ---- files ----

TEST_F(ScenarioDocumentTest, SavedAndOpenedAgainWithTheFloorRelativeToTheFile) {
  const std::string square = Square();
  Doc().ChooseFloorFile(square);
  Doc().SetCount(CountField::kPairs, 7);
  Doc().SetCount(CountField::kChildren, 0);
  Doc().PlaceOrPick(PlacementKind::kExit, {12.3f, -40.5f}, 0.5);
  // Neither 0.1f nor 1e-3f is a short decimal in binary, so they come back equal only if the file
  // keeps enough digits.
  Doc().PlaceOrPick(PlacementKind::kGroup, {0.1f, 1e-3f}, 0.5);
  const Scenario made = Doc().Current();

  const std::string file = (m_root / "scenarios" / "study.json").string();
  // Save does not create a missing folder; without this line it would fail as in
  // AFailedSaveSaysWhyAndTheScenarioStaysChanged.
  fs::create_directory(m_root / "scenarios");
  std::string error;
  ASSERT_TRUE(Doc().Save(file, &error)) << error;
  EXPECT_EQ(Doc().Path(), file);
  EXPECT_EQ(Doc().Status(), "Saved to " + file);
  EXPECT_FALSE(Doc().Modified());
  std::unique_ptr<FileSystem> root = RealFileSystemAt(m_root.string());
  const ScenarioRead read = ReadScenarioFile(*root, file);
  ASSERT_TRUE(read.ok) << read.error;
  // Read straight from the file, the path is relative to the folder of study.json: one level up
  // from scenarios, then into floors. In memory the document keeps the absolute path, as the check
  // on UserFloorPath() shows.
  EXPECT_EQ(read.scenario.floor, "../floors/square.xsi");

  // A second document opens it as it was made: counts, floor, placements bit for bit.
  ScenarioDocument other(m_place, OpenFileSystem, m_launcher);
  ASSERT_TRUE(other.Open(file, &error)) << error;
  EXPECT_TRUE(other.Current() == made);
  EXPECT_EQ(other.Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_EQ(other.UserFloorPath(), square);
  EXPECT_EQ(other.Floor().read.extent, 8.0f);
  EXPECT_EQ(other.Path(), file);
  EXPECT_EQ(other.Status(), "Opened " + file);
  EXPECT_FALSE(other.Modified());
  EXPECT_FALSE(other.Edited().CanUndo()) << "opening starts a new history";

  // Saved again unchanged: the same bytes.
  const std::string before = ReadFile(file);
  ASSERT_TRUE(other.Save(file, &error)) << error;
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(ScenarioDocumentTest, AFileWithoutAFloorOpensWithTheDefaultFloor) {
  // Starts from a chosen floor so that the return to kBasic can only come from opening the file.
  Doc().ChooseFloorFile(Square());
  const fs::path file = m_root / "plain.json";
  WriteFile(file, R"({"pairs": 2, "groups": [[1, 2]]})");
  std::string error;
  ASSERT_TRUE(Doc().Open(file.string(), &error)) << error;
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_TRUE(Doc().Floor().isDefault);
  EXPECT_EQ(Doc().Current().pairs, 2);
  // A count the file leaves out is read as 0; it does not take kStartingCount or the document's
  // former value.
  EXPECT_EQ(Doc().Current().adults, 0);
}

struct BadFileCase {
  const char* name;
  const char* text;  // nullptr: no file at all
  const char* says;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

// Reuses the fixture's document and folders, and adds a table of files that must be refused.
class BadScenarioFile : public ScenarioDocumentTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadScenarioFile, GetsTheReadersMessageAndChangesNothing) {
  // Gives the document a count, a group and a floor of its own first, so that a failed open that
  // resets or half applies anything shows up in the comparison with `before`.
  Doc().SetCount(CountField::kAdults, 8);
  Doc().PlaceOrPick(PlacementKind::kGroup, {5, 5}, 1.0);
  Doc().ChooseFloorFile(Square());
  const Scenario before = Doc().Current();
  const fs::path file = m_root / (std::string(GetParam().name) + ".json");
  if (GetParam().text != nullptr) WriteFile(file, GetParam().text);

  std::string error;
  EXPECT_FALSE(Doc().Open(file.string(), &error));
  // The message egressa-batch gives for the same file.
  std::unique_ptr<FileSystem> root = RealFileSystemAt(m_root.string());
  EXPECT_EQ(error, OpenScenarioFile(*root, file.string()).error);
  EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
  EXPECT_TRUE(Doc().Current() == before);
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_TRUE(Doc().Path().empty());
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().Edited().CanUndo());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenarioFile,
    ::testing::Values(BadFileCase{"out_of_range", R"({"adults": 120})", "field \"adults\": 120 is out of range 0 to 99"},
                      BadFileCase{"broken_json", "{\"pairs\": 5,\n}", "invalid JSON at line 2, column 1"},
                      BadFileCase{"floor_missing", R"({"floor": "nowhere.xsi", "pairs": 1})",
                                  "floor plan: cannot open "},
                      BadFileCase{"no_file", nullptr, "No such file or directory"}),
    testing_support::CaseName());

TEST_F(ScenarioDocumentTest, AFailedSaveSaysWhyAndTheScenarioStaysChanged) {
  Doc().PlaceOrPick(PlacementKind::kGroup, {5, 5}, 1.0);
  const std::string file = (m_root / "missing" / "s.json").string();
  std::string error;
  EXPECT_FALSE(Doc().Save(file, &error));
  // The error begins with the file's path and may go on with the system's reason, so only the
  // start is compared. The document must not take the path of a save that failed.
  EXPECT_EQ(error.rfind("cannot write scenario file " + file, 0), 0u) << error;
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().Path().empty());
}

// ---- what the simulator will get ----

TEST_F(ScenarioDocumentTest, ThePictureSummaryAndWarningsFollowTheScenario) {
  EXPECT_EQ(SummaryLine(Doc().Summary()), "people 20, clusters 0, non-clustered 20, exits 0, default exits 2, groups 0");
  Doc().PlaceOrPick(PlacementKind::kGroup, {0, 0}, 1.0);
  Doc().PlaceOrPick(PlacementKind::kGroup, {500, 0}, 1.0);  // far beyond the walls
  Doc().PlaceOrPick(PlacementKind::kGroup, {10, 10}, 1.0);
  Doc().PlaceOrPick(PlacementKind::kExit, {0, 60}, 1.0);
  // The 20 people fill two clusters of 10, so the third group stays empty, and the one placed exit
  // leaves one default exit. Picture() has to agree: two groups with people, the placed exit ahead
  // of the default one, and no scatter.
  EXPECT_EQ(SummaryLine(Doc().Summary()), "people 20, clusters 2, non-clustered 0, exits 1, default exits 1, groups 3");
  const ScenePicture picture = Doc().Picture();
  EXPECT_EQ(picture.groups.size(), 3u);
  EXPECT_EQ(picture.groupsWithPeople, 2);
  EXPECT_FALSE(picture.exits[0].isDefault);
  EXPECT_TRUE(picture.exits[1].isDefault);
  EXPECT_FALSE(picture.hasScatter);

  std::vector<std::string> warnings = Doc().Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0], "Group 2 at (500.0, 0.0) lies outside the floor.");
  // Raising the adults to 9 makes 24 people. Two clusters still take 20, and the remaining 4 do
  // not go into the third group but are reported; the warning about Group 2 stays first.
  Doc().SetCount(CountField::kAdults, 9);
  warnings = Doc().Warnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1].rfind("4 people are in no placed group", 0), 0u) << warnings[1];
}

// For every example, opened and run with the command of its recording, the project is the one
// egressa-batch writes: the file's scenario, as opened, handed to the same command procedure.
TEST_F(ScenarioDocumentTest, EveryExampleOpenedWritesTheProjectEgressaBatchWrites) {
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(testing_support::SourceDir() / "examples")) {
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  }
  ASSERT_FALSE(examples.empty());
  const fs::path batch = m_root / "batch";
  testing_support::MakeWorkDir(batch);
  WorkPlace batchPlace{batch.string(), (batch / "unchanged").string(), false};
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    // Both project folders are cleared for each example, so that files left by the one before
    // cannot hide a file missing now or show up as a difference.
    fs::remove_all(m_work / "bProj");
    fs::remove_all(batch / "bProj");
    std::unique_ptr<FileSystem> batchFolder = RealFileSystemAt(batch.string());
    const OpenedScenario opened = OpenScenarioFile(*batchFolder, example.string());
    ASSERT_TRUE(opened.ok) << opened.error;
    // RunScenarioCommand needs a launcher, but with kStop this run is there for its files alone.
    // It has its own launcher so that m_launcher counts the document's runs only.
    RecordingLauncher unused;
    ASSERT_TRUE(RunScenarioCommand(opened.scenario, opened.scenario.recording, batchPlace, *batchFolder, unused,
                                   AfterWriting::kStop)
                    .ProjectWritten());

    ScenarioDocument doc(m_place, OpenFileSystem, m_launcher);
    std::string error;
    ASSERT_TRUE(doc.Open(example.string(), &error)) << error;
    const CommandOutcome outcome = doc.Run(opened.scenario.recording);
    ASSERT_TRUE(outcome.ProjectWritten()) << outcome.message;
    EXPECT_TRUE(outcome.message.empty()) << outcome.message;
    const auto expected = testing_support::TreeSnapshot(batch / "bProj");
    // Two empty trees would compare equal, so the expected one must hold something before the
    // comparison means anything.
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(testing_support::TreeSnapshot(m_work / "bProj") == expected)
        << testing_support::TreeDifference(expected, testing_support::TreeSnapshot(m_work / "bProj"));
  }
  // Each document's Run starts the simulator once, in the work folder; m_launcher outlives the
  // documents of the loop and gathers all the starts.
  EXPECT_EQ(m_launcher.starts, std::vector<std::string>(examples.size(), m_work.string()));
}

TEST_F(ScenarioDocumentTest, AProjectThatCannotBeWrittenStartsNothingAndCanBeWrittenOnceMended) {
  Doc().SetCount(CountField::kPairs, 9);
  *m_refuse = "Piccolo";
  CommandOutcome outcome = Doc().Run(Recording::kAVI);
  EXPECT_EQ(outcome.status, CommandStatus::kWriteFailed);
  EXPECT_NE(outcome.message.find("Piccolo: Permission denied"), std::string::npos) << outcome.message;
  // The simulator is started after the project is written, so a write failure must leave the list
  // of starts empty.
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_EQ(Doc().Current().pairs, 9) << "nothing the user set is lost";

  // The same document runs again with nothing entered anew: the failed run must leave it usable,
  // and the single start belongs to this second run.
  m_refuse->clear();
  outcome = Doc().Run(Recording::kAVI);
  EXPECT_TRUE(outcome.ProjectWritten()) << outcome.message;
  EXPECT_EQ(m_launcher.starts.size(), 1u);
}

TEST_F(ScenarioDocumentTest, MissingTemplatesRefuseTheCommandBeforeAnythingIsWritten) {
  // Builds the document while the templates are still complete, so the missing file has to be
  // noticed by Run itself.
  Doc();
  fs::remove(m_work / "unchanged" / "rtk.pc");
  CommandOutcome outcome = Doc().Run(Recording::kXSI);
  EXPECT_EQ(outcome.status, CommandStatus::kTemplatesMissing);
  EXPECT_NE(outcome.message.find("lacks rtk.pc"), std::string::npos) << outcome.message;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_launcher.starts.empty());
}

}  // namespace
