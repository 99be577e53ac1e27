#include "cad/MendedFloor.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "cad/CadImport.h"

namespace egressa::cad {

MendedFloor MendFloorScene(FloorRead read, const FloorMends& mends, std::string_view note) {
  MendedFloor mended;
  // The outline is taken from the mended vertices: OutlineEdges reads the positions through their indices.
  if (!MendFloor(read.vertices, mends)) {
    mended.failure = MendFailure::kTooLarge;
    return mended;
  }
  mended.diagnosis = DiagnoseFloor(read.vertices);
  if (!read.vertices.empty()) {
    double low[2] = {read.vertices[0].x, read.vertices[0].z}, high[2] = {low[0], low[1]};
    for (const FloorVertex& v : read.vertices) {
      low[0] = std::min(low[0], double(v.x));
      low[1] = std::min(low[1], double(v.z));
      high[0] = std::max(high[0], double(v.x));
      high[1] = std::max(high[1], double(v.z));
    }
    // The size as the floor's single-precision numbers have it (their shortest digits), so that messages show
    // 0.0002, not the double nearest to the float.
    const float across = static_cast<float>(std::max(high[0] - low[0], high[1] - low[1]));
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, across);
    std::from_chars(digits, written.ptr, mended.extent);
  }
  // Below ten steps of the finest grid a floor file keeps (0.001 world units), no outline survives the grid (a
  // floor of no size at all encloses nothing, unless a scale made it so).
  if (mended.extent < 10 * SnapGrid(0) && (mended.extent > 0 || mends.scale != 1)) {
    mended.failure = MendFailure::kTooSmall;
    return mended;
  }
  if (!MeshFromOutline(OutlineEdges(read), &mended.mesh, &mended.error)) {
    mended.failure = MendFailure::kNoArea;
    return mended;
  }
  mended.scene = WriteFloorScene(mended.mesh, note);
  return mended;
}

}  // namespace egressa::cad
