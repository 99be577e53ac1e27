// Floors for the walking analysis' suites, drawn as rings of world points (x, z), turned into the outline edges
// the floor reader gives.
#pragma once

#include <initializer_list>
#include <vector>

#include "floorplan/FloorReader.h"

namespace analysis_fixtures {

struct XZ {
  float x, z;
};

// The edges of closed rings, each ring's last point joined to its first.
inline std::vector<egressa::FloorEdge> Outline(std::initializer_list<std::vector<XZ>> rings) {
  std::vector<egressa::FloorEdge> edges;
  for (const std::vector<XZ>& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const XZ a = ring[i], b = ring[(i + 1) % ring.size()];
      edges.push_back({{a.x, 0.0f, a.z}, {b.x, 0.0f, b.z}});
    }
  }
  return edges;
}

inline std::vector<XZ> Rect(float left, float top, float right, float bottom) {
  return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

}  // namespace analysis_fixtures
