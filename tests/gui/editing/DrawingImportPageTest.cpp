// The import page's model and the import runner, without a window, on the drawings ezdxf writes
// (make_drawings.py): the layers and unit found, the options as the page sets them (a layer is floor or obstacle,
// typed numbers refused with the reason), results of older options dropped, the preview and its text, the
// messages in the page's own words, and saving beside the drawing through the seam.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "NamedCases.h"
#include "TestDoubles.h"
#include "editing/DrawingChoices.h"
#include "editing/DrawingImportPage.h"
#include "editing/ImportRunner.h"
#include "floorplan/FloorReader.h"
#include "floorplan/PlanFile.h"
#include "platform/Paths.h"

namespace egressa::cad {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

fs::path Drawing(const std::string& name) { return fs::absolute(fs::path(EGRESSA_CAD_FIXTURES)) / (name + ".dxf"); }

DrawingImportPage PageOn(const std::string& name) {
  return DrawingImportPage(Drawing(name).string(), ReadFile(Drawing(name)));
}

// Imports with the options as they are and takes the result, as the window does once the runner is done.
void Settle(DrawingImportPage& page) { ASSERT_TRUE(page.Accept(page.Generation(), page.Import())); }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ImportPage, FindsTheLayersAndTheUnitAndPreviewsTheArea) {
  DrawingImportPage page = PageOn("columns");
  EXPECT_EQ(page.State(), PageState::kImporting);
  EXPECT_FALSE(page.CanSave());
  EXPECT_EQ(page.Text(), "Reading the drawing...");
  Settle(page);
  const std::vector<std::string>& layers = page.Layers();
  for (const char* layer : {"0", "FLOOR", "COLUMNS"}) {
    EXPECT_NE(std::find(layers.begin(), layers.end(), layer), layers.end()) << layer;
  }
  EXPECT_EQ(page.DrawingUnit(), "m");
  ASSERT_EQ(page.State(), PageState::kFloor) << page.Text();
  EXPECT_TRUE(page.CanSave());
  // A 30 x 20 m hall, centred, at 10 world units a metre, with its six columns as holes.
  EXPECT_TRUE(Contains(page.Text(), "30 x 20 m (300 x 200 world units), 1 piece, 6 holes.")) << page.Text();
  EXPECT_TRUE(Contains(page.Text(), "drawing: ASCII DXF")) << "the report follows";
  EXPECT_FLOAT_EQ(page.PreviewExtent(), 150.0f);
  const WorldRect frame = page.PreviewFrame();
  EXPECT_NEAR(frame.left, -165, 1e-3);
  EXPECT_NEAR(frame.right, 165, 1e-3);
  // The outline: the hall's four sides and the six columns' rings (chords a little shorter than the circles).
  const std::vector<FloorEdge>& outline = page.PreviewOutline();
  ASSERT_GT(outline.size(), 4u + 6u * 8u);
  double length = 0;
  for (const FloorEdge& e : outline) length += std::hypot(e.b.x - e.a.x, e.b.z - e.a.z);
  EXPECT_NEAR(length, 2 * (300 + 200) + 6 * 2 * 3.14159265 * 4, 2.0);
}

struct OptionCase {
  const char* name;
  std::function<void(DrawingImportPage&)> choose;
  PageState state;
  std::string text;  // a part of the page's text
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class ImportPageOptions : public testing::TestWithParam<OptionCase> {};

TEST_P(ImportPageOptions, MakeTheFloorTheyDescribeOrSayWhatToMend) {
  const OptionCase& c = GetParam();
  DrawingImportPage page = PageOn("columns");
  Settle(page);
  const std::uint64_t before = page.Generation();
  c.choose(page);
  EXPECT_GT(page.Generation(), before) << "a change starts a new generation";
  if (page.State() == PageState::kImporting) Settle(page);
  EXPECT_EQ(page.State(), c.state) << page.Text();
  EXPECT_TRUE(Contains(page.Text(), c.text)) << page.Text();
  EXPECT_EQ(page.CanSave(), c.state == PageState::kFloor);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, ImportPageOptions,
    testing::Values(
        OptionCase{"floor_and_obstacle_layers",
                   [](DrawingImportPage& p) {
                     p.SetUse("FLOOR", LayerUse::kFloor);
                     p.SetUse("COLUMNS", LayerUse::kObstacle);
                   },
                   PageState::kFloor, "(300 x 200 world units), 1 piece, 6 holes."},
        OptionCase{"only_the_columns", [](DrawingImportPage& p) { p.SetUse("COLUMNS", LayerUse::kFloor); },
                   PageState::kFloor, "6 pieces, 0 holes."},
        OptionCase{"a_layer_without_outlines", [](DrawingImportPage& p) { p.SetUse("0", LayerUse::kFloor); },
                   PageState::kNoFloor, "No floor with these options. No closed outline on the chosen layers (0)"},
        OptionCase{"twenty_units_a_metre", [](DrawingImportPage& p) { p.SetUnitsPerMetre(" 20 "); }, PageState::kFloor,
                   "30 x 20 m (600 x 400 world units)"},
        OptionCase{"read_in_feet", [](DrawingImportPage& p) { p.SetUnit("ft"); }, PageState::kFloor,
                   "9.144 x 6.096 m (91.44 x 60.96 world units)"},
        OptionCase{"not_centred", [](DrawingImportPage& p) { p.SetCentre(false); }, PageState::kFloor,
                   "world extent: 300 (x 0 to 300, z -200 to 0)"},
        OptionCase{"per_metre_not_a_number", [](DrawingImportPage& p) { p.SetUnitsPerMetre("ten"); },
                   PageState::kBadOption,
                   "World units per metre: \"ten\" is not a number above 0 (the default, 10, makes an exit bar of 10 "
                   "units 1 m wide)."},
        OptionCase{"per_metre_zero", [](DrawingImportPage& p) { p.SetUnitsPerMetre("0"); }, PageState::kBadOption,
                   "\"0\" is not a number above 0"},
        OptionCase{"per_metre_beyond_doubles", [](DrawingImportPage& p) { p.SetUnitsPerMetre("1e400"); },
                   PageState::kBadOption, "\"1e400\" is not a number above 0"},
        OptionCase{"per_metre_with_a_unit", [](DrawingImportPage& p) { p.SetUnitsPerMetre("10 m"); },
                   PageState::kBadOption, "\"10 m\" is not a number above 0"},
        OptionCase{"join_tolerance_empty", [](DrawingImportPage& p) { p.SetJoinTolerance(""); }, PageState::kBadOption,
                   "Join ends within: \"\" is not a number of millimetres above 0"}),
    testing_support::CaseName());

TEST(ImportPage, ALayerIsFloorOrObstacleNeverBoth) {
  DrawingImportPage page = PageOn("columns");
  Settle(page);
  EXPECT_TRUE(page.SetUse("COLUMNS", LayerUse::kFloor));
  EXPECT_TRUE(page.SetUse("columns", LayerUse::kObstacle)) << "layer names ignore case, as the import's do";
  EXPECT_EQ(page.Use("COLUMNS"), LayerUse::kObstacle);
  EXPECT_TRUE(page.Options().floorLayers.empty());
  EXPECT_EQ(page.Options().obstacleLayers, std::vector<std::string>{"columns"});
  EXPECT_FALSE(page.SetUse("COLUMNS", LayerUse::kObstacle)) << "no change, no new import";
  EXPECT_TRUE(page.SetUse("COLUMNS", LayerUse::kNone));
  EXPECT_TRUE(page.Options().obstacleLayers.empty());
}

TEST(ImportPage, ATypedNumberRefusedKeepsTheLastGoodOneUntilMended) {
  DrawingImportPage page = PageOn("columns");
  Settle(page);
  page.SetUnitsPerMetre("25");
  EXPECT_FALSE(page.SetUnitsPerMetre("2,5"));
  EXPECT_EQ(page.State(), PageState::kBadOption);
  EXPECT_DOUBLE_EQ(page.Options().unitsPerMetre, 25.0);
  EXPECT_TRUE(page.SetUnitsPerMetre("2.5"));
  EXPECT_EQ(page.State(), PageState::kImporting);
  Settle(page);
  EXPECT_TRUE(Contains(page.Text(), "(75 x 50 world units)")) << page.Text();
  // Typing the number the options hold again still ends the refusal.
  page.SetUnitsPerMetre("x");
  EXPECT_TRUE(page.SetUnitsPerMetre("2.5"));
  EXPECT_NE(page.State(), PageState::kBadOption);
}

TEST(ImportPage, AResultForOlderOptionsIsDropped) {
  DrawingImportPage page = PageOn("columns");
  const std::uint64_t first = page.Generation();
  ImportResult old = page.Import();
  page.SetUse("COLUMNS", LayerUse::kFloor);
  EXPECT_FALSE(page.Accept(first, old));
  EXPECT_EQ(page.State(), PageState::kImporting);
  EXPECT_FALSE(page.Layers().empty()) << "the layers do not depend on the options";
  EXPECT_TRUE(page.PreviewOutline().empty());
  Settle(page);
  EXPECT_TRUE(Contains(page.Text(), "6 pieces")) << page.Text();
}

TEST(ImportPage, AFailedImportClearsThePreviewAndNamesWhatToMendInThePagesWords) {
  // A drawing without a unit: the page's unit choice, not a command-line option.
  DrawingImportPage unitless = PageOn("r12_unitless");
  Settle(unitless);
  EXPECT_EQ(unitless.DrawingUnit(), "");
  EXPECT_EQ(unitless.State(), PageState::kNoFloor);
  EXPECT_EQ(unitless.Text(),
            "No floor with these options. The drawing does not say its unit (its header has no "
            "$INSUNITS): choose its unit under Unit; it is 12 units across: probably metres.");
  EXPECT_TRUE(unitless.PreviewOutline().empty());
  unitless.SetUnit("m");
  Settle(unitless);
  EXPECT_EQ(unitless.State(), PageState::kFloor) << unitless.Text();

  // An outline open by 48 mm: the page's join tolerance closes it.
  DrawingImportPage open = PageOn("open_outline");
  Settle(open);
  open.SetUse("WALLS", LayerUse::kFloor);
  Settle(open);
  EXPECT_EQ(open.State(), PageState::kNoFloor);
  EXPECT_TRUE(Contains(open.Text(),
                       "its ends are 48 mm apart at (12040, 3310); close it in the drawing, or join "
                       "ends up to 50 mm apart (Join ends within)."))
      << open.Text();
  open.SetJoinTolerance("50");
  Settle(open);
  EXPECT_EQ(open.State(), PageState::kFloor) << open.Text();
  EXPECT_FALSE(open.PreviewOutline().empty());

  // Not a drawing at all.
  DrawingImportPage text("/plans/notes.dxf", "these are notes\n");
  Settle(text);
  EXPECT_EQ(text.State(), PageState::kNoFloor);
  EXPECT_TRUE(Contains(text.Text(), "No floor with these options. Not a readable DXF drawing")) << text.Text();
  EXPECT_TRUE(text.Layers().empty());
}

TEST(ImportPage, OpensADrawingThroughTheSeamOrSaysWhyNot) {
  TempDir dir("import-page");
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  std::unique_ptr<DrawingImportPage> page;
  const std::string missing = (dir.path() / "gone.dxf").string();
  const Failure failed = DrawingImportPage::Open(*fileSystem, missing, &page);
  ASSERT_TRUE(failed);
  EXPECT_EQ(Describe(failed), "cannot open " + missing + ": " + testing_support::MissingFileReason());
  EXPECT_FALSE(page);

  fs::copy_file(Drawing("columns"), dir.path() / "Hall Plan.DXF");
  ASSERT_FALSE(DrawingImportPage::Open(*fileSystem, (dir.path() / "Hall Plan.DXF").string(), &page));
  EXPECT_EQ(*page->Bytes(), ReadFile(Drawing("columns")));
  EXPECT_EQ(page->DefaultSavePath(), (dir.path() / "Hall Plan.xsi").string());
  EXPECT_EQ(page->Options().note, "imported from Hall Plan.DXF");
}

TEST(ImportPage, SavesTheFloorShownAsAFloorTheReaderReads) {
  TempDir dir("import-page");
  fs::copy_file(Drawing("columns"), dir.path() / "hall.dxf");
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  std::unique_ptr<DrawingImportPage> page;
  ASSERT_FALSE(DrawingImportPage::Open(*fileSystem, (dir.path() / "hall.dxf").string(), &page));
  std::string written;
  // Not before the import for the options as they are has ended.
  Failure failed = page->Save(*fileSystem, page->DefaultSavePath(), &written);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed.Reason(), "the import with these options has not ended yet");
  Settle(*page);

  ASSERT_FALSE(page->Save(*fileSystem, (dir.path() / "floor").string(), &written));
  EXPECT_EQ(written, (dir.path() / "floor.xsi").string()) << "the extension is added";
  const FloorRead read = ReadFloor(ReadFile(written));
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
  EXPECT_FLOAT_EQ(read.extent, page->PreviewExtent());

  // A file already there is replaced whole.
  WriteFile(dir.path() / "hall.xsi", "an older floor");
  ASSERT_FALSE(page->Save(*fileSystem, page->DefaultSavePath(), &written));
  EXPECT_EQ(ReadFile(dir.path() / "hall.xsi"), ReadFile(dir.path() / "floor.xsi"));
}

// The architect's storey: each layer with its role from its name and what was read on it; the first role given
// keeps every other as it was shown; the fill and the room names for the preview; the plan file saved beside.
TEST(ImportPage, ListsTheLayersWithTheirRolesAndKeepsThemWhenOneIsChosen) {
  TempDir dir("import-page");
  fs::copy_file(Drawing("architect"), dir.path() / "storey.dxf");
  std::unique_ptr<FileSystem> fileSystem = RealFileSystemAt(dir.path().string());
  std::unique_ptr<DrawingImportPage> page;
  ASSERT_FALSE(DrawingImportPage::Open(*fileSystem, (dir.path() / "storey.dxf").string(), &page));
  Settle(*page);
  ASSERT_EQ(page->State(), PageState::kFloor) << page->Text();
  auto fact = [&](const std::string& name) {
    for (const PageLayer& l : page->LayerFacts()) {
      if (l.name == name) return l;
    }
    return PageLayer{};
  };
  EXPECT_EQ(fact("A-WALL").role, LayerRole::kWalls);
  EXPECT_EQ(fact("A-WALL").kinds, "HATCH 1, LINE 52");
  EXPECT_EQ(fact("A-DOOR").role, LayerRole::kDoors);
  EXPECT_EQ(fact("S-COLS").role, LayerRole::kObstacles);
  EXPECT_EQ(fact("A-GRID").hidden, "frozen");
  EXPECT_FALSE(page->PreviewFill().floor.empty());
  EXPECT_FALSE(page->PreviewFill().walls.empty());
  EXPECT_FALSE(page->PreviewFill().obstacles.empty());
  EXPECT_EQ(page->PreviewLabels().size(), 5u);

  // The columns ignored: the others keep their roles as given ones, and the floor grows by the columns.
  ASSERT_TRUE(page->SetRole("S-COLS", LayerRole::kIgnored));
  EXPECT_EQ(page->Options().wallLayers, (std::vector<std::string>{"A-WALL"}));
  EXPECT_EQ(page->Options().doorLayers, (std::vector<std::string>{"A-DOOR"}));
  EXPECT_EQ(page->Options().obstacleLayers, (std::vector<std::string>{"A-FURN"}));
  EXPECT_EQ(page->Role("S-COLS"), LayerRole::kIgnored);
  EXPECT_EQ(page->Role("A-WALL"), LayerRole::kWalls);
  Settle(*page);
  EXPECT_NE(page->Text().find("1 piece, 5 holes."), std::string::npos) << page->Text();

  // Saved: the floor and, beside it, its scale and room names.
  std::string written;
  ASSERT_FALSE(page->Save(*fileSystem, page->DefaultSavePath(), &written));
  const PlanFileRead plan = ReadPlanFileBeside(*fileSystem, written);
  EXPECT_EQ(plan.state, PlanFileState::kRead);
  EXPECT_EQ(plan.facts.unitsPerMetre, 10.0);
  EXPECT_EQ(plan.facts.labels.size(), 5u);
}

// Choices remembered per drawing: written whole, read back for that drawing only, and taken by a page once the
// layers are known, for the layers the drawing still has.
TEST(ImportPage, ChoicesAreRememberedPerDrawing) {
  TempDir dir("import-page");
  std::unique_ptr<FileSystem> settings = RealFileSystemAt(dir.path().string());
  ImportOptions chosen;
  chosen.floorLayers = {"FLOOR"};
  chosen.obstacleLayers = {"COLUMNS", "GONE"};
  chosen.unit = "10m";
  chosen.unitsPerMetre = 20;
  chosen.doorWidthMillimetres = 4000;
  chosen.centre = false;
  const std::string drawing = Drawing("columns").string();
  ASSERT_FALSE(RememberChoices(*settings, drawing, chosen));
  ASSERT_FALSE(RememberChoices(*settings, "/elsewhere/other.dxf", ImportOptions{}));
  const std::optional<ImportOptions> back = RememberedChoices(*settings, drawing);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->obstacleLayers, (std::vector<std::string>{"COLUMNS", "GONE"}));
  EXPECT_EQ(back->unit, "10m");
  EXPECT_EQ(back->unitsPerMetre, 20.0);
  EXPECT_EQ(back->doorWidthMillimetres, 4000.0);
  EXPECT_FALSE(back->centre);
  EXPECT_FALSE(RememberedChoices(*settings, "/never/seen.dxf"));
  // A file that is no JSON gives no choices, never an error.
  WriteFile(dir.path() / "drawing-choices.json", "{ not json");
  EXPECT_FALSE(RememberedChoices(*settings, drawing));

  DrawingImportPage page = PageOn("columns");
  page.UseRemembered(*back);
  Settle(page);  // the first result finds the layers: the choices are taken, a new import is due
  EXPECT_EQ(page.State(), PageState::kImporting);
  EXPECT_EQ(page.Options().obstacleLayers, (std::vector<std::string>{"COLUMNS"})) << "a layer no longer there drops";
  EXPECT_EQ(page.Options().unitsPerMetre, 20.0);
  Settle(page);
  EXPECT_EQ(page.State(), PageState::kFloor) << page.Text();
}

TEST(ImportPage, SavingRefusesTheDrawingItselfAndReportsWhatCannotBeWritten) {
  TempDir dir("import-page");
  fs::copy_file(Drawing("columns"), dir.path() / "hall.dxf");
  const std::string drawing = ReadFile(dir.path() / "hall.dxf");
  auto refuse = std::make_shared<std::string>();
  RefusingFileSystem fileSystem(RealFileSystemAt(dir.path().string()), refuse);
  std::unique_ptr<DrawingImportPage> page;
  ASSERT_FALSE(DrawingImportPage::Open(fileSystem, (dir.path() / "hall.dxf").string(), &page));
  Settle(*page);
  std::string written;

  Failure failed = page->Save(fileSystem, (dir.path() / "hall.dxf").string(), &written);
  ASSERT_TRUE(failed);
  EXPECT_EQ(Describe(failed), "cannot write " + (dir.path() / "hall.dxf").string() +
                                  ": it is the drawing itself: choose another name for the floor file");
  EXPECT_EQ(ReadFile(dir.path() / "hall.dxf"), drawing);

  WriteFile(dir.path() / "hall.xsi", "an older floor");
  *refuse = "hall.xsi";
  failed = page->Save(fileSystem, (dir.path() / "hall.xsi").string(), &written);
  ASSERT_TRUE(failed);
  EXPECT_EQ(Describe(failed), "cannot create " + (dir.path() / "hall.xsi").string() + ": " +
                                  std::make_error_code(std::errc::permission_denied).message());
  EXPECT_EQ(ReadFile(dir.path() / "hall.xsi"), "an older floor");
  EXPECT_TRUE(written.empty());
}

// ---- the runner ----

struct Delivered {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<std::uint64_t, ImportResult>> results;

  ImportRunner::Done Sink() {
    return [this](std::uint64_t generation, ImportResult result) {
      std::lock_guard<std::mutex> lock(mutex);
      results.emplace_back(generation, std::move(result));
      arrived.notify_all();
    };
  }
  bool WaitFor(std::uint64_t generation) {
    std::unique_lock<std::mutex> lock(mutex);
    return arrived.wait_for(lock, std::chrono::seconds(60),
                            [&] { return !results.empty() && results.back().first == generation; });
  }
};

TEST(ImportRunner, ImportsTheNewestRequestAndDropsThoseItOvertook) {
  DrawingImportPage page = PageOn("columns");
  // The first import is held until the other requests are in, as a slow drawing would hold it: how fast the
  // requests come then plays no part.
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, released = false;
  ImportRunner::Importer held = [&](std::string_view bytes, const ImportOptions& options, const std::atomic<bool>&) {
    {
      std::unique_lock<std::mutex> lock(mutex);
      if (!started) {
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
      }
    }
    return ImportDrawing(bytes, options);
  };
  Delivered delivered;
  ImportRunner runner(page.Bytes(), delivered.Sink(), held);
  // Five changes in quick succession, each with its own world units per metre.
  for (int i = 1; i <= 5; ++i) {
    ImportOptions options;
    options.unitsPerMetre = i;
    runner.Request(static_cast<std::uint64_t>(i), options);
    if (i == 1) {
      std::unique_lock<std::mutex> lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return started; }));
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  ASSERT_TRUE(delivered.WaitFor(5));
  std::lock_guard<std::mutex> lock(delivered.mutex);
  std::vector<std::uint64_t> generations;
  for (const auto& [generation, result] : delivered.results) {
    generations.push_back(generation);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_DOUBLE_EQ(result.report.scale, static_cast<double>(generation)) << "made with that request's options";
  }
  // The import under way was cancelled by the next request (and calls nobody back), those between replaced.
  EXPECT_EQ(generations, (std::vector<std::uint64_t>{5})) << "the newest only";
  EXPECT_FALSE(runner.Busy());
}

TEST(ImportRunner, GoingNeverWaitsForTheImportUnderWayNorCallsBackAfterIt) {
  // An import held until the test lets it end, as a drawing that takes seconds would be.
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, released = false;
  ImportRunner::Importer held = [&](std::string_view, const ImportOptions&, const std::atomic<bool>&) {
    std::unique_lock<std::mutex> lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return ImportResult();
  };
  Delivered delivered;
  {
    ImportRunner runner(std::make_shared<const std::string>("drawing"), delivered.Sink(), held);
    runner.Request(1, ImportOptions());
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return started; }));
    EXPECT_TRUE(runner.Busy());
  }  // gone while its import is held: the test goes on, so the destructor did not wait
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  ImportRunner::WaitForAll();  // the thread has ended
  std::lock_guard<std::mutex> lock(delivered.mutex);
  EXPECT_TRUE(delivered.results.empty()) << "nobody is called back once the runner is gone";
}

// A stand-in import that runs until it is cancelled (as a drawing taking minutes would, looking at its flag
// between steps), or returns at once for the options of a quick one.
struct Endless {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0, cancelled = 0;

  ImportRunner::Importer Importer() {
    return [this](std::string_view, const ImportOptions& options, const std::atomic<bool>& cancel) {
      ImportResult result;
      result.ok = true;
      result.report.scale = options.unitsPerMetre;
      if (options.unitsPerMetre != 1) return result;  // the quick one
      {
        std::lock_guard<std::mutex> lock(mutex);
        ++started;
      }
      changed.notify_all();
      for (int step = 0; step < 60000 && !cancel; ++step) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::lock_guard<std::mutex> lock(mutex);
      cancelled += cancel ? 1 : 0;
      changed.notify_all();
      return result;
    };
  }
  bool Wait(const std::function<bool()>& until) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(60), until);
  }
};

TEST(ImportRunner, ANewerRequestCancelsTheImportUnderWayAndOnlyTheNewestIsDelivered) {
  Endless endless;
  Delivered delivered;
  ImportRunner runner(std::make_shared<const std::string>("drawing"), delivered.Sink(), endless.Importer());
  ImportOptions slow, quick;
  slow.unitsPerMetre = 1;
  quick.unitsPerMetre = 2;
  runner.Request(1, slow);
  ASSERT_TRUE(endless.Wait([&] { return endless.started == 1; }));
  runner.Request(2, quick);
  ASSERT_TRUE(delivered.WaitFor(2));
  ASSERT_TRUE(endless.Wait([&] { return endless.cancelled == 1; })) << "the first import was told to stop";
  std::lock_guard<std::mutex> lock(delivered.mutex);
  ASSERT_EQ(delivered.results.size(), 1u) << "the cancelled import calls nobody back";
  EXPECT_EQ(delivered.results[0].first, 2u);
  EXPECT_DOUBLE_EQ(delivered.results[0].second.report.scale, 2.0);
}

TEST(ImportRunner, GoingCancelsTheImportUnderWaySoItsThreadEnds) {
  Endless endless;
  Delivered delivered;
  {
    ImportRunner runner(std::make_shared<const std::string>("drawing"), delivered.Sink(), endless.Importer());
    ImportOptions slow;
    slow.unitsPerMetre = 1;
    runner.Request(1, slow);
    ASSERT_TRUE(endless.Wait([&] { return endless.started == 1; }));
  }  // the page closed mid-import
  EXPECT_TRUE(ImportRunner::WaitForAll(std::chrono::seconds(60))) << "the thread ended with its cancelled import";
  std::lock_guard<std::mutex> lock(endless.mutex);
  EXPECT_EQ(endless.cancelled, 1);
  std::lock_guard<std::mutex> results(delivered.mutex);
  EXPECT_TRUE(delivered.results.empty());
}

TEST(ImportRunner, ABoundedWaitSaysWhenAnImportThatIgnoresItsFlagStillRuns) {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false, released = false;
  ImportRunner::Importer deaf = [&](std::string_view, const ImportOptions&, const std::atomic<bool>&) {
    std::unique_lock<std::mutex> lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return released; });
    return ImportResult();
  };
  Delivered delivered;
  {
    ImportRunner runner(std::make_shared<const std::string>("drawing"), delivered.Sink(), deaf);
    runner.Request(1, ImportOptions());
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return started; }));
  }
  EXPECT_FALSE(ImportRunner::WaitForAll(std::chrono::milliseconds(20))) << "the import still runs";
  {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
  }
  changed.notify_all();
  EXPECT_TRUE(ImportRunner::WaitForAll(std::chrono::seconds(60)));
}

}  // namespace
}  // namespace egressa::cad
