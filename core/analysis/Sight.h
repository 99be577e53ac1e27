// Lines of sight over a region given as rings (FreeSpace.h): whether a point lies in the region, whether a straight
// walk between two points stays in it, and the region's boundary point nearest to a point.
//
// The region is closed: its boundary belongs to it, so a walk along a wall, or past a corner it only touches, stays
// in it. Orientation tests and the boundary are taken with a tolerance of Tolerance() world units (a billionth of
// the region's size), so points that GEOS computed on one line, such as the tangents of two columns' clearance arcs,
// are on it for these tests too. Edges are kept in a uniform grid of cells: a query looks only at the edges of the
// cells it passes. Immutable once made; queries may run on several threads at once.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/FreeSpace.h"
#include "analysis/Plane.h"

namespace egressa::analysis {

class Sight {
 public:
  Sight() = default;
  explicit Sight(const std::vector<Ring>& rings);

  enum class Place { kOutside, kBoundary, kInside };
  // Where p lies: outside the region, on its boundary (within four times the tolerance), or inside it.
  Place Locate(Point p) const;
  // Whether p lies in the region or on its boundary.
  bool Inside(Point p) const { return Locate(p) != Place::kOutside; }

  // Whether the segment from a to b lies in the region. `aOpen` (`bOpen`): the caller knows that the segment
  // leaves a (b) into the region, because the point is inside it or is a corner the segment passes on the region's
  // side; the piece next to that end is then not looked at. Ends the caller knows nothing of are judged by the
  // region itself.
  bool Clear(Point a, Point b, bool aOpen, bool bOpen) const;

  // The boundary point nearest to p if one lies within `radius`.
  bool NearestBoundary(Point p, double radius, Point* nearest) const;
  // The point of each boundary edge nearest to p, for the edges within `radius`, nearest first (a point may come
  // twice, from two edges that meet at it).
  std::vector<Point> BoundaryPointsNear(Point p, double radius) const;

  double Tolerance() const { return m_tolerance; }
  bool Empty() const { return m_edges.empty(); }

 private:
  struct Edge {
    Point p, q;
  };
  template <typename F>
  void ForCells(Point a, Point b, double margin, const F& visit) const;
  int Column(double x) const;
  int Row(double z) const;

  std::vector<Edge> m_edges;
  std::vector<std::uint32_t> m_cellStart;  // cells' edges: m_cellEdges[m_cellStart[c] .. m_cellStart[c + 1])
  std::vector<std::uint32_t> m_cellEdges;
  Point m_origin;
  double m_cell = 1.0;
  int m_columns = 0;
  int m_rows = 0;
  double m_tolerance = 1e-9;
  double m_margin = 1e-8;
};

}  // namespace egressa::analysis
