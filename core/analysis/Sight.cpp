// Lines of sight: edges in a grid of cells, crossings and touches of a segment, rays for inside.
#include "analysis/Sight.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace egressa::analysis {

namespace {

// -1, 0 or 1: the side of a point `o` tells, where |o| up to `zero` counts as on the line.
int Side(double o, double zero) { return o > zero ? 1 : o < -zero ? -1 : 0; }

}  // namespace

Sight::Sight(const std::vector<Ring>& rings) {
  double low = std::numeric_limits<double>::infinity();
  double lowX = low, lowZ = low, highX = -low, highZ = -low, scale = 1.0;
  for (const Ring& ring : rings) {
    for (std::size_t i = 0, n = ring.size(); i < n && n > 1; ++i) {
      const Point p = ring[i], q = ring[(i + 1) % n];
      if (p == q) continue;
      m_edges.push_back({p, q});
      lowX = std::min(lowX, p.x);
      highX = std::max(highX, p.x);
      lowZ = std::min(lowZ, p.z);
      highZ = std::max(highZ, p.z);
      scale = std::max({scale, std::fabs(p.x), std::fabs(p.z)});
    }
  }
  if (m_edges.empty()) return;
  m_tolerance = 1e-9 * scale;
  // About two edges to a cell, at most 512 cells a side.
  const double width = std::max(highX - lowX, m_tolerance), depth = std::max(highZ - lowZ, m_tolerance);
  m_cell = std::max({std::sqrt(width * depth / static_cast<double>(m_edges.size()) * 2.0), width / 512.0, depth / 512.0,
                     64.0 * m_tolerance});
  m_margin = std::max(8.0 * m_tolerance, 1e-6 * m_cell);
  m_origin = {lowX - m_cell / 2, lowZ - m_cell / 2};
  m_columns = static_cast<int>(std::ceil((highX - m_origin.x) / m_cell)) + 1;
  m_rows = static_cast<int>(std::ceil((highZ - m_origin.z) / m_cell)) + 1;
  std::vector<std::uint32_t> counts(static_cast<std::size_t>(m_columns) * m_rows + 1, 0);
  for (const Edge& e : m_edges) ForCells(e.p, e.q, m_margin, [&](std::size_t c) { ++counts[c]; });
  m_cellStart.assign(counts.size(), 0);
  for (std::size_t c = 1; c < counts.size(); ++c) m_cellStart[c] = m_cellStart[c - 1] + counts[c - 1];
  m_cellEdges.resize(m_cellStart.back());
  std::vector<std::uint32_t> filled(m_cellStart.begin(), m_cellStart.end() - 1);
  for (std::uint32_t i = 0; i < m_edges.size(); ++i) {
    ForCells(m_edges[i].p, m_edges[i].q, m_margin, [&](std::size_t c) { m_cellEdges[filled[c]++] = i; });
  }
}

int Sight::Column(double x) const { return static_cast<int>(std::floor((x - m_origin.x) / m_cell)); }
int Sight::Row(double z) const { return static_cast<int>(std::floor((z - m_origin.z) / m_cell)); }

// Calls visit(cell) once for every cell of the grid that the segment ab, widened by `margin`, may pass (a point
// where two segments meet lies in a cell that both visit); cells beyond the grid never.
template <typename F>
void Sight::ForCells(Point a, Point b, double margin, const F& visit) const {
  const double zLow = std::min(a.z, b.z), zHigh = std::max(a.z, b.z);
  const int firstRow = std::max(Row(zLow - margin), 0), lastRow = std::min(Row(zHigh + margin), m_rows - 1);
  for (int r = firstRow; r <= lastRow; ++r) {
    const double bandLow = std::max(m_origin.z + r * m_cell - margin, zLow);
    const double bandHigh = std::min(m_origin.z + (r + 1) * m_cell + margin, zHigh);
    double xLow = std::min(a.x, b.x), xHigh = std::max(a.x, b.x);
    if (b.z != a.z) {
      const double t0 = std::clamp((bandLow - a.z) / (b.z - a.z), 0.0, 1.0);
      const double t1 = std::clamp((bandHigh - a.z) / (b.z - a.z), 0.0, 1.0);
      const double x0 = a.x + (b.x - a.x) * t0, x1 = a.x + (b.x - a.x) * t1;
      xLow = std::min(x0, x1);
      xHigh = std::max(x0, x1);
    }
    const int firstColumn = std::max(Column(xLow - margin), 0);
    const int lastColumn = std::min(Column(xHigh + margin), m_columns - 1);
    for (int c = firstColumn; c <= lastColumn; ++c) visit(static_cast<std::size_t>(r) * m_columns + c);
  }
}

std::vector<Point> Sight::BoundaryPointsNear(Point p, double radius) const {
  std::vector<std::pair<double, std::uint32_t>> found;
  const int firstRow = std::max(Row(p.z - radius), 0), lastRow = std::min(Row(p.z + radius), m_rows - 1);
  const int firstColumn = std::max(Column(p.x - radius), 0);
  const int lastColumn = std::min(Column(p.x + radius), m_columns - 1);
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const std::size_t cell = static_cast<std::size_t>(r) * m_columns + c;
      for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
        const Edge& e = m_edges[m_cellEdges[k]];
        const double d = DistanceToSegment(p, e.p, e.q);
        if (d <= radius) found.push_back({d, m_cellEdges[k]});
      }
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<Point> points;
  points.reserve(found.size());
  for (const auto& [d, edge] : found) points.push_back(NearestOnSegment(p, m_edges[edge].p, m_edges[edge].q));
  return points;
}

bool Sight::NearestBoundary(Point p, double radius, Point* nearest) const {
  if (m_edges.empty()) return false;
  const int firstRow = std::max(Row(p.z - radius), 0), lastRow = std::min(Row(p.z + radius), m_rows - 1);
  const int firstColumn = std::max(Column(p.x - radius), 0);
  const int lastColumn = std::min(Column(p.x + radius), m_columns - 1);
  double best = radius;
  bool found = false;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const std::size_t cell = static_cast<std::size_t>(r) * m_columns + c;
      for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
        const Edge& e = m_edges[m_cellEdges[k]];
        const Point at = NearestOnSegment(p, e.p, e.q);
        const double d = Distance(p, at);
        if (d <= best) {
          best = d;
          *nearest = at;
          found = true;
        }
      }
    }
  }
  return found;
}

Sight::Place Sight::Locate(Point p) const {
  if (m_edges.empty()) return Place::kOutside;
  const int row = Row(p.z);
  if (row < 0 || row >= m_rows) return Place::kOutside;
  // An edge this near p passes p's own cell (cells take their edges with a margin of this much or more).
  const int column = Column(p.x);
  if (column >= 0 && column < m_columns) {
    const std::size_t cell = static_cast<std::size_t>(row) * m_columns + column;
    const double near = 4.0 * m_tolerance;
    for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
      const Edge& e = m_edges[m_cellEdges[k]];
      if (DistanceToSegment(p, e.p, e.q) <= near) return Place::kBoundary;
    }
  }
  // A ray to +x: each edge is counted in the one cell of the row that holds its crossing.
  bool inside = false;
  for (int c = std::max(column, 0); c < m_columns; ++c) {
    const std::size_t cell = static_cast<std::size_t>(row) * m_columns + c;
    for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
      const Edge& e = m_edges[m_cellEdges[k]];
      if ((e.p.z > p.z) == (e.q.z > p.z)) continue;
      const double x = e.p.x + (p.z - e.p.z) / (e.q.z - e.p.z) * (e.q.x - e.p.x);
      if (x > p.x && Column(x) == c) inside = !inside;
    }
  }
  return inside ? Place::kInside : Place::kOutside;
}

bool Sight::Clear(Point a, Point b, bool aOpen, bool bOpen) const {
  const Point d = b - a;
  const double length = Length(d);
  if (length <= m_tolerance) return aOpen || bOpen || Inside(a);
  const double along = m_tolerance / length;  // the tolerance as a share of the segment
  // Where the boundary touches the open segment (its corners on it, or the ends of an edge along it); rare, so
  // the list allocates only when there is one.
  std::vector<double> touches;
  auto touch = [&](double t) {
    if (t > along && t < 1.0 - along) touches.push_back(t);
  };
  bool crossed = false;
  ForCells(a, b, m_margin, [&](std::size_t cell) {
    if (crossed) return;
    for (std::uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
      const Edge& e = m_edges[m_cellEdges[k]];
      const int sp = Side(Cross(d, e.p - a), m_tolerance * length);
      const int sq = Side(Cross(d, e.q - a), m_tolerance * length);
      if (sp * sq > 0) continue;
      const Point edge = e.q - e.p;
      const double edgeLength = Length(edge);
      const int sa = Side(Cross(edge, a - e.p), m_tolerance * edgeLength);
      const int sb = Side(Cross(edge, b - e.p), m_tolerance * edgeLength);
      if (sp * sq < 0 && sa * sb < 0) {
        crossed = true;
        return;
      }
      if (sp == 0) touch(Dot(e.p - a, d) / (length * length));
      if (sq == 0) touch(Dot(e.q - a, d) / (length * length));
    }
  });
  if (crossed) return false;
  if (touches.empty()) return aOpen || bOpen || Inside(a + d * 0.5);
  std::sort(touches.begin(), touches.end());
  // The pieces between touches lie wholly inside or wholly outside; each is judged at its middle, but for the
  // pieces next to an end the caller vouches for.
  double from = 0.0;
  for (std::size_t i = 0; i <= touches.size(); ++i) {
    const double to = i < touches.size() ? touches[i] : 1.0;
    if (to - from <= along && i < touches.size()) continue;
    const bool first = from == 0.0, last = i == touches.size();
    if (!(first && aOpen) && !(last && bOpen) && !Inside(a + d * ((from + to) / 2))) return false;
    from = to;
  }
  return true;
}

}  // namespace egressa::analysis
