// DXF reader: the entities of a DXF drawing that can outline a floor, read from its bytes.
//
// Reads ASCII and binary DXF (the binary form's one-byte group codes of R12 and two-byte codes of later versions)
// from R12 to 2018, and keeps:
// - from HEADER: $INSUNITS (the drawing's unit) and $ACADVER;
// - from TABLES: the layer names;
// - from BLOCKS and ENTITIES: LINE, ARC, CIRCLE, ELLIPSE, SPLINE, LWPOLYLINE, POLYLINE with its VERTEX entities,
//   HATCH (its boundary paths, polyline and edge paths) and INSERT (with column and row counts), each with its
//   layer and handle. Entities of paper space (group 67 = 1, or the *Paper_Space blocks) and every other kind
//   (TEXT, DIMENSION, POINT, 3DFACE, ...) are counted by kind in `skipped` and not kept.
//
// Contract: pure, over bytes in memory; no exceptions leave it; the process locale plays no part.
// - Every loop is bounded by the bytes in hand: counts in the file (vertices, boundary paths, edges, knots) are
//   never used to size anything, only read values are kept. A drawing that holds more than kMaxKeptValues
//   coordinates and knots in all is refused, so memory stays proportional to the input and bounded.
// - A malformed file (a group code that is not a number, a value of the wrong type, a binary value cut off, a
//   section or block that does not end) gives ok == false with an error naming the line (ASCII) or byte offset
//   (binary) and what was expected there. Unknown sections, tables, objects and group codes are passed over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

// One edge of a hatch boundary path, in the hatch's plane.
struct DxfHatchEdge {
  enum Type { kLine = 1, kArc = 2, kEllipse = 3, kSpline = 4 } type = kLine;
  DxfPoint a, b;                // line: ends; arc and ellipse: a = centre; ellipse: b = end of the major axis from a
  double radius = 0;            // arc
  double ratio = 1;             // ellipse: minor to major
  double start = 0, end = 360;  // degrees
  bool ccw = true;
  DxfSpline spline;  // spline edges
};

struct DxfHatchPath {
  bool polyline = false;            // a polyline path (corners) rather than edges
  std::vector<DxfCorner> corners;   // polyline path
  std::vector<DxfHatchEdge> edges;  // edge path
};

enum class DxfKind { kLine, kArc, kCircle, kEllipse, kLwPolyline, kPolyline, kSpline, kHatch, kInsert };
// The DXF name of a kind ("LWPOLYLINE").
std::string_view KindName(DxfKind kind);

struct DxfEntity {
  DxfKind kind = DxfKind::kLine;
  std::string layer = "0";
  std::string handle;               // as in the file (hexadecimal), empty when it has none
  DxfPoint extrusion{0, 0, 1};      // the normal of the entity's plane (object coordinate system)
  DxfPoint p0, p1;                  // LINE: ends; ARC, CIRCLE: centre; ELLIPSE: centre and end of major axis
                                    // (relative); INSERT: insertion point; HATCH: elevation point
  double radius = 0;                // ARC, CIRCLE
  double ratio = 1;                 // ELLIPSE
  double start = 0, end = 0;        // ARC: degrees; ELLIPSE: parameters in radians
  std::vector<DxfCorner> corners;   // LWPOLYLINE, POLYLINE
  bool closed = false;              // LWPOLYLINE, POLYLINE
  double elevation = 0;             // LWPOLYLINE, POLYLINE (OCS z)
  DxfSpline spline;                 // SPLINE
  std::vector<DxfHatchPath> paths;  // HATCH
  // INSERT
  std::string block;
  double xscale = 1, yscale = 1, zscale = 1, rotation = 0;  // rotation in degrees
  int columns = 1, rows = 1;
  double columnSpacing = 0, rowSpacing = 0;
};

struct DxfBlock {
  std::string name;
  DxfPoint base;
  std::vector<DxfEntity> entities;
};

struct DxfDrawing {
  bool ok = false;
  std::string error;  // when !ok: where and what
  bool binary = false;
  std::string version;                         // $ACADVER ("AC1009" is R12), empty when not given
  int insunits = -1;                           // $INSUNITS, -1 when the header does not give it
  std::vector<std::string> layerTable;         // names in the LAYER table, in file order
  std::vector<DxfEntity> entities;             // model space, in file order
  std::map<std::string, DxfBlock> blocks;      // by upper-case name
  std::map<std::string, std::size_t> skipped;  // kinds not kept (and "paper space"), with counts
};

// The most coordinates and knots a drawing may hold in all (about 80 million; some 2 GB of values).
constexpr std::size_t kMaxKeptValues = std::size_t{1} << 26;

// Reads a DXF drawing from its bytes.
DxfDrawing ReadDxf(std::string_view bytes);

// Layer names compare without regard to ASCII case, as CAD programs treat them: the upper-case form.
std::string UpperName(std::string_view name);

}  // namespace egressa::cad
