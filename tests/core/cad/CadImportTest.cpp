// The CAD import against drawings written by a third-party DXF writer (make_drawings.py, ezdxf), with the
// expected areas and outlines computed by shapely: each drawing imported through egressa-batch's floor command
// in-process, its floor read back and measured; the errors by their text.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "DiskSupport.h"
#include "FloorMeasure.h"
#include "ForwardingFileSystem.h"
#include "NamedCases.h"
#include "batch/FloorCommands.h"
#include "cad/CadImport.h"
#include "floorplan/FloorReader.h"
#include "floorplan/PlanFile.h"

namespace egressa {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempDir;

// Absolute in the system's own form: under wine the build tree's "/..." is a folder of the
// current drive, which the command would otherwise resolve on the temporary folder's drive.
fs::path FixtureDir() { return fs::absolute(fs::path(EGRESSA_CAD_FIXTURES)); }

// The file is parsed once, on the first call, and shared read-only by the tests. A drawing or key
// that it lacks makes at() throw, which fails the test that asked.
const nlohmann::json& Expected() {
  static const nlohmann::json expected = nlohmann::json::parse(ReadFile(FixtureDir() / "expected.json"));
  return expected;
}

// Projects the point onto the segment's line and clamps the foot to the segment's ends. For (5, 3)
// and the segment (0, 0) to (4, 0), t is 20 / 16 = 1.25, clamped to 1, so the distance is measured
// to (4, 0): hypot(1, 3), about 3.16.
double DistanceToSegment(double px, double pz, const nlohmann::json& a, const nlohmann::json& b) {
  const double ax = a[0], az = a[1], bx = b[0], bz = b[1];
  const double dx = bx - ax, dz = bz - az;
  const double length2 = dx * dx + dz * dz;
  // A segment of no length, as where a ring repeats a point, would divide by zero; t = 0 makes it
  // the distance to that point.
  double t = length2 > 0 ? ((px - ax) * dx + (pz - az) * dz) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), pz - (az + t * dz));
}

double DistanceToRings(double x, double z, const nlohmann::json& rings) {
  // Larger than any real distance, so with no rings to measure against the result fails the
  // callers' limits instead of passing as 0.
  double best = 1e300;
  for (const nlohmann::json& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      // The index wraps so that the last point joins the first: a ring is closed whether or not
      // the file repeats its first point.
      best = std::min(best, DistanceToSegment(x, z, ring[i], ring[(i + 1) % ring.size()]));
    }
  }
  return best;
}

// The perimeter of outer rings and holes together, to match a floor outline that has a loop for
// each.
double RingsLength(const nlohmann::json& rings) {
  double length = 0;
  for (const nlohmann::json& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const nlohmann::json& a = ring[i];
      const nlohmann::json& b = ring[(i + 1) % ring.size()];
      // The casts turn JSON values into numbers, since JSON values cannot be subtracted from one
      // another.
      length += std::hypot(double(b[0]) - double(a[0]), double(b[1]) - double(a[1]));
    }
  }
  return length;
}

// What one run of the command left behind. The floor stays empty unless the status is 0, so a test
// asserts the status before it reads the floor.
struct Outcome {
  int status = -1;
  std::string out, err, floor;
};

// Runs the command as a user would, with the drawing's own options from expected.json after the
// output path. The floor and its plan file land in dir, so the caller keeps dir alive while it
// reads them back.
Outcome Import(const std::string& name, const TempDir& dir) {
  std::vector<std::string> args = {"import", (FixtureDir() / (name + ".dxf")).string(), "-o",
                                   (dir.path() / (name + ".xsi")).string()};
  for (const auto& option : Expected().at(name).at("options")) args.push_back(option.get<std::string>());
  std::ostringstream out, err;
  Outcome run;
  run.status = RunFloorCommand(args, out, err, *RealFileSystemAt(dir.str()));
  run.out = out.str();
  run.err = err.str();
  // A failed import leaves no floor file to read, as DrawingErrors checks.
  if (run.status == 0) run.floor = ReadFile(dir.path() / (name + ".xsi"));
  return run;
}

// The name is at once the stem of the .dxf file and the key of its entry in expected.json; a new
// case needs both.
struct DrawingCase {
  const char* name;
};
// GoogleTest finds this by argument-dependent lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }

class FloorFromDrawing : public testing::TestWithParam<DrawingCase> {};

// Checks the written floor itself, not the command's report: the text is parsed again, and its
// triangles and its outline are measured separately, so that a fault in one is not hidden by the
// other.
TEST_P(FloorFromDrawing, AreaAndOutlineAreTheDrawings) {
  const std::string name = GetParam().name;
  const nlohmann::json& expected = Expected().at(name);
  TempDir dir("cad-import");
  const Outcome run = Import(name, dir);
  ASSERT_EQ(run.status, 0) << run.err;

  // The floor reads back in the fixed layout with nothing to warn about, its lines in CR LF.
  const FloorRead read = ReadFloor(run.floor, 0.0f, name);
  ASSERT_TRUE(read.ok()) << Describe(read.failure);
  EXPECT_EQ(read.layout, FloorLayout::kFixed);
  EXPECT_EQ(read.mesh, "MSH-Floor");
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(read.warnings.empty()) << read.warnings.front();
  EXPECT_EQ(read.outlineKind, FloorOutlineKind::kBoundary);
  // Steps from one LF to the next and looks at the byte before it. An LF at byte 0 has none, hence
  // the test of at first; the assertion stops at the first bad line rather than reporting
  // thousands.
  for (std::size_t at = run.floor.find('\n'); at != std::string::npos; at = run.floor.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && run.floor[at - 1] == '\r') << "a line ending in LF alone at byte " << at;
  }

  // The area: the triangles' (10 world units per metre, so 100 square units a square metre), all facing up.
  double area = 0;
  for (const Triangle& t : TrianglesOf(run.floor, read)) {
    // The area is signed, so a triangle facing down would lower the sum and could cancel an excess
    // elsewhere. One with no area fails here too.
    EXPECT_GT(UpwardArea(t), 0) << "a triangle faces down";
    area += UpwardArea(t);
  }
  // Square metres to square world units: 50 m2 becomes 5000. The tolerance is a fraction of that,
  // so 0.01 would allow 50 units either way.
  const double expectedArea = expected.at("area").get<double>() * 100;
  EXPECT_NEAR(area, expectedArea, expectedArea * expected.at("tolerance").get<double>());

  // The outline: as many loops as the area has rings, every point on the drawing's outline (within the chord
  // tolerance, 10 mm = 0.1 world units), and as long as it.
  const nlohmann::json& rings = expected.at("rings");
  EXPECT_EQ(Loops(read), rings.size());
  double length = 0;
  for (const FloorEdge& e : OutlineEdges(read)) {
    EXPECT_LE(DistanceToRings(e.a.x, e.a.z, rings), 0.11) << "(" << e.a.x << ", " << e.a.z << ")";
    // Both ends of an edge can lie on the outline while the edge cuts across a corner; its
    // midpoint would then be off the outline.
    EXPECT_LE(DistanceToRings((e.a.x + e.b.x) / 2, (e.a.z + e.b.z) / 2, rings), 0.11);
    length += std::hypot(e.b.x - e.a.x, e.b.z - e.a.z);
  }
  // Points that lie on the outline do not show that the whole of it is covered; the length does.
  // The half per cent leaves room for chords, which are shorter than the arcs they replace.
  EXPECT_NEAR(length, RingsLength(rings), RingsLength(rings) * 0.005);
  EXPECT_NE(run.out.find("Floor written to"), std::string::npos);

  // Beside the floor, its plan file with the import's scale.
  const PlanFileRead plan = ParsePlanFile(ReadFile(dir.path() / (name + ".plan.json")), name);
  EXPECT_EQ(plan.state, PlanFileState::kRead);
  EXPECT_EQ(plan.facts.unitsPerMetre, 10.0);
}

// Each of these needs "area", "tolerance", "rings" and "options" in expected.json.
INSTANTIATE_TEST_SUITE_P(Drawings, FloorFromDrawing,
                         testing::Values(DrawingCase{"hall"}, DrawingCase{"l_shape"}, DrawingCase{"courtyard"},
                                         DrawingCase{"courtyard_binary"}, DrawingCase{"columns"},
                                         DrawingCase{"gapped_lines"}, DrawingCase{"millimetres"}, DrawingCase{"blocks"},
                                         DrawingCase{"hatched"}, DrawingCase{"ellipse"}, DrawingCase{"r12_metres"},
                                         DrawingCase{"tiled_courtyard"}, DrawingCase{"open_outline_default"}),
                         testing_support::CaseName());

class DrawingErrors : public testing::TestWithParam<DrawingCase> {};

// The message is matched as a part of the error output, so the wording around it may change.
// Status 2 and the missing floor file together show that a refused drawing leaves no half-made
// result.
TEST_P(DrawingErrors, NameWhatToMend) {
  const std::string name = GetParam().name;
  TempDir dir("cad-import");
  const Outcome run = Import(name, dir);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find(Expected().at(name).at("error").get<std::string>()), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir.path() / (name + ".xsi")));
}

// Each of these needs "error" and "options" in expected.json, and no measurements.
INSTANTIATE_TEST_SUITE_P(Drawings, DrawingErrors,
                         testing::Values(DrawingCase{"r12_unitless"}, DrawingCase{"open_outline"},
                                         DrawingCase{"unit_unitless"}, DrawingCase{"crossing"},
                                         DrawingCase{"block_cycle"}),
                         testing_support::CaseName());

class FloorByRoles : public testing::TestWithParam<DrawingCase> {};

// Walls and doors as architects draw them, faults, units and hidden layers: the floor's area (as shapely makes
// it, make_drawings.py), its pieces, what the import says and the room names beside the floor.
TEST_P(FloorByRoles, GivesTheFloorMeantAndSaysWhatItDid) {
  const std::string name = GetParam().name;
  const nlohmann::json& expected = Expected().at(name);
  TempDir dir("cad-roles");
  const Outcome run = Import(name, dir);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t at = run.out.find("area: ");
  // Must stop the test here: npos + 6 wraps round to 5, and the number would be read from the
  // wrong place.
  ASSERT_NE(at, std::string::npos) << run.out;
  // Skips the six characters of "area: "; stod then stops at the first character that is not part
  // of the number, so "area: 50 m2 in 2 pieces" gives 50.
  const double area = std::stod(run.out.substr(at + 6));
  const double want = expected.at("floor_area").get<double>();
  EXPECT_NEAR(area, want, want * expected.at("tolerance").get<double>()) << run.out;
  const std::size_t pieces = expected.at("pieces").get<std::size_t>();
  // The words before the count keep it whole: a search for "2 pieces" alone would also be met by
  // "12 pieces".
  EXPECT_NE(run.out.find(" m2 in " + std::to_string(pieces) + (pieces == 1 ? " piece" : " pieces")), std::string::npos)
      << run.out;
  const std::string says = expected.at("says").get<std::string>();
  // An empty "says" means that the import must give no warning; otherwise its text must appear in
  // the error output.
  if (says.empty()) {
    EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
  } else {
    EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
  }
  const PlanFileRead plan = ParsePlanFile(ReadFile(dir.path() / (name + ".plan.json")), name);
  std::vector<std::string> labels;
  for (const PlanLabel& label : plan.facts.labels) labels.push_back(label.text);
  // Both lists are sorted because the order of the labels does not matter here, while a missing,
  // extra or repeated one still makes them differ.
  std::sort(labels.begin(), labels.end());
  std::vector<std::string> wanted = expected.at("labels").get<std::vector<std::string>>();
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(labels, wanted);
  // The exits found, in the plan's order: an opening's centre stands on the floor's edge within the wall, so
  // within a wall's thickness of the drawn line.
  const nlohmann::json& openings = expected.at("openings");
  // The loop indexes both lists by the same i, so a difference in number has to end the test
  // first.
  ASSERT_EQ(plan.facts.openings.size(), openings.size()) << run.out;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const PlanOpening& found = plan.facts.openings[i];
    const nlohmann::json& opening = openings[i];
    SCOPED_TRACE("opening " + std::to_string(i + 1));
    EXPECT_EQ(found.kind, opening.at("kind").get<std::string>());
    EXPECT_NEAR(found.width, opening.at("width").get<double>(), 0.5);
    EXPECT_NEAR(found.direction, opening.at("direction").get<double>(), 1.0);
    // A null x leaves the opening's place unchecked, z included; its kind, width and direction are
    // still compared.
    if (!opening.at("x").is_null()) {
      EXPECT_NEAR(found.x, opening.at("x").get<double>(), 2.5);
      EXPECT_NEAR(found.z, opening.at("z").get<double>(), 2.5);
    }
    // The command lists the openings numbered from 1, in the same order as the plan file holds
    // them.
    EXPECT_NE(run.out.find(std::to_string(i + 1) + ": " + found.kind + " at "), std::string::npos) << run.out;
  }
}

// Each of these needs "floor_area", "tolerance", "pieces", "says", "labels", "openings" and
// "options" in expected.json.
INSTANTIATE_TEST_SUITE_P(Drawings, FloorByRoles,
                         testing::Values(DrawingCase{"architect"}, DrawingCase{"walls_outlines"},
                                         DrawingCase{"walls_face_lines"}, DrawingCase{"walls_wide_polylines"},
                                         DrawingCase{"walls_hatched"}, DrawingCase{"walls_single_lines"},
                                         DrawingCase{"rooms_closed_by_doors"}, DrawingCase{"door_block_on_wall_layer"},
                                         DrawingCase{"faulty_outlines"}, DrawingCase{"unit_says_mm"},
                                         DrawingCase{"unit_of_ten_metres"}, DrawingCase{"off_layer"},
                                         DrawingCase{"code_page"}, DrawingCase{"sheet_frame"},
                                         DrawingCase{"frame_as_floor"}, DrawingCase{"site_fence"},
                                         DrawingCase{"exits_from_plan"}),
                         testing_support::CaseName());

TEST(CadImport, AnArchitectsStoreyNamesItsRolesAndWhatItDidNotRead) {
  TempDir dir("cad-roles");
  const Outcome run = Import("architect", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("roles: walls A-WALL; doors A-DOOR; obstacles S-COLS, A-FURN (from the layers' names); "
                         "the floor is the area the walls enclose"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("not shown, so not read: layer A-GRID (frozen) 1"), std::string::npos) << run.out;

  // Beside the floor, the walls and obstacles for the main view: with the floor they cover the storey, 30 x 16 m
  // (100 square world units a square metre).
  const PlanFileRead plan = ParsePlanFile(ReadFile(dir.path() / "architect.plan.json"), "architect");
  ASSERT_EQ(plan.state, PlanFileState::kRead);
  EXPECT_TRUE(plan.warnings.empty()) << plan.warnings.front();
  // Sums triangles stored as six floats each, x and z for three corners, by half the cross product
  // of two sides. Corners (0, 0), (4, 0), (0, 3) give |4 * 3 - 0 * 0| / 2 = 6. The absolute value
  // makes the winding irrelevant; overlapping triangles would count twice.
  auto covered = [](const std::vector<float>& corners) {
    double area = 0;
    for (std::size_t t = 0; t + 6 <= corners.size(); t += 6) {
      area += std::fabs((corners[t + 2] - corners[t]) * (corners[t + 5] - corners[t + 1]) -
                        (corners[t + 4] - corners[t]) * (corners[t + 3] - corners[t + 1])) /
              2;
    }
    return area;
  };
  const double walls = covered(plan.facts.walls), obstacles = covered(plan.facts.obstacles);
  EXPECT_NEAR(walls / 100, 35.8, 0.5) << walls / 100;  // the outer wall and the partitions, less their openings
  // 0.48 + 6.4 = 6.88 m2.
  EXPECT_NEAR(obstacles / 100, 3 * 0.16 + 5 * 1.28, 0.05);
  const std::size_t at = run.out.find("area: ");
  ASSERT_NE(at, std::string::npos);
  // Floor, walls and obstacles must add up to 480 m2, within 0.96: a gap between them would make
  // the sum too small, an overlap too large.
  EXPECT_NEAR(std::stod(run.out.substr(at + 6)) + (walls + obstacles) / 100, 30 * 16, 30 * 16 * 0.002);
}

// Calls the importer directly, without the command: the options in expected.json are not applied
// and no file is written, so the tests see the result's report, layers and polygons.
cad::ImportResult ImportBytes(const std::string& name, const cad::ImportOptions& options = {}) {
  return cad::ImportDrawing(ReadFile(FixtureDir() / (name + ".dxf")), options);
}

// Mending is a success with a warning, not an error. The outline falls into two pieces at its
// crossing, and the 50 m2 shows that neither was dropped.
TEST(CadImport, MendsAnOutlineThatCrossesItselfAndSaysSo) {
  TempDir dir("cad-import");
  const Outcome run = Import("self_crossing", dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: 1 outline could not be used as drawn (1 mended, 0 left out): "
                         "the outline on layer BOW (LWPOLYLINE"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("crosses itself at (5, 5) m: mended"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("area: 50 m2 in 2 pieces"), std::string::npos) << run.out;
}

// The two encodings must lead to the same floor text, byte for byte; only the report tells which
// one was read.
TEST(CadImport, BinaryAndAsciiGiveTheSameFloor) {
  const cad::ImportResult ascii = ImportBytes("courtyard");
  const cad::ImportResult binary = ImportBytes("courtyard_binary");
  ASSERT_TRUE(ascii.ok && binary.ok) << ascii.error << binary.error;
  EXPECT_FALSE(ascii.report.binary);
  EXPECT_TRUE(binary.report.binary);
  EXPECT_EQ(ascii.floor, binary.floor);
}

TEST(CadImport, GivesThePreviewItsLayersAndPolygons) {
  const cad::ImportResult result = ImportBytes("columns");
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.layers, (std::vector<std::string>{"0", "Defpoints", "FLOOR", "COLUMNS"}));
  // Without obstacle layers every closed outline is floor and the columns, nested once, are holes.
  ASSERT_EQ(result.polygons.size(), 1u);
  EXPECT_EQ(result.polygons[0].holes.size(), 6u);
  EXPECT_EQ(result.report.holes, 6u);
  // World units: 30 m across is 300 units, centred.
  EXPECT_DOUBLE_EQ(result.report.worldMin[0], -150);
  EXPECT_DOUBLE_EQ(result.report.worldMax[0], 150);
  EXPECT_DOUBLE_EQ(result.report.worldMin[1], -100);
  // The extent is the largest coordinate by size, here 150 along x against 100 along z.
  EXPECT_FLOAT_EQ(result.report.extent, 150);
  const std::string report = cad::ReportText(result.report);
  EXPECT_NE(report.find("layer COLUMNS: CIRCLE 6"), std::string::npos) << report;
  EXPECT_NE(report.find("skipped: TEXT 1"), std::string::npos) << report;
}

TEST(CadImport, OptionsScaleAndPlaceTheFloor) {
  cad::ImportOptions options;
  options.unitsPerMetre = 1;
  options.centre = false;
  const cad::ImportResult result = ImportBytes("l_shape", options);
  ASSERT_TRUE(result.ok) << result.error;
  // Centimetres, 1 unit a metre, not centred: x from 10 to 40, z from -40 to -10 (north is up, -z).
  EXPECT_NEAR(result.report.worldMin[0], 10, 1e-9);
  EXPECT_NEAR(result.report.worldMax[0], 40, 1e-9);
  // Turning north to -z swaps the ends: the drawing's y of 40 becomes the least z and its y of 10
  // the greatest.
  EXPECT_NEAR(result.report.worldMin[1], -40, 1e-9);
  EXPECT_NEAR(result.report.worldMax[1], -10, 1e-9);
  const FloorRead read = ReadFloor(result.floor);
  ASSERT_TRUE(read.ok());
  // Measured from the origin and not from the floor's middle: a floor 30 units across that reaches
  // out to 40 has an extent of 40, not 15.
  EXPECT_FLOAT_EQ(read.extent, 40);
}

// The whole message is compared, since it has to list the layers that could be named instead.
TEST(CadImport, RefusesLayersTheDrawingLacks) {
  cad::ImportOptions options;
  options.floorLayers = {"WALLS"};
  const cad::ImportResult result = ImportBytes("hall", options);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "layer WALLS is not in the drawing (layers found: 0, Defpoints, FLOOR)");
}

TEST(CadImport, NamesTheLineOfAMalformedDrawing) {
  const std::string bytes = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nabc\n0\nENDSEC\n0\nEOF\n";
  const cad::ImportResult result = cad::ImportDrawing(bytes, {});
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "not a readable DXF drawing: line 8: group 10: \"abc\" is not a number");
  EXPECT_FALSE(cad::ImportDrawing("hello", {}).ok);
  // The length is given because the text holds null bytes, at which a plain C string would end. 31
  // leaves out the literal's own closing null, so the data breaks off before SECTION is
  // terminated.
  EXPECT_FALSE(cad::ImportDrawing(std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION", 31), {}).ok);
}

}  // namespace
}  // namespace egressa
