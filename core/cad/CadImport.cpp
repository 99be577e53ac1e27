#include "cad/CadImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <unordered_map>

#include "cad/DxfReader.h"
#include "cad/PlanPaths.h"
#include "cad/detail/Cancel.h"
#include "cad/detail/Geos.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

constexpr DrawingUnit kUnits[] = {
    {4, "mm", "millimetres", 0.001}, {5, "cm", "centimetres", 0.01},
    {14, "dm", "decimetres", 0.1},   {6, "m", "metres", 1.0},
    {7, "km", "kilometres", 1000.0}, {1, "in", "inches", 0.0254},
    {2, "ft", "feet", 0.3048},       {10, "yd", "yards", 0.9144},
    {3, "mi", "miles", 1609.344},    {21, "us-ft", "US survey feet", 1200.0 / 3937.0},
};

std::string Join(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
  return s.empty() ? std::string("none") : s;
}

std::string Place(double x, double y) { return "(" + text::MessageNumber(x) + ", " + text::MessageNumber(y) + ")"; }

// How far apart an open chain's ends are, with the unit.
std::string Gap(const PlanPath& path, std::string_view unit) {
  const PlanPoint& a = path.points.front();
  const PlanPoint& b = path.points.back();
  return text::MessageNumber(std::hypot(a.x - b.x, a.y - b.y)) + " " + std::string(unit) + " apart at " +
         Place(a.x, a.y);
}

double GapOf(const PlanPath& path) {
  return std::hypot(path.points.front().x - path.points.back().x, path.points.front().y - path.points.back().y);
}

// A join tolerance in millimetres, rounded up to a round figure above `gap` drawing units.
std::string ToleranceAbove(double gapMillimetres) {
  double step = std::pow(10.0, std::floor(std::log10(std::max(gapMillimetres, 1e-3))));
  double value = std::ceil(gapMillimetres / step * 1.0001) * step;
  if (value <= gapMillimetres) value += step;
  return text::MessageNumber(value);
}

bool Listed(const std::set<std::string>& upperNames, const std::string& layer) {
  return upperNames.count(UpperName(layer)) != 0;
}

}  // namespace

std::optional<DrawingUnit> UnitNamed(std::string_view name) {
  for (const DrawingUnit& u : kUnits) {
    if (u.name == name) return u;
  }
  return std::nullopt;
}

std::optional<DrawingUnit> UnitOfCode(int code) {
  for (const DrawingUnit& u : kUnits) {
    if (u.code == code) return u;
  }
  return std::nullopt;
}

std::vector<DrawingUnit> KnownUnits() { return std::vector<DrawingUnit>(std::begin(kUnits), std::end(kUnits)); }

std::string UnitNames() {
  std::string s;
  for (const DrawingUnit& u : kUnits) s += (s.empty() ? "" : ", ") + std::string(u.name);
  return s;
}

std::optional<double> PositiveNumber(std::string_view text) {
  double value = 0;
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(text.data(), last, value);
  if (text.empty() || result.ec != std::errc() || result.ptr != last || !std::isfinite(value) || !(value > 0)) {
    return std::nullopt;
  }
  return value;
}

double SnapGrid(double extent) {
  const double step = 8.0 * std::fabs(extent) * std::pow(2.0, -23);
  double grid = 0.001;
  while (grid < step) grid *= 10;
  return grid;
}

namespace {

ImportResult Import(std::string_view bytes, const ImportOptions& options) {
  ImportResult result;
  ImportReport& report = result.report;

  const std::atomic<bool>* cancel = options.cancel;
  const DxfDrawing drawing = ReadDxf(bytes, cancel);
  CheckCancel(cancel);
  if (!drawing.ok) {
    result.error = "not a readable DXF drawing: " + drawing.error;
    return result;
  }
  report.binary = drawing.binary;
  report.version = drawing.version;
  if (const std::optional<DrawingUnit> own = UnitOfCode(drawing.insunits)) result.drawingUnit = std::string(own->name);

  // The layers found: the table's, then those used by entities and not listed.
  std::set<std::string> seen;
  auto addLayer = [&](const std::string& name) {
    if (seen.insert(UpperName(name)).second) result.layers.push_back(name);
  };
  for (const std::string& name : drawing.layerTable) addLayer(name);
  for (const DxfEntity& e : drawing.entities) addLayer(e.layer);
  for (const auto& [key, block] : drawing.blocks) {
    for (const DxfEntity& e : block.entities) addLayer(e.layer);
  }

  std::set<std::string> floorLayers, obstacleLayers;
  for (const auto& [names, set] :
       {std::pair{&options.floorLayers, &floorLayers}, std::pair{&options.obstacleLayers, &obstacleLayers}}) {
    for (const std::string& name : *names) {
      if (seen.count(UpperName(name)) == 0) {
        result.error = "layer " + name + " is not in the drawing (layers found: " + Join(result.layers) + ")";
        return result;
      }
      set->insert(UpperName(name));
    }
  }
  for (const std::string& name : floorLayers) {
    if (obstacleLayers.count(name) != 0) {
      result.error = "layer " + name + " is chosen both as floor and as obstacles: choose it once";
      return result;
    }
  }

  // The unit.
  std::optional<DrawingUnit> unit;
  if (!options.unit.empty()) {
    unit = UnitNamed(options.unit);
    if (!unit) {
      result.error = "unknown unit \"" + options.unit + "\" (the units are " + UnitNames() + ")";
      return result;
    }
  } else {
    unit = UnitOfCode(drawing.insunits);
    report.unitFromHeader = true;
    if (!unit) {
      const std::string advice =
          options.unitAdvice.empty() ? "give its unit with --unit (" + UnitNames() + ")" : options.unitAdvice;
      if (drawing.insunits < 0) {
        result.error = "the drawing does not say its unit (its header has no $INSUNITS): " + advice;
      } else if (drawing.insunits == 0) {
        result.error = "the drawing is unitless ($INSUNITS is 0): " + advice;
      } else {
        result.error = "the drawing's unit ($INSUNITS " + std::to_string(drawing.insunits) +
                       ") is not a length a floor plan is drawn in: " + advice;
      }
      return result;
    }
  }
  report.unit = std::string(unit->name);
  const double metres = unit->metres;
  if (!(options.unitsPerMetre > 0) || !std::isfinite(options.unitsPerMetre)) {
    result.error = "the world units per metre must be a number above 0";
    return result;
  }
  if (!(options.chordMillimetres > 0) || !(options.joinMillimetres >= 0)) {
    result.error = "the chord tolerance must be above 0 and the join tolerance at least 0";
    return result;
  }
  report.scale = metres * options.unitsPerMetre;
  const double toDrawing = 0.001 / metres;  // millimetres to drawing units

  // The outlines, placed and flattened, then sorted into floor and obstacles and joined.
  FlattenResult flat = Flatten(drawing, options.chordMillimetres * toDrawing, options.limits, cancel);
  CheckCancel(cancel);
  for (const auto& [key, count] : flat.counts) report.read.push_back({key, count});
  std::map<std::string, std::size_t> skipped(drawing.skipped.begin(), drawing.skipped.end());
  for (const auto& [kind, count] : flat.skipped) skipped[kind] += count;
  report.skipped.assign(skipped.begin(), skipped.end());
  if (!flat.ok) {
    result.error = flat.error;
    return result;
  }
  std::vector<PlanPath> floorPaths, obstaclePaths;
  for (PlanPath& path : flat.paths) {
    if (Listed(obstacleLayers, path.layer)) {
      obstaclePaths.push_back(std::move(path));
    } else if (floorLayers.empty() || Listed(floorLayers, path.layer)) {
      floorPaths.push_back(std::move(path));
    }
  }
  const double join = options.joinMillimetres * toDrawing;
  JoinResult floorJoined = JoinPaths(std::move(floorPaths), join, cancel);
  JoinResult obstacleJoined = JoinPaths(std::move(obstaclePaths), join, cancel);
  CheckCancel(cancel);

  // Open outlines: an error on chosen layers, passed over otherwise.
  auto openError = [&](const PlanPath& path) {
    const double gapMm = GapOf(path) / toDrawing;
    std::string advice = options.joinAdvice.empty()
                             ? std::string("join ends that far apart with --join-tolerance {mm} (millimetres)")
                             : options.joinAdvice;
    if (const std::size_t at = advice.find("{mm}"); at != std::string::npos) {
      advice.replace(at, 4, ToleranceAbove(gapMm));
    }
    return "the outline on layer " + path.layer + " is open (" + path.source + "): its ends are " +
           Gap(path, unit->name) + "; close it in the drawing, or " + advice;
  };
  if (!floorLayers.empty() && !floorJoined.open.empty()) {
    result.error = openError(floorJoined.open.front());
    return result;
  }
  report.closedOutlines = floorJoined.closed.size();
  report.openOutlines = floorJoined.open.size();
  report.obstacleOutlines = obstacleJoined.closed.size();
  report.openObstacleOutlines = obstacleJoined.open.size();
  if (floorJoined.closed.empty()) {
    std::vector<std::string> chosen;
    for (const std::string& l : options.floorLayers) chosen.push_back(l);
    result.error = std::string("no closed outline on the chosen layers") +
                   (chosen.empty() ? "" : " (" + Join(chosen) + ")") + " (layers found: " + Join(result.layers) + ")";
    if (!floorJoined.open.empty()) {
      const auto nearest = std::min_element(floorJoined.open.begin(), floorJoined.open.end(),
                                            [](const PlanPath& a, const PlanPath& b) { return GapOf(a) < GapOf(b); });
      result.error += "; " + openError(*nearest);
    }
    return result;
  }

  AreaResult area = BuildArea(floorJoined.closed, obstacleJoined.closed, cancel);
  CheckCancel(cancel);
  report.duplicates = area.duplicates;
  report.degenerate = area.degenerate;
  if (!area.ok) {
    result.error = area.error;
    return result;
  }
  report.areaSquareMetres = area.area * metres * metres;

  // World units: x = X * scale, z = -Y * scale, then centred.
  bool first = true;
  for (const AreaPolygon& p : area.polygons) {
    ++report.pieces;
    report.holes += p.holes.size();
    for (const PlanPoint& q : p.outer) {
      if (first) {
        report.drawingMin[0] = report.drawingMax[0] = q.x;
        report.drawingMin[1] = report.drawingMax[1] = q.y;
        first = false;
      }
      report.drawingMin[0] = std::min(report.drawingMin[0], q.x);
      report.drawingMin[1] = std::min(report.drawingMin[1], q.y);
      report.drawingMax[0] = std::max(report.drawingMax[0], q.x);
      report.drawingMax[1] = std::max(report.drawingMax[1], q.y);
    }
  }
  const double s = report.scale;
  if (options.centre) {
    report.shift[0] = -(report.drawingMin[0] + report.drawingMax[0]) / 2 * s;
    report.shift[1] = (report.drawingMin[1] + report.drawingMax[1]) / 2 * s;
  }
  auto toWorld = [&](const PlanPoint& q) { return PlanPoint{q.x * s + report.shift[0], -q.y * s + report.shift[1]}; };
  report.worldMin[0] = report.drawingMin[0] * s + report.shift[0];
  report.worldMax[0] = report.drawingMax[0] * s + report.shift[0];
  report.worldMin[1] = -report.drawingMax[1] * s + report.shift[1];
  report.worldMax[1] = -report.drawingMin[1] * s + report.shift[1];
  double extent = 0;
  for (double v : {report.worldMin[0], report.worldMax[0], report.worldMin[1], report.worldMax[1]}) {
    extent = std::max(extent, std::fabs(v));
  }
  if (!(extent < 1e30)) {
    result.error = "the plan is too large for the world's numbers at this scale (" + text::MessageNumber(extent) +
                   " world units): check the unit and the world units per metre";
    return result;
  }
  for (const AreaPolygon& p : area.polygons) {
    AreaPolygon w;
    w.outer.reserve(p.outer.size());
    for (const PlanPoint& q : p.outer) w.outer.push_back(toWorld(q));
    for (const auto& hole : p.holes) {
      std::vector<PlanPoint> h;
      h.reserve(hole.size());
      for (const PlanPoint& q : hole) h.push_back(toWorld(q));
      w.holes.push_back(std::move(h));
    }
    result.polygons.push_back(std::move(w));
  }

  AreaMesh mesh;
  std::string error;
  const bool triangulated = TriangulateArea(result.polygons, SnapGrid(extent), &mesh, &error, cancel);
  CheckCancel(cancel);
  if (!triangulated) {
    result.error = error;
    return result;
  }
  FloorMesh floor;
  floor.vertices.reserve(mesh.vertices.size());
  for (const PlanPoint& v : mesh.vertices) {
    floor.vertices.push_back({static_cast<float>(v.x), 0.0f, static_cast<float>(v.y)});
    report.extent = std::max({report.extent, std::fabs(floor.vertices.back().x), std::fabs(floor.vertices.back().z)});
  }
  // Counter-clockwise in (x, z) is clockwise seen from +y: each triangle is turned so that its normal points up.
  floor.triangles.reserve(mesh.triangles.size());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    floor.triangles.insert(floor.triangles.end(), {mesh.triangles[t], mesh.triangles[t + 2], mesh.triangles[t + 1]});
  }
  report.vertices = floor.vertices.size();
  report.triangles = floor.triangles.size() / 3;
  CheckCancel(cancel);
  result.floor = WriteFloorScene(floor, options.note);
  CheckCancel(cancel);
  result.ok = true;
  return result;
}

}  // namespace

namespace {

ImportResult Guarded(std::string_view bytes, const ImportOptions& options) {
  try {
    return Import(bytes, options);
  } catch (const Cancelled&) {
    ImportResult stopped;
    stopped.cancelled = true;
    stopped.error = std::string(kImportCancelled);
    return stopped;
  } catch (const std::bad_alloc&) {
    ImportResult failed;
    failed.error = "there is not enough memory to import this drawing";
    return failed;
  } catch (const std::exception& e) {
    ImportResult failed;
    failed.error = std::string("the import failed: ") + e.what();
    return failed;
  }
}

}  // namespace

ImportResult ImportDrawing(std::string_view bytes, const ImportOptions& options) {
  const std::uint64_t stray = StrayGeosInterrupts();
  ImportResult result = Guarded(bytes, options);
  // A GEOS step interrupted for another import's cancellation (see detail/Geos.h): the import is run again.
  if (!result.ok && !result.cancelled && StrayGeosInterrupts() != stray) result = Guarded(bytes, options);
  return result;
}

std::string ReportText(const ImportReport& r) {
  std::string t;
  t += std::string("drawing: ") + (r.binary ? "binary" : "ASCII") + " DXF" +
       (r.version.empty() ? "" : " " + r.version) + ", unit " + r.unit +
       (r.unitFromHeader ? " (from $INSUNITS)" : " (given)") + ", " + text::MessageNumber(r.scale) +
       " world units per drawing unit\n";
  t += "read:\n";
  std::string layer;
  for (const auto& [key, count] : r.read) {
    if (key.first != layer || t.back() == '\n') {
      if (t.back() != '\n') t += "\n";
      layer = key.first;
      t += "  layer " + layer + ":";
    } else {
      t += ",";
    }
    t += " " + key.second + " " + std::to_string(count);
  }
  if (t.back() != '\n') t += "\n";
  t += "skipped:";
  if (r.skipped.empty()) t += " nothing";
  for (std::size_t i = 0; i < r.skipped.size(); ++i) {
    t += (i == 0 ? " " : ", ") + r.skipped[i].first + " " + std::to_string(r.skipped[i].second);
  }
  t += "\n";
  t += "outlines: " + std::to_string(r.closedOutlines) + " closed floor outlines, " +
       std::to_string(r.obstacleOutlines) + " obstacles, " + std::to_string(r.openOutlines + r.openObstacleOutlines) +
       " open (not used), " + std::to_string(r.duplicates) + " drawn twice, " + std::to_string(r.degenerate) +
       " without area\n";
  t += "area: " + text::MessageNumber(r.areaSquareMetres) + " m2 in " + std::to_string(r.pieces) +
       (r.pieces == 1 ? " piece" : " pieces") + " with " + std::to_string(r.holes) +
       (r.holes == 1 ? " hole" : " holes") + "\n";
  t += "drawing extent: x " + text::MessageNumber(r.drawingMin[0]) + " to " + text::MessageNumber(r.drawingMax[0]) +
       ", y " + text::MessageNumber(r.drawingMin[1]) + " to " + text::MessageNumber(r.drawingMax[1]) + " " + r.unit +
       "\n";
  t += "world extent: " + text::MessageNumber(r.extent) + " (x " + text::MessageNumber(r.worldMin[0]) + " to " +
       text::MessageNumber(r.worldMax[0]) + ", z " + text::MessageNumber(r.worldMin[1]) + " to " +
       text::MessageNumber(r.worldMax[1]) +
       (r.shift[0] != 0 || r.shift[1] != 0 ? "; moved by " + Place(r.shift[0], r.shift[1]) + " to centre it"
                                           : std::string()) +
       ")\n";
  t += "floor: " + std::to_string(r.vertices) + " vertices, " + std::to_string(r.triangles) + " triangles\n";
  return t;
}

namespace {

bool Remesh(const std::vector<FloorEdge>& edges, FloorMesh* mesh, std::string* error) {
  std::vector<PlanPoint> ends;
  ends.reserve(edges.size() * 2);
  double extent = 0;
  for (const FloorEdge& e : edges) {
    ends.push_back({e.a.x, e.a.z});
    ends.push_back({e.b.x, e.b.z});
    extent = std::max({extent, std::fabs(double(e.a.x)), std::fabs(double(e.a.z)), std::fabs(double(e.b.x)),
                       std::fabs(double(e.b.z))});
  }
  std::vector<AreaPolygon> polygons;
  if (!AreaFromSegments(ends, &polygons, error)) return false;
  const double grid = SnapGrid(extent);
  AreaMesh area;
  if (!TriangulateArea(polygons, grid, &area, error)) return false;
  // Heights come from the outline point at the same place on the grid (0 where none is).
  auto key = [grid](double x, double z) {
    return std::pair<long long, long long>(std::llround(x / grid), std::llround(z / grid));
  };
  std::map<std::pair<long long, long long>, float> heights;
  for (const FloorEdge& e : edges) {
    heights.emplace(key(e.a.x, e.a.z), e.a.y);
    heights.emplace(key(e.b.x, e.b.z), e.b.y);
  }
  mesh->vertices.clear();
  mesh->triangles.clear();
  for (const PlanPoint& v : area.vertices) {
    auto found = heights.find(key(v.x, v.y));
    mesh->vertices.push_back(
        {static_cast<float>(v.x), found != heights.end() ? found->second : 0.0f, static_cast<float>(v.y)});
  }
  for (std::size_t t = 0; t + 2 < area.triangles.size(); t += 3) {
    mesh->triangles.insert(mesh->triangles.end(), {area.triangles[t], area.triangles[t + 2], area.triangles[t + 1]});
  }
  return true;
}

}  // namespace

bool MeshFromOutline(const std::vector<FloorEdge>& edges, FloorMesh* mesh, std::string* error) {
  try {
    return Remesh(edges, mesh, error);
  } catch (const std::bad_alloc&) {
    *error = "there is not enough memory to mesh this floor";
  } catch (const std::exception& e) {
    *error = std::string("meshing the floor failed: ") + e.what();
  }
  return false;
}

}  // namespace egressa::cad
