// Unit samples: what the unit check (UnitCheck.h) weighs, gathered from a drawing and its flattened paths.
//
// - door swings: the radii of ARCs of 70 to 110 degrees on door layers (or, when those hold none, on wall layers
//   and layers of no role suggested by name), in model space and in the blocks placed there (times the INSERT's
//   scale);
// - circles: the radii of CIRCLEs on layers that are not door or ignored layers, at least a five-thousandth of the
//   extent;
// - lifts and furniture: the longer side of closed paths on layers whose names suggest lifts, or furniture,
//   columns, fixtures and equipment;
// - rooms: the areas of closed paths on layers of no suggested role whose longer side is at least a hundredth of
//   the extent;
// - the extent: the larger of the spans, between the 2nd and the 98th percentile, of the paths' points on layers
//   that are not ignored (so a stray line far off does not count).
//
// Contract: pure, no exceptions but std::bad_alloc; block nesting is followed at most 16 deep and at most 100,000
// arcs and circles are looked at.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cad/DxfReader.h"
#include "cad/LayerRoles.h"
#include "cad/PlanPaths.h"
#include "cad/UnitCheck.h"

namespace egressa::cad {

// The role a layer's name suggests, with what it is (RoleSuggestion::why), or none.
using SuggestionOf = std::function<std::optional<RoleSuggestion>(const std::string& layer)>;

UnitEvidence GatherUnitSamples(const DxfDrawing& drawing, const std::vector<PlanPath>& paths,
                               const SuggestionOf& suggestion);

}  // namespace egressa::cad
