// Floor structure: the structural reading of a dotXSI scene, for floor files that do not follow the fixed layout,
// and the structural details (outline, warnings) of those that do.
//
// Reading rules:
// - Tokens are separated by blanks, TABs, line ends, commas or semicolons; `{` and `}` stand alone as tokens
//   wherever they are; a double quote starts a string that runs to the next double quote. Indentation, line
//   breaks and the header line ("xsi 0300txt 0032", "xsi 0350txt 0032", ...) play no part.
// - A template is `Name [instance] {` ... `}`. Read are SI_Model (nesting gives each mesh its chain of models),
//   SI_Transform inside a model, SI_Mesh at the top or inside a model, and inside a mesh its first SI_Shape and its
//   SI_PolygonList, SI_TriangleList and SI_TriangleStripList (with their SI_TriangleStrip blocks). Every other
//   template, SI_ShapeAnimation with the morph shapes in it included, is skipped whole, braces balanced.
// - A shape is "ORDERED" (x, y, z per vertex) or "INDEXED" (an index, then x, y, z). Its "POSITION" array is the
//   count before that string, then up to that many vertices, as far as complete groups of numbers follow: a count
//   is never trusted beyond what the file holds. The other arrays are passed over.
// - A polygon list: the polygon count, strings (attributes, material), the corner total, a corner count per
//   polygon, then the position indices. A triangle list: the triangle count, strings, then three indices per
//   triangle. A strip: its vertex count, then its indices. A list that ends early, whose counts disagree, or that
//   holds an index outside the positions is rejected whole.
// - A model's SI_Transform is sx, sy, sz, rx, ry, rz (degrees, applied about X, then Y, then Z), tx, ty, tz. A
//   mesh's world coordinates: its model's transform first, then each parent's to the top.
// - Numbers (positions, transforms) follow the rule of NumberToken.h. One out of the float's range is never read
//   as another number and never passed over: the file is refused, naming the line and the token.
// - The floor is the first mesh whose mesh or model name contains "floor" (any case) and that has a vertex; else the
//   first that lies flat in the world (its Y range at most 1 % of its larger horizontal range); else the first
//   with a vertex.
//
// The reading in parts, the floor reader's own (detail/): the tokens (StructureTokens.h), the templates they make
// (StructureTemplates.h, read by one parser, TemplateParser.h), the outline from the polygon lists
// (StructureOutline.h); this module's own part chooses the mesh, assembles it in world units and warns
// (FloorStructure.cpp).
//
// Contract: pure functions over bytes in memory; no file access; nothing thrown but std::bad_alloc (which the
// floor reader's entry points turn into an error). Time is linear in the input (sorting aside: the boundary is
// found by bucketing edges by their lower vertex; a model nested deeper than 1024 levels costs its meshes up to 64
// products of transforms). Memory beside the bytes: a small record for each model and mesh that matters (see
// detail/StructureTemplates.h), the levels of transforms kept on the way to the mesh being placed (every level of
// the first 1024, every 64th below), and the vertices and indices of the one or two meshes read in full at a time.
// Every coordinate is finite, every edge joins two existing vertices.
#pragma once

#include <cstddef>
#include <string_view>

#include "floorplan/FloorReader.h"

namespace egressa {

// The structural reading of the whole of `bytes`; its layout is structural. When it finds a mesh with a vertex the
// result is ok. When a number is out of the float's range it is not ok, with the failure
// "<name>: line <n>: "<token>" is outside the single-precision range" (FailureCode::kInvalid). Otherwise it is not
// ok without a failure and without vertices (the caller keeps its own). `extent` comes back unchanged from a reading
// that is not ok.
FloorRead ReadStructuralFloor(std::string_view bytes, float extent, std::string_view name);

// Adds to a fixed-layout reading the mesh's boundary and the warnings. `prefix` is the input before the mesh line:
// the models still open at its end enclose the mesh, and their transforms (written before their children) are not
// applied in this layout. `tail` is the input from where the vertex reading stopped, inside the mesh's shape: the
// rest of the shape is skipped, the mesh's polygon lists read. Warned of: those transforms, a floor that does not
// lie flat, a rejected polygon list. A transform around the mesh holding a number out of the float's range is
// named in the warning about those transforms (this layout applies none of them).
void AddFixedLayoutDetails(std::string_view prefix, std::string_view tail, FloorRead& read);

}  // namespace egressa
