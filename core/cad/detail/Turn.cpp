// The exact test is GEOS's (C++ API, as in TileTriangles.cpp; written against GEOS 3.11).
#define USE_UNSTABLE_GEOS_CPP_API 1

#include "cad/detail/Turn.h"

#include <geos/algorithm/CGAlgorithmsDD.h>

namespace egressa::cad {

int ExactTurn(const PlanPoint& a, const PlanPoint& b, const PlanPoint& c) {
  return geos::algorithm::CGAlgorithmsDD::orientationIndex(a.x, a.y, b.x, b.y, c.x, c.y);
}

}  // namespace egressa::cad
