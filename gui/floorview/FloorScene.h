// Floor scene: the OpenGL 1.1 drawing of the floor view, apart from any window.
//
// These functions act on whatever GL context is current (the view's window context, or an offscreen one in
// tests); they neither create nor show anything. The library does not link a GL implementation itself: the
// program brings libGL, the pixel tests bring OSMesa.
//
// Drawing space: world units at equal scale on both axes, through the scene's ViewTransform (world x to the
// right, world z downward). The outline's file point (X, Y, Z) lands at world (X, Z). Order, later covering
// earlier (no depth test): the map of walks when there is one (each cell of the map in the dim colour of its walk,
// from near to far, WalkColour; cells on the floor that reach no exit hatched in grey) and the walking limit's
// contour (magenta); red outline; the grid's lines, dim, when it is shown; the plan's openings as thin pale doors; the
// grey dashed square of scattered people; each group's ring (a dark green circle with ten green people for a group that
// gets people, a grey circle alone for an empty group); the people scattered on the floor, green, each where it stands;
// the exits as the doors they are, the opening between their two ends with a jamb across each end (first blue, second
// cyan; a default exit yellow and dashed); the selected group's walk to its exit (white, its turns marked); the people
// and places the checks concern, each in a pink square; the selected placement ringed or boxed in orange; the preview
// of a placement at the cursor in white (boxed where it snaps); then, in pixels, the keyboard crosshair (orange), the
// scale bar in its corner with its length in metres above it (a round number of metres at the scene's units per metre),
// and the focus frame along the edges while the view has the keyboard focus. The colours are kSceneColours', which the
// dialog's legend shows too.
#pragma once

#include <vector>

#include "analysis/DistanceMap.h"
#include "floorplan/FloorReader.h"
#include "floorplan/ScenePicture.h"
#include "floorplan/ViewTransform.h"

namespace egressa {

using FloorListName = unsigned int;  // a GL display-list name; 0 = none

// An RGB colour, each part 0..1.
struct SceneColour {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

// The colours of everything the scene draws.
struct SceneColours {
  SceneColour outline{1.0f, 0.0f, 0.0f};
  SceneColour scatter{0.6f, 0.6f, 0.6f};
  SceneColour groupWithPeople{0.0f, 0.5f, 0.0f};
  SceneColour people{0.0f, 1.0f, 0.0f};
  SceneColour emptyGroup{0.5f, 0.5f, 0.5f};
  SceneColour firstExit{0.0f, 0.0f, 1.0f};
  SceneColour secondExit{0.0f, 1.0f, 1.0f};
  SceneColour defaultExit{1.0f, 1.0f, 0.0f};
  SceneColour opening{0.8f, 0.75f, 0.55f};
  SceneColour selection{1.0f, 0.55f, 0.0f};
  SceneColour preview{1.0f, 1.0f, 1.0f};
  SceneColour focus{0.35f, 0.6f, 1.0f};
  // The map of walks: dim, so that what is drawn over it stays plain; from the exits' own walk to the farthest.
  SceneColour walkNear{0.05f, 0.28f, 0.18f};
  SceneColour walkMiddle{0.32f, 0.30f, 0.04f};
  SceneColour walkFar{0.45f, 0.08f, 0.12f};
  SceneColour noWayOut{0.5f, 0.5f, 0.5f};
  SceneColour limit{1.0f, 0.2f, 1.0f};
  SceneColour path{1.0f, 1.0f, 1.0f};
  SceneColour marked{1.0f, 0.25f, 0.6f};
  SceneColour floorFill{0.16f, 0.27f, 0.16f};
  SceneColour wallFill{0.55f, 0.36f, 0.24f};
  SceneColour obstacleFill{0.27f, 0.31f, 0.55f};
};
inline constexpr SceneColours kSceneColours{};

// What a placement made at the cursor would become: nothing, or a group or an exit at `at`.
struct ScenePreview {
  enum class Kind { kNone, kGroup, kExit } kind = Kind::kNone;
  WorldPosition at;  // the world point under the cursor
  // The door an exit placed there would be.
  float exitWidth = kExitWidth;
  float exitDirection = 0.0f;
  bool snapped = false;  // `at` is where the placement snaps (an opening, the floor's edge, a grid point): marked
};

// The least distance between two grid lines on the screen, in pixels.
constexpr double kGridPixels = 12.0;
// The grid's spacing in world units at `pixelsPerUnit` on a floor of `unitsPerMetre`: 1, 5 or 10 metres, the finest
// whose lines stand at least kGridPixels apart; 0 when even 10 m lines would stand closer.
double GridSpacing(double pixelsPerUnit, double unitsPerMetre);

// What the view draws of the walks, in world units.
struct SceneWalks {
  FloorListName mapList = 0;           // the map compiled by CompileWalkMap, or 0 for none
  std::vector<WorldPosition> contour;  // the walking limit's contour: pairs of points
  std::vector<WorldPosition> path;     // the selected group's walk, from its centre on
  std::vector<WorldPosition> marked;   // the people and places the checks concern
};

// The map's colour of a walk `share` of the way from none to the map's top (0 to 1; held there beyond).
SceneColour WalkColour(double share);

// The corner of the view the scale bar stands in.
enum class SceneCorner { kBottomLeft, kBottomRight, kTopLeft, kTopRight };

// What is filled under the outline: the walkable floor, the wall material and the obstacles, each as triangles
// (world x and z of each corner, three corners to a triangle).
struct FloorFill {
  std::vector<float> floor, walls, obstacles;
};

// A room name written on the floor: a texture of its words (white, with their coverage as alpha) that stands
// centred on its world place at its own size in pixels.
struct SceneLabel {
  WorldPosition at;
  unsigned int texture = 0;   // a GL texture name; 0 = none
  int width = 0, height = 0;  // the texture's size in pixels, all of it the words
};

struct FloorScene {
  const std::vector<SceneLabel>* labels = nullptr;  // room names to write, or none
  FloorListName fillList = 0;                       // the compiled fill, or 0
  FloorListName outlineFillList = 0;  // without the floor's fill: the area within the outline, filled even-odd, or 0
  FloorListName outlineList = 0;      // the compiled outline, or 0
  ViewTransform view;                 // client size, zoom and pan
  const ScenePicture* picture = nullptr;  // placements to draw, or none
  ScenePreview preview;
  // The selected placement: an index into picture->exits (a placed exit) or picture->groups; -1 none.
  int selectedExit = -1;
  int selectedGroup = -1;
  bool hasCrosshair = false;  // the keyboard's crosshair at `crosshair`
  WorldPosition crosshair;
  SceneCorner scaleBarCorner = SceneCorner::kBottomLeft;
  double unitsPerMetre = kWorldUnitsPerMetre;       // the floor's: the scale bar's length is a round number of metres
  double gridSpacing = 0.0;                         // the grid's lines this far apart (world units); 0: no grid
  const std::vector<ExitDoor>* openings = nullptr;  // the plan's openings (its exits), or none
  bool focused = false;                             // the view has the keyboard focus: draw the focus frame
  const SceneWalks* walks = nullptr;                // the walks to draw, or none
};

// The pixel rectangle (left, top, width, height) the scale bar and its label take in `corner` of the view.
struct ScenePixelRect {
  double left = 0, top = 0, width = 0, height = 0;
};
ScenePixelRect ScaleBarBox(const ViewTransform& view, SceneCorner corner);

// The first corner, in the order bottom left, bottom right, top left, top right, whose scale bar box no edge
// of `outline` (world units, as drawn) crosses or enters; bottom left when every corner has floor in it.
SceneCorner ClearCorner(const ViewTransform& view, const std::vector<FloorEdge>& outline);

// The initial GL state of the view: smooth shading, black clear colour, clear depth 1, depth function LEQUAL,
// nicest perspective correction.
void InitFloorGL();

// Viewport over the whole client area (a height of 0 counts as 1).
void SetFloorViewport(int width, int height);

// Deletes `previous` when it names a display list, then compiles the outline (one GL_LINES primitive, one line per
// edge, in the floor's units) into a new list and returns its name; returns 0 (no list) for an empty outline.
FloorListName CompileFloorOutline(const std::vector<FloorEdge>& outline, FloorListName previous);

// Deletes `previous` when it names a display list, then compiles `map` (walks in world units; its colours end at
// `top`, a walk in world units above 0) into a new list: a square per cell on the floor, in WalkColour of its walk,
// or hatched where it reaches no exit. Returns 0 for an empty map.
FloorListName CompileWalkMap(const analysis::DistanceMap& map, double top, FloorListName previous);
// Deletes `previous` when it names a display list, then compiles the area within `outline` (even-odd: holes
// stay clear) into a new list: a triangle from the outline's first point to each edge, which the scene draws
// with an exclusive-or of the floor's colour on the cleared picture, so that a place covered an odd number of
// times is floor. Nothing to triangulate, so it costs one triangle an edge. 0 for an empty outline.
FloorListName CompileOutlineFill(const std::vector<FloorEdge>& outline, FloorListName previous);

// Deletes `previous` when it names a display list, then compiles the fill (floor, walls, obstacles, in their
// colours) into a new list and returns its name; 0 for an empty fill.
FloorListName CompileFloorFill(const FloorFill& fill, FloorListName previous);

// Clears the colour and depth buffers and draws one frame of the scene. The caller shows it (swaps buffers).
void DrawFloorScene(const FloorScene& scene);

// The back buffer of the current context, `width` x `height` pixels from the bottom-left corner, as RGB bytes
// with the top row first (the order of images on screen): the frame DrawFloorScene drew, before it is shown.
std::vector<unsigned char> ReadBackBuffer(int width, int height);

}  // namespace egressa
