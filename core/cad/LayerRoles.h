// Layer roles: what each layer of a drawing gives the floor, and the role a layer's name suggests.
//
// A layer is read as floor (its outlines and lines enclose the walkable area), walls (wall material, however drawn),
// obstacles (closed outlines cut out of the floor: columns, furniture, stairs, lifts, voids), doors (door lines and
// door blocks: they close the openings they sit in while faces are built, and are never wall material) or is
// ignored.
//
// SuggestRole() reads a layer's name as planners' conventions spell it, in English, German, French and Spanish, and
// in the layer standards of CAD offices: walls `A-WALL`, `WALL*`, `*WAND*`, `MUR*`, `Walls`; doors `*DOOR*`,
// `*TUER*`, `*TÜR*`, `PORTE*`; obstacles: columns, furniture, stairs and escalators, lifts, voids and shafts; floor:
// `*FLOOR*`, `*BODEN*` and the walkable-area layers; ignored: `Defpoints`, dimensions, annotation, grids, helper and
// construction lines, title blocks. The `jps-walkablearea`, `jps-obstacles` and `jps-exits` layers are floor,
// obstacles and doors (an exit closes the opening it sits in). The name is compared by its words (split at
// blanks, `-`, `_`, `.`, `|` and case changes do not matter), so `WALLPAPER` is not a wall but `A-WALL-FULL` and
// `XREF|Walls` are.
//
// Contract: pure, no exceptions; names are UTF-8 (decoded from the drawing's code page), and letters with
// accents compare without regard to case as ASCII letters do.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace egressa::cad {

enum class LayerRole { kFloor, kWalls, kObstacles, kDoors, kIgnored };

// "floor", "walls", "obstacles", "doors", "ignored".
std::string_view RoleName(LayerRole role);

struct RoleSuggestion {
  LayerRole role;
  std::string_view why;  // what in the name suggests it: "a wall layer", "furniture", "dimensions", ...
};

// The role the name suggests, or none.
std::optional<RoleSuggestion> SuggestRole(std::string_view layerName);

}  // namespace egressa::cad
