// Floor writer: a floor mesh as a dotXSI scene in the fixed layout, the layout of the default floor.
//
// The file holds the default floor's header templates (file info, scene, coordinate system, angle, ambience),
// its models (MDL-Scene_Root > MDL-Floor0 > MDL-Floor, identity transforms) and
// the mesh MSH-Floor three TABs deep: its shape's POSITION array (one "x,y,z," line per vertex, five TABs deep,
// four lines below the mesh line, the count on the line before the "POSITION" line), one normal (0, 1, 0) and an
// SI_PolygonList "Floor" of triangles, every corner using that normal.
//
// Contract: pure, no exceptions. Numbers are written as printf's "%f" would in the "C" locale (six decimals,
// never "-0.000000"), whatever the process locale; lines end in CR LF. ReadFloor() reads the result back in the
// fixed layout, with the same vertices (as floats) and, for a mesh of triangles that share their corners, the
// boundary edges as its outline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "floorplan/FloorReader.h"

namespace egressa {

struct FloorMesh {
  std::vector<FloorVertex> vertices;
  std::vector<std::uint32_t> triangles;  // three indices into `vertices` each
};

// The scene's bytes. `note` (one line; line ends and quotes become blanks) is written as the file's originator.
std::string WriteFloorScene(const FloorMesh& mesh, std::string_view note);

// One number as "%f" writes it in the "C" locale, with "-0.000000" written as "0.000000".
std::string FixedDecimal(double value);

}  // namespace egressa
