// The area's triangles: a large area is cut into tiles before it is triangulated, and the tiles must fit: the
// edges used by one triangle only are exactly the area's outlines, and the triangles cover exactly its area.
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cad/PlanArea.h"

namespace egressa::cad {
namespace {

using Edge = std::pair<std::pair<double, double>, std::pair<double, double>>;

Edge Key(const PlanPoint& a, const PlanPoint& b) {
  std::pair<double, double> p{a.x, a.y}, q{b.x, b.y};
  return p < q ? Edge{p, q} : Edge{q, p};
}

// A hall 300 x 200 with a grid of 20 x 12 pillars, squares and turned squares (diamonds), some of them on the
// lines a tiling might choose: thousands of points, so the area is tiled.
std::vector<AreaPolygon> PillaredHall(double* area) {
  AreaPolygon hall;
  hall.outer = {{0, 0}, {300, 0}, {300, 200}, {0, 200}};
  *area = 300 * 200;
  for (int i = 0; i < 20; ++i) {
    for (int j = 0; j < 12; ++j) {
      const double cx = 10 + i * 14.5, cy = 12 + j * 16;
      const double r = 1 + (i * 7 + j * 3) % 5 * 0.5;
      std::vector<PlanPoint> pillar;
      if ((i + j) % 2 == 0) {
        pillar = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
        *area -= 4 * r * r;
      } else {
        pillar = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
        *area -= 2 * r * r;
      }
      hall.holes.push_back(pillar);
    }
  }
  return {hall};
}

TEST(PlanArea, TilesOfALargeAreaFitTogether) {
  double expected = 0;
  const std::vector<AreaPolygon> polygons = PillaredHall(&expected);
  AreaMesh mesh;
  std::string error;
  ASSERT_TRUE(TriangulateArea(polygons, 0.001, &mesh, &error)) << error;

  std::map<Edge, int> uses;
  double area = 0;
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const PlanPoint& a = mesh.vertices[mesh.triangles[t]];
    const PlanPoint& b = mesh.vertices[mesh.triangles[t + 1]];
    const PlanPoint& c = mesh.vertices[mesh.triangles[t + 2]];
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GT(twice, 0);
    area += twice / 2;
    ++uses[Key(a, b)];
    ++uses[Key(b, c)];
    ++uses[Key(c, a)];
  }
  EXPECT_NEAR(area, expected, 1e-6 * expected);

  // Boundary edges, joined end to end where several lie on one outline edge, are the outline edges.
  std::set<Edge> outline;
  for (const AreaPolygon& p : polygons) {
    for (const auto* ring : {&p.outer}) {
      for (std::size_t i = 0; i < ring->size(); ++i) outline.insert(Key((*ring)[i], (*ring)[(i + 1) % ring->size()]));
    }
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
    // Each boundary edge lies on an outline edge.
    bool on = false;
    for (const Edge& o : outline) {
      const double ax = o.first.first, ay = o.first.second, bx = o.second.first, by = o.second.second;
      auto onSegment = [&](double px, double py) {
        const double cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        const double dot = (px - ax) * (bx - ax) + (py - ay) * (by - ay);
        const double len2 = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
        // Within a ten-thousandth of the edge: the mesh's points are snapped to the grid in single precision.
        const double len = std::sqrt(len2);
        return std::fabs(cross) <= 1e-4 * len && dot >= -1e-4 * len && dot <= len2 + 1e-4 * len;
      };
      if (onSegment(edge.first.first, edge.first.second) && onSegment(edge.second.first, edge.second.second)) {
        on = true;
        break;
      }
    }
    EXPECT_TRUE(on) << "a boundary edge inside the area at (" << edge.first.first << ", " << edge.first.second << ")";
  }
  for (const Edge& o : outline) outlineLength += std::hypot(o.second.first - o.first.first, o.second.second - o.first.second);
  EXPECT_NEAR(boundaryLength, outlineLength, 1e-6 * outlineLength);
  EXPECT_GE(boundaryEdges, outline.size());
}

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
