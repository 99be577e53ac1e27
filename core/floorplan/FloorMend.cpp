/*
 * Measures a floor's bounding box to tell which mends it seems to need, and applies the mends a
 * caller chooses. Height is y, so a floor that lies as it should spreads over x and z. Mending
 * works on a copy in double precision and writes back only once every coordinate is known to fit a
 * float, so a refusal leaves the vertices untouched.
 */
#include "floorplan/FloorMend.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace egressa {

namespace {

struct Box {
  double low[3] = {0, 0, 0};
  double high[3] = {0, 0, 0};
  double Size(int axis) const { return high[axis] - low[axis]; }
  double Middle(int axis) const { return (high[axis] + low[axis]) / 2; }
};

Box BoxOf(const std::vector<FloorVertex>& vertices) {
  Box box;
  if (vertices.empty()) return box;
  // Seeded with a vertex, since zeros would stretch the box of a distant floor to the origin.
  const FloorVertex& f = vertices.front();
  box = Box{{f.x, f.y, f.z}, {f.x, f.y, f.z}};
  for (const FloorVertex& v : vertices) {
    const double c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) {
      box.low[a] = std::min(box.low[a], c[a]);
      box.high[a] = std::max(box.high[a], c[a]);
    }
  }
  return box;
}

bool Flat(double thin, double wide1, double wide2) { return thin <= 0.01 * std::max(wide1, wide2); }

}  // namespace

bool MendFloor(std::vector<FloorVertex>& vertices, const FloorMends& mends) {
  if (!std::isfinite(mends.scale)) return false;
  std::vector<double> xyz;
  xyz.reserve(vertices.size() * 3);
  for (const FloorVertex& v : vertices) {
    double x = v.x, y = v.y, z = v.z;
    // A quarter turn about x: (1, 2, 3) becomes (1, 3, -2). Without the minus sign the floor would
    // come out mirrored.
    if (mends.zUp) {
      const double up = z;
      z = -y;
      y = up;
    }
    xyz.insert(xyz.end(), {x * mends.scale, y * mends.scale, z * mends.scale});
  }
  if (mends.centre && !xyz.empty()) {
    double low[3] = {xyz[0], xyz[1], xyz[2]}, high[3] = {xyz[0], xyz[1], xyz[2]};
    for (std::size_t i = 0; i < xyz.size(); ++i) {
      low[i % 3] = std::min(low[i % 3], xyz[i]);
      high[i % 3] = std::max(high[i % 3], xyz[i]);
    }
    const double mx = (low[0] + high[0]) / 2, mz = (low[2] + high[2]) / 2;
    for (std::size_t i = 0; i < xyz.size(); i += 3) {
      xyz[i] -= mx;
      xyz[i + 2] -= mz;
    }
  }
  constexpr double kLargest = std::numeric_limits<float>::max();
  for (double c : xyz) {
    // Negated so that NaN, which fails the comparison, is refused too.
    if (!(std::fabs(c) <= kLargest)) return false;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    vertices[i] = {static_cast<float>(xyz[3 * i]), static_cast<float>(xyz[3 * i + 1]),
                   static_cast<float>(xyz[3 * i + 2])};
  }
  return true;
}

std::optional<UnitGuess> GuessSmallerUnit(double across) {
  if (!(across > kLargestLikelyFloor) || !std::isfinite(across)) return std::nullopt;
  if (across > kMillimetreFloor) return UnitGuess{"millimetres", 0.01};
  return UnitGuess{"centimetres", 0.1};
}

FloorDiagnosis DiagnoseFloor(const std::vector<FloorVertex>& vertices) {
  FloorDiagnosis d;
  if (vertices.size() < 2) return d;
  const Box box = BoxOf(vertices);
  const bool flat = Flat(box.Size(1), box.Size(0), box.Size(2));
  // Sizes 10, 8, 0.05 in x, y, z stand upright: 8 exceeds 1% of 10, and 0.05 does not.
  d.standsUpright = !flat && Flat(box.Size(2), box.Size(0), box.Size(1)) && std::max(box.Size(0), box.Size(1)) > 0;
  // The horizontal axes of the floor as it would lie after mending.
  const int across = 0, along = d.standsUpright ? 1 : 2;
  const double size = std::max(box.Size(across), box.Size(along));
  d.across = size;
  d.smallerUnit = GuessSmallerUnit(size);
  // A floor 10 across whose middle is 3 from the origin counts as off, being past 2.5.
  d.offOrigin = size > 0 && std::hypot(box.Middle(across), box.Middle(along)) > size / 4;
  return d;
}

}  // namespace egressa
