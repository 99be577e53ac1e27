// Outline polygons (internal to egressa_cad): closed paths made polygons and checked, before they are nested and
// merged.
//
// Contract: MakePolygons() makes and checks the polygons on several threads (AreaThreads.h), each path read and
// made by one thread only, all owned by `geos` afterwards; `polygons[i]` is null for a path without area (counted
// in result.degenerate). A path that crosses or touches itself fails it with result.error naming the first such
// path (in the paths' order), the place and what to mend.
#pragma once

#include <string>
#include <vector>

#include "cad/PlanArea.h"
#include "cad/detail/Geos.h"

namespace egressa::cad {

bool MakePolygons(Geos& geos, const std::vector<PlanPath>& paths, std::vector<Geometry>& polygons, AreaResult& result);

// A path for messages: "the outline on layer WALLS (LWPOLYLINE 2F)".
std::string OutlineName(const PlanPath& path);

}  // namespace egressa::cad
