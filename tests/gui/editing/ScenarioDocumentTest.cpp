// The scenario document without a window: the floor choice with its fallback and reasons, placing
// and picking in world units, a full set replacing its oldest, remove, move, clear, undo and redo
// with their messages, scenario files saved and opened again (a floor path relative to the file,
// a bad file that changes nothing), the checks before writing, and the command: for each example
// file the document writes the project egressa-batch writes for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "PausingFileSystem.h"
#include "TestDoubles.h"
#include "TreeSupport.h"
#include "editing/ScenarioDocument.h"
#include "platform/Paths.h"
#include "scenario/Checks.h"
#include "scenario/Picture.h"
#include "scenario/ScenarioFile.h"

using namespace egressa;

namespace fs = std::filesystem;

namespace {

using testing_support::DirectoryAsFileReason;
using testing_support::MissingFileReason;
using testing_support::ReadFile;
using testing_support::WriteFile;

// A floor that does not lie flat: a wall standing in x-y, 10 wide and 8 high.
constexpr char kUprightFloor[] =
    "SI_Model MDL-Level { SI_Mesh MSH-Level { SI_Shape S { 1, \"ORDERED\", 4, \"POSITION\",\n"
    "  0,0,0, 10,0,0, 10,8,0, 0,8,0, } } }\n";

// Common ground of the document tests. gtest builds a new object of this class for each test, so
// each has its own temporary folder, launcher and document, and nothing passes from one test to
// the next. SetUp fills the work folder; a test may then change the disk before its first call of
// Doc(), which is when the document is made.
class ScenarioDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The templates, default floor included, go into m_work/unchanged, and m_place points the
    // document at both folders. This has to happen before the first Doc(), which hands m_place
    // over.
    testing_support::MakeWorkDir(m_work);
    m_place.folder = m_work.string();
    m_place.templates = (m_work / "unchanged").string();
  }

  // A document in m_work that writes through a file system refusing what m_refuse names.
  ScenarioDocument& Doc() {
    // Made on first use and kept for the rest of the test. The late start lets a test spoil the
    // disk first, as one does by deleting the default floor; a test that needs the document to
    // exist before the change calls Doc() early. The opener gets the shared m_refuse itself, so a
    // refusal set or lifted later reaches the document already made.
    if (!m_doc) m_doc = std::make_unique<ScenarioDocument>(m_place, RefusingFileSystem::Opener(m_refuse), m_launcher);
    return *m_doc;
  }
  std::string Square() {
    const fs::path path = m_root / "floors" / "square.xsi";
    // Writes the file when it is missing and otherwise leaves it as it stands. A square
    // overwritten by a test stays overwritten, but one deleted by a test is back on disk after the
    // next call, even a call made just to name the path in an expectation.
    if (!fs::exists(path)) WriteFile(path, testing_support::kSquareFloor);
    return path.string();
  }
  std::string DefaultFloor() const { return (m_work / "unchanged" / "floor.xsi").string(); }
  // What a command would ask about before writing, answered "go back": the checks of the floor it reads.
  std::vector<std::string> WarningsAsked() {
    // The callback copies the warnings out and answers false. When there is nothing to ask about,
    // the list stays empty, so an empty result means no warning. Each call is a whole new Run,
    // which looks at the scenario and the floor as they are at that moment.
    std::vector<std::string> asked;
    Doc().Run(Recording::kNone, [&asked](const std::vector<std::string>& warnings) {
      asked = warnings;
      return false;
    });
    return asked;
  }

  // The order of these members matters: m_root and m_work are initialised from the ones above
  // them, and destruction runs the other way, so the document goes first, while its launcher and
  // its folder still exist.
  testing_support::TempDir m_temp{"egressa-document"};
  const fs::path m_root = m_temp.path();
  const fs::path m_work = m_root / "work";
  WorkPlace m_place;
  // Shared with the file system the document opens: a test writes a name such as "Piccolo" into it
  // midway and clears it again, without making a new document.
  std::shared_ptr<std::string> m_refuse = std::make_shared<std::string>();
  // Notes the work folder of a start in starts, which the tests compare, and reports what result
  // holds, so a test makes a start fail by setting that field.
  RecordingLauncher m_launcher;
  std::unique_ptr<ScenarioDocument> m_doc;
};

// ---- the floor ----

TEST_F(ScenarioDocumentTest, StartsWithTheDefaultFloorAndTheStartingCounts) {
  const ScenarioDocument::FloorShown& floor = Doc().Floor();
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_TRUE(floor.isDefault);
  EXPECT_FALSE(floor.fellBack);
  EXPECT_EQ(floor.path, DefaultFloor());
  // The extent serves these tests as a fingerprint of the floor in force: 65 is the default floor,
  // 8 the square, 30 the strip some tests write. It is measured from the origin and is not a
  // width: the strip runs from x = -30 to x = 30 and gives 30, not 60.
  EXPECT_EQ(floor.read.extent, 65.0f);
  EXPECT_FALSE(floor.outline.empty());
  const Scenario current = Doc().Current();
  EXPECT_EQ(current.pairs, kStartingCount);
  EXPECT_EQ(current.adults, kStartingCount);
  EXPECT_EQ(current.children, kStartingCount);
  // The default floor is not recorded in the scenario. hasFloor false means whatever floor comes
  // with the templates, so a test that looks at Current() sees no path here although Floor() has
  // one.
  EXPECT_FALSE(current.hasFloor);
  EXPECT_TRUE(current.exits.empty() && current.groups.empty());
  EXPECT_FALSE(Doc().Modified());
  EXPECT_TRUE(Doc().Path().empty());
}

// The choice and the chosen path are kept apart: ChooseBasic changes the floor in force but keeps
// UserFloorPath, which is what ChooseUserSelected goes back to without being given a path again.
TEST_F(ScenarioDocumentTest, BasicAndUserSelectedSwitchBetweenTheDefaultFloorAndTheChosenFile) {
  const std::string square = Square();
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
  EXPECT_EQ(Doc().Floor().read.extent, 30.0f);
}

TEST_F(ScenarioDocumentTest, ARelativeFloorPathIsTakenBelowTheWorkFolder) {
  WriteFile(m_work / "plans" / "hall.xsi", testing_support::kSquareFloor);
  // Taken from the current directory of the test process, this path would lead to no file and the
  // document would fall back to the default floor, so both fellBack and the extent of 8 show which
  // folder was used.
  Doc().ChooseFloorFile("plans/hall.xsi");
  EXPECT_FALSE(Doc().Floor().fellBack) << Doc().Floor().reason;
  EXPECT_EQ(Doc().Floor().read.extent, 8.0f);
}

TEST_F(ScenarioDocumentTest, ThePlanFileBesideTheFloorGivesItsRoomNamesWallsAndObstacles) {
  WriteFile(m_work / "plans" / "hall.xsi", testing_support::kSquareFloor);
  // The plan file is found by name: hall.xsi becomes hall.plan.json in the same folder. Its walls
  // and obstacles are flat lists of numbers that reach Floor() in the same order and with the same
  // values.
  WriteFile(m_work / "plans" / "hall.plan.json",
            "{\"units_per_metre\": 10, \"labels\": [{\"text\": \"Hall\", \"x\": 1, \"z\": 2}], "
            "\"walls\": [0, 0, 1, 0, 0, 1], \"obstacles\": [2, 2, 3, 2, 2, 3]}");
  Doc().ChooseFloorFile("plans/hall.xsi");
  ASSERT_FALSE(Doc().Floor().fellBack) << Doc().Floor().reason;
  ASSERT_EQ(Doc().Floor().labels.size(), 1u);
  EXPECT_EQ(Doc().Floor().labels[0].text, "Hall");
  EXPECT_EQ(Doc().Floor().walls, (std::vector<float>{0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(Doc().Floor().obstacles, (std::vector<float>{2, 2, 3, 2, 2, 3}));
  EXPECT_TRUE(Doc().Note().text.empty()) << Doc().Note().text;

  // A plan file that is no JSON: the floor is shown without them, and the note says why.
  WriteFile(m_work / "plans" / "hall.plan.json", "{\"labels\": [");
  // The plan file was read together with the floor, so the broken text has no effect until the
  // floor is read again. The labels and walls of the first reading must then be gone, not left
  // over.
  Doc().ReloadFloor();
  EXPECT_FALSE(Doc().Floor().fellBack);
  EXPECT_EQ(Doc().Floor().read.extent, 8.0f);
  EXPECT_TRUE(Doc().Floor().labels.empty());
  EXPECT_TRUE(Doc().Floor().walls.empty());
  // problem is kept for a floor that could not be shown. The floor itself was read here, so the
  // trouble with its plan file goes into the note's text and the flag stays false.
  EXPECT_FALSE(Doc().Note().problem);
  EXPECT_NE(Doc().Note().text.find("hall.plan.json is not valid JSON"), std::string::npos) << Doc().Note().text;
}

// The cases name a reason in POSIX words; the system's own words for the two that differ on Windows.
std::string InSystemWords(const std::string& reason) {
  // Whole strings are compared, so the reasons that do not come from the system, such as "no floor
  // mesh", pass through unchanged and are looked for as they stand.
  if (reason == "No such file or directory") return MissingFileReason();
  if (reason == "Is a directory") return DirectoryAsFileReason();
  return reason;
}

struct FallbackCase {
  const char* name;
  const char* content;  // nullptr: no file; "/": a directory
  const char* reason;   // in the reason given
};
// gtest finds this by argument-dependent lookup and prints a case by its name. Without it a
// failing case would be shown as the raw bytes of three pointers.
void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }

class FloorFallback : public ScenarioDocumentTest, public ::testing::WithParamInterface<FallbackCase> {};

// The document holds two answers at once after a fallback: the choice and requestedPath stay with
// what the user asked for, while path, the extent and Current() describe the default floor that is
// shown. A change to either side has to keep them apart.
TEST_P(FloorFallback, AChosenFloorThatCannotBeShownGivesTheDefaultFloorAndTheReason) {
  const fs::path chosen = m_root / "chosen.xsi";
  // The null test has to come first, as building a std::string from a null pointer is undefined.
  // With nullptr neither branch runs and the path names nothing on disk.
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
  EXPECT_EQ(floor.requestedPath, chosen.string());
  EXPECT_EQ(floor.read.extent, 65.0f);
  EXPECT_NE(floor.reason.find(chosen.string()), std::string::npos) << floor.reason;
  EXPECT_NE(floor.reason.find(InSystemWords(GetParam().reason)), std::string::npos) << floor.reason;
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  // What is written is what is shown, and the checks say so.
  EXPECT_FALSE(Doc().Current().hasFloor);
  // The checks give several warnings at times and their order is not at issue here, so the loop
  // looks for the phrase in each of them and one match is enough.
  bool said = false;
  for (const std::string& w : WarningsAsked())
    said = said || w.find("\"User Selected\" is checked") != std::string::npos;
  EXPECT_TRUE(said);
}

// The last two cases are files that can be read but hold no floor: one has no mesh, the other has
// a mesh of the right name with no vertex in it. Both count as having no floor mesh.
INSTANTIATE_TEST_SUITE_P(Cases, FloorFallback,
                         ::testing::Values(FallbackCase{"missing", nullptr, "No such file or directory"},
                                           FallbackCase{"directory", "/", "Is a directory"},
                                           FallbackCase{"no_floor_mesh", "just some text\n", "no floor mesh"},
                                           FallbackCase{"no_vertex", "SI_Mesh MSH-Floor { }\n", "no floor mesh"}),
                         testing_support::CaseName());

TEST_F(ScenarioDocumentTest, WhenTheDefaultFloorFailsTooBothReasonsAreGiven) {
  // Has to come before the first Doc(), so the document meets the missing default floor when it is
  // made. It is made all the same, with an empty outline and a reason in place of a floor.
  fs::remove(m_work / "unchanged" / "floor.xsi");
  EXPECT_TRUE(Doc().Floor().outline.empty());
  EXPECT_NE(Doc().Floor().reason.find(DefaultFloor()), std::string::npos) << Doc().Floor().reason;
  Doc().ChooseFloorFile((m_root / "missing.xsi").string());
  const std::string& reason = Doc().Floor().reason;
  EXPECT_NE(reason.find("missing.xsi"), std::string::npos) << reason;
  // The reasons are joined in the order the floors were tried: the chosen file's first, then "; "
  // and that of the default floor. Checking for the separator together with the second reason pins
  // down that order.
  EXPECT_NE(reason.find("; cannot open " + DefaultFloor()), std::string::npos) << reason;
}

TEST_F(ScenarioDocumentTest, AFloorThatDoesNotLieFlatIsShownWithItsWarning) {
  // In this floor every z is 0, x runs from 0 to 10 and y from 0 to 8. It is odd but readable, so
  // it is shown with extent 10 and a warning, and there is no fallback.
  WriteFile(m_root / "upright.xsi", kUprightFloor);
  Doc().ChooseFloorFile((m_root / "upright.xsi").string());
  const ScenarioDocument::FloorShown& floor = Doc().Floor();
  ASSERT_FALSE(floor.fellBack) << floor.reason;
  EXPECT_EQ(floor.read.extent, 10.0f);
  ASSERT_FALSE(floor.read.warnings.empty());
  EXPECT_NE(floor.read.warnings[0].find("does not lie flat"), std::string::npos) << floor.read.warnings[0];
}

// ---- placing, picking, editing ----

TEST(NearestPlacement, PicksWithinTheToleranceAmongTheKindAsked) {
  // Exit 0 at (10, 0) and group 0 at (10, 1) are one unit apart. A click at z = 0.9 is 0.9 from
  // the exit and 0.1 from the group, so the group wins; at z = 0.5 both are 0.5 away and the exit
  // wins. Halves are exact in floating point, so the ties in the table are real ties.
  Scenario s;
  s.exits = {{10, 0}, {0, 10}};
  s.groups = {{10, 1}, {30, 30}, {31, 30}};
  struct Case {
    const char* name;
    WorldPosition at;
    double tolerance;
    // An empty kind asks for both kinds. The tolerance counts as within reach: at x = 13 the exit
    // at x = 10 is exactly 3 away and is found, at x = 13.5 it is 3.5 away and is not.
    std::optional<PlacementKind> kind;
    std::optional<PlacementRef> expected;
  } cases[] = {
      {"nothing_near", {50, 50}, 5, std::nullopt, std::nullopt},
      {"the_nearest_of_both_kinds", {10, 0.9f}, 5, std::nullopt, PlacementRef{PlacementKind::kGroup, 0}},
      {"only_exits_asked", {10, 0.9f}, 5, PlacementKind::kExit, PlacementRef{PlacementKind::kExit, 0}},
      {"the_nearer_of_two_groups", {30.9f, 30}, 5, PlacementKind::kGroup, PlacementRef{PlacementKind::kGroup, 2}},
      {"a_tie_goes_to_the_exit", {10, 0.5f}, 5, std::nullopt, PlacementRef{PlacementKind::kExit, 0}},
      {"a_tie_between_groups_goes_to_the_earlier",
       {30.5f, 30},
       5,
       std::nullopt,
       PlacementRef{PlacementKind::kGroup, 1}},
      {"on_the_tolerance", {13, 0}, 3, PlacementKind::kExit, PlacementRef{PlacementKind::kExit, 0}},
      {"beyond_the_tolerance", {13.5f, 0}, 3, PlacementKind::kExit, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlacementRef> found = NearestPlacement(s, c.at, c.tolerance, c.kind);
    // ASSERT and not EXPECT: it leaves the test when just one side has a value. After it, skipping
    // the cases where nothing was found is enough to keep c.expected from being read while empty.
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->kind, c.expected->kind);
    EXPECT_EQ(found->index, c.expected->index);
  }
}

// What is drawn of a placement: a group's ring of radius 15 (or its centre), an exit's bar 10 wide.
TEST(PlacementHit, FindsWhatIsDrawnUnderThePointTheKindBeingPlacedFirst) {
  // Distances are taken to the drawing with a tolerance of 2. For group 0 at (0, 30), the point
  // (0, 46.5) is 16.5 from the centre and so 1.5 off the ring, a hit; (0, 48) is 3 off, a miss;
  // (5, 30) is 5 from the centre and 10 from the ring, a miss inside the circle.
  Scenario s;
  // A bar reaches 5 to either side in x. That of the exit at (100, 0) ends at x = 105, so (104, 1)
  // is 1 beside it and hits, while (107.5, 0) is 2.5 past the end and misses with a tolerance of
  // 2.
  s.exits = {{0, 0}, {100, 0}};
  s.groups = {{0, 30}, {40, 30}, {0, 0}};
  struct Case {
    const char* name;
    WorldPosition at;
    // An order of looking, not a filter: with exits preferred a point on a ring still finds the
    // group, and with groups preferred a bar's end still finds the exit. It decides between kinds
    // at (0, 0), where an exit and a group lie on each other.
    PlacementKind prefer;
    std::optional<PlacementRef> expected;
  } cases[] = {
      {"on_a_ring", {15, 30}, PlacementKind::kExit, PlacementRef{PlacementKind::kGroup, 0}},
      {"just_outside_a_ring", {0, 46.5f}, PlacementKind::kGroup, PlacementRef{PlacementKind::kGroup, 0}},
      {"a_groups_centre", {40.5f, 30}, PlacementKind::kGroup, PlacementRef{PlacementKind::kGroup, 1}},
      {"inside_a_ring_off_its_centre", {5, 30}, PlacementKind::kGroup, std::nullopt},
      {"beyond_the_tolerance", {0, 48}, PlacementKind::kGroup, std::nullopt},
      {"on_a_bar_end", {104, 1}, PlacementKind::kGroup, PlacementRef{PlacementKind::kExit, 1}},
      {"beside_a_bar", {107.5f, 0}, PlacementKind::kExit, std::nullopt},
      {"exit_over_group_placing_exits", {0, 0}, PlacementKind::kExit, PlacementRef{PlacementKind::kExit, 0}},
      {"exit_over_group_placing_groups", {0, 0}, PlacementKind::kGroup, PlacementRef{PlacementKind::kGroup, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<PlacementRef> found = PlacementHit(s, c.at, 2.0, c.prefer);
    ASSERT_EQ(found.has_value(), c.expected.has_value());
    if (found) {
      EXPECT_TRUE(*found == *c.expected) << PlacementName(*found);
    }
  }
}

// Click first looks for a hit on a drawing and places something when there is none, so its result
// tells the caller which of the two happened. The kind passed in is the one being placed, and it
// does not keep a placement of the other kind from being selected.
TEST_F(ScenarioDocumentTest, AClickSelectsWhatIsDrawnThereElsePlacesAtTheWorldPoint) {
  // At 0.5 units a pixel the tolerance is 2 units.
  EXPECT_EQ(Doc().Click(PlacementKind::kGroup, {12.5f, -3.25f}, 0.5), ScenarioDocument::ClickResult::kPlaced);
  ASSERT_EQ(Doc().Current().groups.size(), 1u);
  EXPECT_EQ(Doc().Current().groups[0].x, 12.5f);
  EXPECT_EQ(Doc().Current().groups[0].z, -3.25f);
  // Positions are held in world units and told in metres, at 10 units to the metre on the default
  // floor: (12.5, -3.25) becomes (1.25, -0.325).
  EXPECT_EQ(Doc().Status(), "Group 1 placed at (1.25, -0.325) m");
  EXPECT_FALSE(Doc().Selected());

  // On its ring: selected, not stacked; in the other mode too.
  EXPECT_EQ(Doc().Click(PlacementKind::kExit, {27.0f, -3.25f}, 0.5), ScenarioDocument::ClickResult::kSelected);
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma inside PlacementRef{...} would split the macro's argument in two.
  EXPECT_TRUE((Doc().Selected() == PlacementRef{PlacementKind::kGroup, 0}));
  EXPECT_EQ(Doc().Status(), "Group 1 at (1.25, -0.325) m selected");
  EXPECT_TRUE(Doc().Current().exits.empty());
  // Inside the ring, away from what is drawn: a new placement, and the selection ends.
  EXPECT_EQ(Doc().Click(PlacementKind::kExit, {18.0f, -3.25f}, 0.5), ScenarioDocument::ClickResult::kPlaced);
  EXPECT_EQ(Doc().Current().exits.size(), 1u);
  EXPECT_FALSE(Doc().Selected());
}

// The selection walks the rows of the list, exits before groups, whatever order they were placed
// in. Past the last row SelectNext returns false and selects nothing, which ends the loop below;
// from there a step backwards begins at the last row.
TEST_F(ScenarioDocumentTest, TabCyclesTheSelectionAndDeleteMovesItOn) {
  Doc().Place(PlacementKind::kGroup, {1, 1});
  Doc().Place(PlacementKind::kGroup, {2, 2});
  Doc().Place(PlacementKind::kExit, {3, 3});
  std::vector<std::string> seen;
  while (Doc().SelectNext(true)) seen.push_back(PlacementName(*Doc().Selected()));
  EXPECT_EQ(seen, (std::vector<std::string>{"Exit 1", "Group 1", "Group 2"}));
  EXPECT_FALSE(Doc().Selected()) << "past the last one the selection ends";
  ASSERT_TRUE(Doc().SelectNext(false));
  EXPECT_EQ(PlacementName(*Doc().Selected()), "Group 2");

  Doc().Select(PlacementRef{PlacementKind::kGroup, 0});
  // After a removal the selection keeps its row. Taking away Group 1 turns the old Group 2 into
  // index 0, still selected; taking that away leaves no row there, so the selection moves up to
  // the exit; after the exit there is nothing left to select or remove.
  ASSERT_TRUE(Doc().RemoveSelected());
  EXPECT_EQ(Doc().Status(), "Group 1 removed");
  // The group that was second takes the row, and the selection with it.
  EXPECT_TRUE((Doc().Selected() == PlacementRef{PlacementKind::kGroup, 0}));
  EXPECT_EQ(Doc().Current().groups[0].x, 2.0f);
  ASSERT_TRUE(Doc().RemoveSelected());
  EXPECT_TRUE((Doc().Selected() == PlacementRef{PlacementKind::kExit, 0})) << "the last row went: the one before";
  ASSERT_TRUE(Doc().RemoveSelected());
  EXPECT_FALSE(Doc().Selected());
  EXPECT_FALSE(Doc().RemoveSelected());
  // An index past the end is taken as no selection, so a caller holding an outdated reference
  // leaves nothing selected rather than a placement that does not exist.
  Doc().Select(PlacementRef{PlacementKind::kGroup, 3});
  EXPECT_FALSE(Doc().Selected()) << "no such placement";
}

// The placement moves by the distance between the pointer and the point where it was grabbed, so
// it does not jump to the pointer: from (25, 10) to (30, 15) is (5, 5), which takes the group from
// (10, 10) to (15, 15). The stop at (26, 12) leaves no step of its own.
TEST_F(ScenarioDocumentTest, ADragMovesByWhatThePointerMovedAsOneStep) {
  Doc().Place(PlacementKind::kGroup, {10, 10});
  ASSERT_TRUE(Doc().BeginDrag({PlacementKind::kGroup, 0}, {25, 10}));  // grabbed by its ring
  Doc().DragTo({26, 12});
  Doc().DragTo({30, 15});
  EXPECT_TRUE(Doc().Dragging());
  Doc().EndDrag(false);
  EXPECT_FALSE(Doc().Dragging());
  EXPECT_EQ(Doc().Current().groups[0].x, 15.0f);
  EXPECT_EQ(Doc().Current().groups[0].z, 15.0f);
  EXPECT_EQ(Doc().Status(), "Group 1 moved to (1.5, 1.5) m");
  EXPECT_EQ(Doc().UndoLabel(), "Undo move Group 1");
  ASSERT_TRUE(Doc().Undo());
  EXPECT_EQ(Doc().Current().groups[0].x, 10.0f) << "the whole drag is one step";

  // A drag given up leaves the placement where it was and nothing to undo or redo for it.
  ASSERT_TRUE(Doc().BeginDrag({PlacementKind::kGroup, 0}, {10, 10}));
  Doc().DragTo({40, 40});
  Doc().EndDrag(true);
  EXPECT_EQ(Doc().Current().groups[0].x, 10.0f);
  EXPECT_EQ(Doc().UndoLabel(), "Undo place Group 1");
  EXPECT_EQ(Doc().RedoLabel(), "Redo move Group 1") << "the step undone before the drag is still there";
  // There is no exit in this scenario. The refusal tells the caller that no drag is under way, so
  // no DragTo or EndDrag should follow.
  EXPECT_FALSE(Doc().BeginDrag({PlacementKind::kExit, 0}, {0, 0}));
}

// What a press, a right click or a double click is on is the document's hit: a drag is taken up only on
// the selected placement's drawing, a right click selects what it is on or nothing.
TEST_F(ScenarioDocumentTest, ADragStartsOnlyOnTheSelectedPlacementAndARightClickSelectsWhatItIsOn) {
  Doc().Place(PlacementKind::kGroup, {10, 10});
  Doc().Place(PlacementKind::kExit, {60, 0});
  // The point lies on the group's ring, which makes it a hit, but a hit alone starts no drag: the
  // placement must have been selected first. The same point serves for selecting it in the next
  // step.
  EXPECT_FALSE(Doc().BeginDragAt(PlacementKind::kGroup, {25, 10}, 0.5)) << "nothing selected";
  Doc().SelectAt(PlacementKind::kGroup, {25, 10}, 0.5);  // on the group's ring
  ASSERT_TRUE((Doc().Selected() == PlacementRef{PlacementKind::kGroup, 0}));
  EXPECT_FALSE(Doc().BeginDragAt(PlacementKind::kGroup, {60, 0}, 0.5)) << "pressed on another placement";
  // 18 is 8 from the centre and 7 from the ring, both beyond the tolerance of 2. Being selected
  // does not make the whole circle a handle.
  EXPECT_FALSE(Doc().BeginDragAt(PlacementKind::kGroup, {18, 10}, 0.5)) << "inside the ring, on nothing drawn";
  ASSERT_TRUE(Doc().BeginDragAt(PlacementKind::kGroup, {10, 10.5f}, 0.5)) << "its centre";
  // Grabbed at (10, 10.5) and taken to (12, 12.5), the group moves by (2, 2) to (12, 12). The half
  // unit between the pointer and the centre is kept during the drag.
  Doc().DragTo({12, 12.5f});
  Doc().EndDrag(false);
  EXPECT_EQ(Doc().PositionOf({PlacementKind::kGroup, 0})->x, 12.0f);
  EXPECT_EQ(Doc().PositionOf({PlacementKind::kGroup, 0})->z, 12.0f);
  Doc().SelectAt(PlacementKind::kGroup, {-40, -40}, 0.5);
  EXPECT_FALSE(Doc().Selected()) << "a right click on nothing selects nothing";
  // PositionOf gives an empty optional for an index that is not there. The two calls above read
  // through the result unchecked because group 0 is known to exist.
  EXPECT_FALSE(Doc().PositionOf({PlacementKind::kExit, 1}));
}

// Paths as the user gives them: relative ones below the work folder, for floors, scenario files and the
// next work folder alike; the file choosers start where the user was last.
TEST_F(ScenarioDocumentTest, RelativePathsAreTakenBelowTheWorkFolderAndChoosersStartWhereTheUserWas) {
  // With no floor chosen yet the chooser starts in the work folder itself, not in the template
  // folder that holds the default floor, while the path field already shows the default floor's
  // full path.
  EXPECT_EQ(Doc().BrowseStart().directory, m_work.string());
  EXPECT_EQ(Doc().BrowseStart().fileName, "floor.xsi");
  EXPECT_EQ(Doc().SuggestedScenarioPath(), (m_work / "scenario.json").string());
  EXPECT_EQ(Doc().FloorFieldPath(), DefaultFloor());
  WriteFile(m_work / "plans" / "hall.xsi", testing_support::kSquareFloor);
  // The second argument names the drawing the floor was made from and is empty when the user
  // picked a floor file directly. Here it changes just the message: hall.dxf is never put on disk
  // in this test.
  Doc().ChooseBrowsedFloor("plans/hall.xsi", "");
  EXPECT_EQ(Doc().UserFloorPath(), (m_work / "plans" / "hall.xsi").string());
  EXPECT_EQ(Doc().FloorFieldPath(), (m_work / "plans" / "hall.xsi").string());
  EXPECT_EQ(Doc().BrowseStart().directory, (m_work / "plans").string());
  EXPECT_EQ(Doc().BrowseStart().fileName, "hall.xsi");
  EXPECT_EQ(Doc().Status(), "Floor hall.xsi chosen");
  Doc().ChooseBrowsedFloor((m_work / "plans" / "hall.xsi").string(), (m_root / "hall.dxf").string());
  EXPECT_EQ(Doc().Status(), "Floor hall.xsi made from hall.dxf and chosen");

  // A Failure is true when something went wrong, so ASSERT_FALSE(error = ...) demands success and
  // keeps the failure for the message. EXPECT_TRUE with the same form, further down, demands a
  // failure.
  Failure error;
  ASSERT_FALSE(error = Doc().Save("study.json")) << Describe(error);
  EXPECT_EQ(Doc().Path(), (m_work / "study.json").string());
  EXPECT_EQ(Doc().SuggestedScenarioPath(), (m_work / "study.json").string());
  // A new document on the same work folder, so that where its chooser starts can come from nothing
  // but the opened scenario and not from floors chosen earlier.
  ScenarioDocument other(m_place, RefusingFileSystem::Opener(m_refuse), m_launcher);
  ASSERT_FALSE(error = other.Open("study.json")) << Describe(error);
  EXPECT_EQ(other.BrowseStart().directory, (m_work / "plans").string()) << "the floor the scenario names";

  fs::create_directory(m_root / "second");
  testing_support::MakeWorkDir(m_root / "second");
  Doc().ChooseBasic();
  // Taken from the work folder, "../second" leads from work to its neighbour below m_root. Taken
  // from m_root it would lead out of the temporary folder. The folder is then kept in its plain
  // form, without the "..".
  ASSERT_FALSE(error = Doc().ChangeWorkFolder("../second", m_root.string())) << Describe(error);
  EXPECT_EQ(Doc().Place().folder, (m_root / "second").string());
}

// A floor with a plan file beside it is in the metres of its import: what is typed and what is said.
TEST_F(ScenarioDocumentTest, AnImportedFloorIsInTheMetresOfItsImport) {
  // The scale of the floor in force is used in both directions. At 100 units to the metre, (250,
  // 5) is told as (2.5, 0.05) m and a typed 0.06 is stored as 6. At the default 10 the same input
  // would be stored as 0.6.
  WriteFile(m_work / "plans" / "hall.xsi", testing_support::kSquareFloor);
  WriteFile(m_work / "plans" / "hall.plan.json", "{\"units_per_metre\": 100}");
  EXPECT_EQ(Doc().UnitsPerMetre(), kWorldUnitsPerMetre) << "the default floor";
  EXPECT_EQ(Doc().UnitsNote(), "Metres: 10 world units to the metre");
  Doc().ChooseFloorFile("plans/hall.xsi");
  EXPECT_EQ(Doc().UnitsPerMetre(), 100.0);
  EXPECT_EQ(Doc().UnitsNote(), "Metres: 100 world units to the metre, as the floor was imported");
  Doc().Place(PlacementKind::kExit, {250, 5});
  EXPECT_EQ(Doc().Status(), "Exit 1 placed at (2.5, 0.05) m");
  std::string reason;
  ASSERT_TRUE(Doc().SetCoordinate({PlacementKind::kExit, 0}, true, "0.06", &reason)) << reason;
  EXPECT_EQ(Doc().Current().exits[0].x, 6.0f);
  // The edit carries the scale with it, so whoever shows or reads its numbers in metres uses the
  // one the status line uses.
  const std::optional<PlacementEdit> edit = Doc().EditOf({PlacementKind::kExit, 0});
  ASSERT_TRUE(edit.has_value());
  EXPECT_EQ(edit->unitsPerMetre, 100.0);
  // A plan file without a scale leaves the floor at 10 to the metre, and says the import gave no other.
  WriteFile(m_work / "plans" / "hall.plan.json", "{\"labels\": []}");
  // The scale was read with the floor, so the new plan file counts from here. Its message differs
  // from that of the default floor although both scales are 10, which tells the user that an
  // import was found but gave no scale.
  Doc().ReloadFloor();
  EXPECT_EQ(Doc().UnitsPerMetre(), kWorldUnitsPerMetre);
  EXPECT_EQ(Doc().UnitsNote(), "Metres: 10 world units to the metre (the floor's import gave no other)");
}

// The bool picks the axis, true for x and false for z, and the other coordinate is left alone.
// Spaces in front, an exponent and a trailing "m" are accepted, so "-1e0 m" is -1 metre or -10
// units; other words after the number make it an error.
TEST_F(ScenarioDocumentTest, ACoordinateTypedInTheListMovesOneAxisOrSaysWhyNot) {
  Doc().Place(PlacementKind::kExit, {1, 2});
  std::string reason;
  // Metres, at the default floor's 10 world units to the metre.
  ASSERT_TRUE(Doc().SetCoordinate({PlacementKind::kExit, 0}, true, " 1.25", &reason)) << reason;
  EXPECT_EQ(Doc().Current().exits[0].x, 12.5f);
  EXPECT_EQ(Doc().Current().exits[0].z, 2.0f);
  ASSERT_TRUE(Doc().SetCoordinate({PlacementKind::kExit, 0}, false, "-1e0 m", &reason)) << reason;
  EXPECT_EQ(Doc().Current().exits[0].z, -10.0f);
  EXPECT_FALSE(Doc().SetCoordinate({PlacementKind::kExit, 0}, false, "7 people", &reason));
  EXPECT_EQ(reason, "z: \"7 people\" is not a number of metres");
  // 1.25 m is already stored as 12.5. The call returns false as it does for an error, so a caller
  // has to look at reason to tell them apart; the text left there by the failed call above must be
  // cleared for that to work.
  EXPECT_FALSE(Doc().SetCoordinate({PlacementKind::kExit, 0}, true, "1.25", &reason));
  EXPECT_EQ(reason, "") << "no change is no error";
  EXPECT_FALSE(Doc().SetCoordinate({PlacementKind::kGroup, 0}, true, "1", &reason));
  EXPECT_EQ(reason, "there is no Group 1");
  EXPECT_EQ(Doc().Current().exits[0].x, 12.5f);
}

// The new position takes over the slot of the oldest, and the others keep their numbers: the third
// exit becomes Exit 1 and Exit 2 stays at x = 50. It counts as a single step, so one undo would
// bring the old position back.
TEST_F(ScenarioDocumentTest, AFullSetReplacesItsOldestAndSaysSo) {
  Doc().Place(PlacementKind::kExit, {-50, 0});
  Doc().Place(PlacementKind::kExit, {50, 0});
  EXPECT_EQ(Doc().Status(), "Exit 2 placed at (5, 0) m");
  Doc().Place(PlacementKind::kExit, {0, -60});
  EXPECT_EQ(Doc().Status(), "All 2 exits placed: Exit 1, the oldest, moved to (0, -6) m");
  EXPECT_EQ(Doc().UndoLabel(), "Undo place Exit 1 (replacing the oldest)");
  ASSERT_EQ(Doc().Current().exits.size(), 2u);
  EXPECT_EQ(Doc().Current().exits[0].z, -60.0f);
  EXPECT_EQ(Doc().Current().exits[1].x, 50.0f);

  // The cast is required: turning an int into a float inside braces is a narrowing conversion,
  // which does not compile. The loop fills the groups up to the limit, and the next Place is the
  // first that has to replace one.
  for (int i = 0; i < kMaxGroups; ++i) Doc().Place(PlacementKind::kGroup, {static_cast<float>(3 * i), 0});
  Doc().Place(PlacementKind::kGroup, {0, 40});
  EXPECT_EQ(Doc().Status(), "All 40 groups placed: Group 1, the oldest, moved to (0, 4) m");
  EXPECT_EQ(Doc().Current().groups.size(), static_cast<std::size_t>(kMaxGroups));
}

TEST_F(ScenarioDocumentTest, RemoveMoveClearUndoAndRedoSayWhatTheyDid) {
  Doc().Place(PlacementKind::kGroup, {1, 1});
  Doc().Place(PlacementKind::kGroup, {2, 2});
  Doc().Place(PlacementKind::kExit, {3, 3});
  // A copy taken before the four changes below, to be compared with the scenario after four undos.
  const Scenario placed = Doc().Current();

  EXPECT_TRUE(Doc().Remove({PlacementKind::kGroup, 0}));
  EXPECT_EQ(Doc().Status(), "Group 1 removed");
  ASSERT_EQ(Doc().Current().groups.size(), 1u);
  EXPECT_EQ(Doc().Current().groups[0].x, 2.0f);
  // Index 5 is not there, so nothing is removed. This refusal and the two below leave no step in
  // the history, which the list of undo labels further down would otherwise show.
  EXPECT_FALSE(Doc().Remove({PlacementKind::kGroup, 5}));

  EXPECT_TRUE(Doc().Move({PlacementKind::kExit, 0}, {59, 0.1f}));
  // z = 0.1 units is 0.01 m in the message, while the stored value stays exactly the 0.1f that was
  // given. What is told has no effect on what is kept.
  EXPECT_EQ(Doc().Status(), "Exit 1 moved to (5.9, 0.01) m");
  EXPECT_EQ(Doc().Current().exits[0].z, 0.1f);
  EXPECT_FALSE(Doc().Move({PlacementKind::kExit, 1}, {0, 0}));

  EXPECT_TRUE(Doc().Clear(PlacementKind::kGroup));
  EXPECT_EQ(Doc().Status(), "All groups removed");
  EXPECT_FALSE(Doc().Clear(PlacementKind::kGroup));
  EXPECT_TRUE(Doc().Clear(PlacementKind::kExit));
  EXPECT_EQ(Doc().Status(), "All exits removed");

  // Undo and redo say what they took back, as the menus do before.
  for (const char* step : {"clear exits", "clear groups", "move Exit 1", "remove Group 1"}) {
    EXPECT_EQ(Doc().UndoLabel(), std::string("Undo ") + step);
    ASSERT_TRUE(Doc().Undo());
    EXPECT_EQ(Doc().Status(), std::string("Undo: ") + step);
  }
  EXPECT_TRUE(Doc().Current() == placed);
  for (const char* step : {"place Exit 1", "place Group 2", "place Group 1"}) {
    ASSERT_TRUE(Doc().Undo());
    EXPECT_EQ(Doc().Status(), std::string("Undo: ") + step);
  }
  EXPECT_FALSE(Doc().Undo());
  EXPECT_EQ(Doc().Status(), "Nothing to undo");
  EXPECT_EQ(Doc().UndoLabel(), "Undo");
  // With the steps taken back the scenario equals the one it started from, so it counts as
  // unmodified although there are steps to redo.
  EXPECT_FALSE(Doc().Modified());
  EXPECT_EQ(Doc().RedoLabel(), "Redo place Group 1");
  EXPECT_TRUE(Doc().Redo());
  EXPECT_EQ(Doc().Status(), "Redo: place Group 1");
  EXPECT_EQ(Doc().Current().groups.size(), 1u);
}

TEST_F(ScenarioDocumentTest, CountsAreHeldInRangeAndUndoneAsEdits) {
  // The value is brought into range before it is compared with the present one. 150 becomes 99 and
  // is a change; 120 becomes 99 as well, which is none, so it returns false and adds no step. The
  // label names the 99 that was set, not the 150 that was asked for.
  EXPECT_TRUE(Doc().SetCount(CountField::kAdults, 150));
  EXPECT_EQ(Doc().Current().adults, kMaxCount);
  EXPECT_EQ(Doc().UndoLabel(), "Undo set adults to 99");
  EXPECT_TRUE(Doc().Modified());
  EXPECT_FALSE(Doc().SetCount(CountField::kAdults, 120)) << "held at 99 already: no change";
  EXPECT_TRUE(Doc().SetCount(CountField::kPairs, -3));
  EXPECT_EQ(Doc().Current().pairs, kMinCount);
  // Two undos suffice because two of the three calls changed something. A step left by the refused
  // one would leave pairs or adults changed here.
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
  // Numbers with no exact binary form, so reading them back bit for bit works only if the file
  // holds enough digits.
  Doc().Place(PlacementKind::kExit, {12.3f, -40.5f});
  Doc().Place(PlacementKind::kGroup, {0.1f, 1e-3f});
  const Scenario made = Doc().Current();

  const std::string file = (m_root / "scenarios" / "study.json").string();
  // The folder has to be there before Save, which does not make the folders above a scenario file.
  fs::create_directory(m_root / "scenarios");
  Failure error;
  ASSERT_FALSE(error = Doc().Save(file)) << Describe(error);
  EXPECT_EQ(Doc().Path(), file);
  EXPECT_EQ(Doc().Status(), "Saved to " + file);
  EXPECT_FALSE(Doc().Modified());
  std::unique_ptr<FileSystem> root = RealFileSystemAt(m_root.string());
  const ScenarioRead read = ReadScenarioFile(*root, file);
  ASSERT_FALSE(read.failure) << Describe(read.failure);
  // From root/scenarios the floor in root/floors is one level up, hence "../floors/square.xsi".
  // Only the file holds the relative form: in the document the path is absolute before saving and
  // after opening, as the comparison with made shows.
  EXPECT_EQ(read.scenario.floor, "../floors/square.xsi");

  // A second document opens it as it was made: counts, floor, placements bit for bit.
  ScenarioDocument other(m_place, OpenFileSystem, m_launcher);
  ASSERT_FALSE(error = other.Open(file)) << Describe(error);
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
  ASSERT_FALSE(error = other.Save(file)) << Describe(error);
  EXPECT_EQ(ReadFile(file), before);
}

TEST_F(ScenarioDocumentTest, AFileWithoutAFloorOpensWithTheDefaultFloor) {
  // A floor is chosen first, so that opening a file that names none has something to reset.
  // Keeping the old choice would show the new scenario on the previous scenario's floor.
  Doc().ChooseFloorFile(Square());
  const fs::path file = m_root / "plain.json";
  WriteFile(file, R"({"pairs": 2, "groups": [[1, 2]]})");
  Failure error;
  ASSERT_FALSE(error = Doc().Open(file.string())) << Describe(error);
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_TRUE(Doc().Floor().isDefault);
  EXPECT_EQ(Doc().Current().pairs, 2);
  // A count the file leaves out is 0, not the starting count of a new scenario.
  EXPECT_EQ(Doc().Current().adults, 0);
}

struct BadFileCase {
  const char* name;
  const char* text;  // nullptr: no file at all
  const char* says;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadScenarioFile : public ScenarioDocumentTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadScenarioFile, GetsTheReadersMessageAndChangesNothing) {
  // Counts, placements and floor are all changed before the attempt, so an opening that fails
  // halfway and leaves some of its work behind would show up in the comparison with before.
  Doc().SetCount(CountField::kAdults, 8);
  Doc().Place(PlacementKind::kGroup, {5, 5});
  Doc().ChooseFloorFile(Square());
  const Scenario before = Doc().Current();
  const fs::path file = m_root / (std::string(GetParam().name) + ".json");
  if (GetParam().text != nullptr) WriteFile(file, GetParam().text);

  Failure error;
  EXPECT_TRUE(error = Doc().Open(file.string()));
  // The message egressa-batch gives for the same file.
  std::unique_ptr<FileSystem> root = RealFileSystemAt(m_root.string());
  // The same file goes through the reader directly and the full messages are compared, so the
  // document may not reword them. The check after it makes sure that the shared message is the
  // expected one.
  EXPECT_EQ(Describe(error), Describe(OpenScenarioFile(*root, file.string()).failure));
  EXPECT_NE(Describe(error).find(InSystemWords(GetParam().says)), std::string::npos) << Describe(error);
  EXPECT_TRUE(Doc().Current() == before);
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_TRUE(Doc().Path().empty());
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().Edited().CanUndo());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadScenarioFile,
                         ::testing::Values(BadFileCase{"out_of_range", R"({"adults": 120})",
                                                       "field \"adults\": 120 is out of range 0 to 99"},
                                           BadFileCase{"broken_json", "{\"pairs\": 5,\n}",
                                                       "invalid JSON at line 2, column 1"},
                                           BadFileCase{"floor_missing", R"({"floor": "nowhere.xsi", "pairs": 1})",
                                                       "floor plan: cannot open "},
                                           BadFileCase{"no_file", nullptr, "No such file or directory"}),
                         testing_support::CaseName());

TEST_F(ScenarioDocumentTest, AFailedSaveSaysWhyAndTheScenarioStaysChanged) {
  Doc().Place(PlacementKind::kGroup, {5, 5});
  const std::string file = (m_root / "missing" / "s.json").string();
  Failure error;
  EXPECT_TRUE(error = Doc().Save(file));
  // rfind with a start position of 0 can match at the very beginning and nowhere else, so a result
  // of 0 means "starts with". Other tests here use the same form.
  EXPECT_EQ(Describe(error).rfind("cannot write scenario file " + file, 0), 0u) << Describe(error);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().Path().empty());
}

TEST_F(ScenarioDocumentTest, AReadOnlyFileIsLeftAsItIsAndTheErrorSaysSaveUnderAnotherName) {
  const fs::path file = m_root / "locked.json";
  testing_support::WriteFile(file, "{}\r\n");
  // The write permission is taken from owner, group and others, which makes the file read-only
  // under Windows as under POSIX systems.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Doc().Place(PlacementKind::kGroup, {5, 5});
  Failure error;
  EXPECT_TRUE(error = Doc().Save(file.string()));
  EXPECT_EQ(error.code, FailureCode::kReadOnly);
  EXPECT_EQ(Describe(error),
            "cannot write scenario file " + file.string() +
                ": the file is read-only; it was left as it is. Save the scenario under another name.");
  EXPECT_EQ(testing_support::ReadFile(file), "{}\r\n");
  EXPECT_TRUE(Doc().Modified());
  // Given back at the end because a read-only file can stand in the way of deleting the temporary
  // folder on some systems.
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
}

#ifndef _WIN32
// Ctrl+S on a scenario opened through a folder that is the user's own link saves it there again,
// keeping the permissions the owner gave the file.
TEST_F(ScenarioDocumentTest, SavingAgainThroughAFolderLinkKeepsTheFilesPermissions) {
  fs::create_directory(m_root / "studies");
  fs::create_directory_symlink(m_root / "studies", m_root / "current");
  const std::string file = (m_root / "current" / "s.json").string();
  Failure error;
  ASSERT_FALSE(error = Doc().Save(file)) << Describe(error);
  // Set through the real path after the first save, so the file now differs from what a newly made
  // file would get by default. If the next save put a new file in its place without carrying this
  // over, the comparison below would fail.
  fs::permissions(m_root / "studies" / "s.json", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_FALSE(error = Doc().Open(file)) << Describe(error);
  Doc().Place(PlacementKind::kGroup, {5, 5});
  ASSERT_FALSE(error = Doc().Save(Doc().Path())) << Describe(error);
  // The mask leaves the read, write and execute bits of owner, group and others, so special bits
  // such as set-group-id cannot disturb the comparison.
  EXPECT_EQ(fs::status(m_root / "studies" / "s.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(Doc().Modified());
}
#endif

// ---- what the simulator will get ----

TEST_F(ScenarioDocumentTest, ThePictureSummaryAndWarningsFollowTheScenario) {
  // A pair counts as two people: with the starting five of each kind that is 2 * 5 + 5 + 5 = 20.
  // No exits are placed, so two default exits stand in.
  EXPECT_EQ(SummaryLine(Doc().Summary()),
            "people 20, clusters 0, non-clustered 20, exits 0, default exits 2, groups 0");
  Doc().Place(PlacementKind::kGroup, {0, 0});
  Doc().Place(PlacementKind::kGroup, {500, 0});  // far beyond the walls
  Doc().Place(PlacementKind::kGroup, {10, 10});
  Doc().Place(PlacementKind::kExit, {0, 60});
  // Groups are filled in tens in the order they were placed: 20 people fill the first two and
  // leave the third with nobody. The one placed exit takes the place of one default exit, so the
  // other default remains.
  EXPECT_EQ(SummaryLine(Doc().Summary()), "people 20, clusters 2, non-clustered 0, exits 1, default exits 1, groups 3");
  const ScenePicture picture = Doc().Picture();
  EXPECT_EQ(picture.groups.size(), 3u);
  EXPECT_EQ(picture.groupsWithPeople, 2);
  EXPECT_FALSE(picture.exits[0].isDefault);
  EXPECT_TRUE(picture.exits[1].isDefault);
  EXPECT_FALSE(picture.hasScatter);

  // The checks a command asks about before writing (Checks.h), for the scenario as it stands: the
  // group beyond the walls, then also the people no group takes.
  auto said = [this](const std::string& start) {
    for (const std::string& w : WarningsAsked()) {
      if (w.rfind(start, 0) == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(said("Group 2 at (50, 0) m"));
  EXPECT_FALSE(said("Group 1 at"));
  // In the script's square the people no group takes may stand off the floor, and are named.
  Doc().SetScatter(Scatter::kSquare);
  // Still 20 people, all of them in groups, so the square alone gives no warning. With 9 adults
  // there are 10 + 9 + 5 = 24; the four beyond two full tens do not fill the third group and are
  // left over.
  EXPECT_FALSE(said("4 people are in no placed group"));
  Doc().SetCount(CountField::kAdults, 9);
  EXPECT_TRUE(said("4 people are in no placed group"));
}

// A new scenario scatters the people no group takes on the floor from a fresh seed; the scatter
// and the seed are edits like any other (undone, marked unsaved, saved and read back).
TEST_F(ScenarioDocumentTest, ScatterAndSeedAreEditsAndANewScenarioDrawsAFreshSeed) {
  // Used up from the front: New takes the first 7, NewSeed passes over the second and takes 41,
  // and the last New takes 3. The list has to be as long as the draws made, since front() of an
  // empty vector is undefined.
  std::vector<uint32_t> seeds = {7, 7, 41, 3};  // the second draw repeats the seed in force
  // Captures the local list by reference, while the document lives on in the fixture after the
  // test body. The source may therefore not be called once the body has ended.
  Doc().UseSeedSource([&seeds] {
    const uint32_t next = seeds.front();
    seeds.erase(seeds.begin());
    return next;
  });
  Doc().New();
  EXPECT_EQ(Doc().Current().scatter, Scatter::kFloor);
  EXPECT_EQ(Doc().Current().seed, 7u);
  EXPECT_FALSE(Doc().Modified());

  EXPECT_TRUE(Doc().NewSeed());  // 7 again is passed over: a new seed must differ
  EXPECT_EQ(Doc().Current().seed, 41u);
  EXPECT_TRUE(Doc().Modified());
  EXPECT_TRUE(Doc().SetSeed(1));
  // Calls with typing set are joined into one step until EndEdit closes it. After the scatter is
  // taken back, one undo leads from 123 to 1 and does not stop at 12; the redo brings 123 back,
  // which is the seed the file gets.
  EXPECT_TRUE(Doc().SetSeed(12, /*typing=*/true));
  EXPECT_TRUE(Doc().SetSeed(123, /*typing=*/true));  // one typed edit, one step
  Doc().EndEdit();
  EXPECT_TRUE(Doc().SetScatter(Scatter::kSquare));
  EXPECT_FALSE(Doc().SetScatter(Scatter::kSquare));
  EXPECT_EQ(Doc().UndoLabel(), "Undo scatter in the square");
  ASSERT_TRUE(Doc().Undo());
  EXPECT_EQ(Doc().Current().scatter, Scatter::kFloor);
  ASSERT_TRUE(Doc().Undo());
  EXPECT_EQ(Doc().Current().seed, 1u);
  ASSERT_TRUE(Doc().Redo());

  // The people no group takes are drawn where they will stand, and saved with their seed.
  Doc().SetCount(CountField::kAdults, 9);
  EXPECT_FALSE(Doc().Picture().scattered.empty());
  const std::string file = (m_root / "seeded.json").string();
  Failure error;
  ASSERT_FALSE(error = Doc().Save(file)) << Describe(error);
  // The search text contains the line end, so it also pins down that scenario files are written
  // with CR LF.
  EXPECT_NE(ReadFile(file).find("\"scatter\": \"floor\",\r\n  \"seed\": 123,"), std::string::npos) << ReadFile(file);
  Doc().New();
  EXPECT_EQ(Doc().Current().seed, 3u);
  ASSERT_FALSE(error = Doc().Open(file)) << Describe(error);
  EXPECT_EQ(Doc().Current().seed, 123u);
  EXPECT_EQ(Doc().Current().scatter, Scatter::kFloor);
}

// For every example, opened and run with the command of its recording, the project is the one
// egressa-batch writes: the file's scenario, as opened, handed to the same command procedure.
TEST_F(ScenarioDocumentTest, EveryExampleOpenedWritesTheProjectEgressaBatchWrites) {
  std::vector<fs::path> examples;
  for (const auto& entry : fs::directory_iterator(testing_support::SourceDir() / "examples")) {
    if (entry.path().extension() == ".json") examples.push_back(entry.path());
  }
  // Without this check a wrong or empty example folder would let the test pass with nothing
  // compared.
  ASSERT_FALSE(examples.empty());
  const fs::path batch = m_root / "batch";
  testing_support::MakeWorkDir(batch);
  // A second work folder with templates of its own, so the two projects are written side by side
  // and neither run can overwrite the other's.
  WorkPlace batchPlace{batch.string(), (batch / "unchanged").string(), false, ""};
  for (const fs::path& example : examples) {
    SCOPED_TRACE(example.filename().string());
    // Both project folders go before each example. A file left by an earlier one could otherwise
    // hide that the present run failed to write it.
    fs::remove_all(m_work / "bProj");
    fs::remove_all(batch / "bProj");
    std::unique_ptr<FileSystem> batchFolder = RealFileSystemAt(batch.string());
    const OpenedScenario opened = OpenScenarioFile(*batchFolder, example.string());
    ASSERT_FALSE(opened.failure) << Describe(opened.failure);
    RecordingLauncher unused;
    // Here the run stops after writing, so the launcher passed in is not needed. The document's
    // Run further down goes on to start the simulator, which the count at the end of the test
    // relies on.
    ASSERT_TRUE(RunScenarioCommand(opened.scenario, opened.scenario.recording, batchPlace, *batchFolder, unused,
                                   AfterWriting::kStop)
                    .ProjectWritten());

    ScenarioDocument doc(m_place, OpenFileSystem, m_launcher);
    Failure error;
    ASSERT_FALSE(error = doc.Open(example.string())) << Describe(error);
    const CommandOutcome outcome = doc.Run(opened.scenario.recording);
    ASSERT_TRUE(outcome.ProjectWritten()) << doc.Explain(outcome).text;
    EXPECT_TRUE(doc.Explain(outcome).text.empty()) << doc.Explain(outcome).text;
    const auto expected = testing_support::TreeSnapshot(batch / "bProj");
    // Two empty snapshots would be equal, so the expected tree must hold something before the
    // comparison means anything.
    EXPECT_FALSE(expected.empty());
    EXPECT_TRUE(testing_support::TreeSnapshot(m_work / "bProj") == expected)
        << testing_support::TreeDifference(expected, testing_support::TreeSnapshot(m_work / "bProj"));
  }
  // One start for each example, each with the work folder as its argument. The starts gather in
  // the fixture's launcher although each example has a document of its own.
  EXPECT_EQ(m_launcher.starts, std::vector<std::string>(examples.size(), m_work.string()));
}

// Each action reads its floor once: opening a scenario file reads its floor to check it and shows what it read; a
// command reads it again (it may have changed since) and checks, measures and writes those bytes.
TEST_F(ScenarioDocumentTest, EachActionReadsItsFloorOnce) {
  // Passes everything on to the real file system and counts the times a file named hall.xsi is
  // opened for reading. It counts before passing the call on, so an attempt that fails would count
  // too.
  struct Counting : ForwardingFileSystem {
    Counting(std::unique_ptr<FileSystem> inner, std::shared_ptr<int> opened)
        : ForwardingFileSystem(std::move(inner)), count(std::move(opened)) {}
    // Default arguments go by the static type of the object and are not inherited by an override,
    // so the default is written out again here.
    std::error_code OpenForReading(const std::string& path, std::unique_ptr<ReadableFile>* file,
                                   LinkPolicy links = LinkPolicy::kFollow) override {
      if (paths::FileName(path) == "hall.xsi") ++*count;
      return ForwardingFileSystem::OpenForReading(path, file, links);
    }
    std::shared_ptr<int> count;
  };
  // Shared because the opener may be called more than once, with a new Counting each time. They
  // all add to this one number, which the test can still read after they are gone.
  auto opened = std::make_shared<int>(0);
  ScenarioDocument doc(m_place,
                       WrappingOpener([opened](std::unique_ptr<FileSystem> real) -> std::unique_ptr<FileSystem> {
                         return std::make_unique<Counting>(std::move(real), opened);
                       }),
                       m_launcher);
  WriteFile(m_root / "hall.xsi", testing_support::kSquareFloor);
  WriteFile(m_root / "s.json", R"({"pairs": 1, "floor": "hall.xsi", "groups": [[0, 0]]})");
  Failure error;
  ASSERT_FALSE(error = doc.Open((m_root / "s.json").string())) << Describe(error);
  EXPECT_EQ(*opened, 1) << "opened";
  EXPECT_EQ(doc.Floor().read.extent, 8.0f);
  ASSERT_TRUE(doc.Run(Recording::kNone).ProjectWritten());
  EXPECT_EQ(*opened, 2) << "and run";
}

TEST_F(ScenarioDocumentTest, AProjectThatCannotBeWrittenStartsNothingAndCanBeWrittenOnceMended) {
  Doc().SetCount(CountField::kPairs, 9);
  *m_refuse = "Piccolo";
  // The refusal covers one part of the project, and that is enough for the run to count as failed
  // and for the simulator not to be started.
  CommandOutcome outcome = Doc().Run(Recording::kAVI);
  EXPECT_EQ(outcome.status, CommandStatus::kWriteFailed);
  EXPECT_NE(Doc().Explain(outcome).details.find("Piccolo: Permission denied"), std::string::npos)
      << Doc().Explain(outcome).details;
  EXPECT_TRUE(m_launcher.starts.empty());
  EXPECT_EQ(Doc().Current().pairs, 9) << "nothing the user set is lost";

  // The same document runs again without being opened or set up anew, which shows that the failed
  // attempt left nothing behind that blocks the next one.
  m_refuse->clear();
  outcome = Doc().Run(Recording::kAVI);
  EXPECT_TRUE(outcome.ProjectWritten()) << Doc().Explain(outcome).text;
  EXPECT_EQ(m_launcher.starts.size(), 1u);
}

TEST_F(ScenarioDocumentTest, MissingTemplatesRefuseTheCommandBeforeAnythingIsWritten) {
  // Makes the document while the templates are still complete. The file removed on the next line
  // can thus be noticed only if Run looks at the templates again itself.
  Doc();
  fs::remove(m_work / "unchanged" / "rtk.pc");
  CommandOutcome outcome = Doc().Run(Recording::kXSI);
  EXPECT_EQ(outcome.status, CommandStatus::kTemplatesMissing);
  EXPECT_NE(Doc().Explain(outcome).text.find("lacks rtk.pc"), std::string::npos) << Doc().Explain(outcome).text;
  EXPECT_FALSE(fs::exists(m_work / "bProj"));
  EXPECT_TRUE(m_launcher.starts.empty());
}

// ---- the document's state ----

TEST_F(ScenarioDocumentTest, AFloorChoiceIsAnUndoableChangeOfTheDocument) {
  const std::string square = Square();
  EXPECT_EQ(Doc().DisplayName(), "untitled");
  ASSERT_TRUE(Doc().ChooseFloorFile(square));
  EXPECT_TRUE(Doc().Modified());
  EXPECT_EQ(Doc().UndoLabel(), "Undo choose floor square.xsi");
  ASSERT_TRUE(Doc().ChooseBasic());
  EXPECT_EQ(Doc().UndoLabel(), "Undo choose the Basic floor");
  // Two steps lie in the history, yet the document is unmodified: what counts is whether the state
  // equals the one it started with, not how many edits were made.
  EXPECT_FALSE(Doc().Modified()) << "back on the floor it started with";

  ASSERT_TRUE(Doc().Undo());
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kUserSelected);
  EXPECT_EQ(Doc().Floor().path, square) << "undo shows the floor it brings back";
  EXPECT_EQ(Doc().Floor().read.extent, 8.0f);
  ASSERT_TRUE(Doc().Undo());
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_EQ(Doc().Floor().read.extent, 65.0f);
  ASSERT_TRUE(Doc().Redo());
  EXPECT_EQ(Doc().Floor().path, square);
}

TEST_F(ScenarioDocumentTest, NewStartsAFreshUntitledScenario) {
  Doc().ChooseFloorFile(Square());
  Doc().Place(PlacementKind::kGroup, {1, 1});
  Doc().SetCount(CountField::kPairs, 9);
  Failure error;
  // Saved first, so that New has a file name, a history, a user floor and placements to drop. The
  // checks below go through them one by one.
  ASSERT_FALSE(error = Doc().Save((m_root / "s.json").string())) << Describe(error);
  EXPECT_EQ(Doc().DisplayName(), "s.json");
  Doc().New();
  EXPECT_EQ(Doc().DisplayName(), "untitled");
  EXPECT_TRUE(Doc().Path().empty());
  EXPECT_EQ(Doc().Choice(), ScenarioDocument::FloorChoice::kBasic);
  EXPECT_TRUE(Doc().UserFloorPath().empty());
  EXPECT_EQ(Doc().Current().pairs, kStartingCount);
  EXPECT_TRUE(Doc().Current().groups.empty());
  EXPECT_FALSE(Doc().Modified());
  EXPECT_FALSE(Doc().Edited().CanUndo());
}

TEST_F(ScenarioDocumentTest, RecentFilesAreKeptNewestFirstInTheSettingsFolder) {
  const std::string settings = (m_root / "config" / "egressa").string();
  // The folder above exists and the settings folder itself does not, so the first save has to make
  // it. The fresh account further down lacks both levels.
  fs::create_directory(m_root / "config");
  Doc().UseSettingsFolder(settings);
  EXPECT_TRUE(Doc().RecentFiles().empty());
  Failure error;
  std::vector<std::string> saved;
  for (int i = 0; i < 10; ++i) {
    saved.push_back((m_root / ("s" + std::to_string(i) + ".json")).string());
    ASSERT_FALSE(error = Doc().Save(saved.back())) << Describe(error);
  }
  // Opening moves s3 to the front without listing it twice. The order by use is then 3, 9, 8, 7,
  // 6, 5, 4, 2, 1, 0, and the limit of 8 cuts off the last two.
  ASSERT_FALSE(error = Doc().Open(saved[3])) << Describe(error);
  const std::vector<std::string> expected = {saved[3], saved[9], saved[8], saved[7],
                                             saved[6], saved[5], saved[4], saved[2]};
  EXPECT_EQ(Doc().RecentFiles(), expected) << "each once, at most 8";

  // Another document (the next run) finds the same list.
  ScenarioDocument next(m_place, OpenFileSystem, m_launcher);
  next.UseSettingsFolder(settings);
  EXPECT_EQ(next.RecentFiles(), expected);

  // A fresh account: the configuration folder and the one above it are made.
  const std::string fresh = (m_root / "home" / ".config" / "egressa").string();
  ScenarioDocument first(m_place, OpenFileSystem, m_launcher);
  first.UseSettingsFolder(fresh);
  ASSERT_FALSE(error = first.Save(saved[0])) << Describe(error);
  EXPECT_EQ(first.Status(), "Saved to " + saved[0]);
  ScenarioDocument again(m_place, OpenFileSystem, m_launcher);
  again.UseSettingsFolder(fresh);
  EXPECT_EQ(again.RecentFiles(), (std::vector<std::string>{saved[0]}));

  // A list that cannot be kept lasts for this run, and the status line says why.
  testing_support::WriteFile(m_root / "blocked", "a file where the folder belongs");
  const std::string blocked = (m_root / "blocked" / "egressa").string();
  ScenarioDocument forgetful(m_place, OpenFileSystem, m_launcher);
  forgetful.UseSettingsFolder(blocked);
  ASSERT_FALSE(error = forgetful.Save(saved[0])) << Describe(error);
  EXPECT_EQ(forgetful.RecentFiles(), (std::vector<std::string>{saved[0]})) << "kept for this run all the same";
  EXPECT_EQ(
      forgetful.Status().rfind("Saved to " + saved[0] + " (the list of recent files could not be kept: cannot ", 0), 0u)
      << forgetful.Status();
  EXPECT_NE(forgetful.Status().find((m_root / "blocked").string()), std::string::npos) << forgetful.Status();
}

TEST_F(ScenarioDocumentTest, TheListShowsEachPlacementWithThePeopleItGets) {
  // 2 * 5 + 3 + 2 = 15. One full ten goes to the first group and the remaining five do not make up
  // a second, so Group 2 is shown with 0.
  Doc().SetCount(CountField::kPairs, 5);
  Doc().SetCount(CountField::kAdults, 3);
  Doc().SetCount(CountField::kChildren, 2);  // 15 people: one group of ten, five scattered
  Doc().Place(PlacementKind::kGroup, {1, 2});
  Doc().Place(PlacementKind::kExit, {3, 4});
  Doc().Place(PlacementKind::kGroup, {5, 6});
  const std::vector<PlacementRow> rows = Doc().Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].name, "Exit 1");
  // -1 marks a row to which the number of people does not apply. A group that gets nobody has 0,
  // and the two must stay distinct.
  EXPECT_EQ(rows[0].people, -1);
  EXPECT_EQ(rows[1].name, "Group 1");
  EXPECT_EQ(rows[1].at.z, 2.0f);
  EXPECT_EQ(rows[1].people, 10);
  EXPECT_EQ(rows[2].name, "Group 2");
  EXPECT_EQ(rows[2].people, 0);
}

// ---- framing and notes ----

std::vector<FloorVertex> Corner(float width, float depth) {
  // A level rectangle with one corner at the origin: width runs along x, depth along z.
  return {{0, 0, 0}, {width, 0, 0}, {width, 0, depth}, {0, 0, depth}};
}

// The frame is the smallest rectangle around all that counts, widened on each side by a twentieth
// of its longer side. For the floor of 40 by 30 that is 2, giving -2 to 42 and -2 to 32; the
// exits' bars, 5 to either side, lie within the floor and add nothing.
TEST(FrameOf, FramesTheFloorAndWhatTheScenarioUsesWithAMargin) {
  ScenePicture none;  // two placed exits on the floor, nobody scattered
  none.exits = {SceneExit{{10, 0}, false}, SceneExit{{30, 30}, false}};
  struct Case {
    const char* name;
    std::vector<FloorVertex> floor;
    ScenePicture picture;
    WorldRect expected;
  } cases[] = {
      {"a_floor_in_the_corner", Corner(40, 30), none, {-2, 42, -2, 32}},
      {"with_default_exits", Corner(40, 30), PictureOf(Scenario{}), {-11.5, 46.5, -71.5, 71.5}},
      {"with_scattered_people",
       Corner(40, 30),
       [&] {
         ScenePicture p = none;
         p.hasScatter = true;
         p.scatter = WorldRect{-60, 60, -60, 60};
         return p;
       }(),
       {-66, 66, -66, 66}},
      {"a_group_beyond_the_floor",
       Corner(40, 30),
       [&] {
         ScenePicture p = none;
         // The ring counts with its radius of 15, not just its centre: the group at x = 80 reaches
         // 95. The longer side is then 95 and the margin 4.75, so the frame runs from -4.75 to
         // 99.75.
         p.groups = {{80, 15}};
         return p;
       }(),
       {-4.75, 99.75, -4.75, 34.75}},
      {"no_floor", {}, PictureOf(Scenario{}), {-11.5, 11.5, -71.5, 71.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WorldRect r = FrameOf(c.floor, c.picture, 8.0f);
    EXPECT_DOUBLE_EQ(r.left, c.expected.left);
    EXPECT_DOUBLE_EQ(r.right, c.expected.right);
    EXPECT_DOUBLE_EQ(r.top, c.expected.top);
    EXPECT_DOUBLE_EQ(r.bottom, c.expected.bottom);
  }
}

TEST_F(ScenarioDocumentTest, TheNoteSaysWhyAFloorIsNotShownAndWhatItWarnsOf) {
  EXPECT_EQ(Doc().Note().text, "");
  WriteFile(m_root / "text.xsi", "just some text\n");
  Doc().ChooseFloorFile((m_root / "text.xsi").string());
  // Copied, and fetched anew after each choice of floor below, since a note describes the floor in
  // force when it was asked for.
  ScenarioDocument::FloorNote note = Doc().Note();
  EXPECT_TRUE(note.problem);
  EXPECT_EQ(note.text.rfind("No floor mesh found in the chosen file, so the default floor is shown", 0), 0u)
      << note.text;
  EXPECT_NE(note.text.find("three TABs and \"SI_Mesh MSH-\""), std::string::npos) << note.text;
  EXPECT_NE(note.text.find("SI_Mesh whose shape has a vertex"), std::string::npos) << note.text;

  Doc().ChooseFloorFile((m_root / "missing.xsi").string());
  note = Doc().Note();
  EXPECT_EQ(note.text.rfind("The chosen floor plan cannot be read", 0), 0u) << note.text;
  EXPECT_NE(note.text.find(MissingFileReason()), std::string::npos) << note.text;

  // 40000 mm are 40 m, or 400 world units at 10 to the metre, which is 40000 scaled by 0.01. The
  // floor is usable once scaled, so the note warns but does not report a problem.
  WriteFile(m_root / "mm.xsi", testing_support::FloorText({"0,0,0,", "40000,0,0,", "40000,0,30000,", "0,0,30000,"}));
  Doc().ChooseFloorFile((m_root / "mm.xsi").string());
  note = Doc().Note();
  EXPECT_FALSE(note.problem);
  EXPECT_EQ(note.text, "Floor shown. " + FloorScaleWarning(Doc().Floor().outline));
  EXPECT_NE(note.text.find("looks drawn in millimetres; scaled by 0.01"), std::string::npos) << note.text;

  WriteFile(m_root / "upright.xsi", kUprightFloor);
  Doc().ChooseFloorFile((m_root / "upright.xsi").string());
  EXPECT_NE(Doc().Note().text.find("does not lie flat"), std::string::npos) << Doc().Note().text;
}

// ---- the work place ----

// Templates copied into a work folder that was using the installed ones count when the dialog looks again (it is
// active again): the work folder's own come first, with its own default floor.
TEST_F(ScenarioDocumentTest, TemplatesCopiedInWhileItRunsAreTheWorkFoldersFromThen) {
  const fs::path folder = m_root / "study";
  fs::create_directory(folder);
  const std::string installed = (m_work / "unchanged").string();
  // The third field says that the templates are the installed ones and not the work folder's own.
  // That is what makes RecheckTemplates look for a folder named unchanged appearing here.
  ScenarioDocument doc(WorkPlace{folder.string(), installed, true, ""}, OpenFileSystem, m_launcher);
  EXPECT_TRUE(doc.CanRun());
  EXPECT_FALSE(doc.RecheckTemplates()) << "nothing changed yet";
  EXPECT_EQ(doc.Floor().read.extent, 65.0f);

  fs::copy(m_work / "unchanged", folder / "unchanged", fs::copy_options::recursive);
  // The copy gets a different default floor, with extent 30 in place of 65, so the checks below
  // can tell whose templates are in use.
  WriteFile(folder / "unchanged" / "floor.xsi",
            testing_support::FloorText({"-30,0,-2,", "30,0,-2,", "30,0,2,", "-30,0,2,"}));
  EXPECT_TRUE(doc.RecheckTemplates());
  EXPECT_EQ(doc.Place().templates, (folder / "unchanged").string());
  EXPECT_FALSE(doc.Place().installedTemplates);
  // The floor is read again after Place() has moved to the new templates, as the default floor's
  // path depends on them.
  doc.ReloadFloor();
  EXPECT_EQ(doc.Floor().path, (folder / "unchanged" / "floor.xsi").string());
  EXPECT_EQ(doc.Floor().read.extent, 30.0f);
  EXPECT_TRUE(doc.CanRun());
  const CommandOutcome outcome = doc.Run(Recording::kNone);
  ASSERT_TRUE(outcome.ProjectWritten());
  // The written project must contain the new default floor byte for byte, so the run too has gone
  // over to the work folder's own templates and not just the display.
  EXPECT_EQ(ReadFile(folder / "bProj" / "Content" / "Actors" / "Floor" / "Floor.xsi"),
            ReadFile(folder / "unchanged" / "floor.xsi"));
  EXPECT_FALSE(doc.RecheckTemplates()) << "and it stays so";
}

TEST_F(ScenarioDocumentTest, WithoutTemplatesNothingCanRunUntilAWorkFolderWithThemIsChosen) {
  const fs::path empty = m_root / "empty";
  fs::create_directory(empty);
  ScenarioDocument doc(WorkPlace{empty.string(), (empty / "unchanged").string(), false, ""}, OpenFileSystem,
                       m_launcher);
  doc.Place(PlacementKind::kGroup, {1, 1});
  EXPECT_FALSE(doc.CanRun());
  EXPECT_EQ(doc.WorkNote(), "No templates here: the template folder " + (empty / "unchanged").string() +
                                " is missing. Choose a work folder that holds unchanged; until then the commands are "
                                "disabled.");
  EXPECT_TRUE(doc.Note().problem);
  EXPECT_EQ(doc.Note().text.rfind("No floor shown: the default floor comes with the templates", 0), 0u)
      << doc.Note().text;
  // Run refuses by itself and does not rely on its caller having asked CanRun first.
  EXPECT_FALSE(doc.Run(Recording::kNone).ProjectWritten());

  // Another folder: its templates and default floor; the scenario stays.
  Failure error;
  // The first attempt names a folder that does not exist. The document must come through it
  // unharmed, because the same document is then moved to a good folder with its placed group still
  // there.
  EXPECT_TRUE(error = doc.ChangeWorkFolder((m_root / "nowhere").string(), m_root.string()));
  EXPECT_NE(Describe(error).find("cannot work in " + (m_root / "nowhere").string()), std::string::npos)
      << Describe(error);
  ASSERT_FALSE(error = doc.ChangeWorkFolder(m_work.string(), m_root.string())) << Describe(error);
  EXPECT_EQ(doc.Place().folder, m_work.string());
  EXPECT_TRUE(doc.CanRun());
  EXPECT_EQ(doc.WorkNote(), "");
  EXPECT_EQ(doc.Floor().read.extent, 65.0f);
  EXPECT_EQ(doc.Current().groups.size(), 1u);
  EXPECT_TRUE(doc.Run(Recording::kNone).ProjectWritten());

  // A template taken away is noticed when asked again, and named.
  fs::remove(m_work / "unchanged" / "rtk.pc");
  // True means that something has changed since the last look, not that the templates are in
  // order: here the change is for the worse, and CanRun tells that.
  EXPECT_TRUE(doc.RecheckTemplates());
  EXPECT_FALSE(doc.CanRun());
  EXPECT_NE(doc.WorkNote().find("lacks rtk.pc, so no complete project can be written. Choose a work folder"),
            std::string::npos)
      << doc.WorkNote();
}

// ---- what the user is told after a command ----

TEST_F(ScenarioDocumentTest, AWriteFailureIsExplainedCauseFirstWithEveryStepInTheDetails) {
  // A file where the project folder belongs spoils every step.
  WriteFile(m_work / "bProj", "not a folder");
  CommandOutcome outcome = Doc().Run(Recording::kNone);
  ASSERT_EQ(outcome.status, CommandStatus::kWriteFailed);
  UserMessage message = Doc().Explain(outcome);
  EXPECT_EQ(message.text, (m_work / "bProj").string() +
                              " is a file, not a folder, so the project cannot be written there. Move or delete that "
                              "file, then press the command again. The simulator was not started.");
  // The details hold one line for each failure with no line end after the last, so the line ends
  // plus one must equal the number of failures.
  EXPECT_EQ(std::count(message.details.begin(), message.details.end(), '\n') + 1,
            static_cast<std::ptrdiff_t>(outcome.failures.size()));
  EXPECT_NE(message.details.find(Describe(outcome.failures.back())), std::string::npos);
  fs::remove(m_work / "bProj");

  // Every step refused for one reason: the reason once, with advice for it.
  *m_refuse = "bProj";
  outcome = Doc().Run(Recording::kNone);
  message = Doc().Explain(outcome);
  EXPECT_EQ(message.text.rfind("The project in " + (m_work / "bProj").string() + " could not be written: ", 0), 0u)
      << message.text;
  EXPECT_NE(message.text.find("failed with \"Permission denied\". Check that you may write to"), std::string::npos)
      << message.text;
  *m_refuse = "";

  // Another run holding the work folder.
  std::unique_ptr<FileSystem> other = RealFileSystemAt(m_work.string());
  std::unique_ptr<RunLock> held;
  ASSERT_FALSE(other->LockRun(".egressa.lock", &held));
  message = Doc().Explain(Doc().Run(Recording::kNone));
  EXPECT_EQ(message.text.rfind("Another run is writing a project in " + m_work.string() + " right now", 0), 0u)
      << message.text;
  held.reset();

#ifndef _WIN32
  // The lock file removed while the project is written: the run stopped, and says why. (Windows
  // refuses to remove or rename a lock file that a run holds: there it cannot go.)
  auto pause = std::make_shared<PausingFileSystem::Pause>();
  // Paths are compared in the system's own form, hence the conversion. When the writing reaches
  // this file, the callback removes the lock file, so the run is caught in the middle of its work,
  // after it took the lock.
  pause->at = paths::Native("bProj/Content/Actors/Floor/Floor.xsi");
  pause->meanwhile = [this] { fs::remove(m_work / ".egressa.lock"); };
  ScenarioDocument paused(m_place, PausingFileSystem::Opener(pause), m_launcher);
  // Counted beforehand, so the check compares with the starts up to this point and does not depend
  // on what the earlier runs did.
  const std::size_t starts = m_launcher.starts.size();
  outcome = paused.Run(Recording::kNone);
  ASSERT_EQ(outcome.status, CommandStatus::kLockLost);
  message = paused.Explain(outcome);
  EXPECT_EQ(message.text.rfind("The lock file of the work folder " + m_work.string() +
                                   " was removed or replaced while the project was written",
                               0),
            0u)
      << message.text;
  EXPECT_NE(message.details.find("cannot keep the lock " + (m_work / ".egressa.lock").string()), std::string::npos)
      << message.details;
  EXPECT_EQ(m_launcher.starts.size(), starts) << "the simulator is not started";
#endif

  // Written, but the simulator did not start; and all well.
  m_launcher.result = Failure{"start", "wine", std::make_error_code(std::errc::no_such_file_or_directory), {}};
  message = Doc().Explain(Doc().Run(Recording::kNone));
  EXPECT_NE(message.text.find("could not be started: cannot start wine: No such file or directory. Once the cause"),
            std::string::npos)
      << message.text;
  m_launcher.result = Failure{};
  EXPECT_EQ(Doc().Explain(Doc().Run(Recording::kNone)).text, "");
}

TEST_F(ScenarioDocumentTest, AFloorOrTemplatesThatStopACommandAreExplained) {
  Doc().ChooseFloorFile(Square());
  // Removed after it was chosen and read, so the document still shows it. The run reads the floor
  // again and has to stop there, without falling back to the default floor.
  fs::remove(Square());
  // The message has to be fetched before the expectations, because the calls of Square() in them
  // put the missing file back on disk.
  UserMessage message = Doc().Explain(Doc().Run(Recording::kNone));
  EXPECT_EQ(message.text.rfind("The floor plan " + Square(), 0), 0u) << message.text;
  EXPECT_NE(message.text.find("cannot be read (" + MissingFileReason() + "), so nothing was written."),
            std::string::npos)
      << message.text;
}

}  // namespace
