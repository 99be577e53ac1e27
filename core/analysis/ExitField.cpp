// Walking distances to exit bars: straight steps into a bar's reach, and Dijkstra's algorithm over the corners.
#include "analysis/ExitField.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <utility>

namespace egressa::analysis {

// The corners' walks are settled in two passes. The first gives a corner what it can reach alone,
// straight to a bar's reach or to a target; the second spreads those walks over the links with
// Dijkstra's algorithm.
ExitField::ExitField(const WalkingSpace& space, std::vector<Bar> bars) : m_space(&space), m_bars(std::move(bars)) {
  m_reach = space.Clearance() + 1e-7 * space.Scale();
  for (std::uint32_t i = 0; i < m_bars.size(); ++i) {
    for (const Point& p : space.Space().CornersNear(m_bars[i].a, m_bars[i].b, m_reach)) {
      m_targets.push_back(p);
      m_targetBar.push_back(i);
    }
  }
  const std::vector<Corner>& corners = space.Corners();
  m_walk.assign(corners.size(), kUnreachable);
  m_next.assign(corners.size(), Step{});
  using Entry = std::pair<double, std::uint32_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  for (std::uint32_t i = 0; i < corners.size(); ++i) {
    Step step;
    // Passing the corner's index makes Walk leave the other corners out, since their walks are not
    // settled yet. A corner without a straight walk stays kUnreachable until a link improves it.
    const double walk = Walk(corners[i].at, false, i, Step{}, &step);
    if (walk == kUnreachable) continue;
    m_walk[i] = walk;
    m_next[i] = step;
    queue.push({walk, i});
  }
  while (!queue.empty()) {
    const auto [walk, i] = queue.top();
    queue.pop();
    // An improved corner is queued again while its old entry stays in the queue; an entry longer
    // than the corner's present walk is stale.
    if (walk > m_walk[i]) continue;
    for (const Link* l = space.LinksBegin(i); l != space.LinksEnd(i); ++l) {
      const double through = walk + l->length;
      if (through < m_walk[l->to]) {
        m_walk[l->to] = through;
        // The step points against the search: l->to walks to corner i. With i at 3 and a link of
        // 4, l->to gets 7 unless it already had 7 or less. Following m_next therefore leads
        // towards a bar.
        m_next[l->to] = Step{Step::kCorner, i, corners[i].at};
        queue.push({through, l->to});
      }
    }
  }
  for (std::uint32_t i = 0; i < corners.size(); ++i) {
    if (m_walk[i] != kUnreachable) m_reached.push_back({corners[i].at.x, corners[i].at.z, m_walk[i], i});
  }
  // Walk stops at the first corner whose own walk is too long, which is right only in this order.
  std::sort(m_reached.begin(), m_reached.end(), [](const Reached& x, const Reached& y) { return x.walk < y.walk; });
}

Point ExitField::ReachPoint(std::size_t i, Point p, bool* within) const {
  const Point on = NearestOnSegment(p, m_bars[i].a, m_bars[i].b);
  const double away = Distance(p, on);
  *within = away <= m_reach;
  if (*within) return p;
  // Moves from the bar towards p by the reach. With p 5 away and a reach of 1, the point lies a
  // fifth of the way from the bar to p, leaving a walk of 4.
  return on + (p - on) * (m_reach / away);
}

// Applies the same tests as the search in Walk, so a step taken over from a neighbour cannot give
// a walk the search would refuse. The index is used unchecked: the step must come from this same
// field.
double ExitField::Through(Point from, bool open, std::int64_t corner, Step* step) const {
  const WalkingSpace& space = *m_space;
  auto leaves = [&](Point to) {
    return corner < 0 ? open : space.Leaves(static_cast<std::uint32_t>(corner), to - from);
  };
  switch (step->kind) {
    case Step::kCorner: {
      if (corner >= 0 || m_walk[step->index] == kUnreachable) return kUnreachable;
      const Point at = space.Corners()[step->index].at;
      if (!space.PassesOutside(step->index, at - from)) return kUnreachable;
      if (!space.Walkable().Clear(from, at, leaves(at), true)) return kUnreachable;
      return Distance(from, at) + m_walk[step->index];
    }
    case Step::kTarget:
      if (!space.Walkable().Clear(from, step->to, leaves(step->to), false)) return kUnreachable;
      return Distance(from, step->to);
    case Step::kDirect: {
      bool within = false;
      // The nearest point of the reach depends on where the walk starts, so the neighbour's end
      // point is replaced; corners and targets keep theirs.
      step->to = ReachPoint(step->index, from, &within);
      if (within) return kUnreachable;  // the bars' own test says so first
      if (!space.Walkable().Clear(from, step->to, leaves(step->to), false)) return kUnreachable;
      return Distance(from, step->to);
    }
    default:
      return kUnreachable;
  }
}

double ExitField::Walk(Point from, bool open, std::int64_t corner, const Step& first, Step* step) const {
  const WalkingSpace& space = *m_space;
  const Sight& sight = space.Walkable();
  // A corner's own straight steps leave it into the walkable space, or not at all.
  auto leaves = [&](Point to) {
    return corner < 0 ? open : space.Leaves(static_cast<std::uint32_t>(corner), to - from);
  };
  double best = kUnreachable;
  *step = Step{};
  for (std::size_t i = 0; i < m_bars.size(); ++i) {
    bool within = false;
    ReachPoint(i, from, &within);
    if (within) {
      *step = Step{Step::kHere, static_cast<std::uint32_t>(i), from};
      return 0.0;
    }
  }
  if (first.kind != Step::kNone) {
    Step tried = first;
    const double walk = Through(from, open, corner, &tried);
    // The tried step merely lowers the limit for what follows, so the length found is the same
    // without it. Later steps must be strictly shorter, so of two equal walks the tried one stays.
    if (walk < best) {
      best = walk;
      *step = tried;
    }
  }
  for (std::size_t i = 0; i < m_bars.size(); ++i) {
    bool within = false;
    const Point to = ReachPoint(i, from, &within);
    const double length = Distance(from, to);
    if (length < best && sight.Clear(from, to, leaves(to), false)) {
      best = length;
      *step = Step{Step::kDirect, static_cast<std::uint32_t>(i), to};
    }
  }
  // The other candidates, nearest first by what they would give; the first that `from` sees is the best.
  struct Candidate {
    double bound;
    Step step;
  };
  // Kept between calls, one per thread, to reuse its memory; it must be cleared first, or
  // candidates of another point would be looked at.
  thread_local std::vector<Candidate> candidates;
  candidates.clear();
  for (std::uint32_t t = 0; t < m_targets.size(); ++t) {
    const double bound = Distance(from, m_targets[t]);
    if (bound < best) candidates.push_back({bound, Step{Step::kTarget, t, m_targets[t]}});
  }
  // The corners' walks are known only once the field is made; while it is made, targets and bars alone count.
  if (corner < 0) {
    for (const Reached& r : m_reached) {
      // What is left for the way to the corner. With a best of 10 and a corner's walk of 7, a
      // corner 3 or more away cannot help, while one 2 away offers 9. Both sides are positive, so
      // their squares compare alike.
      const double left = best - r.walk;
      if (left <= 0.0) break;  // shortest walks first: none further on can do better
      const double dx = r.x - from.x, dz = r.z - from.z;
      const double squared = dx * dx + dz * dz;
      if (squared >= left * left) continue;
      if (!space.PassesOutside(r.corner, {dx, dz})) continue;
      candidates.push_back({std::sqrt(squared) + r.walk, Step{Step::kCorner, r.corner, {r.x, r.z}}});
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& x, const Candidate& y) { return x.bound < y.bound; });
  for (const Candidate& c : candidates) {
    if (c.bound >= best) break;
    // A candidate's bound is its full length once it is seen, so in sorted order the first clear
    // one ends the search.
    if (sight.Clear(from, c.step.to, leaves(c.step.to), c.step.kind == Step::kCorner)) {
      best = c.bound;
      *step = c.step;
      break;
    }
  }
  return best;
}

double ExitField::WalkFromWalkable(Point from, bool open, Step* step) const {
  return Walk(from, open, -1, Step{}, step);
}

double ExitField::WalkFrom(Point from) const {
  Hint none;
  return WalkFrom(from, &none);
}

double ExitField::WalkFrom(Point from, Hint* hint) const {
  if (m_space == nullptr) return kUnreachable;
  const Sight::Place place = m_space->Walkable().Locate(from);
  // Returns before the hint is touched, so a gap between walkable points does not lose it.
  if (place == Sight::Place::kOutside) return kUnreachable;
  Step step;
  const double walk = Walk(from, place == Sight::Place::kInside, -1, hint->m_step, &step);
  hint->m_step = step;
  return walk;
}

int ExitField::BarReachedFrom(Point from) const {
  if (m_space == nullptr || !m_space->Walkable().Inside(from)) return -1;
  Step step;
  if (WalkFromWalkable(from, m_space->Within(from), &step) == kUnreachable) return -1;
  // Follow the corners to the step that ends the walk.
  for (std::size_t guard = 0; step.kind == Step::kCorner && guard <= m_next.size(); ++guard) step = m_next[step.index];
  // A target's index counts corners in m_targets, so it needs m_targetBar to give the bar; the
  // other two kinds hold the bar itself.
  if (step.kind == Step::kTarget) return static_cast<int>(m_targetBar[step.index]);
  if (step.kind == Step::kDirect || step.kind == Step::kHere) return static_cast<int>(step.index);
  return -1;
}

std::vector<Point> ExitField::PathFrom(Point from) const {
  std::vector<Point> path;
  if (m_space == nullptr || !m_space->Walkable().Inside(from)) return path;
  Step step;
  if (WalkFromWalkable(from, m_space->Within(from), &step) == kUnreachable) return path;
  path.push_back(from);
  for (std::size_t guard = 0; step.kind != Step::kNone && guard <= m_next.size() + 1; ++guard) {
    // Here the step ends at the point added last, which would otherwise appear twice.
    if (step.kind == Step::kHere) break;
    path.push_back(step.to);
    if (step.kind != Step::kCorner) break;
    step = m_next[step.index];
  }
  return path;
}

}  // namespace egressa::analysis
