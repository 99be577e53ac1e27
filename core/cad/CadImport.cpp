/*
 * Turns the bytes of a DXF drawing into a flat floor mesh in world units, with a report, room
 * labels, exits and fills for a preview. One long pass settles the layers and the unit, flattens
 * the entities into paths, sorts the paths by role, builds the floor's area in drawing units, and
 * then converts and triangulates it. Lengths given in millimetres become drawing units once the
 * unit is settled, so the unit comes before all geometry. Failures come back as an error text in
 * the result, and exceptions are turned into such texts at the outer calls. A second entry meshes
 * an outline again from its edges.
 */
#include "cad/CadImport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <system_error>
#include <unordered_map>

#include "cad/DrawingText.h"
#include "cad/DxfReader.h"
#include "cad/LayerRoles.h"
#include "cad/Openings.h"
#include "cad/PlanPaths.h"
#include "cad/PointsInArea.h"
#include "cad/RoleArea.h"
#include "cad/UnitCheck.h"
#include "cad/UnitSamples.h"
#include "cad/detail/Cancel.h"
#include "cad/detail/Geos.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

// $INSUNITS codes run from 0 (unitless) to 24; those of kUnits are the lengths a plan is drawn in.
constexpr int kLastUnitCode = 24;
// The last column is metres per drawing unit. UnitNamed and UnitOfCode return the first match, so
// names and codes must stay unique; the order here is the order in which KnownUnits and UnitNames
// list them.
constexpr DrawingUnit kUnits[] = {
    {4, "mm", "millimetres", 0.001}, {5, "cm", "centimetres", 0.01},
    {14, "dm", "decimetres", 0.1},   {6, "m", "metres", 1.0},
    {7, "km", "kilometres", 1000.0}, {1, "in", "inches", 0.0254},
    {2, "ft", "feet", 0.3048},       {10, "yd", "yards", 0.9144},
    {3, "mi", "miles", 1609.344},    {21, "us-ft", "US survey feet", 1200.0 / 3937.0},
};

// An empty list reads as "none", so that messages such as "layers found: none" stay whole
// sentences.
std::string Join(const std::vector<std::string>& names) {
  std::string s;
  for (const std::string& n : names) s += (s.empty() ? "" : ", ") + text::Printable(n);
  return s.empty() ? std::string("none") : s;
}

std::string Place(double x, double y) { return "(" + text::MessageNumber(x) + ", " + text::MessageNumber(y) + ")"; }

// An open arc of 70 to 110 degrees with a radius of 0.55 to 1.4 m: a door's swing (the circle through its ends
// and its middle point).
bool DoorSwing(const PlanPath& path, double toDrawing) {
  // Three points are needed to fix a circle, and the path must come from an ARC entity: a polyline
  // that happens to bend like a door's swing stays what it is.
  if (path.closed || path.points.size() < 3 || path.source.rfind("ARC", 0) != 0) return false;
  const PlanPoint& a = path.points.front();
  const PlanPoint& b = path.points[path.points.size() / 2];
  const PlanPoint& c = path.points.back();
  // Four times the signed area of the triangle a, b, c. It is 0 when the three points lie on one
  // line and no circle passes through them; a nearly straight arc gets past this but has a huge
  // radius, which the reach test refuses.
  const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
  if (d == 0) return false;
  const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
  const double ux = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
  const double uy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
  const double radius = std::hypot(a.x - ux, a.y - uy);
  // `toDrawing` is drawing units per millimetre, so dividing by it gives millimetres: in a drawing
  // in metres it is 0.001, and a radius of 0.9 becomes 900.
  const double millimetres = radius / toDrawing;
  // Written as a negation so that a radius that is not a number is refused as well.
  if (!(millimetres >= 550 && millimetres <= 1400)) return false;
  const double chord = std::hypot(a.x - c.x, a.y - c.y);
  // A chord is 2 r sin(sweep / 2). A quarter arc of radius 900 has a chord of about 1272.8, the
  // ratio is 0.7071, the arcsine 45 degrees and the sweep 90. The min keeps rounding from pushing
  // the ratio above 1, where asin has no value.
  const double sweep = 2 * std::asin(std::min(1.0, chord / (2 * radius))) * 180 / 3.14159265358979323846;
  return sweep >= 70 && sweep <= 110;
}

// One rectangle on its own: a closed path of four corners at right angles, or four lines end to end around one.
bool LoneRectangle(const std::vector<const PlanPath*>& paths, double join) {
  // Both forms are brought to one list of corners, which is then tested for four right angles. Any
  // other number of paths is refused; the caller stops collecting at five, which is enough to fail
  // here.
  std::vector<PlanPoint> corners;
  if (paths.size() == 1 && paths[0]->closed) {
    corners = paths[0]->points;
  } else if (paths.size() == 4) {
    for (const PlanPath* p : paths) {
      if (p->closed || p->points.size() != 2) return false;
    }
    // Chain the four lines by their ends.
    std::vector<bool> used(4, false);
    // The first line gives two corners and each of the two steps adds the far end of the line that
    // meets the last one, which makes four. The lines may come in any order and be drawn in either
    // direction.
    used[0] = true;
    corners = {paths[0]->points[0], paths[0]->points[1]};
    for (int step = 0; step < 2; ++step) {
      bool found = false;
      for (std::size_t k = 0; k < 4 && !found; ++k) {
        if (used[k]) continue;
        for (int side = 0; side < 2 && !found; ++side) {
          const PlanPoint& a = paths[k]->points[side];
          if (std::hypot(a.x - corners.back().x, a.y - corners.back().y) <= join) {
            corners.push_back(paths[k]->points[1 - side]);
            used[k] = true;
            found = true;
          }
        }
      }
      // No unused line starts within `join` of the chain's end, so the four lines do not go round
      // one outline.
      if (!found) return false;
    }
    // The line left over closes the chain.
    const PlanPath* last = paths[std::find(used.begin(), used.end(), false) - used.begin()];
    // The fourth line adds no corner, but both its ends must meet the chain's ends, in either
    // direction; without this test three sides and a stray line would pass as a rectangle.
    auto near = [join](const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y) <= join; };
    if (!(near(last->points[0], corners.back()) && near(last->points[1], corners.front())) &&
        !(near(last->points[1], corners.back()) && near(last->points[0], corners.front()))) {
      return false;
    }
  } else {
    return false;
  }
  // A closed path may repeat its first point at the end; the fifth corner is then the first one
  // again and is dropped.
  if (corners.size() == 5 && std::hypot(corners[4].x - corners[0].x, corners[4].y - corners[0].y) <= join) {
    corners.pop_back();
  }
  if (corners.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    const PlanPoint& a = corners[(i + 3) % 4];
    const PlanPoint& b = corners[i];
    const PlanPoint& c = corners[(i + 1) % 4];
    const double ux = a.x - b.x, uy = a.y - b.y, vx = c.x - b.x, vy = c.y - b.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    // The dot product over both lengths is the cosine of the angle, so 1e-3 allows about 0.06
    // degrees off a right angle at any size of rectangle. A side without length has no direction
    // and is refused.
    if (!(lu > 0 && lv > 0) || std::fabs(ux * vx + uy * vy) > 1e-3 * lu * lv) return false;
  }
  return true;
}

// A join tolerance in millimetres, rounded up to a round figure above `gap` drawing units.
std::string ToleranceAbove(double gapMillimetres) {
  // The power of ten at or below the gap: 23.4 gives 10. The floor of 1e-3 keeps the logarithm
  // defined for a gap of 0.
  double step = std::pow(10.0, std::floor(std::log10(std::max(gapMillimetres, 1e-3))));
  // Rounds up to a whole number of steps: 23.4 gives 30. The factor 1.0001 lifts a gap that is
  // itself round, so 30 gives 40: a tolerance equal to the gap could miss it by a rounding error.
  double value = std::ceil(gapMillimetres / step * 1.0001) * step;
  // Reached by a gap of 0, which rounds to 0 and becomes 0.001.
  if (value <= gapMillimetres) value += step;
  return text::MessageNumber(value);
}

}  // namespace

// The match is exact, with case: "mm" is found and "MM" is not.
std::optional<DrawingUnit> UnitNamed(std::string_view name) {
  for (const DrawingUnit& u : kUnits) {
    if (u.name == name) return u;
  }
  return std::nullopt;
}

// Takes either a unit's name or a number followed by one. Spaces and tabs are dropped first, so
// "10 m" and "10m" are the same unit; the text without them becomes the name that the report
// shows.
std::optional<GivenUnit> UnitGiven(std::string_view text) {
  std::string compact;
  for (char c : text) {
    if (c != ' ' && c != '\t') compact += c;
  }
  // A bare name is tried first, because the split below needs a number in front and would refuse
  // it.
  if (const std::optional<DrawingUnit> named = UnitNamed(compact)) {
    return GivenUnit{compact, std::string(named->words), named->metres};
  }
  // A number, then a unit's name.
  std::size_t split = 0;
  // Takes every leading character that can belong to a number: "2.54cm" splits after four
  // characters into 2.54 and "cm", which makes 0.0254 metres per unit. Whether those characters
  // form a number is left to PositiveNumber.
  while (split < compact.size() &&
         ((compact[split] >= '0' && compact[split] <= '9') || compact[split] == '.' || compact[split] == 'e' ||
          compact[split] == 'E' || compact[split] == '+' || compact[split] == '-')) {
    ++split;
  }
  // "1e1m" reads its exponent; a name that starts with "e" follows no number.
  const std::optional<double> count = PositiveNumber(std::string_view(compact).substr(0, split));
  const std::optional<DrawingUnit> per = UnitNamed(std::string_view(compact).substr(split));
  // Two valid parts can still give a product that overflows to infinity or underflows to 0. Later
  // code divides by the metres per unit, so both are refused here.
  if (!count || !per || !std::isfinite(*count * per->metres) || !(*count * per->metres > 0)) return std::nullopt;
  return GivenUnit{compact, "units of " + text::MessageNumber(*count) + " " + std::string(per->name),
                   *count * per->metres};
}

// A code outside the table gives nothing, even if it is a valid $INSUNITS code; Import then words
// its error by the kind of code.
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

// The whole text must be the number: "12x" stops at the x and is refused, and so are leading
// spaces and a leading plus, which from_chars does not take. The finite test is needed because
// from_chars reads "inf" and "nan". The reading does not depend on the locale.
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
  // Eight times the spacing of 32-bit floats at this extent, at most. Vertices are stored as
  // floats in the end, and a grid at least this coarse keeps neighbouring grid places apart there.
  const double step = 8.0 * std::fabs(extent) * std::pow(2.0, -23);
  // The least power of ten from 0.001 up that is not below the step: an extent of 1000 has a step
  // of about 0.00095 and keeps 0.001, while 5000 has about 0.0048 and gets 0.01.
  double grid = 0.001;
  while (grid < step) grid *= 10;
  return grid;
}

namespace {

// Each early return leaves `ok` false with an error set, and what was learnt so far, such as the
// layers and the counts, stays in the result for the caller. `ok` is set in one place, after the
// last step. Cancellation leaves as an exception that Guarded catches, so the flag is checked
// after each long step, before that step's result is judged.
ImportResult Import(std::string_view bytes, const ImportOptions& options) {
  ImportResult result;
  ImportReport& report = result.report;

  const std::atomic<bool>* cancel = options.cancel;
  const DxfDrawing drawing = ReadDxf(bytes, cancel);
  CheckCancel(cancel);
  if (!drawing.ok) {
    // A drawing refused for a limit may be perfectly readable, so its error stands alone, without
    // the words "not a readable DXF drawing".
    result.error = drawing.limited ? drawing.error : "not a readable DXF drawing: " + drawing.error;
    return result;
  }
  report.binary = drawing.binary;
  report.version = drawing.version;
  // What the header says is kept apart from the unit in use, and before the options are looked at,
  // so a caller can show it even when it gives another unit itself.
  if (const std::optional<DrawingUnit> own = UnitOfCode(drawing.insunits)) result.drawingUnit = std::string(own->name);

  // The layers found: the table's, then those used by entities and not listed.
  std::set<std::string> seen;
  // Names that differ in case alone are one layer, and the first spelling met is the one listed.
  // Lookups below therefore fold names with UpperName, while messages show the listed spelling.
  auto addLayer = [&](const std::string& name) {
    if (seen.insert(UpperName(name)).second) result.layers.push_back(name);
  };
  for (const std::string& name : drawing.layerTable) addLayer(name);
  for (const DxfEntity& e : drawing.entities) addLayer(e.layer);
  // Entities inside blocks count here whether or not the block is placed, so a role may be given
  // to a layer that is used in a block alone.
  for (const auto& [key, block] : drawing.blocks) {
    for (const DxfEntity& e : block.entities) addLayer(e.layer);
  }

  // The layers given for each role.
  const std::pair<const std::vector<std::string>*, LayerRole> given[] = {
      {&options.floorLayers, LayerRole::kFloor},
      {&options.wallLayers, LayerRole::kWalls},
      {&options.obstacleLayers, LayerRole::kObstacles},
      {&options.doorLayers, LayerRole::kDoors},
  };
  std::map<std::string, LayerRole> chosen;  // by folded name
  bool anyGiven = false;
  for (const auto& [names, role] : given) {
    for (const std::string& name : *names) {
      anyGiven = true;
      if (seen.count(UpperName(name)) == 0) {
        result.error =
            "layer " + text::Printable(name) + " is not in the drawing (layers found: " + Join(result.layers) + ")";
        return result;
      }
      // Naming a layer twice for the same role does no harm: emplace keeps the first entry and the
      // roles agree. Two different roles are an error, since the lists are read in a fixed order
      // and the first would win silently.
      const auto [at, fresh] = chosen.emplace(UpperName(name), role);
      if (!fresh && at->second != role) {
        result.error = "layer " + text::Printable(name) + " is chosen both as " + std::string(RoleName(at->second)) +
                       " and as " + std::string(RoleName(role)) + ": choose it once";
        return result;
      }
    }
  }
  // The exit layers: their lines are exits, whatever their names suggest, and take no other role.
  std::set<std::string> exitKeys;
  // Checked after the roles, because the clash test needs `chosen` complete. Exit layers do not
  // set `anyGiven`: with nothing but exits chosen, the other layers still get their roles from
  // their names.
  for (const std::string& name : options.exitLayers) {
    if (seen.count(UpperName(name)) == 0) {
      result.error = "layer " + name + " is not in the drawing (layers found: " + Join(result.layers) + ")";
      return result;
    }
    if (const auto at = chosen.find(UpperName(name)); at != chosen.end()) {
      result.error =
          "layer " + name + " is chosen both as " + std::string(RoleName(at->second)) + " and as exits: choose it once";
      return result;
    }
    exitKeys.insert(UpperName(name));
  }

  // The unit: as given, else the header's, weighed against the drawing's sizes.
  std::optional<GivenUnit> unit;
  // A unit given in the options wins over the header's. With neither, `unit` stays empty for now,
  // so that the drawing can still be measured and the error can name a probable unit.
  if (!options.unit.empty()) {
    unit = UnitGiven(options.unit);
    if (!unit) {
      result.error = "unknown unit \"" + options.unit + "\" (the units are " + UnitNames() +
                     ", or a length such as 10m or 2.54cm)";
      return result;
    }
  } else if (const std::optional<DrawingUnit> own = UnitOfCode(drawing.insunits)) {
    unit = GivenUnit{std::string(own->name), std::string(own->words), own->metres};
    report.unitFromHeader = true;
  }
  // The comparisons are negated so that a value that is not a number fails them too.
  if (!(options.unitsPerMetre > 0) || !std::isfinite(options.unitsPerMetre)) {
    result.error = "the world units per metre must be a number above 0";
    return result;
  }
  if (!(options.chordMillimetres > 0) || !(options.joinMillimetres >= 0)) {
    result.error = "the chord tolerance must be above 0 and the join tolerance at least 0";
    return result;
  }
  if (!(options.wallThicknessMillimetres > 0) || !(options.doorWidthMillimetres > 0)) {
    result.error = "the wall thickness and the door width must be above 0";
    return result;
  }
  // Layers that are off or frozen, and Defpoints, are not read, unless a role is given to them.
  FlattenLimits limits = options.limits;
  for (const std::string& name : result.layers) {
    const std::string key = UpperName(name);
    // A layer with a role, exits included, gets into neither list and is read even when it is off
    // or frozen.
    if (chosen.count(key) != 0 || exitKeys.count(key) != 0) continue;
    const auto state = drawing.layerStates.find(key);
    if (key == "DEFPOINTS" || (state != drawing.layerStates.end() && state->second.off)) limits.offLayers.insert(key);
    if (state != drawing.layerStates.end() && state->second.frozen) limits.frozenLayers.insert(key);
  }
  // The chord tolerance is in millimetres and Flatten wants drawing units: 5 mm in a drawing in
  // centimetres is 5 * 0.001 / 0.01 = 0.5. It depends on the unit, so a change of unit means
  // flattening again.
  auto flatten = [&](double metresPerUnit) {
    FlattenResult made = Flatten(drawing, options.chordMillimetres * 0.001 / metresPerUnit, limits, cancel);
    CheckCancel(cancel);
    return made;
  };
  // Without a unit the drawing is read as if in metres, just to gather sizes: the branch for a
  // missing unit below returns. Past the test of flat.ok further down, `unit` is therefore set.
  FlattenResult flat = flatten(unit ? unit->metres : 1.0);
  if (flat.ok) {
    const UnitEvidence samples =
        GatherUnitSamples(drawing, flat.paths, [](const std::string& layer) { return SuggestRole(layer); });
    const UnitVerdict verdict = CheckUnit(samples, unit ? std::optional<double>(unit->metres) : std::nullopt);
    std::string likely;
    if (verdict.likely) {
      likely = options.likelyUnitAdvice;
      // Puts the probable unit into the caller's advice, replacing the first {words} and the first
      // {unit}. Advice without these marks is used as it is.
      for (const auto& [name, value] : {std::pair<std::string, std::string>{"{words}", verdict.likely->words},
                                        std::pair<std::string, std::string>{"{unit}", verdict.likely->name}}) {
        if (const std::size_t at = likely.find(name); at != std::string::npos) likely.replace(at, name.size(), value);
      }
    }
    if (!unit) {
      std::string advice =
          options.unitAdvice.empty() ? "give its unit with --unit (" + UnitNames() + ")" : options.unitAdvice;
      // The evidence is added to the error, but the probable unit is not used: with no unit stated
      // at all, the choice is left to the user.
      if (verdict.likely) advice += "; " + verdict.evidence + ": probably " + likely;
      // The cases go from no code, over a code outside 0 to 24 and the code 0, to a valid code
      // that kUnits lacks. The order matters: the last message would be wrong for 0 or for 25.
      if (drawing.insunitsGiven.empty()) {
        result.error = "the drawing does not say its unit (its header has no $INSUNITS): " + advice;
      } else if (drawing.insunits < 0 || drawing.insunits > kLastUnitCode) {
        result.error = "the drawing's header gives $INSUNITS " + text::Printable(drawing.insunitsGiven) +
                       ", which is no unit code (the codes are whole numbers from 0 to 24, such as 4 for "
                       "millimetres, 5 for centimetres and 6 for metres): " +
                       advice;
      } else if (drawing.insunits == 0) {
        result.error = "the drawing is unitless ($INSUNITS is 0): " + advice;
      } else {
        result.error = "the drawing's unit ($INSUNITS " + std::to_string(drawing.insunits) +
                       ") is not a length a floor plan is drawn in: " + advice;
      }
      return result;
    }
    const std::string says =
        std::string(report.unitFromHeader ? "the drawing says " : "the unit given is ") + unit->name;
    // Only a header's unit is overruled by the drawing's sizes, since headers are often left at a
    // default. A unit the user gave is kept, with a warning from the branch below, even when the
    // sizes contradict it.
    if (verdict.fit == UnitFit::kContradicted && verdict.likely && report.unitFromHeader) {
      result.warnings.push_back(
          says + ", but " + verdict.evidence + ": it is read in " + verdict.likely->words + "; if that is wrong, " +
          (options.unitAdvice.empty() ? std::string("give its unit with --unit") : options.unitAdvice));
      unit = GivenUnit{verdict.likely->name, verdict.likely->words, verdict.likely->metres};
      report.unitFromHeader = false;
      report.unitFromSizes = true;
      flat = FlattenResult();  // its memory given back before the drawing is flattened again
      flat = flatten(unit->metres);
    } else if ((verdict.fit == UnitFit::kContradicted || verdict.fit == UnitFit::kDoubtful) && verdict.likely) {
      result.warnings.push_back(says + ", but " + verdict.evidence + ": probably " + likely);
    }
  }
  const double metres = unit ? unit->metres : 1.0;
  report.unit = unit ? unit->name : std::string("m");
  // World units per drawing unit: a drawing in millimetres with 100 world units to the metre has
  // 0.001 * 100 = 0.1.
  report.scale = metres * options.unitsPerMetre;
  const double toDrawing = 0.001 / metres;  // millimetres to drawing units

  // The report is filled before flat.ok is tested, so a drawing that could not be flattened still
  // tells what was read, hidden and skipped.
  for (const auto& [key, count] : flat.counts) report.read.push_back({key, count});
  for (const auto& [layer, count] : flat.hidden) {
    const std::string key = UpperName(layer);
    report.hidden.push_back({layer,
                             std::string(limits.frozenLayers.count(key) != 0 ? "frozen"
                                         : key == "DEFPOINTS"                ? "never plotted"
                                                                             : "off"),
                             count});
  }
  // What the reader skipped and what the flattening skipped are added up by kind; the map also
  // puts the kinds in order.
  std::map<std::string, std::size_t> skipped(drawing.skipped.begin(), drawing.skipped.end());
  for (const auto& [kind, count] : flat.skipped) skipped[kind] += count;
  report.skipped.assign(skipped.begin(), skipped.end());
  if (!flat.ok) {
    result.error = flat.error;
    return result;
  }

  // Each layer's role: as given, or as its name suggests. The layers' names as typed in any case, once per layer.
  std::unordered_map<std::string, std::string> keys;
  // Remembers the folded name of each spelling, as paths far outnumber layers. The returned
  // reference stays good when more names are added, since an unordered_map does not move its
  // elements; the loops below rely on that.
  auto keyOf = [&keys](const std::string& layer) -> const std::string& {
    auto found = keys.find(layer);
    if (found == keys.end()) found = keys.emplace(layer, UpperName(layer)).first;
    return found->second;
  };
  std::set<std::string> withContent;
  // Layers that hold a lone rectangle while others hold more: a sheet's frame or a helper line, not a plan.
  std::map<std::string, std::vector<const PlanPath*>> byLayer;
  // The lists hold pointers into flat.paths, so they may be used only until the paths are moved
  // out into their roles below.
  for (const PlanPath& path : flat.paths) {
    const std::string& key = keyOf(path.layer);
    withContent.insert(key);
    std::vector<const PlanPath*>& held = byLayer[key];
    if (held.size() < 5) held.push_back(&path);  // enough to tell a rectangle from more
  }
  std::set<std::string> loneRectangles;
  // With content on a single layer, a rectangle is the plan itself and not a frame around one, so
  // the test is skipped.
  if (byLayer.size() > 1) {
    for (const auto& [key, paths] : byLayer) {
      if (LoneRectangle(paths, options.joinMillimetres * 0.001 / (unit ? unit->metres : 1.0))) {
        loneRectangles.insert(key);
      }
    }
  }
  std::map<std::string, LayerRole> roles;
  bool floorNamed = false, wallsNamed = false;
  // Whether some layer is named as floor or walls must be known before the first role is given,
  // because unnamed layers become floor only when there is none. A layer without content does not
  // count: an empty layer named for walls must not turn the real plan's layers off.
  if (!anyGiven) {
    for (const std::string& layer : result.layers) {
      const std::optional<RoleSuggestion> s = SuggestRole(layer);
      if (!s || withContent.count(UpperName(layer)) == 0) continue;
      floorNamed = floorNamed || s->role == LayerRole::kFloor;
      wallsNamed = wallsNamed || s->role == LayerRole::kWalls;
    }
  }
  for (const std::string& layer : result.layers) {
    const std::string key = UpperName(layer);
    LayerRole role = LayerRole::kIgnored;
    // Exit layers are ignored as far as the floor goes and stay out of the report's roles; their
    // paths are taken aside when the paths are sorted.
    if (exitKeys.count(key) != 0) {
      roles[key] = role;
      continue;
    }
    // Once any layer is chosen, names suggest nothing more and the layers not chosen are ignored.
    // If the choice covers obstacles or doors alone, nothing would give the floor, so the
    // remaining layers are read as floor.
    if (anyGiven) {
      const auto found = chosen.find(key);
      if (found != chosen.end()) {
        role = found->second;
      } else if (options.floorLayers.empty() && options.wallLayers.empty()) {
        role = LayerRole::kFloor;
      }
    } else if (const std::optional<RoleSuggestion> s = SuggestRole(layer)) {
      role = s->role;
    } else if (loneRectangles.count(key) != 0) {
      // The role stays ignored. This comes before the default to floor, which would otherwise take
      // a sheet's frame for the outline of the plan.
      report.helpers.push_back(layer);
    } else if (!floorNamed && !wallsNamed) {
      role = LayerRole::kFloor;
    }
    roles[key] = role;
    if (withContent.count(key) != 0) report.roles.emplace_back(layer, std::string(RoleName(role)));
  }
  report.rolesSuggested = !anyGiven;

  // A solid fill on a layer read as floor without being chosen is wall fill (poché), unless the floor layers hold
  // nothing else; whatever a door block places is a door.
  auto doorBlock = [](const std::string& chain) {
    // `chain` names nested blocks, joined by " > ". In "A > DOOR" the first name ends at 1 and the
    // next starts at 1 + 3 = 4. One name that suggests doors is enough, at whatever depth it
    // stands.
    for (std::size_t from = 0; from < chain.size();) {
      std::size_t to = chain.find(" > ", from);
      if (to == std::string::npos) to = chain.size();
      const std::optional<RoleSuggestion> s = SuggestRole(chain.substr(from, to - from));
      if (s && s->role == LayerRole::kDoors) return true;
      from = to + 3;
    }
    return false;
  };
  bool floorBesidesFills = false;
  for (const PlanPath& path : flat.paths) {
    // This needs all paths before the first is sorted, as it decides whether solid fills are wall
    // fill or the only floor there is.
    floorBesidesFills = floorBesidesFills || (roles[keyOf(path.layer)] == LayerRole::kFloor && !path.solid);
  }
  // Ignored layers that hold closed outlines of their own (not placed by blocks): the rooms a floor made from walls
  // may leave out, named when it is small. In the order of the layer table, spelt as the drawing spells them.
  std::set<std::string> outlinedIgnored;
  for (const PlanPath& path : flat.paths) {
    if (path.closed && path.block.empty() && roles[keyOf(path.layer)] == LayerRole::kIgnored) {
      outlinedIgnored.insert(keyOf(path.layer));
    }
  }
  RolePaths byRole;
  std::vector<PlanPath> exitLines;
  for (PlanPath& path : flat.paths) {
    // The key lives in the map of names, not in the path, so it stays valid after the path is
    // moved from.
    const std::string& key = keyOf(path.layer);
    if (exitKeys.count(key) != 0) {
      exitLines.push_back(std::move(path));
      continue;
    }
    LayerRole role = roles[key];
    // A layer chosen by the user keeps its fills. Otherwise the fill is counted for the report and
    // dropped; used as floor, it would make the walls walkable.
    if (role == LayerRole::kFloor && path.solid && chosen.count(key) == 0 && floorBesidesFills) {
      ++report.solidFills;
      continue;
    }
    // The block outweighs the layer here, for walls and floor alone: a path on an obstacle or
    // ignored layer keeps that role even inside a door's block.
    if (!path.block.empty() && (role == LayerRole::kWalls || role == LayerRole::kFloor) && doorBlock(path.block)) {
      role = LayerRole::kDoors;
    }
    // A quarter arc of a door's reach on a wall layer is a door's swing, not a wall.
    if (role == LayerRole::kWalls && DoorSwing(path, toDrawing)) role = LayerRole::kDoors;
    RolePath rolePath;
    // The path is moved first, so the hatch mark and the width are read from its new place; `path`
    // has nothing to rely on any more.
    rolePath.path = std::move(path);
    rolePath.hatch = rolePath.path.source.rfind("HATCH", 0) == 0;
    rolePath.width = rolePath.path.width;
    switch (role) {
      case LayerRole::kFloor:
        byRole.floor.push_back(std::move(rolePath));
        break;
      case LayerRole::kWalls:
        byRole.walls.push_back(std::move(rolePath));
        break;
      case LayerRole::kObstacles:
        byRole.obstacles.push_back(std::move(rolePath));
        break;
      case LayerRole::kDoors:
        byRole.doors.push_back(std::move(rolePath));
        break;
      case LayerRole::kIgnored:
        break;
    }
  }
  std::vector<PlanPath>().swap(flat.paths);  // moved from: its memory is given back
  // All lengths from here to the openings are in drawing units, as the paths are.
  RoleAreaOptions geometry;
  geometry.join = options.joinMillimetres * toDrawing;
  geometry.wallThickness = options.wallThicknessMillimetres * toDrawing;
  geometry.doorWidth = options.doorWidthMillimetres * toDrawing;
  geometry.leastPassage = kLeastPassageMillimetres * toDrawing;
  // A fill needs the walls and obstacles whole, so it has no bound; shapes alone are kept up to
  // kMostShapePoints, and without either none are asked for.
  geometry.shapePoints = options.fill ? std::numeric_limits<std::size_t>::max() : options.shapes ? kMostShapePoints : 0;
  const bool floorGiven = !byRole.floor.empty(), wallsGiven = !byRole.walls.empty();
  {
    // The floor file's grid (SnapGrid) at the extent the floor will have, in drawing units.
    double low[2] = {0, 0}, high[2] = {0, 0};
    bool any = false;
    for (const auto* role : {&byRole.floor, &byRole.walls}) {
      for (const RolePath& p : *role) {
        // Floor and walls alone count, because the floor is made from them. The first point sets
        // both ends of the range: starting from 0 would stretch it to the origin for a plan drawn
        // far away.
        for (const PlanPoint& q : p.path.points) {
          if (!any) {
            low[0] = high[0] = q.x;
            low[1] = high[1] = q.y;
            any = true;
          }
          low[0] = std::min(low[0], q.x);
          low[1] = std::min(low[1], q.y);
          high[0] = std::max(high[0], q.x);
          high[1] = std::max(high[1], q.y);
        }
      }
    }
    // Centring puts the middle at 0, so the largest coordinate will be half the longer side;
    // without it, the distance from the origin counts.
    const double reach = options.centre
                             ? std::max(high[0] - low[0], high[1] - low[1]) / 2
                             : std::max({std::fabs(low[0]), std::fabs(low[1]), std::fabs(high[0]), std::fabs(high[1])});
    // SnapGrid works in world units, so the reach is scaled there and the grid scaled back. A
    // centred plan 40000 mm long at a scale of 0.001 reaches 20 world units, gets the grid 0.001,
    // and so a precision of 1 mm.
    geometry.precision = SnapGrid(reach * report.scale) / report.scale;
  }
  geometry.cancel = cancel;
  RoleAreaResult area = BuildRoleArea(byRole, geometry);
  CheckCancel(cancel);
  // Copied before area.ok is tested, so that a failed import still reports how many outlines were
  // closed, open or drawn twice.
  report.closedOutlines = area.closedFloor;
  report.openOutlines = area.openFloor.count;
  report.obstacleOutlines = area.closedObstacles;
  report.openObstacleOutlines = area.openObstacles.count;
  report.duplicates = area.duplicates;
  report.degenerate = area.degenerate;
  report.floorFromWalls = area.fromWalls;

  // Ends far apart: how far, and the tolerance that would join them, when joining them would close an outline.
  auto openAdvice = [&](const OpenPieces& open) -> std::string {
    // A negative gap means that there is none to name, and ends more than a metre apart are too
    // far for a join tolerance to be sensible advice.
    if (open.nearestGap < 0 || open.nearestGap / toDrawing > 1000) return {};
    std::string advice = options.joinAdvice.empty()
                             ? std::string("join ends that far apart with --join-tolerance {mm} (millimetres)")
                             : options.joinAdvice;
    if (const std::size_t at = advice.find("{mm}"); at != std::string::npos) {
      // The advice is in millimetres, as the option is, while the message below gives the gap
      // itself in the drawing's unit, as the user will measure it there.
      advice.replace(at, 4, ToleranceAbove(open.nearestGap / toDrawing));
    }
    return "the outline on layer " + text::Printable(open.gapLayer) + " is open (" + open.gapSource +
           "): its ends are " + text::MessageNumber(open.nearestGap) + " " + report.unit + " apart at " +
           Place(open.gapX, open.gapY) + "; close it in the drawing, or " + advice;
  };
  if (!area.ok) {
    std::vector<std::string> roleLayers;
    for (const auto& [layer, role] : report.roles) roleLayers.push_back(layer);
    const std::vector<std::string> chosenFloor(options.floorLayers.begin(), options.floorLayers.end());
    const std::string noOutline = std::string("no closed outline on the chosen layers") +
                                  (chosenFloor.empty() ? "" : " (" + Join(chosenFloor) + ")") +
                                  " (layers found: " + Join(result.layers) + ")";
    // Three kinds of failure: no path took the role of floor or walls, so the choice of layers is
    // the matter; paths were there but closed no region; or the geometry failed and has its own
    // message.
    if (!floorGiven && !wallsGiven) {
      result.error = !chosenFloor.empty()
                         ? noOutline
                         : "no layer gives the floor" +
                               std::string(report.rolesSuggested ? " (none is named as floor or walls)" : "") +
                               ": choose the layers of the floor (--floor-layers) or of the walls (--wall-layers) "
                               "among " +
                               Join(roleLayers);
    } else if (area.noRegion) {
      // An outline that joining would close is the mend to name; on layers chosen, it is the whole message.
      const std::string advice = openAdvice(area.openFloor);
      result.error = advice.empty() ? noOutline : chosenFloor.empty() ? noOutline + "; " + advice : advice;
    } else {
      result.error = area.error;
    }
    return result;
  }
  // An area takes the unit twice: 50,000,000 square millimetres times 0.001 * 0.001 is 50 m2.
  report.areaSquareMetres = area.area * metres * metres;

  // What may make the floor not the one meant.
  if (!area.faults.empty()) {
    std::size_t repaired = 0;
    for (const OutlineFault& f : area.faults) repaired += f.repaired ? 1 : 0;
    std::string w = std::to_string(area.faults.size()) + (area.faults.size() == 1 ? " outline" : " outlines") +
                    " could not be used as drawn (" + std::to_string(repaired) + " mended, " +
                    std::to_string(area.faults.size() - repaired) + " left out): ";
    // At most three faults are spelt out and the rest counted, so five faults give three places
    // and "and 2 more".
    const std::size_t shown = std::min<std::size_t>(area.faults.size(), 3);
    for (std::size_t i = 0; i < shown; ++i) {
      const OutlineFault& f = area.faults[i];
      w += (i == 0 ? "" : "; ") + std::string("the outline on layer ") + text::Printable(f.layer) + " (" +
           text::Printable(f.source) + ") " + f.what + " at " + Place(f.x, f.y) + " " + report.unit + ": " +
           (f.repaired ? "mended" : "left out");
    }
    if (area.faults.size() > shown) w += "; and " + std::to_string(area.faults.size() - shown) + " more";
    result.warnings.push_back(w + "; redraw them as loops that do not cross themselves to use them as drawn");
  }
  // The gain is the area that closing openings up to twice the door width would add, so the advice
  // names that doubled width. The floor itself is left as it is.
  if (area.widerDoorGain > 0) {
    result.warnings.push_back(
        "openings in the walls wider than the door width (" + text::MessageNumber(options.doorWidthMillimetres) +
        " mm) leave part of the plan outside the floor: closing openings up to " +
        text::MessageNumber(2 * options.doorWidthMillimetres) + " mm would add " +
        text::MessageNumber(area.widerDoorGain * metres * metres) +
        " m2 to it; if they are doorways (an entrance, a corridor's end), " +
        (options.doorWidthAdvice.empty() ? "give --door-width " + text::MessageNumber(2 * options.doorWidthMillimetres)
                                         : options.doorWidthAdvice));
  }
  // A frame taken for the floor's outline shows as a lone rectangle around walls.
  const bool anyWalls = std::any_of(report.roles.begin(), report.roles.end(),
                                    [](const auto& r) { return r.second == RoleName(LayerRole::kWalls); });
  for (const auto& [layer, role] : report.roles) {
    // The warning needs walls beside the rectangle: where no layer is read as walls, a lone
    // rectangle may well be the floor.
    if (!anyWalls || role != RoleName(LayerRole::kFloor) || loneRectangles.count(UpperName(layer)) == 0) continue;
    result.warnings.push_back("layer " + text::Printable(layer) +
                              " holds only a rectangle, which shapes the floor's outline: if it is a frame or a "
                              "helper line, leave it out of the floor's layers");
  }
  // The floor filling less than 35 % of what its outlines or walls span hints at wrong roles; it
  // is a warning and not an error. The test of `enclosed` also guards the division in the message.
  if (area.enclosed > 0 && area.area < 0.35 * area.enclosed) {
    // The ignored layers with closed outlines are the likely floor layers (rooms on a layer each).
    std::vector<std::string> likelyFloor;
    std::size_t more = 0;
    for (const std::string& layer : result.layers) {
      if (outlinedIgnored.count(UpperName(layer)) == 0) continue;
      // Up to eight layers are named and the others counted, to keep the warning readable.
      if (likelyFloor.size() < 8) {
        likelyFloor.push_back(text::Printable(layer));
      } else {
        ++more;
      }
    }
    if (more > 0) likelyFloor.push_back("and " + std::to_string(more) + " more");
    const std::string floorAdvice = likelyFloor.empty()
                                        ? std::string("choose the layers of the floor")
                                        : "choose the layers of the floor (of those left out, " + Join(likelyFloor) +
                                              (likelyFloor.size() == 1 ? " holds" : " hold") + " closed outlines)";
    result.warnings.push_back(
        "the floor is " + text::MessageNumber(100 * area.area / area.enclosed) + " % of the area its " +
        (area.fromWalls ? "walls span" : "outlines enclose") + " (" +
        text::MessageNumber(area.enclosed * metres * metres) + " m2): " +
        (area.fromWalls
             ? "the walls enclose little of it; " + floorAdvice +
                   ", or give a larger door width if the walls' openings are doorways"
             : std::string("check the layers' roles (a wall layer chosen as floor gives the wall material)")));
  }

  // World units: x = X * scale, z = -Y * scale, then centred.
  bool first = true;
  // The outer rings are enough for the extent, as holes lie inside them.
  for (const AreaPolygon& p : area.floor) {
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
    // The signs differ because z is minus Y. With a scale of 1, x from 10 to 30 is shifted by -20
    // to run from -10 to 10; Y from 0 to 40 becomes z from -40 to 0, so its shift is +20.
    report.shift[0] = -(report.drawingMin[0] + report.drawingMax[0]) / 2 * s;
    report.shift[1] = (report.drawingMin[1] + report.drawingMax[1]) / 2 * s;
  }
  // The result's y holds the world's z. Turning Y over mirrors the plan, so a ring that ran
  // counter-clockwise in the drawing runs clockwise in (x, z).
  auto toWorld = [&](const PlanPoint& q) { return PlanPoint{q.x * s + report.shift[0], -q.y * s + report.shift[1]}; };
  report.worldMin[0] = report.drawingMin[0] * s + report.shift[0];
  report.worldMax[0] = report.drawingMax[0] * s + report.shift[0];
  // The least z comes from the greatest Y, so the two ends change places.
  report.worldMin[1] = -report.drawingMax[1] * s + report.shift[1];
  report.worldMax[1] = -report.drawingMin[1] * s + report.shift[1];
  double extent = 0;
  for (double v : {report.worldMin[0], report.worldMax[0], report.worldMin[1], report.worldMax[1]}) {
    extent = std::max(extent, std::fabs(v));
  }
  // Vertices are stored as 32-bit floats, which end near 3.4e38; the bound stays well below that,
  // and an infinite extent fails it too.
  if (!(extent < 1e30)) {
    result.error = "the plan is too large for the world's numbers at this scale (" + text::MessageNumber(extent) +
                   " world units): check the unit and the world units per metre";
    return result;
  }
  for (const AreaPolygon& p : area.floor) {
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
  auto toWorldPolygons = [&](const std::vector<AreaPolygon>& from, std::vector<AreaPolygon>& to) {
    for (const AreaPolygon& p : from) {
      AreaPolygon w;
      for (const PlanPoint& q : p.outer) w.outer.push_back(toWorld(q));
      for (const auto& hole : p.holes) {
        std::vector<PlanPoint> h;
        for (const PlanPoint& q : hole) h.push_back(toWorld(q));
        w.holes.push_back(std::move(h));
      }
      to.push_back(std::move(w));
    }
  };
  // Room names: the texts that stand on the floor, in world units, as their words without formatting.
  {
    std::vector<PlanPoint> at;
    std::vector<const DxfText*> texts;
    for (const DxfText& t : drawing.texts) {
      const std::string key = UpperName(t.layer);
      // Texts follow the same rule as the paths: what stands on a hidden layer gives no label.
      if (limits.offLayers.count(key) != 0 || limits.frozenLayers.count(key) != 0) continue;
      // A text on a plane seen from below (its normal down) stands mirrored in x.
      at.push_back({t.extrusion.z < 0 ? -t.at.x : t.at.x, t.at.y});
      // `texts` and `at` grow together, so an index that PointsInArea returns fits both. The test
      // runs in drawing units, against area.floor; the points are turned into world units
      // afterwards.
      texts.push_back(&t);
    }
    for (std::size_t i : PointsInArea(area.floor, at, cancel)) {
      std::string words = PlainText(texts[i]->text);
      if (words.empty()) continue;
      const PlanPoint w = toWorld(at[i]);
      result.labels.push_back(PlanLabel{std::move(words), w.x, w.y, std::fabs(texts[i]->height) * s});
    }
    CheckCancel(cancel);
  }
  report.shapesLeftOut = area.shapesLeftOut;
  if (options.fill || options.shapes) {
    toWorldPolygons(area.walls, result.walls);
    toWorldPolygons(area.obstacles, result.obstacles);
  }
  // The plan's exits: the openings that lead out, as doors in world units (z is minus Y, so a direction turns the
  // other way).
  {
    // The search runs in drawing units and borrows the area and the door paths through pointers,
    // so both must outlive the call. The exit lines are handed over for good.
    OpeningsInput find;
    find.floor = &area.floor;
    find.walls = &area.walls;
    find.doors = &byRole.doors;
    find.exitLines = std::move(exitLines);
    find.doorWidth = geometry.doorWidth;
    find.leastPassage = geometry.leastPassage;
    find.probe = kOpeningProbeMillimetres * toDrawing;
    find.join = geometry.join;
    find.cancel = cancel;
    const OpeningsResult found = FindOpenings(find);
    CheckCancel(cancel);
    for (const FoundOpening& o : found.openings) {
      const PlanPoint w = toWorld(o.centre);
      PlanOpening opening;
      opening.x = w.x;
      opening.z = w.y;
      opening.width = o.width * s;
      // Mirroring turns an angle d into -d, which as the direction of a line is 180 - d: 30
      // becomes 150. 0 is kept as 0, since 180 would name the same line a second way.
      opening.direction = o.direction > 0 ? 180.0 - o.direction : 0.0;
      opening.kind = OpeningKindName(o.kind);
      opening.layer = o.layer;
      report.openings.push_back(std::move(opening));
    }
    // A failed search for exits does not fail the import: the floor is good without them, so the
    // error becomes a warning and the exits already found stay.
    if (!found.error.empty()) {
      report.openingsError = found.error;
      result.warnings.push_back(found.error + ": the exits found before it are kept; place the others by hand");
    }
  }
  if (result.polygons.size() > 1) {
    double largest = 0;
    auto enclosedBy = [](const std::vector<PlanPoint>& ring) {
      // The sum over a ring's edges is twice its signed area; the absolute value makes the ring's
      // direction irrelevant. The areas are in square drawing units until the message turns them
      // into m2.
      double twice = 0;
      for (std::size_t k = 0; k < ring.size(); ++k) {
        const PlanPoint& a = ring[k];
        const PlanPoint& b = ring[(k + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
      }
      return std::fabs(twice) / 2;
    };
    for (const AreaPolygon& p : area.floor) {
      double piece = enclosedBy(p.outer);
      for (const auto& hole : p.holes) piece -= enclosedBy(hole);
      largest = std::max(largest, piece);
    }
    result.warnings.push_back("the floor falls into " + std::to_string(result.polygons.size()) +
                              " pieces that no opening joins (the largest " +
                              text::MessageNumber(largest * metres * metres) +
                              " m2): people in one cannot reach another; if the rooms should connect, check that "
                              "the doors' layers are chosen and the walls have their openings");
  }

  AreaMesh mesh;
  std::string error;
  // The polygons are in world units by now, so the grid is taken from the world extent.
  const bool triangulated = TriangulateArea(result.polygons, SnapGrid(extent), &mesh, &error, cancel);
  CheckCancel(cancel);
  if (!triangulated) {
    result.error = error + " (check the drawing's unit and the world units per metre)";
    return result;
  }
  if (options.fill || options.shapes) {
    // The preview's fill: the floor's own triangles, and those of the walls and obstacles (where they cannot be
    // cut into triangles the view shows their outline alone).
    auto corners = [](const AreaMesh& m, std::vector<float>& out) {
      // Written without sharing: each triangle gives three corners of two floats, x and z, so 2
      // triangles give 12 floats.
      for (std::uint32_t i : m.triangles) {
        out.push_back(static_cast<float>(m.vertices[i].x));
        out.push_back(static_cast<float>(m.vertices[i].y));
      }
    };
    if (options.fill) corners(mesh, result.fill.floor);
    for (const auto& [from, to] :
         {std::pair<const std::vector<AreaPolygon>*, std::vector<float>*>{&result.walls, &result.fill.walls},
          std::pair<const std::vector<AreaPolygon>*, std::vector<float>*>{&result.obstacles, &result.fill.obstacles}}) {
      AreaMesh part;
      std::string why;
      // A failure here leaves that fill empty and is not reported as an error, because the floor
      // does not depend on it. The cancel flag is still checked after it, as a cancelled call also
      // comes back as false.
      if (!from->empty() && TriangulateArea(*from, SnapGrid(extent), &part, &why, cancel)) corners(part, *to);
      CheckCancel(cancel);
    }
  }
  FloorMesh floor;
  floor.vertices.reserve(mesh.vertices.size());
  for (const PlanPoint& v : mesh.vertices) {
    floor.vertices.push_back({static_cast<float>(v.x), 0.0f, static_cast<float>(v.y)});
    // Measured after the cast to float, so the report gives the extent of the numbers that are
    // written.
    report.extent = std::max({report.extent, std::fabs(floor.vertices.back().x), std::fabs(floor.vertices.back().z)});
  }
  // Counter-clockwise in (x, z) is clockwise seen from +y: each triangle is turned so that its normal points up.
  floor.triangles.reserve(mesh.triangles.size());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    // The last two corners change places: 0, 1, 2 becomes 0, 2, 1.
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

// Import's own result is lost when an exception leaves it, so each handler fills a new one. The
// flags let the caller tell a cancellation and a lack of memory from other failures without
// reading the text. Cancelled and bad_alloc must be caught before the general case.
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
    failed.outOfMemory = true;
    failed.error = "there is not enough memory to import this drawing";
    return failed;
  } catch (const std::exception&) {
    // Nothing of ours throws here; what a library threw is not for the user to read.
    ImportResult failed;
    failed.error = "the import failed on an error of its own: please report it, with the drawing";
    return failed;
  }
}

}  // namespace

ImportResult ImportDrawing(std::string_view bytes, const ImportOptions& options) {
  // The count is taken before the import, so that a change afterwards shows a stray interrupt
  // during it. The import is repeated once at most, and only if it failed without being cancelled
  // itself: a good result is kept whatever the count says.
  const std::uint64_t stray = StrayGeosInterrupts();
  ImportResult result = Guarded(bytes, options);
  // A GEOS step interrupted for another import's cancellation (see detail/Geos.h): the import is run again.
  if (!result.ok && !result.cancelled && StrayGeosInterrupts() != stray) result = Guarded(bytes, options);
  return result;
}

// Builds the text line by line from the report alone. Sections that would have nothing to say,
// such as hidden layers or solid fills, are left out, while the others are printed even at zero,
// so a user sees that nothing was skipped or found.
std::string ReportText(const ImportReport& r) {
  std::string t;
  t += std::string("drawing: ") + (r.binary ? "binary" : "ASCII") + " DXF" +
       (r.version.empty() ? "" : " " + text::Printable(r.version)) + ", unit " + r.unit +
       (r.unitFromHeader  ? " (from $INSUNITS)"
        : r.unitFromSizes ? " (from its sizes)"
                          : " (given)") +
       ", " + text::MessageNumber(r.scale) + " world units per drawing unit\n";
  t += "read:\n";
  std::string layer;
  for (const auto& [key, count] : r.read) {
    // Starts a new line when the layer changes; the counts of one layer must therefore stand next
    // to each other in `read`. The test for a line's end gives the first entry its heading even
    // when its layer's name is empty, like the initial value of `layer`.
    if (key.first != layer || t.back() == '\n') {
      if (t.back() != '\n') t += "\n";
      layer = key.first;
      t += "  layer " + text::Printable(layer) + ":";
    } else {
      t += ",";
    }
    t += " " + key.second + " " + std::to_string(count);
  }
  if (t.back() != '\n') t += "\n";
  if (!r.hidden.empty()) {
    t += "not shown, so not read:";
    for (std::size_t i = 0; i < r.hidden.size(); ++i) {
      t += (i == 0 ? " layer " : ", layer ") + text::Printable(std::get<0>(r.hidden[i])) + " (" +
           std::get<1>(r.hidden[i]) + ") " + std::to_string(std::get<2>(r.hidden[i]));
    }
    t += "\n";
  }
  t += "skipped:";
  if (r.skipped.empty()) t += " nothing";
  for (std::size_t i = 0; i < r.skipped.size(); ++i) {
    t += (i == 0 ? " " : ", ") + text::Printable(r.skipped[i].first) + " " + std::to_string(r.skipped[i].second);
  }
  t += "\n";
  if (!r.roles.empty()) {
    // "roles: floor FLOOR; obstacles COLUMNS (from the layers' names)"
    t += "roles:";
    bool firstRole = true;
    for (const LayerRole role :
         {LayerRole::kFloor, LayerRole::kWalls, LayerRole::kDoors, LayerRole::kObstacles, LayerRole::kIgnored}) {
      // Layers are grouped by role in a fixed order, whatever their order in the drawing; a role
      // without layers is left out.
      std::string names;
      for (const auto& [roleLayer, roleName] : r.roles) {
        if (roleName == RoleName(role)) names += (names.empty() ? " " : ", ") + text::Printable(roleLayer);
      }
      if (names.empty()) continue;
      t += (firstRole ? " " : "; ") + std::string(RoleName(role)) + names;
      firstRole = false;
    }
    std::string helpers;
    for (const std::string& h : r.helpers) helpers += (helpers.empty() ? "" : ", ") + text::Printable(h);
    if (!helpers.empty()) {
      helpers = "; " + helpers + (r.helpers.size() == 1 ? " is a lone rectangle" : " are lone rectangles") +
                ", taken for a frame or helper line";
    }
    // Helper lines are mentioned only for suggested roles, as no layer is set aside as a helper
    // when the user chooses.
    t += std::string(r.rolesSuggested ? " (from the layers' names" + helpers + ")" : " (as chosen)") +
         (r.floorFromWalls ? "; the floor is the area the walls enclose" : "") + "\n";
  }
  if (r.solidFills > 0) {
    t += "solid fills: " + std::to_string(r.solidFills) +
         " on layers read as floor, not used (wall fill; choose the layer as floor to use them)\n";
  }
  if (r.shapesLeftOut > 0) {
    t += "walls and obstacles: " + std::to_string(r.shapesLeftOut) + " points, more than the " +
         std::to_string(kMostShapePoints) + " kept for the view, which fills the floor alone\n";
  }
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
  // The exits found, numbered as the plan file and "plan:N" number them, in world units.
  t += "exits found: " + std::to_string(r.openings.size()) + (r.openings.empty() ? "" : " (world units)") + "\n";
  for (std::size_t i = 0; i < r.openings.size(); ++i) {
    const PlanOpening& o = r.openings[i];
    t += "  " + std::to_string(i + 1) + ": " + o.kind + " at " + Place(o.x, o.z) + ", " + text::MessageNumber(o.width) +
         " wide, direction " + text::MessageNumber(o.direction) + " degrees" +
         (o.layer.empty() ? std::string() : ", layer " + text::Printable(o.layer)) + "\n";
  }
  return t;
}

namespace {

// Builds the area from the edges' ends, triangulates it in plan and then gives the vertices their
// heights back. `mesh` is first touched after the area and its triangles have succeeded, so a
// failure reported by either leaves it as it was.
bool Remesh(const std::vector<FloorEdge>& edges, FloorMesh* mesh, std::string* error) {
  std::vector<PlanPoint> ends;
  ends.reserve(edges.size() * 2);
  double extent = 0;
  for (const FloorEdge& e : edges) {
    // Two points in a row are one segment, with z in the place of y. The coordinates are in world
    // units already, so nothing is turned over here.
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
    // Triangulation rounds points to the grid, so comparing coordinates exactly would miss most
    // outline points. Whole grid steps match: with a grid of 0.001, both 1.2344 and 1.234 give
    // 1234.
    return std::pair<long long, long long>(std::llround(x / grid), std::llround(z / grid));
  };
  std::map<std::pair<long long, long long>, float> heights;
  for (const FloorEdge& e : edges) {
    // Neighbouring edges share a point, and emplace keeps the height that came first for a place.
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
    // The same exchange as in Import, so that the normals point up.
    mesh->triangles.insert(mesh->triangles.end(), {area.triangles[t], area.triangles[t + 2], area.triangles[t + 1]});
  }
  return true;
}

}  // namespace

// Keeps exceptions from the caller by turning them into an error text. Running out of memory while
// the mesh is being filled can leave part of it there, so `mesh` is to be used only when this
// returns true.
bool MeshFromOutline(const std::vector<FloorEdge>& edges, FloorMesh* mesh, std::string* error) {
  try {
    return Remesh(edges, mesh, error);
  } catch (const std::bad_alloc&) {
    *error = "there is not enough memory to mesh this floor";
  } catch (const std::exception&) {
    *error = "meshing the floor failed on an error of its own: please report it, with the floor";
  }
  return false;
}

}  // namespace egressa::cad
