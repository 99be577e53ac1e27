// CAD import: a simulator floor from the bytes of a DXF drawing, and a fresh mesh for a floor known by its outline.
//
// ImportDrawing() reads the drawing (DxfReader.h), places its blocks and flattens its curves (PlanPaths.h), joins
// outlines drawn in pieces, builds the walkable area (PlanArea.h: floor outlines nest even-odd, obstacle outlines
// are cut out), converts it to world units and writes the floor scene (floorplan/FloorWriter.h):
// - which outlines count: with no floor layers chosen, every closed outline on a layer that is not an obstacle
//   layer; with floor layers chosen, the outlines on those layers. Outlines that stay open are passed over and
//   counted, except on chosen floor layers, where each must close; open pieces on obstacle layers (a line in a
//   furniture block) are passed over and counted;
// - units: the drawing's unit (from $INSUNITS unless given) times the world units per metre gives the scale;
//   world x is drawing X, world z is minus drawing Y (north is up in the view); y is 0;
// - centring (on by default): the area's extent is centred on the origin.
// The result carries, beside the floor's bytes, what a preview needs: the layers found and the area as polygons
// with holes in world units, and a report of what was read, skipped and made.
//
// Contract: pure, over bytes in memory: no file access, no windows, no exceptions. Errors are values: each names
// what is wrong, where (layer, entity handle, place in drawing units) and how to mend it. Time and memory are
// bounded by the reader's and the flattener's limits. Calls may run on several threads at once.
//
// Cancellation: an import given a flag (ImportOptions::cancel) polls it in every long loop of every stage, on
// every thread it uses, and GEOS's own long operations answer to it too; once the flag is set the import stops
// soon (the benchmark shows how soon) and returns a failure with `cancelled` set, whatever it had made.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cad/PlanArea.h"
#include "floorplan/FloorReader.h"
#include "floorplan/FloorWriter.h"
#include "floorplan/PlanFile.h"
#include "model/ScenarioFacts.h"

namespace egressa::cad {

struct DrawingUnit {
  int code;                // $INSUNITS
  std::string_view name;   // for --unit and messages: "mm"
  std::string_view words;  // "millimetres"
  double metres;           // one unit in metres
};

// The unit of `name` ("mm", "cm", "dm", "m", "km", "in", "ft", "yd", "mi", "us-ft"), or none.
std::optional<DrawingUnit> UnitNamed(std::string_view name);
// A unit as --unit gives it: a name UnitNamed() knows, or a length made of a number above 0 and such a name ("10m",
// "2.54cm", "0.5 ft"), or none.
struct GivenUnit {
  std::string name;   // as given, without blanks: "10m"
  std::string words;  // "millimetres", "units of 10 m"
  double metres = 0;  // one unit in metres
};
std::optional<GivenUnit> UnitGiven(std::string_view text);
// The unit of a $INSUNITS code, or none (0, unitless, and codes of no length unit).
std::optional<DrawingUnit> UnitOfCode(int code);
// The names UnitNamed() knows, for messages and help: "mm, cm, dm, m, km, in, ft, yd, mi, us-ft".
std::string UnitNames();
// The units UnitNamed() knows, in the order UnitNames() lists them.
std::vector<DrawingUnit> KnownUnits();

// A number above 0 as given for an option ("10", "2.5", "1e1"; nothing before or after it, finite), or nothing:
// the rule for the world units per metre and the tolerances, on the command line and in the dialog.
std::optional<double> PositiveNumber(std::string_view text);

constexpr double kDefaultUnitsPerMetre = kWorldUnitsPerMetre;
constexpr double kDefaultChordMillimetres = 10.0;
constexpr double kDefaultJoinMillimetres = 5.0;
constexpr double kDefaultWallThicknessMillimetres = 100.0;
constexpr double kDefaultDoorWidthMillimetres = 2500.0;
// Faces narrower than this are wall, not floor: nobody walks through a gap of less.
constexpr double kLeastPassageMillimetres = 600.0;
// How far beyond a wall's face an opening looks for the floor and the outside.
constexpr double kOpeningProbeMillimetres = 1000.0;

// With no layers given for any role, each layer takes the role its name suggests (LayerRoles.h); a layer of no
// suggested role is floor when no layer is named as floor or walls, else ignored. With layers given for some role,
// the layers not given are floor while neither floor nor wall layers are given, else ignored.
struct ImportOptions {
  std::vector<std::string> floorLayers;     // their outlines and lines enclose the floor
  std::vector<std::string> obstacleLayers;  // their closed outlines are cut out of the floor
  std::vector<std::string> wallLayers;      // wall material, however drawn
  std::vector<std::string> doorLayers;      // close the openings they sit in; never wall material
  std::vector<std::string> exitLayers;      // their lines are the plan's exits (Openings.h); neither floor nor wall
  double wallThicknessMillimetres = kDefaultWallThicknessMillimetres;  // single-line walls without a width
  double doorWidthMillimetres = kDefaultDoorWidthMillimetres;  // the widest opening bridged in the walls' outline
  std::string unit;                                            // a UnitGiven() text; empty: the drawing's $INSUNITS
  double unitsPerMetre = kDefaultUnitsPerMetre;
  bool centre = true;
  double chordMillimetres = kDefaultChordMillimetres;  // curves: largest distance of a chord from the curve
  double joinMillimetres = kDefaultJoinMillimetres;    // ends this near are joined
  std::string note = "imported from a DXF drawing";    // the floor file's originator line
  FlattenLimits limits;                                // at most this many points and placed entities
  // The advice in messages, worded for where the options are given (the command line's when empty): what to do
  // for a drawing without a unit ("give its unit with --unit (mm, cm, ...)"), and for ends that far apart, with
  // {mm} standing for the tolerance that would join them ("join ends that far apart with --join-tolerance {mm}
  // (millimetres)").
  std::string unitAdvice;
  std::string joinAdvice;
  // Set by another thread to stop the import; must outlive the call. None: the import runs to its end.
  const std::atomic<bool>* cancel = nullptr;
  // Also give the fill of a preview (ImportResult::fill): the triangles of the floor, the walls and the obstacles.
  bool fill = false;
  // Also give the triangles of the walls and the obstacles (fill.walls, fill.obstacles) for a view to show beside
  // the floor, unless they have more than kMostShapePoints points together (ImportReport::shapesLeftOut then).
  bool shapes = false;
  // How a wider door width is given ("raise Door width" in a window; empty: the command line's --door-width).
  std::string doorWidthAdvice;
  // The likely unit as a message names it, with {words} and {unit} for its words and its name.
  std::string likelyUnitAdvice = "{words} (--unit {unit})";
};

// The most points of walls and obstacles whose triangles ImportOptions::shapes gives.
constexpr std::size_t kMostShapePoints = 200000;

struct ImportReport {
  bool binary = false;
  std::string version;  // $ACADVER
  std::string unit;     // "mm"
  bool unitFromHeader = false;
  bool unitFromSizes = false;  // the header's unit was contradicted by the drawing's sizes: read in `unit`
  // Each layer with something read, and its role ("walls"); in the drawing's order.
  std::vector<std::pair<std::string, std::string>> roles;
  bool rolesSuggested = false;  // from the layers' names (no layers given for any role)
  // Layers of no suggested role that hold only a rectangle while others hold more (a frame, a helper line):
  // ignored when the roles are suggested.
  std::vector<std::string> helpers;
  bool floorFromWalls = false;    // the floor is the area the walls enclose
  std::size_t shapesLeftOut = 0;  // ImportOptions::shapes: the points of walls and obstacles, when too many to give
  // Layers not read because they are not shown: (layer, "off", "frozen" or "never plotted", entities).
  std::vector<std::tuple<std::string, std::string, std::size_t>> hidden;
  std::size_t solidFills = 0;  // solid hatches on layers read as floor but not chosen: wall fill, left out
  double scale = 0;            // world units per drawing unit
  std::vector<std::pair<std::pair<std::string, std::string>, std::size_t>> read;  // (layer, kind) -> count
  std::vector<std::pair<std::string, std::size_t>> skipped;                       // kind -> count
  std::size_t closedOutlines = 0, openOutlines = 0, obstacleOutlines = 0, openObstacleOutlines = 0;
  std::size_t duplicates = 0, degenerate = 0;
  double areaSquareMetres = 0;
  std::size_t pieces = 0, holes = 0;
  double drawingMin[2] = {0, 0}, drawingMax[2] = {0, 0};  // the area's extent in drawing units
  double worldMin[2] = {0, 0}, worldMax[2] = {0, 0};      // in world x and z
  double shift[2] = {0, 0};                               // added to world x and z by centring
  float extent = 0;                                       // the written floor's largest absolute coordinate
  std::size_t vertices = 0, triangles = 0;
  // The openings that lead out (Openings.h), in world units, numbered from 1 in this order; and why the search for
  // them stopped early, when it did.
  std::vector<PlanOpening> openings;
  std::string openingsError;
};

// The error of a cancelled import.
constexpr std::string_view kImportCancelled = "the import was cancelled";

struct ImportResult {
  bool ok = false;
  bool cancelled = false;             // stopped by ImportOptions::cancel (then error is kImportCancelled)
  bool outOfMemory = false;           // the import ran out of memory: a failure while working, not bad input
  std::string error;                  // when !ok: what, where, how to mend
  std::vector<std::string> warnings;  // what may make the floor not the one meant, each with its mend
  std::vector<std::string> layers;    // the drawing's layers (its table, then any used but not listed)
  std::string drawingUnit;            // the unit its $INSUNITS gives ("mm"); empty when it gives none we know
  std::vector<AreaPolygon> polygons;  // the area in world units: x, and z in the points' y
  std::vector<AreaPolygon> walls;     // wall material and obstacles, in world units, for a preview (fill)
  std::vector<AreaPolygon> obstacles;
  std::vector<PlanLabel> labels;  // room names: the texts that stand on the floor, in world units
  // When asked for (ImportOptions::fill, ImportOptions::shapes): world x and z of each triangle corner of the
  // floor, the walls and the obstacles, three corners to a triangle.
  struct Fill {
    std::vector<float> floor, walls, obstacles;
  } fill;
  std::string floor;  // the floor scene's bytes
  ImportReport report;
};

ImportResult ImportDrawing(std::string_view bytes, const ImportOptions& options);

// The report as lines of text for people.
std::string ReportText(const ImportReport& report);

// A fresh triangle mesh for a floor known by its outline edges (x and z; the outline encloses the floor
// even-odd), each vertex keeping the height y of the outline point at its place. For mending floors whose faces
// are not at hand.
bool MeshFromOutline(const std::vector<FloorEdge>& edges, FloorMesh* mesh, std::string* error);

// The grid a floor of this extent is snapped to before it is written: a power of ten, at least 0.001 world units
// and at least eight steps of a float at the extent, so that distinct points stay distinct once written.
double SnapGrid(double extent);

}  // namespace egressa::cad
