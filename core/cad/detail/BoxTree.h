// Box tree (internal to egressa_cad): a tree over many boxes, built once, for the pairs of boxes that meet and for
// the boxes along a line.
//
// The boxes are packed bottom up along a Z-order curve over their middles (each axis on 2^31 steps across their
// extent, the bits interleaved), runs of kBoxesPerNode making the leaves and each level above: boxes near one
// another come near one another in the tree, and middles on one line come in bands along it. Pairs() walks the
// tree against itself, so that subtrees apart are passed over whole: its time grows with the pairs that meet.
//
// Contract: pure; no exceptions but std::bad_alloc and what the callbacks throw. Items are known by their index in
// the boxes given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace egressa::cad {

using Box = std::array<double, 4>;  // minX, minY, maxX, maxY

inline bool BoxesMeet(const Box& a, const Box& b) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

class BoxTree {
 public:
  static constexpr std::size_t kBoxesPerNode = 8;

  explicit BoxTree(const std::vector<Box>& boxes);

  // Calls meet(i, j) for each pair of items i != j (each pair once, in no fixed order) whose boxes meet; false,
  // having stopped, when there are more than `budget` such pairs. `step()` is called now and then (to poll for
  // cancellation).
  template <typename Meet, typename Step>
  bool Pairs(std::size_t budget, const Meet& meet, const Step& step) const;

  struct Node {
    Box box;
    std::uint32_t first = 0, count = 0;  // a leaf: its items' places in Order(); else its children's nodes
    bool leaf = true;
  };
  const std::vector<Node>& Nodes() const { return m_nodes; }
  // The items in the order of the leaves.
  const std::vector<std::uint32_t>& Order() const { return m_order; }
  const std::vector<Box>& Boxes() const { return m_boxes; }  // in the order of Order()
  long long Root() const { return m_nodes.empty() ? -1 : static_cast<long long>(m_nodes.size()) - 1; }

 private:
  template <typename Meet, typename Step>
  void Join(std::size_t a, std::size_t b, std::size_t budget, std::size_t* found, bool* over, const Meet& meet,
            const Step& step) const;

  std::vector<std::uint32_t> m_order;
  std::vector<Box> m_boxes;
  std::vector<Node> m_nodes;  // leaves first, the root last
};

template <typename Meet, typename Step>
bool BoxTree::Pairs(std::size_t budget, const Meet& meet, const Step& step) const {
  if (m_nodes.empty()) return true;
  std::size_t found = 0;
  bool over = false;
  const std::size_t root = m_nodes.size() - 1;
  Join(root, root, budget, &found, &over, meet, step);
  return !over;
}

template <typename Meet, typename Step>
void BoxTree::Join(std::size_t a, std::size_t b, std::size_t budget, std::size_t* found, bool* over, const Meet& meet,
                   const Step& step) const {
  const Node& na = m_nodes[a];
  const Node& nb = m_nodes[b];
  if (*over || !BoxesMeet(na.box, nb.box)) return;
  if (na.leaf && nb.leaf) {
    for (std::uint32_t i = na.first; i < na.first + na.count; ++i) {
      for (std::uint32_t j = a == b ? i + 1 : nb.first; j < nb.first + nb.count; ++j) {
        if (!BoxesMeet(m_boxes[i], m_boxes[j])) continue;
        if (++*found > budget) {
          *over = true;
          return;
        }
        meet(m_order[i], m_order[j]);
      }
    }
    return;
  }
  if (a == b) {
    step();
    for (std::uint32_t c = 0; c < na.count; ++c) {
      for (std::uint32_t d = c; d < na.count; ++d) Join(na.first + c, na.first + d, budget, found, over, meet, step);
    }
    return;
  }
  // The node higher up (of two inner ones, the later built) is taken apart.
  if (!na.leaf && (nb.leaf || a > b)) {
    for (std::uint32_t c = 0; c < na.count; ++c) Join(na.first + c, b, budget, found, over, meet, step);
  } else {
    for (std::uint32_t d = 0; d < nb.count; ++d) Join(a, nb.first + d, budget, found, over, meet, step);
  }
}

}  // namespace egressa::cad
