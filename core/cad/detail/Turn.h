// Turn (internal to egressa_cad): the exact orientation of three points, for the decisions that must not depend
// on rounding (ear clipping, segments that meet, the side a point lies on).
//
// Contract: pure, any thread. The determinant in double precision decides when it is farther from 0 than its
// rounding error can be (the first bound of Shewchuk's orient2d; the same filter GEOS applies), GEOS's exact test
// the rest: most calls never leave the inline part.
#pragma once

#include <cmath>

#include "cad/PlanPaths.h"

namespace egressa::cad {

// GEOS's exact orientation index of a, b, c.
int ExactTurn(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c);

// 1 when a, b, c turn counter-clockwise, -1 clockwise, 0 on one line; exact.
inline int Turn(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c) {
  const double left = (a.x - c.x) * (b.y - c.y), right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  const double bound = 3.3306690738754716e-16 * (std::fabs(left) + std::fabs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  return ExactTurn(a, b, c);
}

}  // namespace egressa::cad
