// The area's triangles: a large area is cut into tiles before it is triangulated, and the tiles must fit: the
// edges used by one triangle only are exactly the area's outlines, and the triangles cover exactly its area, each
// facing up in the single-precision numbers a floor file holds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "cad/PlanArea.h"

namespace egressa::cad {
namespace {

using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;

Edge Key(const PlanPoint& a, const PlanPoint& b) {
  std::pair<double, double> p{a.x, a.y}, q{b.x, b.y};
  return p < q ? Edge{p, q} : Edge{q, p};
}

// Pillars (squares and turned squares, some on the lines a tiling might choose) in a grid over [x0, x1] x [y0, y1],
// as holes of `hall`; their area is taken off `area`.
void AddPillars(AreaPolygon& hall, double* area, double x0, double x1, double y0, double y1, int columns, int rows) {
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      // On a grid of 0.1, as a drawing's points mostly are.
      auto tenth = [](double v) { return std::round(v * 10) / 10; };
      const double cx = tenth(x0 + (x1 - x0) * (i + 0.5) / columns), cy = tenth(y0 + (y1 - y0) * (j + 0.5) / rows);
      const double r = tenth(std::min((x1 - x0) / columns, (y1 - y0) / rows) * (0.1 + (i * 7 + j * 3) % 5 * 0.05));
      if ((i + j) % 2 == 0) {
        hall.holes.push_back({{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}});
        *area -= 4 * r * r;
      } else {
        hall.holes.push_back({{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}});
        *area -= 2 * r * r;
      }
    }
  }
}

// A hall 300 x 200 with a grid of 20 x 12 pillars: thousands of points, so the area is tiled.
std::vector<AreaPolygon> PillaredHall(double* area) {
  AreaPolygon hall;
  hall.outer = {{0, 0}, {300, 0}, {300, 200}, {0, 200}};
  *area = 300 * 200;
  AddPillars(hall, area, 0, 300, 0, 200, 20, 12);
  return {hall};
}

// Two wings joined at the bottom, a slot 0.5 wide between them, pillars close to the slot on both sides: tiles
// across the slot hold two separate pieces, each with pillars of its own.
std::vector<AreaPolygon> SlottedHall(double* area) {
  AreaPolygon hall;
  hall.outer = {{0, 0}, {300, 0}, {300, 200}, {150.25, 200}, {150.25, 10}, {149.75, 10}, {149.75, 200}, {0, 200}};
  *area = 300 * 200 - 0.5 * 190;
  AddPillars(hall, area, 120, 149.5, 12, 198, 6, 40);
  AddPillars(hall, area, 150.5, 180, 12, 198, 6, 40);
  return {hall};
}

// A room ten kilometres from the origin (grid 0.1, as a floor that far out is snapped) whose one side runs as a
// slanted line through many points on the grid that lie exactly on it in decimals but not in binary: triangles
// with three such points must not be made, and every triangle must still face up once the points are written in
// single precision.
std::vector<AreaPolygon> FarOffSlantedRoom(double* area) {
  AreaPolygon room;
  room.outer = {{10000, 0}, {10100, 0}, {10100, 80}};
  for (int k = 50; k > 0; --k) room.outer.push_back({10000 + 0.3 * k, 1.6 * k});  // slope 16/3, on the grid
  *area = 100 * 80 - 15 * 80 / 2.0;
  AddPillars(room, area, 10040, 10095, 5, 75, 8, 10);
  return {room};
}

// A hall with pillars 2.2 wide, 10 apart along a row, each row shifted by 2 against the one before: every line
// down the hall, wherever a tiling draws it, runs through some pillars, which are cut (lines across it through
// some, as the columns are shifted too).
std::vector<AreaPolygon> HolesOnTileLines(double* area) {
  AreaPolygon hall;
  hall.outer = {{0, 0}, {200, 0}, {200, 120}, {0, 120}};
  *area = 200 * 120;
  for (int i = 0; i < 19; ++i) {
    for (int j = 0; j < 10; ++j) {
      const double x = 1 + 10 * i + 2 * (j % 5), y = 1 + 12 * j + 2 * (i % 5);
      hall.holes.push_back({{x, y}, {x + 2.2, y}, {x + 2.2, y + 2.2}, {x, y + 2.2}});
      *area -= 2.2 * 2.2;
    }
  }
  return {hall};
}

// A slanted band from corner to corner of a hall, crossing tiles in both directions, and pillars clear of it (in
// two corners) so that the hall is tiled.
std::vector<AreaPolygon> HoleSpanningTiles(double* area) {
  AreaPolygon hall;
  hall.outer = {{0, 0}, {300, 0}, {300, 200}, {0, 200}};
  hall.holes.push_back({{10, 10}, {30, 10}, {290, 190}, {270, 190}});
  *area = 300 * 200 - 20 * 180;
  AddPillars(hall, area, 5, 100, 100, 195, 10, 8);
  AddPillars(hall, area, 200, 295, 5, 100, 10, 8);
  return {hall};
}

// A courtyard (a hole across several tiles) with a kiosk in it, floor again, with a counter cut out of it; the
// hall around has pillars on both sides of the courtyard.
std::vector<AreaPolygon> CourtyardWithKiosk(double* area) {
  AreaPolygon hall, kiosk;
  hall.outer = {{0, 0}, {300, 0}, {300, 200}, {0, 200}};
  hall.holes.push_back({{100, 60}, {100, 140}, {200, 140}, {200, 60}});  // clockwise, as holes may come
  kiosk.outer = {{140, 90}, {160, 90}, {160, 110}, {140, 110}};
  kiosk.holes.push_back({{145, 98}, {155, 98}, {155, 102}, {145, 102}});
  *area = 300 * 200 - 100 * 80 + 20 * 20 - 10 * 4;
  AddPillars(hall, area, 5, 95, 5, 195, 8, 16);
  AddPillars(hall, area, 205, 295, 5, 195, 8, 16);
  return {hall, kiosk};
}

// Slivers on a grid of 0.01: a wall of teeth two grid steps deep along the whole bottom, a store room one grid
// step from the top wall, and a grating of slats 0.02 wide one grid step apart over the whole height (the floor
// between them one grid step wide, cut across by the tiles).
std::vector<AreaPolygon> Slivers(double* area) {
  auto hundredth = [](double v) { return std::round(v * 100) / 100; };
  AreaPolygon hall;
  for (int k = 0; k < 200; ++k) {
    hall.outer.push_back({double(k), 0});
    hall.outer.push_back({k + 0.5, 0.02});
  }
  hall.outer.push_back({200, 0});
  hall.outer.push_back({200, 100});
  hall.outer.push_back({0, 100});
  *area = 200 * 100 - 200 * (1 * 0.02 / 2);
  hall.holes.push_back({{10, 90}, {50, 90}, {50, 99.99}, {10, 99.99}});
  *area -= 40 * 9.99;
  for (int k = 0; k < 40; ++k) {
    const double x = hundredth(100 + 0.03 * k);
    hall.holes.push_back({{x, 1}, {hundredth(x + 0.02), 1}, {hundredth(x + 0.02), 99}, {x, 99}});
    *area -= 0.02 * 98;
  }
  return {hall};
}

struct AreaCase {
  const char* name;
  std::vector<AreaPolygon> (*make)(double* area);
  double grid;
  double areaTolerance;  // relative: the points move to the grid, and far out single precision moves them more
};
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class TiledArea : public testing::TestWithParam<AreaCase> {};

// The triangles, with their points as single-precision numbers (as a floor file holds them), make a triangulation
// of the area: each faces up, no edge is used twice in one direction (triangles meet edge to edge without
// overlapping), they cover the area, and the edges used by one triangle only run along the area's outlines, as
// long as them.
TEST_P(TiledArea, TrianglesMakeTheArea) {
  double expected = 0;
  const std::vector<AreaPolygon> polygons = GetParam().make(&expected);
  AreaMesh mesh;
  std::string error;
  ASSERT_TRUE(TriangulateArea(polygons, GetParam().grid, &mesh, &error)) << error;

  double largest = 0;
  for (const PlanPoint& v : mesh.vertices) largest = std::max({largest, std::fabs(v.x), std::fabs(v.y)});
  // Sixteen single-precision steps; where a cut line crosses a slanted outline the point made there is rounded
  // to the grid, so up to half a grid step across.
  const double near = std::max(std::ldexp(largest, -20), 0.75 * GetParam().grid);
  auto single = [](const PlanPoint& p) { return PlanPoint{double(float(p.x)), double(float(p.y))}; };

  std::map<Edge, int> uses;
  std::set<std::pair<std::uint32_t, std::uint32_t>> directed;
  double area = 0;
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const PlanPoint a = single(mesh.vertices[mesh.triangles[t]]);
    const PlanPoint b = single(mesh.vertices[mesh.triangles[t + 1]]);
    const PlanPoint c = single(mesh.vertices[mesh.triangles[t + 2]]);
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(twice, 0) << "a triangle turning clockwise at (" << a.x << ", " << a.y << ")";
    area += twice / 2;
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t from = mesh.triangles[t + k], to = mesh.triangles[t + (k + 1) % 3];
      EXPECT_TRUE(directed.emplace(from, to).second) << "an edge used twice in one direction at ("
                                                     << mesh.vertices[from].x << ", " << mesh.vertices[from].y << ")";
    }
    ++uses[Key(a, b)];
    ++uses[Key(b, c)];
    ++uses[Key(c, a)];
  }
  EXPECT_NEAR(area, expected, GetParam().areaTolerance * expected);

  // Boundary edges, joined end to end where several lie on one outline edge, are the outline edges.
  std::set<Edge> outline;
  for (const AreaPolygon& p : polygons) {
    for (std::size_t i = 0; i < p.outer.size(); ++i) outline.insert(Key(p.outer[i], p.outer[(i + 1) % p.outer.size()]));
    for (const auto& ring : p.holes) {
      for (std::size_t i = 0; i < ring.size(); ++i) outline.insert(Key(ring[i], ring[(i + 1) % ring.size()]));
    }
  }
  double boundaryLength = 0, outlineLength = 0;
  std::size_t boundaryEdges = 0;
  for (const auto& [edge, count] : uses) {
    EXPECT_LE(count, 2);
    if (count != 1) continue;
    ++boundaryEdges;
    boundaryLength += std::hypot(edge.second.first - edge.first.first, edge.second.second - edge.first.second);
    // Each boundary edge lies on an outline edge (within `near`).
    bool on = false;
    for (const Edge& o : outline) {
      const double ax = o.first.first, ay = o.first.second, bx = o.second.first, by = o.second.second;
      const double len = std::hypot(bx - ax, by - ay);
      auto onSegment = [&](double px, double py) {
        const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        const double dot = (px - ax) * (bx - ax) + (py - ay) * (by - ay);
        return std::fabs(cross) <= near * len && dot >= -near * len && dot <= len * len + near * len;
      };
      if (onSegment(edge.first.first, edge.first.second) && onSegment(edge.second.first, edge.second.second)) {
        on = true;
        break;
      }
    }
    EXPECT_TRUE(on) << "a boundary edge inside the area at (" << edge.first.first << ", " << edge.first.second << ")";
  }
  for (const Edge& o : outline)
    outlineLength += std::hypot(o.second.first - o.first.first, o.second.second - o.first.second);
  EXPECT_NEAR(boundaryLength, outlineLength, 1e-5 * outlineLength);
  EXPECT_GE(boundaryEdges, outline.size());
}

INSTANTIATE_TEST_SUITE_P(Areas, TiledArea,
                         testing::Values(AreaCase{"pillared_hall", &PillaredHall, 0.001, 1e-6},
                                         AreaCase{"holes_on_tile_lines", &HolesOnTileLines, 0.001, 1e-6},
                                         AreaCase{"hole_spanning_tiles", &HoleSpanningTiles, 0.001, 1e-6},
                                         AreaCase{"courtyard_with_kiosk", &CourtyardWithKiosk, 0.001, 1e-6},
                                         AreaCase{"slivers", &Slivers, 0.01, 1e-6},
                                         AreaCase{"slotted_hall", &SlottedHall, 0.001, 1e-6},
                                         AreaCase{"far_off_slanted_room", &FarOffSlantedRoom, 0.1, 1e-4}),
                         [](const testing::TestParamInfo<AreaCase>& param) { return std::string(param.param.name); });

TEST(PlanArea, EvenOddNestingAndMergedPieces) {
  // A hall, a courtyard in it, a kiosk in the courtyard; two rooms beside the hall that overlap each other.
  auto path = [](std::vector<PlanPoint> points) {
    PlanPath p;
    p.points = std::move(points);
    p.closed = true;
    p.layer = "0";
    p.source = "LWPOLYLINE";
    return p;
  };
  const std::vector<PlanPath> floor = {
      path({{0, 0}, {60, 0}, {60, 40}, {0, 40}}), path({{20, 10}, {40, 10}, {40, 30}, {20, 30}}),
      path({{28, 18}, {32, 18}, {32, 22}, {28, 22}}), path({{70, 0}, {80, 0}, {80, 10}, {70, 10}}),
      path({{75, 5}, {90, 5}, {90, 20}, {75, 20}})};
  const AreaResult result = BuildArea(floor, {path({{5, 5}, {7, 5}, {7, 7}, {5, 7}})});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_DOUBLE_EQ(result.area, 60 * 40 - 20 * 20 + 16 + (100 + 225 - 25) - 4);
  EXPECT_EQ(result.polygons.size(), 3u);
}

}  // namespace
}  // namespace egressa::cad

namespace egressa::cad {
namespace {

PlanPath Square(double x0, double y0, double x1, double y1) {
  PlanPath p;
  p.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  p.closed = true;
  p.layer = "0";
  p.source = "LWPOLYLINE";
  return p;
}

struct Nested {
  const char* name;
  std::vector<PlanPath> floor, obstacles;
  double area;  // expected, in square units
  std::size_t pieces, holes, duplicates;
};
void PrintTo(const Nested& c, std::ostream* os) { *os << c.name; }

std::vector<Nested> NestedCases() {
  std::vector<Nested> cases;
  // Two rooms drawn overlapping are one room: a column inside both is a hole in it, as is one inside one only.
  cases.push_back({"column_in_two_overlapping_rooms",
                   {Square(0, 0, 20, 10), Square(10, 0, 30, 10), Square(14, 4, 16, 6), Square(2, 2, 4, 4)},
                   {},
                   300 - 4 - 4,
                   1,
                   2,
                   0});
  // A kiosk touching the courtyard's wall from inside is floor joined to the hall along that wall.
  cases.push_back({"kiosk_against_the_courtyard_wall",
                   {Square(0, 0, 60, 40), Square(20, 10, 40, 30), Square(20, 18, 24, 22)},
                   {},
                   2400 - 400 + 16,
                   1,
                   1,
                   0});
  // The same region drawn twice, the second time from another corner and with a point on a side, counts once.
  {
    PlanPath again = Square(0, 0, 10, 10);
    again.points = {{10, 10}, {0, 10}, {0, 0}, {5, 0}, {10, 0}};
    cases.push_back({"hall_drawn_twice", {Square(0, 0, 10, 10), again}, {}, 100, 1, 0, 1});
  }
  // Squares nested 400 deep: floor, hole, floor, ... each ring between two squares.
  {
    Nested deep{"squares_nested_400_deep", {}, {}, 0, 200, 200, 0};
    for (int k = 0; k < 400; ++k) {
      deep.floor.push_back(Square(-400 + k, -400 + k, 400 - k, 400 - k));
      const double outer = 2.0 * (400 - k), inner = 2.0 * (399 - k);
      if (k % 2 == 0) deep.area += outer * outer - inner * inner;
    }
    cases.push_back(deep);
  }
  // Obstacles nested in obstacles (a column in a counter): one hole, the outer one's.
  cases.push_back({"obstacle_inside_an_obstacle",
                   {Square(0, 0, 100, 100)},
                   {Square(10, 10, 30, 30), Square(15, 15, 20, 20), Square(40, 40, 50, 50), Square(50, 40, 60, 50)},
                   10000 - 400 - 200,
                   1,
                   2,
                   0});
  return cases;
}

class Nesting : public testing::TestWithParam<Nested> {};

// Each case as drawn, and again beside stacks of 1,000 squares nested in one another far off (floor outlines, and
// obstacles in a hall): so many extents hold others that the outlines are told by their boundaries instead of their
// extents, which must come to the same.
TEST_P(Nesting, FollowsTheOutlinesAsDrawn) {
  const Nested& c = GetParam();
  for (const bool stacked : {false, true}) {
    SCOPED_TRACE(stacked ? "beside a deep stack" : "as drawn");
    std::vector<PlanPath> floor = c.floor, obstacles = c.obstacles;
    double area = c.area;
    std::size_t pieces = c.pieces, holes = c.holes;
    if (stacked) {
      for (int k = 0; k < 1000; ++k) {
        floor.push_back(Square(10000 - 1000 + k, -1000 + k, 10000 + 1000 - k, 1000 - k));
        const double outer = 2.0 * (1000 - k), inner = 2.0 * (999 - k);
        if (k % 2 == 0) area += outer * outer - inner * inner;
      }
      pieces += 500;
      holes += 500;
      // And obstacles nested 1,000 deep in a hall of their own: one hole, the outermost obstacle.
      floor.push_back(Square(20000 - 2000, -2000, 20000 + 2000, 2000));
      for (int k = 0; k < 1000; ++k)
        obstacles.push_back(Square(20000 - 1000 + k, -1000 + k, 20000 + 1000 - k, 1000 - k));
      area += 4000.0 * 4000 - 2000.0 * 2000;
      pieces += 1;
      holes += 1;
    }
    const AreaResult result = BuildArea(floor, obstacles);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_NEAR(result.area, area, 1e-9 * area);
    EXPECT_EQ(result.polygons.size(), pieces);
    std::size_t found = 0;
    for (const AreaPolygon& p : result.polygons) found += p.holes.size();
    EXPECT_EQ(found, holes);
    EXPECT_EQ(result.duplicates, c.duplicates);
  }
}

INSTANTIATE_TEST_SUITE_P(Outlines, Nesting, testing::ValuesIn(NestedCases()), testing_support::CaseName());

// An outline in the overlap of two others of another depth is refused, naming where they cross; also when the
// outlines are told by their boundaries.
TEST(PlanArea, AnOutlineAcrossTwoDepthsIsRefused) {
  std::vector<PlanPath> floor = {Square(0, 0, 40, 20), Square(10, 5, 20, 15), Square(15, 8, 50, 12)};
  for (const bool stacked : {false, true}) {
    if (stacked) {
      for (int k = 0; k < 1000; ++k) floor.push_back(Square(10000 - 1000 + k, -1000 + k, 10000 + 1000 - k, 1000 - k));
    }
    const AreaResult result = BuildArea(floor, {});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("outlines cross at (20, 12)"), std::string::npos) << result.error;
  }
}

}  // namespace
}  // namespace egressa::cad
