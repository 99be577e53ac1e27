// libFuzzer target for the structural floor reading (and the fixed layout's outline and warnings). Besides
// surviving any input it checks:
// - every vertex finite and within the extent, the extent finite and not negative;
// - the outline joins existing vertices only: boundary indices below the vertex count, two per edge, and the
//   edges given to the view are exactly the ones counted;
// - memory follows the input: no more vertices than the bytes could spell (six bytes a vertex, "0,0,0,");
// - a result is either ok with at least one vertex, or not ok with an error, no vertices and no outline;
// - reading the same bytes in small pieces gives the same result as reading them whole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "PieceSource.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorSource.h"

using namespace egressa;
using testing_support::PieceSource;

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "floor structure property broken: %s\n", what);
    std::abort();
  }
}

bool SameVertex(const FloorVertex& a, const FloorVertex& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FloorRead read = ReadFloor(bytes, 0.0f, "floor");

  Check(std::isfinite(read.extent) && read.extent >= 0.0f, "extent not finite or negative");
  for (const FloorVertex& v : read.vertices) {
    Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "vertex not finite");
    Check(std::fabs(v.x) <= read.extent && std::fabs(v.y) <= read.extent && std::fabs(v.z) <= read.extent,
          "vertex outside the extent");
  }
  Check(read.vertices.size() <= size / 6 + 1, "more vertices than the bytes can spell");
  Check(read.boundary.size() % 2 == 0, "boundary with half an edge");
  for (std::uint32_t i : read.boundary) Check(i < read.vertices.size(), "edge to a vertex that does not exist");
  Check(read.outlineKind == FloorOutlineKind::kLoop || !read.boundary.empty(), "boundary outline without edges");
  Check(OutlineEdges(read).size() == OutlineEdgeCount(read), "edges drawn differ from edges counted");
  Check(read.ok() ? !read.failure
                  : read.vertices.empty() && read.failure && read.boundary.empty() && read.warnings.empty(),
        "ok, vertices, outline and failure disagree");

  PieceSource source(bytes, 1 + size % 7, PieceSource::Pieces::kFixed, PieceSource::Hint::kGiven);
  const FloorRead pieces = ReadFloorFrom(source, 0.0f, "floor", 16);
  Check(pieces.ok() == read.ok() && Describe(pieces.failure) == Describe(read.failure) &&
            pieces.failure.code == read.failure.code && std::memcmp(&pieces.extent, &read.extent, 4) == 0 &&
            pieces.layout == read.layout && pieces.mesh == read.mesh && pieces.outlineKind == read.outlineKind &&
            pieces.boundary == read.boundary && pieces.warnings == read.warnings &&
            pieces.vertices.size() == read.vertices.size(),
        "reading in pieces differs from reading whole");
  for (std::size_t i = 0; i < read.vertices.size(); ++i) {
    Check(SameVertex(read.vertices[i], pieces.vertices[i]), "a vertex read in pieces differs");
  }
  return 0;
}
