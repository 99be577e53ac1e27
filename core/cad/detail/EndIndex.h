// End index (internal to egressa_cad): the open paths' ends of one layer, for joining them, with the ends of used
// paths retired.
//
// Nearest(p) gives the free end nearest to `p` within the tolerance, as a grid of cells one tolerance wide finds
// it: among the ends in the 3 x 3 cells around p's cell (coordinates beyond 10^15 cells share the outermost one),
// at a distance of at most the tolerance, the nearest; of equally near ones, the one in the later cell (cells
// taken column by column, each from below), then the one given later. Retire() takes a path's two ends out.
//
// Contract: pure, no exceptions but std::bad_alloc. The cells are a hash table; a cell's free ends are looked at
// one by one while it holds few, and through a k-d tree of its own once it holds more than kCrowdedCell (thousands
// of ends at one point, or a tolerance that puts every end within reach of every other): a query costs about log n
// there, and retired ends cost nothing later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cad/PlanPaths.h"

namespace egressa::cad {

constexpr std::size_t kCrowdedCell = 64;

class EndIndex {
 public:
  // `ends[k]` is end k (path k / 2, its start when k is even); `tolerance` >= 0.
  EndIndex(std::vector<PlanPoint> ends, double tolerance);
  ~EndIndex();
  EndIndex(EndIndex&&) noexcept;
  EndIndex& operator=(EndIndex&&) = delete;

  // The free end nearest to `p` by the rule above, or false when none is within the tolerance.
  bool Nearest(const PlanPoint& p, std::size_t* end) const;
  // Takes both ends of path `path` out.
  void Retire(std::size_t path);

 private:
  struct Key {
    long long x, y;
    bool operator==(const Key& o) const { return x == o.x && y == o.y; }
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  class Tree;
  struct Cell {
    std::vector<std::uint32_t> ends;  // in the order given; retired ones are dropped now and then
    std::size_t retired = 0;
    std::unique_ptr<Tree> tree;  // when crowded
  };
  Key KeyOf(const PlanPoint& p) const;

  std::vector<PlanPoint> m_ends;
  std::vector<bool> m_retired;
  double m_tolerance, m_cell;
  std::unordered_map<Key, Cell, KeyHash> m_cells;
};

}  // namespace egressa::cad
