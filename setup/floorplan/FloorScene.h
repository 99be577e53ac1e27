// Floor scene: the OpenGL 1.1 drawing of the floor view, apart from any window.
//
// These functions act on whatever GL context is current (the view's window context, or an offscreen one in
// tests); they neither create nor show anything. The library does not link a GL implementation itself: the
// program brings libGL, the pixel tests bring OSMesa.
//
// Drawing space: -1 to 1 on both axes fills the client area. The outline is scaled by 1 / (extent + 1) and turned
// 90 degrees about x, so a file point (X, Y, Z) lands at (sX, -sZ). A placement at view coordinates (x, y) is drawn
// at (x, -y). Order: red outline, exit triangles (slot 0 blue, slot 1 cyan, tip pointing from the centre towards
// the exit), green 4-pixel group points. No depth test: later drawing covers earlier.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/Placements.h"

namespace egressa {

using FloorListName = unsigned int;  // a GL display-list name; 0 = none

struct FloorScene {
  FloorListName outlineList = 0;          // the compiled outline, or 0
  float extent = 0.0f;                    // the floor extent
  const PlacementRings* rings = nullptr;  // placements to draw, or none
};

// The initial GL state of the view: smooth shading, black clear colour, clear depth 1, depth function LEQUAL,
// nicest perspective correction.
void InitFloorGL();

// Viewport over the whole client area (a height of 0 counts as 1) and the projection glOrtho(-1, 1, -1, 1, 1, -1).
void SetFloorViewport(int width, int height);

// Deletes `previous` when it names a display list, then compiles the outline (one GL_LINES primitive, one line per
// edge, in the floor's units) into a new list and returns its name; returns 0 (no list) for an empty outline.
FloorListName CompileFloorOutline(const std::vector<FloorEdge>& outline, FloorListName previous);

// The exit triangle's rotation in degrees for an exit at view coordinates (x, y): 0 when y is 0, otherwise
// atan(x / y) in degrees, plus 180 when y is above 0.
float ExitAngle(ViewPoint p);

// Clears the colour and depth buffers and draws one frame of the scene. The caller shows it (swaps buffers).
void DrawFloorScene(const FloorScene& scene);

}  // namespace egressa
