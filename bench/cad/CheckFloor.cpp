// Checks that a floor the CAD import wrote is a triangulation of the area it reported, so a faster import cannot
// pass the benchmark with a wrong floor:
//   bench_cad_check FLOOR.xsi AREA_M2
// The floor must read back in the fixed layout with no warning and its outline as the mesh's boundary edges; every
// triangle must face up (as the reader's floats give it); no edge may be used twice in one direction and the
// triangles' angles at no vertex may add up to more than a full turn (so triangles meet edge to edge and none
// overlaps another around a vertex); and the triangles' area must be AREA_M2 (10 world units a metre) within
// 0.1 %, so they cover the area and no more. Prints the counts; exit status 0 when every check holds, 1 when one
// fails, 2 on bad arguments.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_set>
#include <vector>

#include "FloorMeasure.h"
#include "floorplan/FloorReader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_cad_check FLOOR.xsi AREA_M2\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "bench_cad_check: cannot open %s\n", argv[1]);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const double expectedArea = std::stod(argv[2]) * 100;

  int failures = 0;
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "bench_cad_check: %s\n", what.c_str());
    ++failures;
  };
  const egressa::FloorRead read = egressa::ReadFloor(bytes, 0.0f, argv[1]);
  if (!read.ok()) {
    fail(Describe(read.failure));
    return 1;
  }
  if (read.layout != egressa::FloorLayout::kFixed) fail("the floor is not in the fixed layout");
  for (const std::string& w : read.warnings) fail("warning: " + w);
  if (read.outlineKind != egressa::FloorOutlineKind::kBoundary) fail("the outline is not the mesh's boundary");

  const std::vector<std::uint32_t> corners = egressa::CornerIndices(bytes);
  std::unordered_set<std::uint64_t> directed, undirected;
  std::vector<bool> used(read.vertices.size(), false);
  std::vector<double> turn(read.vertices.size(), 0.0);  // the triangles' angles at each vertex
  std::size_t facingDown = 0, repeated = 0;
  double area = 0;
  for (std::size_t t = 0; t + 2 < corners.size(); t += 3) {
    const egressa::FloorVertex& a = read.vertices.at(corners[t]);
    const egressa::FloorVertex& b = read.vertices.at(corners[t + 1]);
    const egressa::FloorVertex& c = read.vertices.at(corners[t + 2]);
    // Seen from above (+y), with the reader's floats.
    const double up = ((double(b.z) - a.z) * (double(c.x) - a.x) - (double(b.x) - a.x) * (double(c.z) - a.z)) / 2;
    if (!(up > 0)) ++facingDown;
    area += up;
    for (int k = 0; k < 3; ++k) {
      const std::uint64_t from = corners[t + k], to = corners[t + (k + 1) % 3];
      const egressa::FloorVertex& p = read.vertices[from];
      const egressa::FloorVertex& q = read.vertices[to];
      const egressa::FloorVertex& r = read.vertices[corners[t + (k + 2) % 3]];
      const double ux = double(q.x) - p.x, uz = double(q.z) - p.z, wx = double(r.x) - p.x, wz = double(r.z) - p.z;
      turn[from] += std::atan2(std::fabs(ux * wz - uz * wx), ux * wx + uz * wz);
      used[from] = true;
      if (!directed.insert(from << 32 | to).second) ++repeated;
      undirected.insert(std::min(from, to) << 32 | std::max(from, to));
    }
  }
  std::size_t vertices = 0, overfull = 0;
  for (std::size_t v = 0; v < used.size(); ++v) {
    vertices += used[v] ? 1 : 0;
    overfull += turn[v] > 2 * M_PI * (1 + 1e-9) ? 1 : 0;
  }
  const std::size_t triangles = corners.size() / 3;
  std::printf("check: %zu vertices (%zu used), %zu triangles, %zu edges (%zu on the outline); area %.3f m2\n",
              read.vertices.size(), vertices, triangles, undirected.size(), read.boundary.size() / 2, area / 100);
  if (triangles == 0) fail("no triangles");
  if (facingDown != 0) fail(std::to_string(facingDown) + " triangles do not face up");
  if (repeated != 0) fail(std::to_string(repeated) + " edges are used twice in one direction");
  if (std::fabs(area - expectedArea) > 1e-3 * expectedArea) {
    std::ostringstream s;
    s << "the triangles cover " << area / 100 << " m2, not " << expectedArea / 100;
    fail(s.str());
  }
  if (overfull != 0)
    fail("at " + std::to_string(overfull) + " vertices the triangles' angles add up to more than a turn");
  return failures == 0 ? 0 : 1;
}
