// The map of walks over the floor, and the most remote walkable point by refining the map's largest cells.
#include "analysis/DistanceMap.h"

#include <algorithm>
#include <queue>

namespace egressa::analysis {

namespace {

constexpr int kRemoteBudget = 4000;  // walks evaluated while refining the most remote point

}  // namespace

double WalkOnFloor(const WalkingSpace& space, const ExitField& field, Point p, ExitField::Hint* hint, Point* start) {
  ExitField::Hint none;
  if (hint == nullptr) hint = &none;
  if (space.Walkable().Inside(p)) {
    if (start != nullptr) *start = p;
    return field.WalkFrom(p, hint);
  }
  const std::vector<Point> starts = space.StartsOf(p);
  if (starts.empty()) return space.Floor().Inside(p) ? kUnreachable : std::numeric_limits<double>::quiet_NaN();
  double best = kUnreachable;
  for (const Point& s : starts) {
    const double walk = field.WalkFrom(s, hint);
    if (walk != kUnreachable && walk + Distance(p, s) < best) {
      best = walk + Distance(p, s);
      if (start != nullptr) *start = s;
    }
  }
  return best;
}

DistanceMap MapWalks(const WalkingSpace& space, const ExitField& nearest, int across) {
  DistanceMap map;
  const std::vector<Ring>& floor = space.Space().Floor();
  double left = kUnreachable, top = kUnreachable, right = -kUnreachable, bottom = -kUnreachable;
  for (const Ring& ring : floor) {
    for (const Point& p : ring) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.z);
      bottom = std::max(bottom, p.z);
    }
  }
  if (!(left < right) || !(top < bottom)) return map;
  across = std::clamp(across, 1, kMaxMapCells);
  map.cell = std::max(right - left, bottom - top) / across;
  map.columns = std::max(1, static_cast<int>(std::ceil((right - left) / map.cell)));
  map.rows = std::max(1, static_cast<int>(std::ceil((bottom - top) / map.cell)));
  map.origin = {left, top};
  map.walk.resize(static_cast<std::size_t>(map.columns) * map.rows);
  for (int r = 0; r < map.rows; ++r) {
    ExitField::Hint hint;  // each cell's walk tried first for the next in its row
    for (int c = 0; c < map.columns; ++c) {
      map.walk[static_cast<std::size_t>(r) * map.columns + c] =
          static_cast<float>(WalkOnFloor(space, nearest, map.Centre(c, r), &hint));
    }
  }
  return map;
}

std::vector<Point> ContourSegments(const DistanceMap& map, double level) {
  std::vector<Point> segments;
  for (int r = 0; r + 1 < map.rows; ++r) {
    for (int c = 0; c + 1 < map.columns; ++c) {
      // The square's corners counter-clockwise from its first, with their walks.
      const Point p[4] = {map.Centre(c, r), map.Centre(c + 1, r), map.Centre(c + 1, r + 1), map.Centre(c, r + 1)};
      const double w[4] = {map.At(c, r), map.At(c + 1, r), map.At(c + 1, r + 1), map.At(c, r + 1)};
      bool known = true;
      for (double v : w) known = known && std::isfinite(v);
      if (!known) continue;
      // The points where the level crosses the square's edges, in edge order.
      Point crossings[4];
      int count = 0;
      for (int e = 0; e < 4; ++e) {
        const double a = w[e], b = w[(e + 1) % 4];
        if ((a < level) == (b < level)) continue;
        const double t = (level - a) / (b - a);
        crossings[count++] = p[e] + (p[(e + 1) % 4] - p[e]) * t;
      }
      if (count == 2) {
        segments.push_back(crossings[0]);
        segments.push_back(crossings[1]);
      } else if (count == 4) {
        // A saddle: the middle decides which corners the line keeps together.
        const double middle = (w[0] + w[1] + w[2] + w[3]) / 4;
        const bool joinFirst = (middle < level) == (w[0] < level);
        segments.insert(segments.end(),
                        {crossings[0], crossings[joinFirst ? 1 : 3], crossings[2], crossings[joinFirst ? 3 : 1]});
      }
    }
  }
  return segments;
}

RemotePoint MostRemotePoint(const WalkingSpace& space, const ExitField& nearest, const DistanceMap& map,
                            double tolerance) {
  RemotePoint best;
  auto consider = [&](Point p, double walk) {
    if (walk != kUnreachable && (!best.found || walk > best.walk)) {
      best.found = true;
      best.at = p;
      best.walk = walk;
    }
  };
  // The walkable space's convex corners (a room's far corner is often the answer).
  for (const Ring& ring : space.Space().Walkable()) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n && n >= 3; ++i) {
      const Point in = ring[i] - ring[(i + n - 1) % n], out = ring[(i + 1) % n] - ring[i];
      if (Cross(in, out) > 0.0) consider(ring[i], nearest.WalkFrom(ring[i]));
    }
  }
  // Cells whose centre is walkable, largest first by the most their cell could hold.
  struct Cell {
    double bound;
    Point centre;
    double half;
    bool operator<(const Cell& o) const { return bound < o.bound; }
  };
  std::priority_queue<Cell> cells;
  const double half = map.cell / 2;
  Point largest;
  double largestWalk = -1.0;
  for (int r = 0; r < map.rows; ++r) {
    for (int c = 0; c < map.columns; ++c) {
      const double walk = map.At(c, r);
      if (!(walk < kUnreachable)) continue;  // off the floor, or no exit reached
      const Point centre = map.Centre(c, r);
      if (!space.Walkable().Inside(centre)) continue;  // the map's walk from where a step away from a wall leads
      if (walk > largestWalk) {
        largestWalk = walk;
        largest = centre;
      }
      cells.push({walk + half * std::sqrt(2.0), centre, half});
    }
  }
  if (largestWalk >= 0.0) consider(largest, nearest.WalkFrom(largest));
  int budget = kRemoteBudget;
  while (!cells.empty() && budget > 0) {
    const Cell cell = cells.top();
    cells.pop();
    if (cell.bound <= best.walk + tolerance) break;
    const double quarter = cell.half / 2;
    for (int k = 0; k < 4; ++k) {
      const Point centre{cell.centre.x + (k % 2 == 0 ? -quarter : quarter),
                         cell.centre.z + (k / 2 == 0 ? -quarter : quarter)};
      if (!space.Walkable().Inside(centre)) continue;
      const double walk = nearest.WalkFrom(centre);
      --budget;
      if (walk == kUnreachable) continue;
      consider(centre, walk);
      cells.push({walk + quarter * std::sqrt(2.0), centre, quarter});
    }
  }
  return best;
}

}  // namespace egressa::analysis
