// Floors from twenty drawings that real CAD programs wrote (beside the repository in shared/real-dxf; skipped when
// they are not there): with the layers a planner chooses, each floor's area matches what the drawing's lines
// enclose less its walls and obstacles, as real_drawings_oracle.py computes it with ezdxf and shapely; where doors
// join the rooms, nearly all of it is one piece. With no options, each gives that floor or says what to choose.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "Fixtures.h"
#include "NamedCases.h"
#include "cad/CadImport.h"
#include "cad/DxfReader.h"

namespace egressa {
namespace {

namespace fs = std::filesystem;

fs::path RealDrawing(const std::string& name) {
  return testing_support::SourceDir() / ".." / "shared" / "real-dxf" / (name + ".dxf");
}

struct PlannerCase {
  const char* name;  // the drawing, without ".dxf"
  std::vector<std::string> floor, walls, doors, obstacles;
  const char* unit;     // "" for the header's
  double doorWidth;     // millimetres
  double expected;      // square metres, from the oracle
  double largestShare;  // the largest piece's part of the floor at least (0: the plan has several buildings)
};
void PrintTo(const PlannerCase& c, std::ostream* os) { *os << c.name; }

double Enclosed(const std::vector<cad::PlanPoint>& ring) {
  double twice = 0;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const cad::PlanPoint& a = ring[i];
    const cad::PlanPoint& b = ring[(i + 1) % ring.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::fabs(twice) / 2;
}

// Layers whose names start with `prefix` (the rooms of a plan that puts every room on a layer of its own).
std::vector<std::string> LayersStartingWith(const std::string& bytes, const std::string& prefix) {
  std::vector<std::string> layers;
  for (const std::string& layer : cad::ReadDxf(bytes).layerTable) {
    if (layer.rfind(prefix, 0) == 0) layers.push_back(layer);
  }
  return layers;
}

class RealDrawings : public testing::TestWithParam<PlannerCase> {};

TEST_P(RealDrawings, APlannersRolesGiveTheDrawingsFloor) {
  const PlannerCase& c = GetParam();
  const fs::path file = RealDrawing(c.name);
  if (!fs::exists(file)) GTEST_SKIP() << "the real drawing " << file.string() << " is not here";
  const std::string bytes = testing_support::ReadFile(file);
  cad::ImportOptions options;
  for (const std::string& layer : c.floor) {
    if (!layer.empty() && layer.back() == '*') {
      for (const std::string& room : LayersStartingWith(bytes, layer.substr(0, layer.size() - 1)))
        options.floorLayers.push_back(room);
    } else {
      options.floorLayers.push_back(layer);
    }
  }
  options.wallLayers = c.walls;
  options.doorLayers = c.doors;
  options.obstacleLayers = c.obstacles;
  options.unit = c.unit;
  options.doorWidthMillimetres = c.doorWidth;
  const cad::ImportResult result = cad::ImportDrawing(bytes, options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_NEAR(result.report.areaSquareMetres, c.expected, 0.05 * c.expected);
  // Pieces, in world units (10 to a metre).
  double total = 0, largest = 0;
  for (const cad::AreaPolygon& piece : result.polygons) {
    double area = Enclosed(piece.outer);
    for (const auto& hole : piece.holes) area -= Enclosed(hole);
    total += area;
    largest = std::max(largest, area);
  }
  EXPECT_GE(largest, c.largestShare * total) << result.polygons.size() << " pieces";
  EXPECT_FALSE(result.floor.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RealDrawings,
    testing::Values(
        // Rooms drawn as lines, each on a layer of its own, closed by the door lines of another layer.
        PlannerCase{
            "einkaufsebene_qcad", {"Raum_*"}, {}, {"Tueren"}, {"Treppen", "Rolltreppen"}, "", 2500, 86170.6, 0.99},
        PlannerCase{"ship_deck_acad2000", {"Raum_1", "Raum_2", "Raum_3"}, {}, {"Tueren"}, {}, "", 2500, 543.8, 0.99},
        // A prepared walkable area with its obstacles.
        PlannerCase{
            "stadium_entrance_sib2023", {"jps-walkablearea"}, {}, {}, {"jps-obstacles"}, "", 2500, 62990.0, 0.99},
        // A floor outline, closed wall outlines and obstacles.
        PlannerCase{"medialab_e14_l3_acad2018",
                    {"Floor"},
                    {"Walls"},
                    {},
                    {"0_VOID", "Elevators", "Stairs", "Furniture", "Chair"},
                    "cm",
                    2500,
                    3037.9,
                    0.95},
        PlannerCase{"medialab_e14_l3_chairs_acad2013",
                    {"Floor"},
                    {"Walls"},
                    {},
                    {"0_Void", "Elevators_Primary", "Elevators_Secondary", "Stairs", "Furniture", "Chair"},
                    "",
                    2500,
                    3037.9,
                    0.95},
        PlannerCase{"hotel_dieu_lyon_acad2010",
                    {"Floor"},
                    {"Walls"},
                    {},
                    {"Stairs", "Elevators", "Toilets_Details"},
                    "",
                    2500,
                    20421.6,
                    0.9},
        PlannerCase{"idb_office_l1_acad2013",
                    {"Floor"},
                    {"Walls"},
                    {},
                    {"0_VOID", "Stairs", "Furniture", "Chair", "Railings"},
                    "cm",
                    2500,
                    5625.6,
                    0.8},
        PlannerCase{"ensal_lyon_acad2010",
                    {"Floor"},
                    {"Walls"},
                    {},
                    {"Stairs", "Elevators", "Furnitures"},
                    "",
                    2500,
                    4315.2,
                    0.95},
        // Walls alone: the floor is what they enclose.
        PlannerCase{"medialab_e14_l2_inch", {}, {"Walls"}, {}, {"Void", "Elevators_Primary"}, "cm", 2500, 2600.3, 0.95},
        PlannerCase{
            "factory_acad2007", {}, {"Walls"}, {"Doors"}, {"Furnitures", "Toilets_Details"}, "", 6000, 2707.4, 0.95},
        PlannerCase{"learning_center_archicad", {}, {"Walls"}, {}, {}, "", 4000, 1294.5, 0.99},
        PlannerCase{"campus_cut_revit_acad2018",
                    {},
                    {"Walls"},
                    {"Doors"},
                    {"Furniture", "Chair", "Stairs"},
                    "cm",
                    2500,
                    11757.3,
                    0.95},
        // A building in the yard its site wall encloses, in units of 10 m: the yard is floor of its own, which no
        // door joins to the building; the walls' rounded corners are drawn as polylines of a door's reach.
        PlannerCase{"sansebastian_r14",
                    {},
                    {"Walls"},
                    {"Doors"},
                    {"Stairs", "Elevators", "Furnitures"},
                    "10m",
                    2500,
                    3440.9,
                    0.7},
        PlannerCase{"hall_plan_acad2018", {}, {"MUR"}, {"ENTREE_ SORTIE"}, {"NO ENTREE"}, "m", 2500, 1457.7, 0.95},
        PlannerCase{"hall_plan_r14_proxy", {}, {"MUR"}, {"ENTREE__SORTIE"}, {"NO_ENTREE"}, "m", 2500, 1457.7, 0.95},
        PlannerCase{"mixed_usage_room_acad2013", {}, {"0"}, {}, {"FURNITURE", "CPU", "CHAIRS"}, "m", 2500, 888.2, 0.99},
        PlannerCase{"college_d_block_cloudconvert", {}, {"0"}, {}, {}, "", 2500, 5857.1, 0.99},
        // Five storeys side by side, read in metres, whose entrances are wider than 4 m (as the warning advises).
        PlannerCase{"school_escaldes_acad2013", {}, {"Walls"}, {"Doors"}, {"Stairs"}, "m", 8000, 8143.0, 0},
        // A site plan: its buildings' rooms are the floor, each building apart.
        PlannerCase{"campus_cusur_3d_acad2018",
                    {"Offices", "Labs", "Classrooms", "Library", "Meeting rooms", "Storage"},
                    {"Walls"},
                    {},
                    {"Furniture", "Chair", "Stairs"},
                    "",
                    2500,
                    24570.2,
                    0}),
    testing_support::CaseName());

struct DefaultCase {
  const char* name;
  const char* says;  // a part of the error or of a warning that names what to choose; "" for none
  double area;       // square metres: the planner's floor (the table above) that it gives; 0 for none
};
void PrintTo(const DefaultCase& c, std::ostream* os) { *os << c.name; }

class RealDrawingsByDefault : public testing::TestWithParam<DefaultCase> {};

TEST_P(RealDrawingsByDefault, GiveThePlannersFloorOrSayWhatToChoose) {
  const DefaultCase& c = GetParam();
  const fs::path file = RealDrawing(c.name);
  if (!fs::exists(file)) GTEST_SKIP() << "the real drawing " << file.string() << " is not here";
  const cad::ImportResult result = cad::ImportDrawing(testing_support::ReadFile(file), {});
  std::string said = result.error;
  for (const std::string& w : result.warnings) said += "\n" + w;
  if (c.area > 0) {
    ASSERT_TRUE(result.ok) << said;
    EXPECT_NEAR(result.report.areaSquareMetres, c.area, 0.05 * c.area);
  }
  if (std::string(c.says).empty()) {
    EXPECT_TRUE(result.ok) << said;
  } else {
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plans, RealDrawingsByDefault,
    testing::Values(
        DefaultCase{"einkaufsebene_qcad", "", 86170.6}, DefaultCase{"ship_deck_acad2000", "", 543.8},
        DefaultCase{"stadium_entrance_sib2023", "", 62990.0}, DefaultCase{"hotel_dieu_lyon_acad2010", "", 20421.6},
        DefaultCase{"ensal_lyon_acad2010", "", 4315.2}, DefaultCase{"medialab_e14_l3_chairs_acad2013", "", 3037.9},
        DefaultCase{"college_d_block_cloudconvert", "", 5857.1},
        // The site's fence is its only wall: the rooms' layers are named.
        DefaultCase{"campus_cusur_3d_acad2018",
                    "choose the layers of the floor (of those left out, Offices, Entrance, Meeting rooms, Labs, "
                    "Library, Classrooms, Storage hold closed outlines)",
                    0},
        DefaultCase{"factory_acad2007", "give --door-width 5000", 0},
        DefaultCase{"learning_center_archicad", "give --door-width 5000", 0},
        // Headers far off: read in the unit the sizes show, and said so.
        DefaultCase{"school_escaldes_acad2013", "the drawing says mm, but its door swings are 0.9 units wide", 0},
        DefaultCase{"hall_plan_acad2018", "it is read in metres", 1457.7},
        DefaultCase{"mixed_usage_room_acad2013", "it is read in metres", 888.2},
        DefaultCase{"idb_office_l1_acad2013", "it is read in centimetres", 5625.6},
        DefaultCase{"medialab_e14_l2_inch", "probably centimetres (--unit cm)", 0},
        // Unitless: the likely unit is named.
        DefaultCase{"medialab_e14_l3_acad2018", "probably centimetres (--unit cm)", 0},
        DefaultCase{"campus_cut_revit_acad2018", "probably centimetres (--unit cm)", 0},
        DefaultCase{"hall_plan_r14_proxy", "probably metres (--unit m)", 0},
        DefaultCase{"sansebastian_r14", "probably units of 10 m (--unit 10m)", 0},
        DefaultCase{"curtainwall_details_acad2013", "give its unit with --unit", 0}),
    testing_support::CaseName());

}  // namespace
}  // namespace egressa
