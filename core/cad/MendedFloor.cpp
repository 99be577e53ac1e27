#include "cad/MendedFloor.h"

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
  if (!MeshFromOutline(OutlineEdges(read), &mended.mesh, &mended.error)) {
    mended.failure = MendFailure::kNoArea;
    return mended;
  }
  mended.scene = WriteFloorScene(mended.mesh, note);
  return mended;
}

}  // namespace egressa::cad
