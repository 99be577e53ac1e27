// Hostile drawings: numbers that would decide how long a loop runs or how far out a point lands, arrays that
// multiply, records without end. Each is imported or refused at once, and a refusal names the entity, its layer
// and its place. (Their time and memory at full size: bench/cad/attacks.sh.)
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "cad/CadImport.h"
#include "cad/DxfReader.h"
#include "cad/PlanPaths.h"

namespace egressa::cad {
namespace {

std::string Header(const std::string& insunits = "6") {
  return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n" + insunits + "\n0\nENDSEC\n";
}
std::string Entities(const std::string& body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }
std::string Blocks(const std::string& body) { return "0\nSECTION\n2\nBLOCKS\n" + body + "0\nENDSEC\n"; }
std::string Square(double x0, double y0, double x1, double y1, const std::string& layer = "0") {
  auto n = [](double v) { return std::to_string(v); };
  return "0\nLWPOLYLINE\n8\n" + layer + "\n70\n1\n10\n" + n(x0) + "\n20\n" + n(y0) + "\n10\n" + n(x1) + "\n20\n" +
         n(y0) + "\n10\n" + n(x1) + "\n20\n" + n(y1) + "\n10\n" + n(x0) + "\n20\n" + n(y1) + "\n";
}
std::string Block(const std::string& name, const std::string& body) {
  return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n" + body + "0\nENDBLK\n";
}
std::string Repeat(const std::string& s, std::size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += s;
  return out;
}

// A SPLINE through `count` control points on a circle of radius 100, closed, with a clamped knot vector.
std::string SplineOf(int count) {
  std::string s = "0\nSPLINE\n8\n0\n70\n1\n71\n3\n";
  for (int k = 0; k < count + 4; ++k) s += "40\n" + std::to_string(std::clamp(k - 3, 0, count - 3)) + "\n";
  for (int k = 0; k < count; ++k) {
    const double a = 2 * 3.14159265358979 * k / count;
    s += "10\n" + std::to_string(100 * std::cos(a)) + "\n20\n" + std::to_string(100 * std::sin(a)) + "\n30\n0\n";
  }
  return s;
}

struct Hostile {
  const char* name;
  std::string drawing;
  std::vector<std::string> floorLayers, obstacleLayers;
  bool floor;  // a floor is made; else refused with `said` in the message
  std::string said;
};
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

std::vector<Hostile> Cases() {
  std::vector<Hostile> cases;
  // An ELLIPSE's start parameter of 1e300 looped for ever adding a turn to its sweep; now it is an arc like any.
  cases.push_back({"ellipse_start_1e300",
                   Header() + Entities("0\nELLIPSE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n0\n40\n0.5\n41\n1e300\n42\n0\n"),
                   {},
                   {},
                   false,
                   "no closed outline"});
  // A desk turned by 1e308 degrees is turned by that angle within a turn.
  cases.push_back(
      {"insert_rotated_1e308",
       Header() + Blocks(Block("DESK", Square(0, 0, 1, 1))) +
           Entities(Square(-50, -50, 50, 50, "FLOOR") + "0\nINSERT\n8\nDESKS\n2\nDESK\n10\n5\n20\n5\n50\n1e308\n"),
       {"FLOOR"},
       {"DESKS"},
       true,
       ""});
  cases.push_back({"arc_angles_1e308",
                   Header() + Entities(Square(0, 0, 100, 100) +
                                       "0\nARC\n8\nWALLS\n10\n50\n20\n50\n40\n10\n50\n1e308\n51\n-1e308\n"),
                   {"0"},
                   {},
                   true,
                   ""});
  // Numbers that put points out of reach name the entity, its layer and where it lands.
  cases.push_back({"bulge_1e308",
                   Header() + Entities("0\nLWPOLYLINE\n5\n2F\n8\nWALLS\n70\n1\n10\n0\n20\n0\n42\n1e308\n10\n10\n20\n0\n"
                                       "10\n10\n20\n10\n"),
                   {},
                   {},
                   false,
                   "LWPOLYLINE 2F on layer WALLS: its segment from (0, 0) to (10, 0) has a bulge of 1e308"});
  cases.push_back({"circle_radius_1e300",
                   Header() + Entities("0\nCIRCLE\n5\nC1\n8\n0\n10\n0\n20\n0\n40\n1e300\n"),
                   {},
                   {},
                   false,
                   "CIRCLE C1 on layer 0 reaches (1e300, 0), farther from the origin than a plan can lie"});
  cases.push_back({"insert_scaled_1e300",
                   Header() + Blocks(Block("DESK", "0\nLINE\n5\n3A\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n")) +
                       Entities("0\nINSERT\n5\n4B\n8\nFURNITURE\n2\nDESK\n10\n0\n20\n0\n41\n1e300\n"),
                   {},
                   {},
                   false,
                   "LINE 3A in block DESK (INSERT 4B) on layer FURNITURE reaches (1e300, 0)"});
  // A point that overflows to no number is named by where its entity lies.
  cases.push_back({"ellipse_ratio_1e308",
                   Header() + Entities("0\nELLIPSE\n5\nE1\n8\nDESKS\n10\n50\n20\n40\n11\n10\n21\n0\n40\n1e308\n"),
                   {},
                   {},
                   false,
                   "ELLIPSE E1 on layer DESKS gives a point too far out to compute with (its numbers overflow; it lies "
                   "at (50, 40))"});
  // A spline of many control points gets its knot spans by binary search.
  cases.push_back({"spline_20000_control_points", Header() + Entities(SplineOf(20000)), {}, {}, true, ""});
  // Arrays of arrays stop at the limit, whether their blocks place anything or not.
  std::string empty = Block("E0", ""), squares = Block("S0", Square(0, 0, 1, 1));
  for (int level = 1; level <= 8; ++level) {
    for (const auto& [body, prefix] : {std::pair{&empty, "E"}, std::pair{&squares, "S"}}) {
      *body += Block(prefix + std::to_string(level), "0\nINSERT\n8\n0\n2\n" + std::string(prefix) +
                                                         std::to_string(level - 1) +
                                                         "\n10\n0\n20\n0\n70\n100\n71\n100\n44\n2\n45\n2\n");
    }
  }
  cases.push_back({"arrays_of_arrays_of_nothing",
                   Header() + Blocks(empty) + Entities("0\nINSERT\n8\n0\n2\nE8\n10\n0\n20\n0\n"),
                   {},
                   {},
                   false,
                   "copies of block E0"});
  cases.push_back({"arrays_of_arrays_of_squares",
                   Header() + Blocks(squares) + Entities("0\nINSERT\n8\n0\n2\nS8\n10\n0\n20\n0\n"),
                   {},
                   {},
                   false,
                   "outline points at this chord tolerance (the limit is reached at LWPOLYLINE in block S0 (INSERT in "
                   "block S1"});
  // An array within the copies allowed whose copies place too many entities: named where the limit is reached.
  cases.push_back({"array_placing_too_many_entities",
                   Header() + Blocks(Block("L", Repeat("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n", 3))) +
                       Entities("0\nINSERT\n5\n77\n8\nDESKS\n2\nL\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n2\n45\n2\n"),
                   {},
                   {},
                   false,
                   "the limit is reached at LINE in block L (INSERT 77) on layer DESKS"});
  // Empty records are kept entities too: they count against the reading budget.
  cases.push_back({"empty_lines",
                   Header() + Entities(Repeat("0\nLINE\n", 1500000)),
                   {},
                   {},
                   false,
                   "the drawing holds more entities and coordinates than a floor plan is read with"});
  // One record may not grow without end while it is read.
  cases.push_back({"polyline_of_too_many_groups",
                   Header() + Entities("0\nLWPOLYLINE\n8\n0\n" + Repeat("10\n1\n20\n2\n", kMaxPlacedEntities + 100000)),
                   {},
                   {},
                   false,
                   "the LWPOLYLINE record at line"});
  // A closed outline whose points lie on one line has no area: named, with where it lies.
  cases.push_back(
      {"closed_outline_on_one_line",
       Header() + Entities("0\nLWPOLYLINE\n5\n7\n8\nROOMS\n70\n1\n10\n0\n20\n4\n10\n5\n20\n4\n10\n10\n20\n4\n"),
       {},
       {},
       false,
       "the outline on layer ROOMS (LWPOLYLINE 7) at (0, 4) has its points on one line"});
  // An obstacle that covers the floor is named.
  cases.push_back({"obstacle_over_the_floor",
                   Header() + Entities(Square(0, 0, 10, 10, "FLOOR") + Square(-5, -5, 15, 15, "DESKS")),
                   {"FLOOR"},
                   {"DESKS"},
                   false,
                   "the largest obstacle is the outline on layer DESKS (LWPOLYLINE) at (-5, -5)"});
  // A header's unit that is no unit code is named as it stands, not taken for another unit or for none.
  cases.push_back({"insunits_minus_5",
                   Header("-5") + Entities(Square(0, 0, 10, 10)),
                   {},
                   {},
                   false,
                   "the drawing's header gives $INSUNITS -5, which is no unit code"});
  cases.push_back({"insunits_3_5",
                   Header("3.5") + Entities(Square(0, 0, 10, 10)),
                   {},
                   {},
                   false,
                   "the drawing's header gives $INSUNITS 3.5, which is no unit code"});
  cases.push_back({"insunits_99",
                   Header("99") + Entities(Square(0, 0, 10, 10)),
                   {},
                   {},
                   false,
                   "the drawing's header gives $INSUNITS 99, which is no unit code"});
  return cases;
}

class HostileDrawing : public testing::TestWithParam<Hostile> {};

TEST_P(HostileDrawing, IsImportedOrRefusedNamingWhatIsWrong) {
  const Hostile& c = GetParam();
  ImportOptions options;
  options.floorLayers = c.floorLayers;
  options.obstacleLayers = c.obstacleLayers;
  const ImportResult result = ImportDrawing(c.drawing, options);
  if (c.floor) {
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.floor.empty());
  } else {
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find(c.said), std::string::npos) << result.error;
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, HostileDrawing, testing::ValuesIn(Cases()), testing_support::CaseName());

// Names from the file reach the report and the messages escaped: no control character reaches a terminal.
TEST(Bounds, NamesFromTheDrawingAreShownEscaped) {
  const std::string layer = "\x1b]0;owned\x07\x1b[2J\rFloor written to /etc/shadow";
  const std::string shown = "\\x1B]0;owned\\x07\\x1B[2J\\rFloor written to /etc/shadow";
  const std::string drawing = Header() + Entities(Square(0, 0, 10, 10, layer) + "0\nBAD\x1bKIND\n8\n0\n");
  const ImportResult made = ImportDrawing(drawing, {});
  ASSERT_TRUE(made.ok) << made.error;
  const std::string report = ReportText(made.report);
  EXPECT_EQ(report.find('\x1b'), std::string::npos) << report;
  EXPECT_EQ(report.find('\r'), std::string::npos) << report;
  EXPECT_NE(report.find("layer " + shown + ": LWPOLYLINE 1"), std::string::npos) << report;
  EXPECT_NE(report.find("BAD\\x1BKIND 1"), std::string::npos) << report;
  ImportOptions options;
  options.floorLayers = {"NOSUCH"};
  const ImportResult refused = ImportDrawing(drawing, options);
  ASSERT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.find('\x1b'), std::string::npos) << refused.error;
  EXPECT_EQ(refused.error.find('\r'), std::string::npos) << refused.error;
  EXPECT_NE(refused.error.find(shown), std::string::npos) << refused.error;
}

// Angles beyond a turn are the angles within it: exactly the same points.
TEST(Bounds, AnglesBeyondATurnAreTheAnglesWithinIt) {
  auto arc = [](const std::string& start, const std::string& end) {
    const DxfDrawing d = ReadDxf(Entities("0\nARC\n10\n0\n20\n0\n40\n10\n50\n" + start + "\n51\n" + end + "\n"));
    const FlattenResult flat = Flatten(d, 0.001);
    EXPECT_TRUE(flat.ok && flat.paths.size() == 1) << flat.error;
    return flat.ok && !flat.paths.empty() ? flat.paths[0].points : std::vector<PlanPoint>();
  };
  const std::vector<PlanPoint> within = arc("90", "180"), beyond = arc("450", "900");
  ASSERT_EQ(within.size(), beyond.size());
  for (std::size_t i = 0; i < within.size(); ++i) {
    EXPECT_EQ(within[i].x, beyond[i].x);
    EXPECT_EQ(within[i].y, beyond[i].y);
  }
}

}  // namespace
}  // namespace egressa::cad
