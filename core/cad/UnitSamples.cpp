/*
 * Gathers the lengths, areas and extent that CheckUnit() weighs, all in drawing units. Arcs and
 * circles come from the drawing's entities, by a walk that goes down into placed blocks; the
 * extent, rooms, lifts and furniture come from the flattened paths. The extent has to be known
 * before circles and rooms are sifted, since both are held against a fraction of it. What a sample
 * counts as is settled by the role its layer's name suggests.
 */
#include "cad/UnitSamples.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <variant>

namespace egressa::cad {

namespace {

// Arcs and circles count towards this whether or not they are kept, and again for each placing of
// their block.
constexpr std::size_t kMostCurves = 100000;

struct Curves {
  std::vector<double> doorArcs, otherArcs, circles;
  std::size_t looked = 0;
};

bool Is(const std::optional<RoleSuggestion>& s, LayerRole role) { return s && s->role == role; }

// Goes through one list of entities and calls itself for the block behind each INSERT. `scale` is
// the product of the scales on the way down, and `out` is shared by all levels, so once the cap is
// reached the callers' loops end too.
void Walk(const DxfDrawing& drawing, const std::vector<DxfEntity>& entities, const std::string& inherited, double scale,
          int depth, const SuggestionOf& suggestion, Curves& out) {
  for (const DxfEntity& e : entities) {
    if (out.looked >= kMostCurves) return;
    // An entity on layer "0" of a block takes the layer of the INSERT: an arc on "0" in a block
    // placed on a door layer is a door swing.
    const std::string& layer = !inherited.empty() && e.layer == "0" ? inherited : e.layer;
    if (const auto* insert = std::get_if<DxfInsert>(&e.shape)) {
      if (depth >= kMaxBlockDepth) continue;
      const auto block = drawing.blocks.find(UpperName(insert->block));
      if (block == drawing.blocks.end()) continue;
      // The geometric mean of the two scales; the absolute value keeps the root real for mirrored
      // blocks. Scales of -1 and 1 give 1, and 2 and 8 give 4.
      const double s = scale * std::sqrt(std::fabs(insert->xscale * insert->yscale));
      Walk(drawing, block->second.entities, layer, s, depth + 1, suggestion, out);
      continue;
    }
    const auto* arc = std::get_if<DxfArc>(&e.shape);
    const auto* circle = std::get_if<DxfCircle>(&e.shape);
    if (arc == nullptr && circle == nullptr) continue;
    ++out.looked;
    const std::optional<RoleSuggestion> role = suggestion(layer);
    if (circle != nullptr) {
      if (!Is(role, LayerRole::kDoors) && !Is(role, LayerRole::kIgnored)) out.circles.push_back(circle->radius * scale);
      continue;
    }
    // Brings the sweep into (0, 360]: from 270 to 0 degrees gives -270, then 90, a door swing;
    // from 0 to 360 gives 0, then 360, a full turn that is passed over.
    double sweep = std::fmod(arc->endDegrees - arc->startDegrees, 360.0);
    if (sweep <= 0) sweep += 360;
    if (sweep < 70 || sweep > 110) continue;
    if (Is(role, LayerRole::kDoors)) {
      out.doorArcs.push_back(arc->radius * scale);
    } else if (!role || Is(role, LayerRole::kWalls)) {
      out.otherArcs.push_back(arc->radius * scale);
    }
  }
}

// Needs at least one value, and reorders `values`. The place is rounded down: of 11 values, q =
// 0.98 gives place 9 and q = 0.02 place 0.
double Percentile(std::vector<double>& values, double q) {
  const std::size_t at = static_cast<std::size_t>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

}  // namespace

UnitEvidence GatherUnitSamples(const DxfDrawing& drawing, const std::vector<PlanPath>& paths,
                               const SuggestionOf& suggestOne) {
  // Each layer's suggestion once: a drawing has few layers and many paths.
  std::unordered_map<std::string, std::optional<RoleSuggestion>> known;
  const SuggestionOf suggestion = [&](const std::string& layer) {
    auto found = known.find(layer);
    if (found == known.end()) found = known.emplace(layer, suggestOne(layer)).first;
    return found->second;
  };
  UnitEvidence evidence;
  Curves curves;
  Walk(drawing, drawing.entities, "", 1.0, 0, suggestion, curves);
  evidence.doorSwings = !curves.doorArcs.empty() ? curves.doorArcs : curves.otherArcs;

  // The extent from at most about kMostPoints points, evenly spread over the paths' points.
  constexpr std::size_t kMostPoints = 200000;
  std::size_t total = 0;
  for (const PlanPath& path : paths) total += path.points.size();
  // 500,000 points give a stride of 3, so about 166,667 are looked at; below 200,000 the stride is
  // 1 and none is passed over.
  const std::size_t stride = total / kMostPoints + 1;
  std::vector<double> xs, ys;
  std::size_t counted = 0;
  for (const PlanPath& path : paths) {
    if (Is(suggestion(path.layer), LayerRole::kIgnored)) {
      counted += path.points.size();
      continue;
    }
    for (const PlanPoint& p : path.points) {
      if (counted++ % stride != 0) continue;
      xs.push_back(p.x);
      ys.push_back(p.y);
    }
  }
  // Without points the extent stays 0 (unknown), and the two size limits below then let every size
  // through.
  if (!xs.empty()) {
    evidence.extent =
        std::max(Percentile(xs, 0.98) - Percentile(xs, 0.02), Percentile(ys, 0.98) - Percentile(ys, 0.02));
  }
  for (double r : curves.circles) {
    if (r >= evidence.extent / 5000) evidence.circles.push_back(r);
  }
  for (const PlanPath& path : paths) {
    if (!path.closed || path.points.size() < 3) continue;
    // `twice` sums the cross products of successive corners, the last joined to the first: twice
    // the area, its sign telling the direction. A 4 by 3 rectangle gives 24 or -24, so an area of
    // 12.
    double minX = path.points[0].x, maxX = minX, minY = path.points[0].y, maxY = minY, twice = 0;
    for (std::size_t i = 0; i < path.points.size(); ++i) {
      const PlanPoint& a = path.points[i];
      const PlanPoint& b = path.points[(i + 1) % path.points.size()];
      minX = std::min(minX, a.x);
      maxX = std::max(maxX, a.x);
      minY = std::min(minY, a.y);
      maxY = std::max(maxY, a.y);
      twice += a.x * b.y - b.x * a.y;
    }
    const double side = std::max(maxX - minX, maxY - minY);
    const std::optional<RoleSuggestion> role = suggestion(path.layer);
    if (!role) {
      if (side >= evidence.extent / 100) evidence.rooms.push_back(std::fabs(twice) / 2);
    } else if (role->role == LayerRole::kObstacles) {
      // These words must match the ones the suggestion gives as its `why`; an obstacle with
      // another word gives no sample.
      const std::string_view why = role->why;
      if (why == "lifts") {
        evidence.lifts.push_back(side);
      } else if (why == "furniture" || why == "columns" || why == "fixtures" || why == "equipment") {
        evidence.furniture.push_back(side);
      }
    }
  }
  return evidence;
}

}  // namespace egressa::cad
