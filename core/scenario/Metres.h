// Positions and lengths as people read and type them: in metres, from the world units a scenario keeps.
//
// A floor's world units per metre come from its import (the plan file beside it); a floor without one has
// kWorldUnitsPerMetre. Metres share the world's origin and axes: x metres is x times the units per metre in world
// units. Scenario files, the project and the analysis keep world units; only what a person reads or types is
// converted, here and nowhere else.
//
// Contract: pure, nothing thrown. Numbers in the texts are text::MessageNumber's; a units per metre that is not a
// positive finite number counts as kWorldUnitsPerMetre.
#pragma once

#include <string>
#include <string_view>

#include "model/ScenarioFacts.h"

namespace egressa {

// `unitsPerMetre` when it is a positive finite number, else kWorldUnitsPerMetre.
double UsableUnitsPerMetre(double unitsPerMetre);

// A world length or coordinate in metres.
double ToMetres(double world, double unitsPerMetre);

// A coordinate in metres to the millimetre, as the placements list and the position dialog show it: "6.5", "-17.178".
std::string MetreCoordinate(double world, double unitsPerMetre);
// A position to the centimetre, as messages give it: "(1.5, -4.05) m".
std::string MetrePosition(double x, double z, double unitsPerMetre);
std::string MetrePosition(const WorldPosition& at, double unitsPerMetre);
// A length to the tenth of a metre as messages give it: "1.5 m"; to the centimetre when `fine`.
std::string MetreLength(double world, double unitsPerMetre, bool fine = false);

// A coordinate typed in metres ("12.5", " -3 ", "1e2", "12.5 m"; blanks around it are ignored), as world units
// rounded to single precision. False with the reason ("\"7 people\" is not a number of metres", "... is beyond the
// floor's range") otherwise.
bool ParseMetres(std::string_view text, double unitsPerMetre, float* world, std::string* reason);
// A length typed in metres, above 0: as ParseMetres, and "is not above 0" for one that is not.
bool ParseMetreLength(std::string_view text, double unitsPerMetre, float* world, std::string* reason);

}  // namespace egressa
