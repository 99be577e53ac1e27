// Points in an area: which of some points lie inside an area's polygons (holes are outside), with GEOS.
//
// For placing the texts of a drawing: a room name belongs to the floor when it stands on it.
//
// Contract: pure; no exceptions but std::bad_alloc; about (n + m) log m for n points and m polygons. A point on
// an outline counts as inside. A cancellation flag is polled (detail/Cancel.h): once set, the answer is empty.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "cad/PlanArea.h"

namespace egressa::cad {

// The indices of the points inside `area`, in increasing order.
std::vector<std::size_t> PointsInArea(const std::vector<AreaPolygon>& area, const std::vector<PlanPoint>& points,
                                      const std::atomic<bool>* cancel = nullptr);

}  // namespace egressa::cad
