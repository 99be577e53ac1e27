#include "cad/detail/EndIndex.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace egressa::cad {

// A k-d tree over the ends of one crowded cell: the nearest free end within the tolerance, of equally near ones the
// one given last. Each subtree keeps its extent and the latest free end in it, so that retired ends and ends at one
// point are passed over whole.
class EndIndex::Tree {
 public:
  Tree(const std::vector<PlanPoint>& points, const std::vector<std::uint32_t>& ends) : m_points(points), m_endOf(ends) {
    const std::size_t n = m_endOf.size();
    m_left.assign(n, -1);
    m_right.assign(n, -1);
    m_parent.assign(n, -1);
    m_box.assign(4 * n, 0);
    m_latest.assign(n, -1);
    m_free.assign(n, true);
    Build(0, n, 0, -1);
    m_nodeOf.reserve(n);
    for (std::size_t node = 0; node < n; ++node) m_nodeOf.emplace_back(m_endOf[node], static_cast<std::uint32_t>(node));
    std::sort(m_nodeOf.begin(), m_nodeOf.end());
  }

  void Retire(std::uint32_t end) {
    const auto found =
        std::lower_bound(m_nodeOf.begin(), m_nodeOf.end(), std::pair<std::uint32_t, std::uint32_t>(end, 0));
    if (found == m_nodeOf.end() || found->first != end || !m_free[found->second]) return;
    const std::int32_t node = static_cast<std::int32_t>(found->second);
    m_free[found->second] = false;
    for (std::int32_t at = node; at >= 0; at = m_parent[static_cast<std::size_t>(at)]) {
      const long long before = m_latest[static_cast<std::size_t>(at)];
      Refresh(static_cast<std::size_t>(at));
      if (m_latest[static_cast<std::size_t>(at)] == before && at != node) break;
    }
  }

  // The nearest free end within `tolerance` of p (the latest of equally near ones): false when none.
  bool Nearest(const PlanPoint& p, double tolerance, double* distance, std::uint32_t* end) const {
    m_found = false;
    m_tolerance = tolerance;
    if (!m_endOf.empty()) Search(static_cast<std::int32_t>(m_endOf.size() / 2), p);
    if (!m_found) return false;
    *distance = m_bestDistance;
    *end = static_cast<std::uint32_t>(m_bestEnd);
    return true;
  }

 private:
  std::int32_t Build(std::size_t lo, std::size_t hi, int depth, std::int32_t parent) {
    if (lo >= hi) return -1;
    const std::size_t mid = lo + (hi - lo) / 2;
    const bool byX = depth % 2 == 0;
    std::nth_element(m_endOf.begin() + static_cast<std::ptrdiff_t>(lo),
                     m_endOf.begin() + static_cast<std::ptrdiff_t>(mid),
                     m_endOf.begin() + static_cast<std::ptrdiff_t>(hi), [&](std::uint32_t a, std::uint32_t b) {
                       const double va = byX ? m_points[a].x : m_points[a].y, vb = byX ? m_points[b].x : m_points[b].y;
                       return va < vb || (va == vb && a < b);
                     });
    m_parent[mid] = parent;
    m_left[mid] = Build(lo, mid, depth + 1, static_cast<std::int32_t>(mid));
    m_right[mid] = Build(mid + 1, hi, depth + 1, static_cast<std::int32_t>(mid));
    const PlanPoint& own = m_points[m_endOf[mid]];
    double* box = &m_box[4 * mid];
    box[0] = box[2] = own.x;
    box[1] = box[3] = own.y;
    for (std::int32_t child : {m_left[mid], m_right[mid]}) {
      if (child < 0) continue;
      const double* c = &m_box[4 * static_cast<std::size_t>(child)];
      box[0] = std::min(box[0], c[0]);
      box[1] = std::min(box[1], c[1]);
      box[2] = std::max(box[2], c[2]);
      box[3] = std::max(box[3], c[3]);
    }
    Refresh(mid);
    return static_cast<std::int32_t>(mid);
  }

  void Refresh(std::size_t node) {
    long long latest = m_free[node] ? static_cast<long long>(m_endOf[node]) : -1;
    for (std::int32_t child : {m_left[node], m_right[node]}) {
      if (child >= 0) latest = std::max(latest, m_latest[static_cast<std::size_t>(child)]);
    }
    m_latest[node] = latest;
  }

  // How far p lies from a node's extent, from below.
  double Reach(std::int32_t node, const PlanPoint& p) const {
    const double* b = &m_box[4 * static_cast<std::size_t>(node)];
    const double gapX = std::max({0.0, b[0] - p.x, p.x - b[2]}), gapY = std::max({0.0, b[1] - p.y, p.y - b[3]});
    return gapX == 0 && gapY == 0 ? 0.0 : std::hypot(gapX, gapY);
  }

  void Search(std::int32_t node, const PlanPoint& p) const {
    if (node < 0) return;
    const std::size_t n = static_cast<std::size_t>(node);
    if (m_latest[n] < 0) return;
    const double reach = Reach(node, p);
    if (reach > m_tolerance) return;
    // A subtree as near as the best so far can only win with a later end.
    if (m_found && (reach > m_bestDistance || (reach == m_bestDistance && m_latest[n] <= m_bestEnd))) return;
    if (m_free[n]) {
      const PlanPoint& q = m_points[m_endOf[n]];
      const double d = std::hypot(p.x - q.x, p.y - q.y);
      const long long id = m_endOf[n];
      if (d <= m_tolerance && (!m_found || d < m_bestDistance || (d == m_bestDistance && id > m_bestEnd))) {
        m_found = true;
        m_bestDistance = d;
        m_bestEnd = id;
      }
    }
    // The nearer child first; of two as near, the one holding the later free end.
    std::int32_t first = m_left[n], second = m_right[n];
    const double nearFirst = first < 0 ? 1e308 : Reach(first, p), nearSecond = second < 0 ? 1e308 : Reach(second, p);
    if (nearSecond < nearFirst ||
        (nearSecond == nearFirst && second >= 0 &&
         (first < 0 || m_latest[static_cast<std::size_t>(second)] > m_latest[static_cast<std::size_t>(first)]))) {
      std::swap(first, second);
    }
    Search(first, p);
    Search(second, p);
  }

  const std::vector<PlanPoint>& m_points;
  std::vector<std::uint32_t> m_endOf;  // node -> end
  std::vector<std::int32_t> m_left, m_right, m_parent;
  std::vector<long long> m_latest;  // the latest free end below a node, -1 for none
  std::vector<double> m_box;
  std::vector<bool> m_free;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> m_nodeOf;  // (end, node), sorted
  mutable bool m_found = false;
  mutable double m_bestDistance = 0, m_tolerance = 0;
  mutable long long m_bestEnd = -1;
};

std::size_t EndIndex::KeyHash::operator()(const Key& k) const {
  // Unsigned arithmetic: the cell indices reach 1e15, where a signed product would overflow.
  const auto x = static_cast<unsigned long long>(k.x), y = static_cast<unsigned long long>(k.y);
  return static_cast<std::size_t>((x * 73856093ULL) ^ (y * 19349663ULL));
}

EndIndex::EndIndex(std::vector<PlanPoint> ends, double tolerance)
    : m_ends(std::move(ends)),
      m_retired(m_ends.size(), false),
      m_tolerance(tolerance),
      m_cell(tolerance > 0 ? tolerance : 1e-9) {
  for (std::size_t k = 0; k < m_ends.size(); ++k)
    m_cells[KeyOf(m_ends[k])].ends.push_back(static_cast<std::uint32_t>(k));
  for (auto& [key, cell] : m_cells) {
    if (cell.ends.size() > kCrowdedCell) cell.tree = std::make_unique<Tree>(m_ends, cell.ends);
  }
}

EndIndex::~EndIndex() = default;
EndIndex::EndIndex(EndIndex&&) noexcept = default;

EndIndex::Key EndIndex::KeyOf(const PlanPoint& p) const {
  // Coordinates too far out for a cell index all share one cell: matching there is by distance alone.
  auto index = [](double v) { return static_cast<long long>(std::clamp(v, -1e15, 1e15)); };
  return Key{index(std::floor(p.x / m_cell)), index(std::floor(p.y / m_cell))};
}

void EndIndex::Retire(std::size_t path) {
  for (std::size_t end : {path * 2, path * 2 + 1}) {
    if (end >= m_ends.size() || m_retired[end]) continue;
    m_retired[end] = true;
    Cell& cell = m_cells.find(KeyOf(m_ends[end]))->second;
    if (cell.tree != nullptr) {
      cell.tree->Retire(static_cast<std::uint32_t>(end));
    } else if (++cell.retired * 2 > cell.ends.size()) {
      // Most of the cell's ends are retired: the list keeps the free ones only, in their order.
      cell.ends.erase(std::remove_if(cell.ends.begin(), cell.ends.end(), [&](std::uint32_t e) { return m_retired[e]; }),
                      cell.ends.end());
      cell.retired = 0;
    }
  }
}

bool EndIndex::Nearest(const PlanPoint& p, std::size_t* end) const {
  const Key k = KeyOf(p);
  double best = m_tolerance;
  bool any = false;
  for (long long dx = -1; dx <= 1; ++dx) {
    for (long long dy = -1; dy <= 1; ++dy) {
      const auto it = m_cells.find(Key{k.x + dx, k.y + dy});
      if (it == m_cells.end()) continue;
      const Cell& cell = it->second;
      if (cell.tree != nullptr) {
        double d = 0;
        std::uint32_t found = 0;
        if (cell.tree->Nearest(p, m_tolerance, &d, &found) && d <= best) {
          best = d;
          *end = found;
          any = true;
        }
        continue;
      }
      for (std::uint32_t e : cell.ends) {
        if (m_retired[e]) continue;
        const double d = std::hypot(p.x - m_ends[e].x, p.y - m_ends[e].y);
        if (d <= best) {
          best = d;
          *end = e;
          any = true;
        }
      }
    }
  }
  return any;
}

}  // namespace egressa::cad
