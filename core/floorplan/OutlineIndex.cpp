// The outline's edges in a grid of cells, with crossing-parity lists on vertical lines: the
// outline's questions answered near the point only, with the linear functions' results.
#include "floorplan/OutlineIndex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "floorplan/OutlineGeometry.h"

namespace egressa {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Edges per cell the grid aims at.
constexpr double kEdgesPerCell = 16.0;
// Coordinates beyond this are answered by the linear functions: the single-precision difference
// EdgeCrossX takes could overflow.
constexpr double kLargestIndexed = 1e30;

bool Finite(const FloorEdge& e) {
  return std::isfinite(e.a.x) && std::isfinite(e.a.z) && std::isfinite(e.b.x) && std::isfinite(e.b.z) &&
         std::fabs(e.a.x) <= kLargestIndexed && std::fabs(e.a.z) <= kLargestIndexed &&
         std::fabs(e.b.x) <= kLargestIndexed && std::fabs(e.b.z) <= kLargestIndexed;
}

// Doubles as unsigned integers in the same order (-0 just below +0), for bisection over every
// double between two.
std::uint64_t Key(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof bits);
  return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
}
double FromKey(std::uint64_t key) {
  const std::uint64_t bits = (key >> 63) != 0 ? key & ~(std::uint64_t{1} << 63) : ~key;
  double d = 0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The heights z, as doubles lo <= z < hi, at which `e` straddles z and meets its line to the right
// of X. Exact: EdgeCrossX moves one way along the edge, so the range is where a bisection over the
// doubles puts its end.
struct Span {
  bool empty = true;
  double lo = 0, hi = 0;
};
Span CrossesRightOf(const FloorEdge& e, double X) {
  const double az = e.a.z, bz = e.b.z;
  Span span;
  if (az == bz) return span;
  const double zMin = std::min(az, bz), zMax = std::max(az, bz);
  const double zLast = std::nextafter(zMax, -kInfinity);
  const auto right = [&](double z) { return EdgeCrossX(e, z) > X; };
  const bool first = right(zMin), last = right(zLast);
  if (!first && !last) return span;
  span.empty = false;
  span.lo = zMin;
  span.hi = zMax;
  if (first && last) return span;
  std::uint64_t lo = Key(zMin), hi = Key(zLast);
  // Invariant: right() is `first` at lo and not at hi. The search starts where the straight line
  // meets X and widens from there, so it takes a few steps where the whole range would take 64.
  const double ax = e.a.x, bx = e.b.x;
  const double guess = std::clamp(az + (X - ax) / (bx - ax) * (bz - az), zMin, zLast);
  if (std::isfinite(guess)) {
    std::uint64_t at = std::clamp(Key(guess), lo, hi);
    if (right(FromKey(at)) == first) {
      lo = at;
      for (std::uint64_t step = 1; hi - lo > step; step *= 2) {
        if (right(FromKey(lo + step)) != first) {
          hi = lo + step;
          break;
        }
        lo += step;
      }
    } else {
      hi = at;
      for (std::uint64_t step = 1; hi - lo > step; step *= 2) {
        if (right(FromKey(hi - step)) == first) {
          lo = hi - step;
          break;
        }
        hi -= step;
      }
    }
  }
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (right(FromKey(mid)) == first) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  if (first) {
    span.hi = FromKey(hi);  // the first height no longer to the right
  } else {
    span.lo = FromKey(hi);  // the first height to the right
  }
  return span;
}

// Sorts `values` and drops them in equal pairs: what is left toggles the same parity.
void SortAndCancel(std::vector<double>::iterator begin, std::vector<double>::iterator end, std::vector<double>* out) {
  std::sort(begin, end);
  out->clear();
  for (auto it = begin; it != end; ++it) {
    if (it + 1 != end && *(it + 1) == *it) {
      ++it;
      continue;
    }
    out->push_back(*it);
  }
}

// The z range of the part of `e` whose x lies within [left, right].
std::pair<double, double> ClippedZ(const FloorEdge& e, double left, double right) {
  const double ax = e.a.x, az = e.a.z, bx = e.b.x, bz = e.b.z;
  double t0 = 0.0, t1 = 1.0;
  if (ax != bx) {
    const double ta = (left - ax) / (bx - ax), tb = (right - ax) / (bx - ax);
    t0 = std::clamp(std::min(ta, tb), 0.0, 1.0);
    t1 = std::clamp(std::max(ta, tb), 0.0, 1.0);
  }
  const double z0 = az + t0 * (bz - az), z1 = az + t1 * (bz - az);
  return {std::min(z0, z1), std::max(z0, z1)};
}

}  // namespace

OutlineIndex::OutlineIndex(const std::vector<FloorEdge>& outline) : m_edgeCount(outline.size()) {
  if (outline.empty()) return;
  m_bounds = OutlineBounds(outline);
  m_edges = outline;
  if (outline.size() > UINT32_MAX / 2 || !std::all_of(outline.begin(), outline.end(), Finite)) {
    m_linearOnly = true;
    return;
  }
  const std::size_t n = outline.size();
  const double largest = std::max(
      {1.0, std::fabs(m_bounds.left), std::fabs(m_bounds.right), std::fabs(m_bounds.top), std::fabs(m_bounds.bottom)});
  // Far more than any rounding of the rules (EdgeCrossX's single-precision difference errs by at
  // most a few parts in 10^8 of the coordinates), far less than a cell.
  m_slack = largest * 1e-6;
  // Long edges are kept in every cell they pass: where that would take more than about 32 cells
  // per edge (a floor of long criss-crossing lines), a coarser grid is taken.
  const std::size_t copies = 32 * n + 4096;
  std::vector<std::uint32_t> firstColumn, lastColumn;
  for (double cells = std::max(1.0, static_cast<double>(n) / kEdgesPerCell);; cells = std::max(1.0, cells / 4)) {
    if (BuildGrid(cells, copies, &firstColumn, &lastColumn) || cells == 1.0) break;
  }
  // The lines' parity lists, on fewer lines while they would take too much memory. With a stride
  // as wide as the grid only the last line keeps one (an empty one): a ray then passes its row.
  const std::size_t budget = 4 * n + 4096;
  const std::size_t columns = m_columnLines.size() - 1;
  // Lists hold about one height for each edge that crosses their line: the first stride tried is
  // the narrowest whose lines that many crossings fit in the budget.
  std::vector<std::size_t> crossings(columns + 2, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (m_edges[i].a.z == m_edges[i].b.z || firstColumn[i] == lastColumn[i]) continue;
    ++crossings[firstColumn[i] + 1];
    --crossings[lastColumn[i] + 1];
  }
  for (std::size_t line = 1; line <= columns; ++line) crossings[line] += crossings[line - 1];
  for (m_stride = 1; m_stride < columns; m_stride *= 2) {
    std::size_t held = 0;
    for (std::size_t line = columns; line >= 1 && line <= columns; line -= std::min(line, m_stride))
      held += crossings[line];
    if (held <= budget) break;
  }
  while (!BuildLists(firstColumn, lastColumn, budget)) m_stride *= 2;
}

bool OutlineIndex::BuildGrid(double cells, std::size_t copies, std::vector<std::uint32_t>* firstColumn,
                             std::vector<std::uint32_t>* lastColumn) {
  const std::vector<FloorEdge>& outline = m_edges;
  const std::size_t n = outline.size();
  const double s = m_slack;
  const double x0 = m_bounds.left - 4 * s, xEnd = m_bounds.right + 4 * s;
  const double z0 = m_bounds.top - 4 * s, zEnd = m_bounds.bottom + 4 * s;
  const bool coarsest = cells <= 1.0;

  // Columns at quantiles of the edges' middles.
  const double columns = std::clamp(std::sqrt(cells * (xEnd - x0) / (zEnd - z0)), 1.0, std::min(cells, 1e6));
  const std::size_t wanted = static_cast<std::size_t>(columns);
  m_columnLines.clear();
  {
    const std::size_t samples = std::min(n, wanted * 8 + 1);
    std::vector<double> middles(samples);
    for (std::size_t i = 0; i < samples; ++i) {
      const FloorEdge& e = outline[i * n / samples];
      middles[i] = (static_cast<double>(e.a.x) + e.b.x) / 2;
    }
    std::sort(middles.begin(), middles.end());
    m_columnLines.push_back(x0);
    for (std::size_t j = 1; j < wanted; ++j) {
      const double line = middles[j * samples / wanted];
      if (line > m_columnLines.back() && line < xEnd) m_columnLines.push_back(line);
    }
    m_columnLines.push_back(xEnd);
  }
  const std::size_t columnCount = m_columnLines.size() - 1;
  m_columnBins.assign(4 * columnCount, 0);
  m_binScale = static_cast<double>(m_columnBins.size()) / (xEnd - x0);
  for (std::size_t b = 0, column = 0; b < m_columnBins.size(); ++b) {
    const double left = x0 + static_cast<double>(b) / m_binScale;
    while (column + 1 < columnCount && m_columnLines[column + 1] <= left) ++column;
    m_columnBins[b] = static_cast<std::uint32_t>(column);
  }

  // Each edge's columns, and each column's edges.
  std::vector<std::uint32_t>& first = *firstColumn;
  std::vector<std::uint32_t>& last = *lastColumn;
  first.assign(n, 0);
  last.assign(n, 0);
  std::vector<std::size_t> columnStart(columnCount + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const FloorEdge& e = outline[i];
    first[i] = static_cast<std::uint32_t>(Column(std::min<double>(e.a.x, e.b.x) - s));
    last[i] = static_cast<std::uint32_t>(Column(std::max<double>(e.a.x, e.b.x) + s));
  }
  // The edges in the order of their first column, so that every pass below reads them nearly in
  // order (the order of the edges changes no answer: a parity and a least distance).
  {
    std::vector<std::size_t> place(columnCount + 1, 0);
    for (std::size_t i = 0; i < n; ++i) ++place[first[i] + 1];
    for (std::size_t j = 0; j < columnCount; ++j) place[j + 1] += place[j];
    std::vector<FloorEdge> edges(n);
    std::vector<std::uint32_t> firsts(n), lasts(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t to = place[first[i]]++;
      edges[to] = outline[i];
      firsts[to] = first[i];
      lasts[to] = last[i];
    }
    m_edges.swap(edges);
    first.swap(firsts);
    last.swap(lasts);
  }
  for (std::size_t i = 0; i < n; ++i) {
    columnStart[first[i] + 1] += 1;
    if (last[i] + 1 < columnCount) columnStart[last[i] + 2] -= 1;  // a difference array first
  }
  for (std::size_t j = 1; j <= columnCount; ++j) columnStart[j] += columnStart[j - 1];  // entries per column
  for (std::size_t j = 0; j < columnCount; ++j) columnStart[j + 1] += columnStart[j];   // where each starts
  if (columnStart.back() > copies && !coarsest) return false;
  std::vector<std::uint32_t> columnEdges(columnStart.back());
  {
    std::vector<std::size_t> fill(columnStart.begin(), columnStart.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = first[i]; j <= last[i]; ++j) columnEdges[fill[j]++] = static_cast<std::uint32_t>(i);
    }
  }

  // Rows within each column at quantiles of its edges' middles there; then the cells' edges.
  m_rowLineStart.assign(columnCount + 1, 0);
  m_rowLines.clear();
  std::vector<std::pair<double, double>> clipped(columnEdges.size());
  std::vector<double> middles;
  for (std::size_t j = 0; j < columnCount; ++j) {
    const std::size_t begin = columnStart[j], count = columnStart[j + 1] - begin;
    const double left = m_columnLines[j] - s, right = m_columnLines[j + 1] + s;
    for (std::size_t k = begin; k < begin + count; ++k) clipped[k] = ClippedZ(outline[columnEdges[k]], left, right);
    const std::size_t rows =
        coarsest
            ? 1
            : std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(static_cast<double>(count) / kEdgesPerCell)));
    const std::size_t samples = std::min(count, rows * 2 + 1);
    middles.resize(samples);
    for (std::size_t i = 0; i < samples; ++i) {
      const std::pair<double, double>& z = clipped[begin + i * count / samples];
      middles[i] = (z.first + z.second) / 2;
    }
    std::sort(middles.begin(), middles.end());
    m_rowLines.push_back(z0);
    for (std::size_t r = 1; r < rows; ++r) {
      const double line = middles[r * samples / rows];
      if (line > m_rowLines.back() && line < zEnd) m_rowLines.push_back(line);
    }
    m_rowLines.push_back(zEnd);
    m_rowLineStart[j + 1] = m_rowLines.size();
  }
  const std::size_t cellCount = m_rowLines.size() - columnCount;
  m_cellStart.assign(cellCount + 1, 0);
  std::vector<std::uint32_t> rowRange(2 * columnEdges.size());
  const auto rowCount = [&](std::size_t j) { return m_rowLineStart[j + 1] - m_rowLineStart[j] - 1; };
  for (std::size_t j = 0; j < columnCount; ++j) {
    const std::size_t cellBase = m_rowLineStart[j] - j;
    for (std::size_t k = columnStart[j]; k < columnStart[j + 1]; ++k) {
      const std::size_t r0 = Row(j, clipped[k].first - s);
      std::size_t r1 = r0;  // most edges end in the row they start in, or the next
      const double top = clipped[k].second + s;
      while (r1 + 1 < rowCount(j) && m_rowLines[m_rowLineStart[j] + r1 + 1] <= top) ++r1;
      rowRange[2 * k] = static_cast<std::uint32_t>(r0);
      rowRange[2 * k + 1] = static_cast<std::uint32_t>(r1);
      for (std::size_t r = r0; r <= r1; ++r) ++m_cellStart[cellBase + r + 1];
    }
  }
  for (std::size_t c = 0; c < cellCount; ++c) m_cellStart[c + 1] += m_cellStart[c];
  if (m_cellStart.back() > copies && !coarsest) return false;
  m_cellEdges.resize(m_cellStart.back());
  std::vector<std::size_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
  for (std::size_t j = 0; j < columnCount; ++j) {
    const std::size_t cellBase = m_rowLineStart[j] - j;
    for (std::size_t k = columnStart[j]; k < columnStart[j + 1]; ++k) {
      for (std::size_t r = rowRange[2 * k]; r <= rowRange[2 * k + 1]; ++r) {
        m_cellEdges[fill[cellBase + r]++] = columnEdges[k];
      }
    }
  }
  return true;
}

bool OutlineIndex::BuildLists(const std::vector<std::uint32_t>& firstColumn,
                              const std::vector<std::uint32_t>& lastColumn, std::size_t budget) {
  const std::vector<FloorEdge>& outline = m_edges;
  const std::size_t columns = m_columnLines.size() - 1;
  const std::size_t stride = m_stride;
  // Slot k is line columns - k * stride; slot 0, the last line, has nothing to its right.
  const std::size_t slots = (columns - 1) / stride + 1;
  m_listStart.assign(slots + 1, 0);
  m_lists.clear();
  if (stride >= columns) return true;
  // What line `line` (an index into m_columnLines) holds of edge i.
  const auto spanAt = [&](std::size_t i, std::size_t line) {
    Span span;
    if (line > lastColumn[i]) return span;
    if (line <= firstColumn[i]) {
      const double az = outline[i].a.z, bz = outline[i].b.z;
      span.empty = az == bz;
      span.lo = std::min(az, bz);
      span.hi = std::max(az, bz);
      return span;
    }
    return CrossesRightOf(outline[i], m_columnLines[line]);
  };
  // Going left from one kept line to the next, a list changes by the edges between them: each
  // adds the ends of its span at the new line and at the old one.
  const auto forEachChange = [&](std::size_t i, auto&& add) {
    if (outline[i].a.z == outline[i].b.z) return;
    const std::size_t c0 = firstColumn[i], c1 = lastColumn[i];
    const std::size_t kFirst = std::max<std::size_t>(1, (columns - c1 + stride - 1) / stride);
    const std::size_t kLast = std::min(slots - 1, (columns - c0 - 1) / stride + 1);
    if (kFirst > kLast) return;
    Span right = spanAt(i, columns - kFirst * stride + stride);
    for (std::size_t k = kFirst; k <= kLast; ++k) {
      const Span here = spanAt(i, columns - k * stride);
      if (here.empty != right.empty || here.lo != right.lo || here.hi != right.hi) {
        if (!here.empty) {
          add(k, here.lo);
          add(k, here.hi);
        }
        if (!right.empty) {
          add(k, right.lo);
          add(k, right.hi);
        }
      }
      right = here;
    }
  };
  std::vector<std::size_t> changeStart(slots + 1, 0);
  for (std::size_t i = 0; i < outline.size(); ++i)
    forEachChange(i, [&](std::size_t k, double) { ++changeStart[k + 1]; });
  for (std::size_t k = 0; k < slots; ++k) changeStart[k + 1] += changeStart[k];
  std::vector<double> changes(changeStart.back());
  {
    std::vector<std::size_t> fill(changeStart.begin(), changeStart.end() - 1);
    for (std::size_t i = 0; i < outline.size(); ++i) {
      forEachChange(i, [&](std::size_t k, double z) { changes[fill[k]++] = z; });
    }
  }
  std::vector<double> added;
  m_listStart[1] = 0;  // the last line's list is empty
  for (std::size_t k = 1; k < slots; ++k) {
    SortAndCancel(changes.begin() + static_cast<std::ptrdiff_t>(changeStart[k]),
                  changes.begin() + static_cast<std::ptrdiff_t>(changeStart[k + 1]), &added);
    const std::size_t previous = m_listStart[k - 1], previousEnd = m_listStart[k];
    std::size_t a = previous, b = 0;
    while (a < previousEnd || b < added.size()) {
      if (b == added.size() || (a < previousEnd && m_lists[a] < added[b])) {
        const double kept = m_lists[a++];
        m_lists.push_back(kept);
      } else if (a == previousEnd || added[b] < m_lists[a]) {
        m_lists.push_back(added[b++]);
      } else {  // equal: the two toggles cancel
        ++a;
        ++b;
      }
    }
    m_listStart[k + 1] = m_lists.size();
    if (m_lists.size() > budget) return false;
  }
  return true;
}

std::size_t OutlineIndex::Column(double x) const {
  // The bins bracket the columns x may be in; a binary search between them finds the last line at
  // or left of x, exactly (the steps before it only guard the bracket against rounding).
  const std::size_t last = m_columnLines.size() - 2;
  std::size_t lo = 0, hi = last;
  const double at = (x - m_columnLines.front()) * m_binScale;
  if (at >= 0.0) {
    const std::size_t bin = static_cast<std::size_t>(std::min(static_cast<double>(m_columnBins.size() - 1), at));
    lo = m_columnBins[bin];
    hi = bin + 1 < m_columnBins.size() ? m_columnBins[bin + 1] : last;
  }
  while (lo > 0 && m_columnLines[lo] > x) --lo;
  while (hi < last && m_columnLines[hi + 1] <= x) ++hi;
  const auto begin = m_columnLines.begin() + static_cast<std::ptrdiff_t>(lo + 1);
  const auto end = m_columnLines.begin() + static_cast<std::ptrdiff_t>(hi + 1);
  return static_cast<std::size_t>(std::upper_bound(begin, end, x) - m_columnLines.begin()) - 1;
}

std::size_t OutlineIndex::Row(std::size_t column, double z) const {
  const auto begin = m_rowLines.begin() + static_cast<std::ptrdiff_t>(m_rowLineStart[column]);
  const auto end = m_rowLines.begin() + static_cast<std::ptrdiff_t>(m_rowLineStart[column + 1]);
  const std::size_t line = static_cast<std::size_t>(std::upper_bound(begin, end, z) - begin);
  return std::clamp<std::size_t>(line, 1, static_cast<std::size_t>(end - begin) - 1) - 1;
}

bool OutlineIndex::Nearer(double x, double z, double d, bool orEqual) const {
  const double reach = d + m_slack;
  if (x + reach < m_columnLines.front() || x - reach > m_columnLines.back()) return false;
  if (z + reach < m_rowLines.front() || z - reach > m_rowLines.back()) return false;
  const std::size_t c1 = Column(x + reach);
  for (std::size_t j = Column(x - reach); j <= c1; ++j) {
    const std::size_t cellBase = m_rowLineStart[j] - j;
    const std::size_t r1 = Row(j, z + reach);
    for (std::size_t r = Row(j, z - reach); r <= r1; ++r) {
      for (std::size_t k = m_cellStart[cellBase + r]; k < m_cellStart[cellBase + r + 1]; ++k) {
        const double distance = EdgeDistance(m_edges[m_cellEdges[k]], x, z);
        if (orEqual ? distance <= d : distance < d) return true;
      }
    }
  }
  return false;
}

double OutlineIndex::NearestWithin(double x, double z, double reach) const {
  double nearest = kInfinity;
  reach += m_slack;
  if (x + reach < m_columnLines.front() || x - reach > m_columnLines.back()) return nearest;
  if (z + reach < m_rowLines.front() || z - reach > m_rowLines.back()) return nearest;
  const std::size_t c1 = Column(x + reach);
  for (std::size_t j = Column(x - reach); j <= c1; ++j) {
    const std::size_t cellBase = m_rowLineStart[j] - j;
    const std::size_t r1 = Row(j, z + reach);
    for (std::size_t r = Row(j, z - reach); r <= r1; ++r) {
      for (std::size_t k = m_cellStart[cellBase + r]; k < m_cellStart[cellBase + r + 1]; ++k) {
        nearest = std::min(nearest, EdgeDistance(m_edges[m_cellEdges[k]], x, z));
      }
    }
  }
  return nearest;
}

bool OutlineIndex::CrossingParity(double x, double z) const {
  // No edge straddles a height outside the grid, nor meets a line to the right of it.
  if (!(z >= m_rowLines.front() && z <= m_rowLines.back()) || x >= m_columnLines.back()) return false;
  const std::size_t columns = m_columnLines.size() - 1;
  const std::size_t column = Column(x);
  const std::size_t slot = (columns - column - 1) / m_stride;
  const std::size_t line = columns - slot * m_stride;
  bool odd = false;
  // The edges met on the way to the line, each in the cell where it meets the ray.
  for (std::size_t j = column; j < line; ++j) {
    const std::size_t cell = m_rowLineStart[j] - j + Row(j, z);
    const double left = j == column ? x : m_columnLines[j], right = m_columnLines[j + 1];
    for (std::size_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
      const FloorEdge& e = m_edges[m_cellEdges[k]];
      if (!EdgeStraddles(e, z)) continue;
      const double cross = EdgeCrossX(e, z);
      if (cross > left && cross <= right) odd = !odd;
    }
  }
  // The edges beyond the line: its list's toggles at or below z.
  const auto begin = m_lists.begin() + static_cast<std::ptrdiff_t>(m_listStart[slot]);
  const auto end = m_lists.begin() + static_cast<std::ptrdiff_t>(m_listStart[slot + 1]);
  if ((std::upper_bound(begin, end, z) - begin) % 2 != 0) odd = !odd;
  return odd;
}

bool OutlineIndex::Inside(double x, double z) const {
  if (m_edgeCount == 0) return false;
  if (m_linearOnly) return InsideOutline(m_edges, x, z);
  // What the rules give for points that are not finite: no distance is within reach of one, and
  // only a ray from x = -infinity meets edges.
  if (std::isnan(x) || std::isnan(z) || std::isinf(z) || x == kInfinity) return false;
  if (std::isinf(x)) return CrossingParity(x, z);
  if (Nearer(x, z, kOnEdge, true)) return true;
  return CrossingParity(x, z);
}

double OutlineIndex::Distance(double x, double z) const {
  if (m_edgeCount == 0) return kInfinity;
  if (m_linearOnly) return DistanceToOutline(m_edges, x, z);
  if (!std::isfinite(x) || !std::isfinite(z)) {
    double nearest = kInfinity;
    for (const FloorEdge& e : m_edges) nearest = std::min(nearest, EdgeDistance(e, x, z));
    return nearest;
  }
  // Wider and wider squares until the nearest edge found lies within the square searched: an edge
  // outside it is farther.
  const double left = m_columnLines.front(), right = m_columnLines.back();
  const double top = m_rowLines.front(), bottom = m_rowLines.back();
  const double gap = std::hypot(std::max({left - x, x - right, 0.0}), std::max({top - z, z - bottom, 0.0}));
  const double span = std::max(right - left, bottom - top);
  double reach = std::max(gap, span / std::sqrt(static_cast<double>(m_cellStart.size())));
  for (;;) {
    const double nearest = NearestWithin(x, z, reach);
    if (nearest <= reach) return nearest;
    if (reach >= gap + 2 * span) return nearest;  // every cell was searched
    reach = std::isfinite(nearest) ? nearest : reach * 4;
  }
}

bool OutlineIndex::Clear(double x, double z, double margin) const {
  if (!Inside(x, z)) return false;
  if (m_linearOnly || !std::isfinite(x) || !std::isfinite(z)) return Distance(x, z) >= margin;
  return !Nearer(x, z, margin, false);
}

double OutlineIndex::ShareOnFloor(const WorldRect& rect, int cells) const {
  if (m_edgeCount == 0 || cells < 1 || !(rect.right > rect.left) || !(rect.bottom > rect.top)) return 0.0;
  const double w = (rect.right - rect.left) / cells, h = (rect.bottom - rect.top) / cells;
  long on = 0;
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      if (Inside(rect.left + (i + 0.5) * w, rect.top + (j + 0.5) * h)) ++on;
    }
  }
  return static_cast<double>(on) / (static_cast<double>(cells) * cells);
}

std::optional<FloorEdge> OutlineIndex::NearestEdge(double x, double z, double reach) const {
  if (m_edgeCount == 0 || !std::isfinite(x) || !std::isfinite(z) || !(reach >= 0)) return std::nullopt;
  std::size_t best = m_edges.size();
  double nearest = reach;
  auto consider = [&](std::size_t i) {
    const double d = EdgeDistance(m_edges[i], x, z);
    if (d < nearest || (d == nearest && i < best)) {
      nearest = d;
      best = i;
    }
  };
  if (m_linearOnly) {
    for (std::size_t i = 0; i < m_edges.size(); ++i) consider(i);
  } else {
    const double grown = reach + m_slack;
    if (x + grown >= m_columnLines.front() && x - grown <= m_columnLines.back() && z + grown >= m_rowLines.front() &&
        z - grown <= m_rowLines.back()) {
      const std::size_t c1 = Column(x + grown);
      for (std::size_t j = Column(x - grown); j <= c1; ++j) {
        const std::size_t cellBase = m_rowLineStart[j] - j;
        const std::size_t r1 = Row(j, z + grown);
        for (std::size_t r = Row(j, z - grown); r <= r1; ++r) {
          for (std::size_t k = m_cellStart[cellBase + r]; k < m_cellStart[cellBase + r + 1]; ++k)
            consider(m_cellEdges[k]);
        }
      }
    }
  }
  if (best == m_edges.size()) return std::nullopt;
  return m_edges[best];
}

}  // namespace egressa
