// Points in an area: which of some points lie inside an area's polygons (holes are outside).
//
// For placing the texts of a drawing: a room name belongs to the floor when it stands on it.
//
// Contract: pure; no exceptions but std::bad_alloc; each ring's edges are sorted into horizontal bands and the
// rings' boxes into a grid once, and each point meets only the rings whose boxes hold it and, of each, the edges of
// its band (the polygons must be valid: disjoint, holes within). A point on an outline counts as inside. A cancellation
// flag is polled (detail/Cancel.h): once set, the answer is empty.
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
