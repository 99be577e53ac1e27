/*
 * Cuts a polygon with many points into tiles of roughly bounded size. Make() lays a grid of cut
 * lines with CutLines(), sets aside the holes that lie within one cell, and cuts the outline with
 * the remaining holes by Split(), which halves a block of cells until it is small enough or a
 * single cell. Leaf() then turns what is left into tiles and gives them back the holes set aside.
 * Split() counts those holes through the table of sums, so the sums, the cell starts and the
 * placed holes must be complete before it is first called.
 */
#include "cad/detail/Tiles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "cad/detail/Grid.h"
#include "cad/detail/Shapes.h"

namespace egressa::cad {

// Works in whole grid steps. `taken`, `starts` and `ends` must be sorted, as they are searched by
// halving, and an end is one past the hole's last step. The lines come out in rising order,
// strictly between `low` and `high`, and there may be fewer than asked for.
std::vector<double> CutLines(double low, double high, double side, double grid, const std::vector<long long>& taken,
                             const std::vector<long long>& starts, const std::vector<long long>& ends) {
  std::vector<double> lines;
  const double length = high - low;
  const long long count = static_cast<long long>(std::clamp(std::ceil(length / side), 1.0, 4096.0));
  // A third of the spacing to either side, at least one step: a length of 100 in 4 parts on a grid
  // of 1 gives ideals 25, 50, 75 and a reach of 8, so the search ranges stay apart.
  const long long reach =
      std::max<long long>(1, static_cast<long long>(length / static_cast<double>(count) / grid / 3));
  long long last = std::numeric_limits<long long>::min();
  auto usable = [&](long long at) {
    // A line through a grid place that holds a vertex is refused, as is one on the edge of the
    // extent.
    const double line = GridLine(at, grid);
    return line > low && line < high && !std::binary_search(taken.begin(), taken.end(), at);
  };
  auto below = [](const std::vector<long long>& v, long long at) {  // how many are at most `at`
    return static_cast<long long>(std::upper_bound(v.begin(), v.end(), at) - v.begin());
  };
  for (long long k = 1; k < count; ++k) {
    const long long ideal = std::llround((low + length * static_cast<double>(k) / static_cast<double>(count)) / grid);
    // Starting past the last line keeps the lines distinct and rising even where the ranges
    // overlap.
    const long long first = std::max(ideal - reach, last + 1), final = ideal + reach;
    if (first > final) continue;
    // Stretches of equal crossings between the holes' ends, each searched from its place nearest the ideal.
    long long best = 0, bestCrossed = 0, bestOff = 0;
    bool found = false;
    // The holes begun less the holes ended at `first`: one covering steps 5 to 9 has start 5 and
    // end 10, and so counts at 9 but not at 10.
    long long crossed = below(starts, first) - below(ends, first);
    auto nextStart = std::upper_bound(starts.begin(), starts.end(), first);
    auto nextEnd = std::upper_bound(ends.begin(), ends.end(), first);
    for (long long from = first; from <= final;) {
      long long to = final + 1;  // the stretch is [from, to)
      if (nextStart != starts.end()) to = std::min(to, *nextStart);
      if (nextEnd != ends.end()) to = std::min(to, *nextEnd);
      const long long nearest = std::clamp(ideal, from, to - 1);
      // No place in the stretch is nearer the ideal than this, so a stretch that cannot beat the
      // best so far is not searched.
      const long long lowerOff = nearest > ideal ? nearest - ideal : ideal - nearest;
      if (!found || crossed < bestCrossed || (crossed == bestCrossed && lowerOff < bestOff)) {
        // Tries nearest, then 1 below, 1 above, 2 below and so on, so the first usable place is
        // also the nearest one and the search ends there.
        for (long long step = 0; nearest + step / 2 < to || nearest - step / 2 >= from; ++step) {
          const long long at = step % 2 == 0 ? nearest + step / 2 : nearest - (step + 1) / 2;
          if (at < from || at >= to || !usable(at)) continue;
          const long long off = at > ideal ? at - ideal : ideal - at;
          if (!found || crossed < bestCrossed || (crossed == bestCrossed && off < bestOff)) {
            best = at;
            bestCrossed = crossed;
            bestOff = off;
            found = true;
          }
          break;
        }
      }
      from = to;
      // Moves the count on to the new stretch. Several holes may start or end at one place, and
      // passing them all keeps the next `to` beyond `from`.
      for (; nextStart != starts.end() && *nextStart == from; ++nextStart) ++crossed;
      for (; nextEnd != ends.end() && *nextEnd == from; ++nextEnd) --crossed;
    }
    // With no usable place the line is left out, and the tiles on either side of it become one.
    if (!found) continue;
    lines.push_back(GridLine(best, grid));
    last = best;
  }
  return lines;
}

void PolygonTiles::Make(Geos& geos) {
  std::size_t points = m_polygon.outer.size();
  for (const auto& hole : m_polygon.holes) points += hole.size();
  // Small enough already: the polygon is its own single tile.
  if (points <= kTilePoints || m_polygon.outer.size() < 3) {
    m_tiles.push_back(m_polygon);
    return;
  }
  double box[4] = {m_polygon.outer[0].x, m_polygon.outer[0].y, m_polygon.outer[0].x, m_polygon.outer[0].y};
  std::vector<long long> takenX, takenY;
  takenX.reserve(points);
  takenY.reserve(points);
  auto take = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) {
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
      takenX.push_back(std::llround(p.x / m_grid));
      takenY.push_back(std::llround(p.y / m_grid));
    }
  };
  take(m_polygon.outer);
  std::vector<long long> startsX, endsX, startsY, endsY;  // each hole's grid extent, as CutLines takes it
  for (auto* v : {&startsX, &endsX, &startsY, &endsY}) v->reserve(m_polygon.holes.size());
  for (const auto& hole : m_polygon.holes) {
    const std::size_t from = takenX.size();
    take(hole);
    if (takenX.size() == from) continue;
    // Only the entries this hole has just added are looked at; the lists must therefore not be
    // sorted before all holes are taken.
    const auto [lowX, highX] = std::minmax_element(takenX.begin() + from, takenX.end());
    const auto [lowY, highY] = std::minmax_element(takenY.begin() + from, takenY.end());
    startsX.push_back(*lowX);
    endsX.push_back(*highX + 1);
    startsY.push_back(*lowY);
    endsY.push_back(*highY + 1);
  }
  for (auto* v : {&takenX, &takenY, &startsX, &endsX, &startsY, &endsY}) std::sort(v->begin(), v->end());
  for (auto* taken : {&takenX, &takenY}) taken->erase(std::unique(taken->begin(), taken->end()), taken->end());
  // At least one grid step, so that the side is never 0 where it divides.
  const double width = std::max(box[2] - box[0], m_grid), height = std::max(box[3] - box[1], m_grid);
  // The side of a square tile if the box were shared out evenly: a box of 400 by 100 with points
  // for 4 tiles gives sqrt(40000 / 4) = 100, so 4 columns and 1 row.
  const double side = std::sqrt(width * height / std::ceil(static_cast<double>(points) / kTilePoints));
  m_xs = CutLines(box[0], box[2], side, m_grid, takenX, startsX, endsX);
  m_ys = CutLines(box[1], box[3], side, m_grid, takenY, startsY, endsY);
  m_rows = m_ys.size() + 1;
  const std::size_t cells = (m_xs.size() + 1) * m_rows;

  // Holes within one cell wait for their tile; the others are cut with the outline.
  AreaPolygon cut;
  cut.outer = m_polygon.outer;
  // The value `cells`, one past the last cell, marks a hole that lies in no single cell.
  std::vector<std::size_t> cellOf(m_polygon.holes.size(), cells);
  std::vector<std::size_t> pointsIn(cells, 0);
  for (std::size_t h = 0; h < m_polygon.holes.size(); ++h) {
    const auto& hole = m_polygon.holes[h];
    double low[2] = {hole[0].x, hole[0].y}, high[2] = {hole[0].x, hole[0].y};
    for (const PlanPoint& p : hole) {
      low[0] = std::min(low[0], p.x);
      low[1] = std::min(low[1], p.y);
      high[0] = std::max(high[0], p.x);
      high[1] = std::max(high[1], p.y);
    }
    const std::size_t i = std::lower_bound(m_xs.begin(), m_xs.end(), low[0]) - m_xs.begin();
    const std::size_t j = std::lower_bound(m_ys.begin(), m_ys.end(), low[1]) - m_ys.begin();
    if ((i == m_xs.size() || high[0] < m_xs[i]) && (j == m_ys.size() || high[1] < m_ys[j])) {
      cellOf[h] = i * m_rows + j;
      pointsIn[cellOf[h]] += hole.size();
    } else {
      cut.holes.push_back(hole);
    }
  }
  // The placed holes by cell (in their order within a cell), and the points they hold over any block of cells.
  m_cellStart.assign(cells + 1, 0);
  // Counted one place further on, so that the running sum gives each cell's start: cells with 2, 0
  // and 3 holes give 0, 2, 2, 5.
  for (std::size_t h = 0; h < cellOf.size(); ++h) {
    if (cellOf[h] < cells) ++m_cellStart[cellOf[h] + 1];
  }
  for (std::size_t c = 0; c < cells; ++c) m_cellStart[c + 1] += m_cellStart[c];
  m_placed.resize(m_cellStart[cells]);
  // A copy to move forward while placing, as Leaf() needs the starts unchanged.
  std::vector<std::size_t> fill(m_cellStart.begin(), m_cellStart.end() - 1);
  for (std::size_t h = 0; h < cellOf.size(); ++h) {
    if (cellOf[h] < cells) m_placed[fill[cellOf[h]]++] = h;
  }
  // Entry (i, j) holds the points in the columns before i and the rows before j; the extra first
  // row and column stay 0, so blocks at the border need no case of their own.
  m_sums.assign((m_xs.size() + 2) * (m_rows + 1), 0);
  for (std::size_t i = 0; i <= m_xs.size(); ++i) {
    for (std::size_t j = 0; j < m_rows; ++j) {
      m_sums[(i + 1) * (m_rows + 1) + j + 1] = pointsIn[i * m_rows + j] + m_sums[i * (m_rows + 1) + j + 1] +
                                               m_sums[(i + 1) * (m_rows + 1) + j] - m_sums[i * (m_rows + 1) + j];
    }
  }

  const Geometry shape = PolygonOf(geos, cut);
  if (shape == nullptr) return;
  const double margin = std::max(width, height);
  // Wider than the polygon on all sides, so that clipping cuts only along the chosen lines and
  // never along the outline's own extent.
  const double outer[4] = {box[0] - margin, box[1] - margin, box[2] + margin, box[3] + margin};
  Split(geos, shape.get(), 0, m_xs.size() + 1, 0, m_rows, outer);
}

// For columns i0 up to but not including i1, and rows likewise: the large block less the two
// strips beside it, plus the corner that was taken off twice.
std::size_t PolygonTiles::PlacedPoints(std::size_t i0, std::size_t i1, std::size_t j0, std::size_t j1) const {
  const std::size_t r = m_rows + 1;
  return m_sums[i1 * r + j1] - m_sums[i0 * r + j1] - m_sums[i1 * r + j0] + m_sums[i0 * r + j0];
}

// `g` is the part of the shape within `box`, which covers columns [i0, i1) and rows [j0, j1).
void PolygonTiles::Split(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0,
                         std::size_t j1, const double box[4]) {
  geos.CheckCancel();
  // GEOS answers -1 when it fails, which would become a huge count without the max.
  const std::size_t points = static_cast<std::size_t>(std::max(GEOSGetNumCoordinates_r(*geos, g), 0));
  // The waiting holes count too, since Leaf() will add their points to the tile.
  if (points + PlacedPoints(i0, i1, j0, j1) <= kTilePoints || (i1 - i0 <= 1 && j1 - j0 <= 1)) {
    Leaf(geos, g, i0, i1, j0, j1);
    return;
  }
  // Halves the direction with more cells, so it has at least two and `mid` falls strictly between
  // its ends.
  const bool across = i1 - i0 >= j1 - j0;  // cut along x (a vertical line)
  const std::size_t mid = across ? (i0 + i1) / 2 : (j0 + j1) / 2;
  const double cut = across ? m_xs[mid - 1] : m_ys[mid - 1];
  double low[4] = {box[0], box[1], box[2], box[3]}, high[4] = {box[0], box[1], box[2], box[3]};
  (across ? low[2] : low[3]) = cut;
  (across ? high[0] : high[1]) = cut;
  for (const double* half : {low, high}) {
    Geometry piece = geos.Own(GEOSClipByRect_r(*geos, g, half[0], half[1], half[2], half[3]));
    if (piece == nullptr) throw GeometryFailure("cannot cut the area into tiles: " + geos.TakeError());
    if (GEOSisEmpty_r(*geos, piece.get()) == 1) continue;
    const bool first = half == low;
    if (across) {
      Split(geos, piece.get(), first ? i0 : mid, first ? mid : i1, j0, j1, half);
    } else {
      Split(geos, piece.get(), i0, i1, first ? j0 : mid, first ? mid : j1, half);
    }
  }
}

void PolygonTiles::Leaf(Geos& geos, const GEOSGeometry* g, std::size_t i0, std::size_t i1, std::size_t j0,
                        std::size_t j1) {
  // The tiles from here on are this leaf's own; earlier ones belong to other blocks.
  const std::size_t first = m_tiles.size();
  CollectPolygons(geos, g, m_tiles);
  std::vector<std::size_t> holes;
  for (std::size_t i = i0; i < i1; ++i) {
    for (std::size_t j = j0; j < j1; ++j) {
      const std::size_t c = i * m_rows + j;
      holes.insert(holes.end(), m_placed.begin() + m_cellStart[c], m_placed.begin() + m_cellStart[c + 1]);
    }
  }
  if (holes.empty() || m_tiles.size() == first) return;
  // With one polygon there is no choice to make, and the costly containment tests are spared.
  if (m_tiles.size() == first + 1) {
    for (std::size_t h : holes) m_tiles[first].holes.push_back(m_polygon.holes[h]);
    return;
  }
  // Several polygons: each hole goes to the one whose outline holds it (it lies wholly inside exactly one).
  std::vector<Geometry> outlines;
  // A prepared geometry refers to the outline it was made from, so this is declared after the
  // outlines and goes first.
  std::vector<Prepared> prepared;
  for (std::size_t t = first; t < m_tiles.size(); ++t) {
    AreaPolygon outline;
    outline.outer = m_tiles[t].outer;
    outlines.push_back(PolygonOf(geos, outline));
    prepared.push_back(geos.Prepare(outlines.back().get()));
  }
  for (std::size_t h : holes) {
    AreaPolygon hole;
    hole.outer = m_polygon.holes[h];
    const Geometry probe = PolygonOf(geos, hole);
    std::size_t owner = 0;
    for (std::size_t t = 0; t < prepared.size() && probe != nullptr; ++t) {
      if (prepared[t] != nullptr && GEOSPreparedContains_r(*geos, prepared[t].get(), probe.get()) == 1) {
        owner = t;
        break;
      }
    }
    // `owner` counts from this leaf's first tile, hence the offset.
    m_tiles[first + owner].holes.push_back(m_polygon.holes[h]);
  }
}

}  // namespace egressa::cad
