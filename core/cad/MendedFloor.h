// Mended floors: a floor that reads but is unusable, mended (floorplan/FloorMend.h) and meshed anew from its
// outline, as the bytes of a floor scene in the fixed layout. `egressa-batch floor fix` writes them, and so do the
// dialog's mend offers (cad/MendOffers.h).
//
// Contract: pure, no exceptions. A failure says which step failed (the mend's numbers, or the mesh: an outline
// that encloses nothing seen from above) and the mesher's reason; the callers word the advice for their users.
#pragma once

#include <string>
#include <string_view>

#include "floorplan/FloorMend.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"

namespace egressa::cad {

enum class MendFailure {
  kNone,
  kTooLarge,  // the scale makes coordinates too large for the floor's numbers
  kTooSmall,  // the mended floor is smaller than the grid its numbers keep (`extent` says how small)
  kNoArea,    // the mended outline encloses nothing seen from above (`error` says how)
};

struct MendedFloor {
  MendFailure failure = MendFailure::kNone;
  std::string error;         // kNoArea: the mesher's reason ("the outline encloses no area")
  FloorDiagnosis diagnosis;  // of the mended vertices (unless kTooLarge): still upright, say
  double extent = 0;         // the mended floor's size across, in world units (x and z)
  FloorMesh mesh;            // the mended floor's fresh mesh
  std::string scene;         // its bytes in the fixed layout, `note` as the originator
  bool ok() const { return failure == MendFailure::kNone; }
};

// Mends the floor `read` (a successful reading) with `mends` and meshes it anew from its outline.
MendedFloor MendFloorScene(FloorRead read, const FloorMends& mends, std::string_view note);

}  // namespace egressa::cad
