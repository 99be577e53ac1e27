// DXF reader: the entities of a DXF drawing that can outline a floor, read from its bytes.
//
// Reads ASCII and binary DXF (the binary form's one-byte group codes of R12 and two-byte codes of later versions)
// from R12 to 2018, and keeps:
// - from HEADER: $INSUNITS (the drawing's unit), $ACADVER and $DWGCODEPAGE;
// - from TABLES: the layer names, and whether each is off or frozen;
// - from BLOCKS and ENTITIES: LINE, ARC, CIRCLE, ELLIPSE, SPLINE, LWPOLYLINE, POLYLINE with its VERTEX entities,
//   HATCH (its boundary paths, polyline and edge paths) and INSERT (with column and row counts), each with its
//   layer and handle. Entities of paper space (group 67 = 1, or the *Paper_Space blocks) and every other kind
//   (TEXT, DIMENSION, POINT, 3DFACE, ...) are counted by kind in `skipped` and not kept; model space's TEXT and
//   MTEXT are kept beside the entities as texts (room names) all the same.
// Names (layers, blocks) and texts come out as UTF-8: decoded from the code page of drawings before R2007, and
// from `\U+` escapes (DrawingText.h).
//
// Contract: pure, over bytes in memory; no exceptions leave it; the process locale plays no part.
// - Every loop is bounded by the bytes in hand: counts in the file (vertices, boundary paths, edges, knots) are
//   never used to size anything, only read values are kept. Every entity kept counts against a budget of
//   kMaxKeptValues values (its own size and texts, its coordinates and knots), and a record kept holds at most
//   4 million groups while it is read; a drawing beyond either is refused, so memory stays bounded (a few hundred
//   MB beyond the bytes) whatever the file holds. Records of kinds not kept are passed over group by group.
// - A malformed file (a group code that is not a number, a value of the wrong type, a binary value cut off, a
//   section or block that does not end) gives ok == false with an error naming the line (ASCII) or byte offset
//   (binary) and what was expected there. Unknown sections, tables, objects and group codes are passed over.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace egressa::cad {

struct DxfPoint {
  double x = 0, y = 0, z = 0;
};

// A polyline corner: its place and the bulge of the segment that starts at it (tan of a quarter of the arc's angle,
// positive counter-clockwise).
struct DxfCorner {
  double x = 0, y = 0, bulge = 0;
};

// A B-spline: degree, knots, control points with optional weights; or only fit points (then drawn through them).
struct DxfSpline {
  int degree = 3;
  std::vector<double> knots;
  std::vector<DxfPoint> control;
  std::vector<double> weights;  // empty, or one per control point
  std::vector<DxfPoint> fit;
  bool closed = false;
};

// The edges of a hatch boundary path, in the hatch's plane (the z of its elevation).
struct DxfEdgeLine {
  DxfPoint start, end;
};
struct DxfEdgeArc {
  DxfPoint centre;
  double radius = 0;
  double startDegrees = 0, endDegrees = 360;
  bool ccw = true;
};
struct DxfEdgeEllipse {
  DxfPoint centre;
  DxfPoint major;    // the end of the major axis, from the centre
  double ratio = 1;  // minor to major
  double startDegrees = 0, endDegrees = 360;
  bool ccw = true;
};
using DxfHatchEdge = std::variant<DxfEdgeLine, DxfEdgeArc, DxfEdgeEllipse, DxfSpline>;

struct DxfHatchPath {
  bool polyline = false;            // a polyline path (corners) rather than edges
  std::vector<DxfCorner> corners;   // polyline path
  std::vector<DxfHatchEdge> edges;  // edge path
};

// The entities kept, each in its object coordinate system (see DxfEntity::extrusion).
struct DxfLine {
  DxfPoint start, end;
};
struct DxfArc {
  DxfPoint centre;
  double radius = 0;
  double startDegrees = 0, endDegrees = 0;  // counter-clockwise from start to end
};
struct DxfCircle {
  DxfPoint centre;
  double radius = 0;
};
struct DxfEllipse {
  DxfPoint centre;
  DxfPoint major;                               // the end of the major axis, from the centre (in world coordinates)
  double ratio = 1;                             // minor to major
  double startParameter = 0, endParameter = 0;  // radians
};
struct DxfPolyline {  // POLYLINE with its VERTEX records
  std::vector<DxfCorner> corners;
  bool closed = false;
  double elevation = 0;  // OCS z
  double width = 0;      // the width it is drawn with: group 43, else the widest start or end width (40, 41)
};
struct DxfLwPolyline : DxfPolyline {};
struct DxfHatch {
  double elevation = 0;  // OCS z of its paths
  std::vector<DxfHatchPath> paths;
  bool solid = false;  // filled solid (group 70), not with a pattern
};
struct DxfInsert {
  std::string block;
  DxfPoint at;  // the insertion point
  double xscale = 1, yscale = 1, zscale = 1;
  double rotation = 0;  // degrees
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
};

// The kind of an entity, in the order of DxfEntity::shape's alternatives.
enum class DxfKind { kLine, kArc, kCircle, kEllipse, kLwPolyline, kPolyline, kSpline, kHatch, kInsert };
// The DXF name of a kind ("LWPOLYLINE").
std::string_view KindName(DxfKind kind);

struct DxfEntity {
  std::string layer = "0";
  std::string handle;           // as in the file (hexadecimal), empty when it has none
  DxfPoint extrusion{0, 0, 1};  // the normal of the entity's plane (object coordinate system)
  std::variant<DxfLine, DxfArc, DxfCircle, DxfEllipse, DxfLwPolyline, DxfPolyline, DxfSpline, DxfHatch, DxfInsert>
      shape;

  DxfKind Kind() const { return static_cast<DxfKind>(shape.index()); }
};

struct DxfBlock {
  std::string name;
  DxfPoint base;
  std::vector<DxfEntity> entities;
};

// A TEXT or MTEXT of model space: where it stands and what it says (decoded, with MTEXT's formatting kept).
struct DxfText {
  std::string layer = "0";
  std::string handle;
  DxfPoint at;                  // its insertion point (a TEXT's alignment point when it is aligned by one)
  DxfPoint extrusion{0, 0, 1};  // the normal of its plane
  double height = 0;
  std::string text;
  bool mtext = false;
};

// What the LAYER table says of a layer beyond its name.
struct DxfLayerState {
  bool off = false;     // its colour is negative
  bool frozen = false;  // flag 1 of group 70
};

struct DxfDrawing {
  bool ok = false;
  std::string error;     // when !ok: where and what
  bool limited = false;  // when !ok: the drawing is well formed as far as read, but holds more than is read
  bool binary = false;
  std::string version;                               // $ACADVER ("AC1009" is R12), empty when not given
  int insunits = -1;                                 // $INSUNITS, -1 when not given or no whole number 0-1000
  std::string insunitsGiven;                         // $INSUNITS as the header gives it ("4", "3.5"); empty: none
  std::string codePage;                              // $DWGCODEPAGE as given ("ANSI_1252"), empty when not given
  std::vector<std::string> layerTable;               // names in the LAYER table, in file order
  std::map<std::string, DxfLayerState> layerStates;  // by upper-case name, for the layers in the table
  std::vector<DxfText> texts;                        // model space's, at most kMaxTexts
  std::vector<DxfEntity> entities;                   // model space, in file order
  std::map<std::string, DxfBlock> blocks;            // by upper-case name
  std::map<std::string, std::size_t> skipped;        // kinds not kept (and "paper space"), with counts
};

// The most values (8 bytes each) a drawing's kept entities may take in all: about 33 million, 256 MiB.
constexpr std::size_t kMaxKeptValues = std::size_t{1} << 25;
// The most texts kept (the rest are counted in `skipped` only).
constexpr std::size_t kMaxTexts = 200000;

// Reads a DXF drawing from its bytes. Once `cancel` is set, the reading stops at the next group and fails.
DxfDrawing ReadDxf(std::string_view bytes, const std::atomic<bool>* cancel = nullptr);

// Layer names compare without regard to case, as CAD programs treat them: the upper-case form (of ASCII letters
// and of accented Latin, Greek and Cyrillic ones: DrawingText.h's FoldedName).
std::string UpperName(std::string_view name);

}  // namespace egressa::cad
