// libFuzzer target for the floor reader. Besides surviving any input it checks:
// - a fixed-layout outline never has more vertices than the input has lines;
// - the extent is finite and not negative, every vertex finite;
// - a result is either ok with at least one vertex, or not ok with an error and no vertices;
// - reading the same bytes in small pieces gives the same result as reading them whole.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "floorplan/FloorReader.h"
#include "PieceSource.h"
#include "floorplan/FloorSource.h"

using namespace egressa;
using testing_support::PieceSource;

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "floor reader property broken: %s\n", what);
    std::abort();
  }
}

bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FloorRead read = ReadFloor(bytes);

  const std::size_t lines =
      static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
  // The fixed layout reads one vertex a line; the structural reading (fuzz_floor_structure) is bounded by bytes.
  if (read.layout == FloorLayout::kFixed) Check(read.vertices.size() <= lines, "more vertices than lines");
  Check(std::isfinite(read.extent) && read.extent >= 0.0f, "extent not finite or negative");
  for (const FloorVertex& v : read.vertices) {
    Check(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z), "vertex not finite");
    Check(std::fabs(v.x) <= read.extent && std::fabs(v.y) <= read.extent && std::fabs(v.z) <= read.extent,
          "vertex outside the extent");
  }
  Check(read.ok ? !read.vertices.empty() && read.error.empty() : read.vertices.empty() && !read.error.empty(),
        "ok, vertices and error disagree");

  PieceSource source(bytes, 1 + size % 5, PieceSource::Pieces::kFixed);
  const FloorRead pieces = ReadFloorFrom(source, 0.0f, "floor", 16);
  Check(pieces.ok == read.ok && pieces.error == read.error && Same(pieces.extent, read.extent) &&
            pieces.vertices.size() == read.vertices.size(),
        "reading in pieces differs from reading whole");
  for (std::size_t i = 0; i < read.vertices.size(); ++i) {
    const FloorVertex& a = read.vertices[i];
    const FloorVertex& b = pieces.vertices[i];
    Check(Same(a.x, b.x) && Same(a.y, b.y) && Same(a.z, b.z), "a vertex read in pieces differs");
  }
  return 0;
}
