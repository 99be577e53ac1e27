// Measures of a floor this program wrote, for the CAD suites and the CAD benchmark's check: its triangles (read from
// the polygon list after the mesh's shape), their area facing up, and the loops of its outline.
#pragma once

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "floorplan/FloorReader.h"

namespace egressa {

struct Triangle {
  FloorVertex a, b, c;
};

// The triangles' corner indices, three a triangle, from the polygon list after the mesh's shape.
inline std::vector<std::uint32_t> CornerIndices(const std::string& bytes) {
  std::vector<std::uint32_t> corners;
  const std::size_t at = bytes.find("SI_PolygonList Floor {");
  if (at == std::string::npos) return corners;
  std::vector<std::string> tokens;
  std::string token;
  for (std::size_t i = bytes.find('\n', at) + 1; i < bytes.size() && bytes[i] != '}'; ++i) {
    const char c = bytes[i];
    if (c == ',' || c == '\r' || c == '\n' || c == '\t' || c == ' ') {
      if (!token.empty()) tokens.push_back(token);
      token.clear();
    } else {
      token += c;
    }
  }
  const std::size_t count = std::stoul(tokens.at(0));
  const std::size_t first = 3 + count;  // count, "NORMAL", total, then a corner count per triangle
  for (std::size_t k = 0; k < 3 * count; ++k)
    corners.push_back(static_cast<std::uint32_t>(std::stoul(tokens.at(first + k))));
  return corners;
}

inline std::vector<Triangle> TrianglesOf(const std::string& bytes, const FloorRead& read) {
  const std::vector<std::uint32_t> corners = CornerIndices(bytes);
  std::vector<Triangle> triangles;
  for (std::size_t k = 0; k + 2 < corners.size(); k += 3) {
    triangles.push_back(
        {read.vertices.at(corners[k]), read.vertices.at(corners[k + 1]), read.vertices.at(corners[k + 2])});
  }
  return triangles;
}

// The triangle's area seen from above, positive when its normal points up (+y).
inline double UpwardArea(const Triangle& t) {
  return ((double(t.b.z) - t.a.z) * (double(t.c.x) - t.a.x) - (double(t.b.x) - t.a.x) * (double(t.c.z) - t.a.z)) / 2;
}

// The loops of an outline: its connected pieces.
inline std::size_t Loops(const FloorRead& read) {
  std::vector<std::uint32_t> parent(read.vertices.size());
  std::iota(parent.begin(), parent.end(), 0u);
  auto find = [&](std::uint32_t v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
  };
  for (std::size_t i = 0; i + 1 < read.boundary.size(); i += 2)
    parent[find(read.boundary[i])] = find(read.boundary[i + 1]);
  std::vector<bool> used(read.vertices.size(), false);
  for (std::uint32_t v : read.boundary) used[v] = true;
  std::size_t loops = 0;
  for (std::uint32_t v = 0; v < parent.size(); ++v) loops += used[v] && find(v) == v ? 1 : 0;
  return loops;
}

}  // namespace egressa
