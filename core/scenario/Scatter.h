// Where the people no group takes stand when a scenario scatters them on the floor
// (Scatter::kFloor): random points of the floor outline, the same for the same outline, count and
// seed on every platform and in every build.
//
// The algorithm is part of what a scenario file means; changing it changes projects:
//  - The generator is SplitMix64 with the 64-bit state set to the seed: each draw adds
//    0x9E3779B97F4A7C15 to the state and mixes it (xor-shift 30, times 0xBF58476D1CE4E5B9,
//    xor-shift 27, times 0x94D049BB133111EB, xor-shift 31).
//  - A draw becomes a number u in [0, 1) as (draw >> 11) * 2^-53, exact in double precision.
//  - A candidate takes two draws, u then v: x = left + u * (right - left) and
//    z = top + v * (bottom - top) over the outline's bounds (OutlineBounds), each formed in
//    double precision and rounded to single precision once.
//  - A candidate is accepted when it lies on the floor (InsideOutline) at least kScatterMargin
//    world units from every edge (DistanceToOutline), both measured at the rounded point. (The
//    outline's index answers both, with the same results: OutlineIndex.h.)
//  - People are placed one after another, each at the first accepted candidate. Uniform over
//    the floor's area (minus the margin), since rejecting candidates keeps the rest uniform.
//  - At most kScatterDraws candidates are tried for all people together; whoever is left then
//    stands at the centre of the bounds and is counted in `unplaced` (a floor too small, or too
//    thin, for the margin). An empty outline places nobody.
// Pure. Given the outline's index, a candidate costs about log(edges); given the edges, the index is
// built first (n log n), and nothing else is allocated beyond the result.
#pragma once

#include <cstdint>
#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/OutlineIndex.h"
#include "model/ScenarioFacts.h"

namespace egressa {

// The least distance, in world units, between a scattered person and a wall.
constexpr double kScatterMargin = 1.0;
// Candidates tried for all people of one scenario together.
constexpr int64_t kScatterDraws = 200000;

struct ScatterResult {
  std::vector<WorldPosition> people;  // one position per person, in placing order
  int64_t unplaced = 0;               // people at the bounds' centre for want of room
};

ScatterResult ScatterOnFloor(const OutlineIndex& outline, int64_t count, uint32_t seed);
ScatterResult ScatterOnFloor(const std::vector<FloorEdge>& outline, int64_t count, uint32_t seed);

}  // namespace egressa
