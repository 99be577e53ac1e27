/*
 * Builds the tree in one go: the boxes are sorted along the curve, cut into leaves of up to
 * kBoxesPerNode, and levels of parents are added until one node is left. Nodes lie in one array,
 * level after level, so a node's children are a run given by its first place and count, and the
 * root comes last. Pairs() and Root() in the header rely on that order.
 */
#include "cad/detail/BoxTree.h"

#include <algorithm>
#include <utility>

namespace egressa::cad {

namespace {

// The 31 low bits of v at the even places.
std::uint64_t Spread(std::uint64_t v) {
  // Each step moves the upper half of every group of bits away, halving the groups until a zero
  // stands between any two bits: 3 (binary 11) becomes 5 (binary 101).
  v &= 0x7fffffffULL;
  v = (v | (v << 16)) & 0x0000ffff0000ffffULL;
  v = (v | (v << 8)) & 0x00ff00ff00ff00ffULL;
  v = (v | (v << 4)) & 0x0f0f0f0f0f0f0f0fULL;
  v = (v | (v << 2)) & 0x3333333333333333ULL;
  v = (v | (v << 1)) & 0x5555555555555555ULL;
  return v;
}

void Grow(Box& box, const Box& other) {
  box[0] = std::min(box[0], other[0]);
  box[1] = std::min(box[1], other[1]);
  box[2] = std::max(box[2], other[2]);
  box[3] = std::max(box[3], other[3]);
}

}  // namespace

BoxTree::BoxTree(const std::vector<Box>& boxes) {
  const std::size_t n = boxes.size();
  if (n == 0) return;
  double low[2] = {1e308, 1e308}, high[2] = {-1e308, -1e308};
  for (const Box& b : boxes) {
    for (int axis = 0; axis < 2; ++axis) {
      const double middle = (b[axis] + b[axis + 2]) / 2;
      low[axis] = std::min(low[axis], middle);
      high[axis] = std::max(high[axis], middle);
    }
  }
  // Where the middle lies across the extent, as a whole number that fits Spread()'s 31 bits. When
  // all middles share a coordinate the span is 0, and 0 is used rather than dividing by it.
  auto step = [&](const Box& b, int axis) {
    const double span = high[axis] - low[axis];
    const double t = span > 0 ? ((b[axis] + b[axis + 2]) / 2 - low[axis]) / span : 0.0;
    return static_cast<std::uint64_t>(std::clamp(t, 0.0, 1.0) * 2147483647.0);
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
  for (std::size_t i = 0; i < n; ++i) {
    // x takes the even bits and y the odd ones: steps x = 3 and y = 1 give 5 | 2 = 7. Equal keys
    // are sorted by index, so the order is the same on every run.
    keyed[i] = {Spread(step(boxes[i], 0)) | (Spread(step(boxes[i], 1)) << 1), static_cast<std::uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end());
  m_order.resize(n);
  m_boxes.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    m_order[i] = keyed[i].second;
    m_boxes[i] = boxes[keyed[i].second];
  }
  m_nodes.reserve(2 * (n / kBoxesPerNode + 1));
  for (std::size_t first = 0; first < n; first += kBoxesPerNode) {
    Node leaf;
    leaf.first = static_cast<std::uint32_t>(first);
    leaf.count = static_cast<std::uint32_t>(std::min(kBoxesPerNode, n - first));
    leaf.box = m_boxes[first];
    for (std::size_t i = first + 1; i < first + leaf.count; ++i) Grow(leaf.box, m_boxes[i]);
    m_nodes.push_back(leaf);
  }
  // Each round groups the nodes of the level below. 100 boxes make 13 leaves, then 2 nodes, then
  // the root at index 15; up to 8 boxes make a single leaf, which is the root itself.
  std::size_t levelFirst = 0, levelCount = m_nodes.size();
  while (levelCount > 1) {
    const std::size_t next = m_nodes.size();
    for (std::size_t first = 0; first < levelCount; first += kBoxesPerNode) {
      Node node;
      node.leaf = false;
      node.first = static_cast<std::uint32_t>(levelFirst + first);
      node.count = static_cast<std::uint32_t>(std::min(kBoxesPerNode, levelCount - first));
      node.box = m_nodes[node.first].box;
      for (std::uint32_t c = 1; c < node.count; ++c) Grow(node.box, m_nodes[node.first + c].box);
      m_nodes.push_back(node);
    }
    levelFirst = next;
    levelCount = m_nodes.size() - next;
  }
}

}  // namespace egressa::cad
