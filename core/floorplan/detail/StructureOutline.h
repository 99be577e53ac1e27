// Structure outline: the outline of the chosen floor mesh from its polygon lists. Internal to the floor reader
// (FloorStructure.h).
//
// The outline is the edges used by exactly one polygon of the lists not rejected, vertices at exactly the same
// place taken as one (so holes and inner walls come out as loops of their own). A list holding an index outside
// the positions is rejected whole first. When no list is valid, or the valid ones leave no edge (a closed surface),
// the outline stays the closed loop through the vertices in file order. Each rejected list, and a surface without
// a boundary, adds a warning for the user.
//
// Contract: no exceptions; time linear in the corners but for sorting each vertex's few edges (edges are bucketed
// by their lower vertex); every boundary index names an existing vertex.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/detail/StructureTemplates.h"

namespace egressa::structure {

// Sets read.outlineKind and read.boundary from `lists` over read.vertices and adds the warnings; rejects, in
// `lists`, those with an index outside the vertices.
void SetOutline(std::vector<PolygonList>& lists, FloorRead& read);

}  // namespace egressa::structure
