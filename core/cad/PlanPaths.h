// Plan paths: a DXF drawing's outlines as point lists in the plan (drawing units, X east, Y north).
//
// Flatten() expands the model space: INSERTs place their block's entities (nested, scaled, rotated, mirrored, in
// column and row arrays; an entity on layer 0 inside a block takes the layer of the INSERT that places it), every
// entity is taken through its object coordinate system (extrusion) into world coordinates and seen from above
// (z dropped), and curves become chords no farther than the chord tolerance from the curve: ARC, CIRCLE,
// ELLIPSE, SPLINE (rational B-splines evaluated from their knots; a spline with fit points only is drawn through
// them), the bulges of LWPOLYLINE, POLYLINE and hatch paths. CIRCLE, full ELLIPSE, closed polylines and splines and
// HATCH boundary paths give closed paths; the rest open ones.
//
// JoinPaths() then joins open paths end to end, layer by layer: an end within the join tolerance of another end
// continues through it; a chain whose ends meet within the tolerance is closed.
//
// Contract: pure; no exceptions. Block nesting is at most kMaxBlockDepth deep and a block that is inserted inside
// itself (directly or through others) is refused with its chain of names; the total number of points is at most
// kMaxPlanPoints and the number of placed entities at most kMaxPlacedEntities (each copy of an array counts), or
// lower limits given (a drawing beyond them is refused, naming the limit), so a small file whose arrays multiply
// cannot exhaust memory or time. Every point lies within kMaxPlanCoordinate of the origin: an entity that reaches
// farther (a radius of 1e300, a bulge of nearly a whole turn, a block scaled by 1e300) is refused, naming it, its
// layer and its place. No loop runs more often than a number in the file says without that number being bounded
// first: angles are taken within one turn, chords per curve are at most 4096, knot spans are found by binary search.
// Text from the file (layer, block and handle) reaches messages through text::Printable.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cad/DxfReader.h"

namespace egressa::cad {

struct PlanPoint {
  double x = 0, y = 0;
};

struct PlanPath {
  std::vector<PlanPoint> points;  // closed paths do not repeat their first point
  bool closed = false;
  std::string layer;   // the layer as the drawing spells it
  std::string source;  // the entity for messages: "LWPOLYLINE 2F", "LINE 3A in block DESK (INSERT 4B)"
  std::string block;   // the blocks that placed it, outermost first ("ROOM > DOOR"), empty for none
  double width = 0;    // the width a polyline is drawn with, in drawing units
  bool solid = false;  // the boundary of a solid-filled hatch
};

constexpr int kMaxBlockDepth = 16;
constexpr std::size_t kMaxPlanPoints = 4000000;
constexpr double kMaxPlanCoordinate = 1e15;  // drawing units
constexpr std::size_t kMaxPlacedEntities = 2000000;

struct FlattenResult {
  bool ok = false;
  std::string error;
  std::vector<PlanPath> paths;
  // Entities placed, by layer and kind (an INSERT counts as one, and each entity it places counts too).
  std::map<std::pair<std::string, std::string>, std::size_t> counts;
  std::map<std::string, std::size_t> skipped;  // beyond the reader's: INSERTs of missing blocks, empty entities
  std::map<std::string, std::size_t> hidden;   // entities not placed, by their layer (as the drawing spells it)
};

// Limits, and the layers not shown: an entity on an off or frozen layer is not placed (counted in `hidden`
// instead); an INSERT on a frozen layer places nothing, one on an off layer places what is on other layers.
struct FlattenLimits {
  std::size_t points = kMaxPlanPoints;
  std::size_t placed = kMaxPlacedEntities;
  std::set<std::string> offLayers, frozenLayers;  // upper-case names
};

// `chord`: the largest distance between a curve and its chords, in drawing units (> 0).
// Once `cancel` is set, flattening stops at the next entity or point and fails.
FlattenResult Flatten(const DxfDrawing& drawing, double chord, const FlattenLimits& limits = {},
                      const std::atomic<bool>* cancel = nullptr);

struct JoinResult {
  std::vector<PlanPath> closed;  // the closed paths given, and the chains that closed
  std::vector<PlanPath> open;    // chains that stay open, with their ends apart by more than the tolerance
};

// Once `cancel` is set, joining stops at its next step with what it has (the caller tells a cancelled import by the
// flag).
JoinResult JoinPaths(std::vector<PlanPath> paths, double tolerance, const std::atomic<bool>* cancel = nullptr);

}  // namespace egressa::cad
