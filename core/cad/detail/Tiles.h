// Tiles (internal to egressa_cad): a large polygon of the area cut into tiles along grid lines before it is
// triangulated.
//
// The ear clipping of one polygon with thousands of holes takes time that grows faster than its size, and small
// tiles also spread the work over the cores. The cut lines pass through no point of the polygon (before or after
// rounding to the grid), each where it crosses the fewest holes near its ideal place; holes that lie within one
// cell go into their tile whole, never cut.
//
// Contract: PolygonTiles::Make() throws GeometryFailure when GEOS cannot clip (no other
// exceptions but std::bad_alloc). The tiles depend only on the polygon and the grid.
#pragma once

#include <cstddef>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/detail/Geos.h"

namespace egressa::cad {

// Areas with more points than this are cut into tiles. Fewer points make more tiles and more points on the cut
// lines; on the benchmark's office drawing tiles of about 48 points took the least time in all (cutting, rounding
// and triangles).
constexpr std::size_t kTilePoints = 48;

// Lines across [low, high], about `side` apart, each on a multiple of the grid that no point of the polygon
// rounds to (`taken`: the grid indices of its coordinates on this axis, sorted). So no point of the polygon lies
// on a line, before or after rounding, and the only points on a line are those that cutting makes. Each line lies
// within a third of the spacing of its ideal place, where it crosses the fewest holes (`starts` and `ends`: the
// grid index of each hole's first line on this axis and the one past its last, each sorted), and of those places
// the nearest: a hole that no line crosses goes into its tile whole, which costs far less than cutting it with the
// outline (rows of desks leave such gaps).
std::vector<double> CutLines(double low, double high, double side, double grid, const std::vector<long long>& taken,
                             const std::vector<long long>& starts = {}, const std::vector<long long>& ends = {});

// The tiling of one polygon of the area: cut lines, the holes that lie within one cell of them (placed whole into
// their tile, never cut), and the tiles. `polygon` must outlive it.
class PolygonTiles {
 public:
  PolygonTiles(const AreaPolygon& polygon, double grid) : m_polygon(polygon), m_grid(grid) {}

  // Cuts the polygon (a polygon of at most kTilePoints points is its one tile).
  void Make(Geos& geos);

  const std::vector<double>& Xs() const { return m_xs; }
  const std::vector<double>& Ys() const { return m_ys; }
  std::vector<AreaPolygon>& Tiles() { return m_tiles; }

 private:
  // The points of the placed holes in columns i0..i1 and rows j0..j1 (ends excluded).
  std::size_t PlacedPoints(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) const;
  // Halves `g` along the cut lines until a piece, with the holes placed in its cells, has at most kTilePoints
  // points or is one cell. `box` bounds the block of cells.
  void Split(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1,
             const double box[4]);
  // A finished piece of the outline: its polygons, each with the placed holes that lie in it.
  void Leaf(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1);

  const AreaPolygon& m_polygon;
  const double m_grid;
  std::vector<double> m_xs, m_ys;
  std::size_t m_rows = 1;
  std::vector<std::size_t> m_cellStart, m_placed, m_sums;
  std::vector<AreaPolygon> m_tiles;
};

}  // namespace egressa::cad
