// An index over the floor outline's edges that answers OutlineGeometry.h's questions (on the
// floor, distance to the nearest wall, clear of the walls by a margin, share of a rectangle) with
// the same results, bit for bit, as the functions there, which look at every edge: the scattered
// people's points are part of a project's bytes, and the checks' words must not depend on which
// code asked.
//
// How: the edges are kept in the cells of a grid whose columns follow the edges' x (quantiles, so
// a crowded part of the floor gets narrow columns) and whose rows follow, within each column, the
// edges' z. A cell holds every edge that passes within a hair of it. Distance questions look only at the cells near the
// point. The crossing count of the ray towards +x is split at a vertical grid line X to the right of the point: the
// edges that meet the ray between the point and X are in the cells the ray passes on its way there; for the rest, the
// line keeps the sorted heights at which its own count changes parity (each edge adds the ends of the range of z where
// it meets the line at z to the right of X, found exactly by bisection over the doubles, since where an edge meets the
// line at z moves one way as z grows), so the count beyond X is one binary search. The lines that keep such a list are
// thinned out (every second, fourth, ... line) when the lists would take more than about four
// entries per edge, so memory stays linear in the edges; a ray then passes more cells.
//
// Cost: building takes about n log n for n edges and memory linear in n (under a hundred bytes per
// edge); a question about one point reads the few cells near it and one list, about log n on real
// floors (a floor whose edges all pile up in one spot degrades towards the linear cost, never
// beyond it). An outline with a coordinate that is not finite is answered by the linear functions
// themselves. Pure; immutable once built, so one index may serve several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"

namespace egressa {

class OutlineIndex {
 public:
  OutlineIndex() = default;  // an empty outline
  explicit OutlineIndex(const std::vector<FloorEdge>& outline);

  bool Empty() const { return m_edgeCount == 0; }
  std::size_t EdgeCount() const { return m_edgeCount; }
  // OutlineBounds(outline).
  const WorldRect& Bounds() const { return m_bounds; }

  // InsideOutline(outline, x, z).
  bool Inside(double x, double z) const;
  // DistanceToOutline(outline, x, z).
  double Distance(double x, double z) const;
  // InsideOutline(outline, x, z) && DistanceToOutline(outline, x, z) >= margin.
  bool Clear(double x, double z, double margin) const;
  // ShareOnFloor(outline, rect, cells).
  double ShareOnFloor(const WorldRect& rect, int cells = 100) const;
  // The edge nearest to (x, z) when it lies within `reach` (EdgeDistance); of edges as near, the same one every time
  // for the same outline. None for an empty outline or a point that is not finite.
  std::optional<FloorEdge> NearestEdge(double x, double z, double reach) const;

 private:
  // The column holding x (the last whose left line is at or left of it; the first or the last for x
  // beyond them). Not for NaN.
  std::size_t Column(double x) const;
  std::size_t Row(std::size_t column, double z) const;
  // Whether some edge has a distance to (x, z) below `d` (`orEqual`: at most `d`).
  bool Nearer(double x, double z, double d, bool orEqual) const;
  // The least distance to the edges of the cells within `reach` of (x, z), infinity when none.
  double NearestWithin(double x, double z, double reach) const;
  // The parity of the edges that straddle z and meet its line to the right of x.
  bool CrossingParity(double x, double z) const;
  // The grid for about `cells` cells over m_edges (which it puts in the order of their first
  // columns, the columns each edge spans); false when its cells would hold more than `copies` edges
  // (never for a single cell).
  bool BuildGrid(double cells, std::size_t copies, std::vector<std::uint32_t>* firstColumn,
                 std::vector<std::uint32_t>* lastColumn);
  // The parity lists of the lines m_stride keeps; false when they would hold more than `budget`.
  bool BuildLists(const std::vector<std::uint32_t>& firstColumn, const std::vector<std::uint32_t>& lastColumn,
                  std::size_t budget);

  std::size_t m_edgeCount = 0;
  WorldRect m_bounds;
  bool m_linearOnly = false;                // a coordinate is not finite: the linear functions answer
  double m_slack = 0;                       // how near a cell an edge must pass to be kept in it
  std::vector<double> m_columnLines;        // columns + 1 ascending x
  std::vector<std::uint32_t> m_columnBins;  // equal bins of x: a column near each bin's left end
  double m_binScale = 0;                    // bins per unit of x
  std::vector<std::size_t> m_rowLineStart;  // per column, where its rows + 1 ascending z start
  std::vector<double> m_rowLines;           // every column's row lines, one after another
  std::vector<std::size_t> m_cellStart;     // cells + 1; a column's cells follow one another
  std::vector<FloorEdge> m_edges;           // the outline
  std::vector<std::uint32_t> m_cellEdges;   // the edges of each cell, as indices into m_edges
  std::size_t m_stride = 1;                 // lines C, C - stride, C - 2 stride, ... keep lists
  std::vector<std::size_t> m_listStart;     // per kept line (from the right), where its list starts
  std::vector<double> m_lists;              // each kept line's heights, ascending
};

}  // namespace egressa
