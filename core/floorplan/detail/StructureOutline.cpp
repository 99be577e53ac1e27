// Structure outline: boundary edges of a mesh's polygon lists.
#include "floorplan/detail/StructureOutline.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

namespace egressa::structure {

namespace {

// Checks each list's indices against the positions, rejecting a list whole at the first index outside them.
void CheckIndices(std::vector<PolygonList>& lists, std::size_t positions) {
  for (PolygonList& list : lists) {
    if (!list.rejected.empty()) continue;
    for (std::uint32_t i : list.corners) {
      if (i >= positions) {
        list.rejected = "index " + std::to_string(i) + " is outside the " + std::to_string(positions) + " positions";
        std::vector<std::uint32_t>().swap(list.sizes);
        std::vector<std::uint32_t>().swap(list.corners);
        break;
      }
    }
  }
}

// For each vertex the lowest index of a vertex at exactly the same place: writers that list positions by polygon
// corner repeat each shared point, and the edges between copies must count as one edge.
std::vector<std::uint32_t> SamePlace(const std::vector<FloorVertex>& vertices) {
  std::vector<std::uint32_t> order(vertices.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  auto key = [&vertices](std::uint32_t i) {
    const FloorVertex& v = vertices[i];
    return std::make_tuple(v.x, v.y, v.z, i);
  };
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  std::vector<std::uint32_t> canonical(vertices.size());
  for (std::size_t k = 0; k < order.size();) {
    std::size_t end = k;
    const FloorVertex& v = vertices[order[k]];
    while (end < order.size() && vertices[order[end]].x == v.x && vertices[order[end]].y == v.y &&
           vertices[order[end]].z == v.z) {
      canonical[order[end]] = order[k];
      ++end;
    }
    k = end;
  }
  return canonical;
}

// Edges used by exactly one polygon of the lists not rejected, as vertex index pairs, vertices at the same place
// taken as one. Edges are bucketed by their lower vertex (a counting sort), so the work is linear in the corners
// but for sorting each vertex's few edges.
std::vector<std::uint32_t> BoundaryEdges(const std::vector<PolygonList>& lists,
                                         const std::vector<FloorVertex>& vertices) {
  const std::size_t positions = vertices.size();
  const std::vector<std::uint32_t> place = SamePlace(vertices);
  auto forEachEdge = [&lists, &place](auto&& visit) {
    for (const PolygonList& list : lists) {
      if (!list.rejected.empty()) continue;
      std::size_t at = 0;
      for (std::uint32_t k : list.sizes) {
        for (std::uint32_t i = 0; i < k; ++i) {
          const std::uint32_t a = place[list.corners[at + i]], b = place[list.corners[at + (i + 1) % k]];
          if (a != b) visit(std::min(a, b), std::max(a, b));
        }
        at += k;
      }
    }
  };
  std::vector<std::uint32_t> start(positions + 1, 0);
  std::size_t edges = 0;
  forEachEdge([&](std::uint32_t a, std::uint32_t) {
    ++start[a + 1];
    ++edges;
  });
  for (std::size_t v = 0; v < positions; ++v) start[v + 1] += start[v];
  std::vector<std::uint32_t> other(edges);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  forEachEdge([&](std::uint32_t a, std::uint32_t b) { other[next[a]++] = b; });
  std::vector<std::uint32_t> boundary;
  for (std::size_t v = 0; v < positions; ++v) {
    const auto first = other.begin() + start[v], last = other.begin() + start[v + 1];
    std::sort(first, last);
    for (auto it = first; it != last;) {
      auto run = it;
      while (run != last && *run == *it) ++run;
      if (run - it == 1) {
        boundary.push_back(static_cast<std::uint32_t>(v));
        boundary.push_back(*it);
      }
      it = run;
    }
  }
  return boundary;
}

}  // namespace

// Sets the outline from the lists and adds a warning for each rejected list.
void SetOutline(std::vector<PolygonList>& lists, FloorRead& read) {
  CheckIndices(lists, read.vertices.size());
  bool anyValid = false;
  for (const PolygonList& list : lists) anyValid = anyValid || list.rejected.empty();
  for (const PolygonList& list : lists) {
    if (list.rejected.empty()) continue;
    read.warnings.push_back("the polygon list " + Quoted(list.name) + " was rejected (" + list.rejected + "): " +
                            (anyValid ? "the outline comes from the other lists" : "the vertex loop is drawn instead"));
  }
  if (!anyValid) return;
  std::vector<std::uint32_t> boundary = BoundaryEdges(lists, read.vertices);
  if (boundary.empty()) {
    // No polygons, or a closed surface whose every edge two polygons share.
    read.warnings.push_back("the polygons leave no edge on the outline: the vertex loop is drawn instead");
    return;
  }
  read.outlineKind = FloorOutlineKind::kBoundary;
  read.boundary = std::move(boundary);
}

}  // namespace egressa::structure
