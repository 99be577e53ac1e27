// The outline's index against the linear rules it stands in for: on every kind of outline (closed
// rooms with holes, open lines, spikes, ties on shared coordinates, long lines across everything that
// make the index thin out its lists or coarsen its grid, a crowd of edges in one spot, a coordinate
// that is not finite) the index gives exactly what InsideOutline, DistanceToOutline and their
// conjunction give, at random points, at the vertices' own coordinates, next to edges and at points
// that are not finite.
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NamedCases.h"
#include "floorplan/OutlineGeometry.h"
#include "floorplan/OutlineIndex.h"

namespace {

using namespace egressa;

void Loop(const std::vector<FloorVertex>& v, std::vector<FloorEdge>* edges) {
  for (std::size_t i = 0; i < v.size(); ++i) edges->push_back({v[i], v[(i + 1) % v.size()]});
}
void Square(float x, float z, float side, std::vector<FloorEdge>* edges) {
  Loop({{x, 0, z}, {x + side, 0, z}, {x + side, 0, z + side}, {x, 0, z + side}}, edges);
}

// An office: a hall with a grid of desks and round columns cut out.
std::vector<FloorEdge> Office() {
  std::vector<FloorEdge> edges;
  Square(-200, -100, 400, &edges);
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 12; ++j) Square(-190.0f + 13.0f * i, -90.0f + 16.0f * j, 8.0f, &edges);
  }
  for (int c = 0; c < 8; ++c) {
    std::vector<FloorVertex> round;
    for (int k = 0; k < 24; ++k) {
      const double a = 2 * 3.14159265358979 * k / 24;
      round.push_back(
          {static_cast<float>(-150 + 40 * c + 3 * std::cos(a)), 0, static_cast<float>(120 + 3 * std::sin(a))});
    }
    Loop(round, &edges);
  }
  return edges;
}

// Segments in no loop, of every length and slope, crossing one another.
std::vector<FloorEdge> Scribble() {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> at(-50, 50);
  std::vector<FloorEdge> edges;
  for (int i = 0; i < 1500; ++i) edges.push_back({{at(random), 0, at(random)}, {at(random), 0, at(random)}});
  return edges;
}

// A star whose spikes reach far across its neighbours' columns.
std::vector<FloorEdge> Star() {
  std::mt19937 random(5);
  std::uniform_real_distribution<double> reach(10, 60);
  std::vector<FloorVertex> v;
  for (int i = 0; i < 3000; ++i) {
    const double a = 2 * 3.14159265358979 * i / 3000, r = reach(random);
    v.push_back({static_cast<float>(r * std::cos(a)), 0, static_cast<float>(r * std::sin(a))});
  }
  std::vector<FloorEdge> edges;
  Loop(v, &edges);
  return edges;
}

// Squares on a whole-unit grid that share corners and sides: every coordinate is a tie.
std::vector<FloorEdge> Tiles() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> at(-20, 20), side(1, 3);
  std::vector<FloorEdge> edges;
  for (int i = 0; i < 800; ++i)
    Square(static_cast<float>(at(random)), static_cast<float>(at(random)), side(random), &edges);
  return edges;
}

// Thin strips as wide as the floor, slightly tilted: every vertical line crosses every strip.
std::vector<FloorEdge> Strips() {
  std::vector<FloorEdge> edges;
  for (int i = 0; i < 1500; ++i) {
    const float z = -300.0f + 0.4f * i;
    Loop({{-1000, 0, z}, {1000, 0, z + 0.01f}, {1000, 0, z + 0.3f}, {-1000, 0, z + 0.29f}}, &edges);
  }
  return edges;
}

// Many tiny edges in one spot, and one far away.
std::vector<FloorEdge> Crowd() {
  std::mt19937 random(13);
  std::uniform_real_distribution<float> at(0, 0.01f);
  std::vector<FloorEdge> edges;
  for (int i = 0; i < 400; ++i) edges.push_back({{at(random), 0, at(random)}, {at(random), 0, at(random)}});
  edges.push_back({{1000, 0, 1000}, {1001, 0, 1003}});
  return edges;
}

// Single edges: a point, a vertical line, a horizontal one.
std::vector<FloorEdge> Lone() { return {{{3, 0, 4}, {3, 0, 4}}, {{-5, 0, -5}, {-5, 0, 5}}, {{-5, 0, 6}, {5, 0, 6}}}; }

// A floor far from the origin with a coordinate at the single-precision grid's coarse end.
std::vector<FloorEdge> FarAway() {
  std::vector<FloorEdge> edges;
  Square(1.0e6f, -2.5e6f, 37.5f, &edges);
  Square(1.0e6f + 10.0f, -2.5e6f + 10.0f, 5.0f, &edges);
  return edges;
}

// An edge with an infinite coordinate: the index leaves the question to the rules themselves.
std::vector<FloorEdge> NotFinite() {
  std::vector<FloorEdge> edges;
  Square(0, 0, 10, &edges);
  edges.push_back({{0, 0, 0}, {std::numeric_limits<float>::infinity(), 0, 5}});
  return edges;
}

struct OutlineCase {
  const char* name;
  std::vector<FloorEdge> (*make)();
};
void PrintTo(const OutlineCase& c, std::ostream* os) { *os << c.name; }

class OutlineIndexTest : public testing::TestWithParam<OutlineCase> {};

TEST_P(OutlineIndexTest, AnswersExactlyAsTheRulesDo) {
  const std::vector<FloorEdge> outline = GetParam().make();
  const OutlineIndex index(outline);
  const WorldRect rules = OutlineBounds(outline), indexed = index.Bounds();
  EXPECT_TRUE(indexed.left == rules.left && indexed.right == rules.right && indexed.top == rules.top &&
              indexed.bottom == rules.bottom);

  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> unit(0, 1);
  const double w = rules.right - rules.left, h = rules.bottom - rules.top;
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<double, double>> points = {{inf, 0},  {-inf, rules.top + h / 3}, {0, inf},
                                                   {0, -inf}, {std::nan(""), 0},         {0, std::nan("")}};
  for (int i = 0; i < 2000; ++i) {
    const FloorEdge& e = outline[pick(outline.size())];
    const FloorEdge& other = outline[pick(outline.size())];
    const double t = unit(random);
    switch (i % 5) {
      case 0:  // anywhere about the floor, beyond it too
        points.push_back({rules.left - w / 10 + unit(random) * w * 1.2, rules.top - h / 10 + unit(random) * h * 1.2});
        break;
      case 1:  // a vertex's coordinates, mixed
        points.push_back({e.a.x, other.b.z});
        break;
      case 2:  // level with a vertex
        points.push_back({rules.left + unit(random) * w, e.b.z});
        break;
      case 3:  // within a couple of units of an edge: the distance rules decide
        points.push_back({e.a.x + t * (e.b.x - e.a.x) + (unit(random) - 0.5) * 2.2,
                          e.a.z + t * (e.b.z - e.a.z) + (unit(random) - 0.5) * 2.2});
        break;
      default:  // a point as a scattered person's, rounded to single precision
        points.push_back(
            {static_cast<float>(rules.left + unit(random) * w), static_cast<float>(rules.top + unit(random) * h)});
    }
  }
  int wrong = 0;
  for (const auto& [x, z] : points) {
    const bool inside = InsideOutline(outline, x, z);
    const double distance = DistanceToOutline(outline, x, z);
    const bool clear = inside && distance >= 1.0;
    const bool agree = index.Inside(x, z) == inside && index.Clear(x, z, 1.0) == clear &&
                       index.Clear(x, z, 0.25) == (inside && distance >= 0.25) && index.Distance(x, z) == distance;
    if (!agree && ++wrong <= 5) {
      ADD_FAILURE() << GetParam().name << ": at (" << x << ", " << z << ") the rules say inside " << inside
                    << ", distance " << distance << "; the index says inside " << index.Inside(x, z) << ", distance "
                    << index.Distance(x, z);
    }
  }
  EXPECT_EQ(wrong, 0);
  const WorldRect square{-60, 60, -60, 60};
  EXPECT_EQ(index.ShareOnFloor(square), ShareOnFloor(outline, square));
}

INSTANTIATE_TEST_SUITE_P(Outlines, OutlineIndexTest,
                         testing::Values(OutlineCase{"office", Office}, OutlineCase{"scribble", Scribble},
                                         OutlineCase{"star", Star}, OutlineCase{"tiles", Tiles},
                                         OutlineCase{"strips", Strips}, OutlineCase{"crowd", Crowd},
                                         OutlineCase{"lone_edges", Lone}, OutlineCase{"far_away", FarAway},
                                         OutlineCase{"not_finite", NotFinite}),
                         testing_support::CaseName());

TEST(OutlineIndex, AnEmptyOutlineHoldsNoPointAndIsInfinitelyFar) {
  const OutlineIndex index;
  EXPECT_TRUE(index.Empty());
  EXPECT_FALSE(index.Inside(0, 0));
  EXPECT_FALSE(index.Clear(0, 0, 1.0));
  EXPECT_EQ(index.Distance(0, 0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(index.ShareOnFloor({-1, 1, -1, 1}), 0.0);
}

}  // namespace
