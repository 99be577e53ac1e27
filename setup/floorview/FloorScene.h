// Floor scene: the OpenGL 1.1 drawing of the floor view, apart from any window.
//
// These functions act on whatever GL context is current (the view's window context, or an offscreen one in
// tests); they neither create nor show anything. The library does not link a GL implementation itself: the
// program brings libGL, the pixel tests bring OSMesa.
//
// Drawing space: world units at equal scale on both axes, through the scene's ViewTransform (world x to the
// right, world z downward). The outline's file point (X, Y, Z) lands at world (X, Z). Order, later covering
// earlier (no depth test): red outline; the grey dashed square of scattered people; each group's ring (a dark
// green circle with ten green people for a group that gets people, a grey circle alone for an empty group);
// the people scattered on the floor, green, each where it stands;
// the exits as bars of their width (first blue, second cyan; a default exit yellow and dashed); the preview of
// a placement at the cursor in white; last, in pixels, the scale bar at the bottom left with its length in world
// units above it.
#pragma once

#include <vector>

#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"
#include "floorplan/ViewTransform.h"

namespace egressa {

using FloorListName = unsigned int;  // a GL display-list name; 0 = none

// What a placement made at the cursor would become: nothing, or a group or an exit at `at`.
struct ScenePreview {
  enum class Kind { kNone, kGroup, kExit } kind = Kind::kNone;
  WorldPosition at;  // the world point under the cursor
};

struct FloorScene {
  FloorListName outlineList = 0;          // the compiled outline, or 0
  ViewTransform view;                     // client size, zoom and pan
  const ScenePicture* picture = nullptr;  // placements to draw, or none
  ScenePreview preview;
};

// The initial GL state of the view: smooth shading, black clear colour, clear depth 1, depth function LEQUAL,
// nicest perspective correction.
void InitFloorGL();

// Viewport over the whole client area (a height of 0 counts as 1).
void SetFloorViewport(int width, int height);

// Deletes `previous` when it names a display list, then compiles the outline (one GL_LINES primitive, one line per
// edge, in the floor's units) into a new list and returns its name; returns 0 (no list) for an empty outline.
FloorListName CompileFloorOutline(const std::vector<FloorEdge>& outline, FloorListName previous);

// Clears the colour and depth buffers and draws one frame of the scene. The caller shows it (swaps buffers).
void DrawFloorScene(const FloorScene& scene);

// The back buffer of the current context, `width` x `height` pixels from the bottom-left corner, as RGB bytes
// with the top row first (the order of images on screen): the frame DrawFloorScene drew, before it is shown.
std::vector<unsigned char> ReadBackBuffer(int width, int height);

}  // namespace egressa
