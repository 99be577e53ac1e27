#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "cad/PlaceIndex.h"
#include "cad/PlanArea.h"
#include "cad/TileTriangles.h"
#include "cad/detail/AreaThreads.h"
#include "cad/detail/Cancel.h"
#include "cad/detail/Grid.h"
#include "cad/detail/Shapes.h"
#include "cad/detail/TileEdges.h"
#include "cad/detail/Tiles.h"
#include "platform/MessageText.h"

namespace egressa::cad {

namespace {

// The triangles of one tile, three corners each, appended to `out`. Where the ear clipping gives up, the tile
// is halved across its longer side along a grid line through none of its points, the halves are rounded to the
// grid (both get the same points on the line), and each half is tried again, at most six times deep; `halved`
// is then set. Halving puts points on the tile's own edges that the tiles beside it lack (SplitAtTJunctions
// mends that once the mesh is whole).
bool TrianglesOf(Geos& geos, const AreaPolygon& tile, double grid, int depth, std::vector<PlanPoint>& out,
                 std::string* error, bool* halved) {
  geos.CheckCancel();
  if (TileTriangles(tile, &out, error)) return true;
  *halved = true;
  const Geometry polygon = PolygonOf(geos, tile);
  double box[4];
  if (depth >= 6 || polygon == nullptr || GEOSGeom_getXMin_r(*geos, polygon.get(), &box[0]) != 1 ||
      GEOSGeom_getYMin_r(*geos, polygon.get(), &box[1]) != 1 ||
      GEOSGeom_getXMax_r(*geos, polygon.get(), &box[2]) != 1 ||
      GEOSGeom_getYMax_r(*geos, polygon.get(), &box[3]) != 1) {
    return false;
  }
  const bool across = box[2] - box[0] >= box[3] - box[1];
  std::vector<long long> taken;
  auto take = [&](const std::vector<PlanPoint>& ring) {
    for (const PlanPoint& p : ring) taken.push_back(std::llround((across ? p.x : p.y) / grid));
  };
  take(tile.outer);
  for (const auto& hole : tile.holes) take(hole);
  std::sort(taken.begin(), taken.end());
  const std::vector<double> cut = across ? CutLines(box[0], box[2], (box[2] - box[0]) / 2, grid, taken)
                                         : CutLines(box[1], box[3], (box[3] - box[1]) / 2, grid, taken);
  if (cut.empty()) return false;
  std::vector<AreaPolygon> parts;
  for (int half = 0; half < 2; ++half) {
    double r[4] = {box[0] - 1, box[1] - 1, box[2] + 1, box[3] + 1};
    r[across ? (half == 0 ? 2 : 0) : (half == 0 ? 3 : 1)] = cut[0];
    const Geometry piece = geos.Own(GEOSClipByRect_r(*geos, polygon.get(), r[0], r[1], r[2], r[3]));
    if (piece == nullptr) return false;
    CollectPolygons(geos, piece.get(), parts);
  }
  std::size_t kept = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!RoundPolygon(parts[p], grid)) continue;
    if (p != kept) parts[kept] = std::move(parts[p]);
    ++kept;
  }
  parts.resize(kept);
  JoinTileEdges(parts.data(), parts.data() + parts.size(), across ? cut : std::vector<double>(),
                across ? std::vector<double>() : cut);
  for (const AreaPolygon& part : parts) {
    if (!TrianglesOf(geos, part, grid, depth + 1, out, error, halved)) return false;
  }
  return true;
}

// A tile's triangles over its own places: the global mesh then looks each place up once.
struct TileMesh {
  std::vector<PlanPoint> places;
  std::vector<std::uint32_t> corners;
  std::string failure;
  bool halved = false;  // see TrianglesOf
};

bool Triangulate(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error,
                 const std::atomic<bool>* cancel) {
  // Each polygon of the area cut into tiles (the polygons on several threads).
  std::vector<std::unique_ptr<PolygonTiles>> tilings;
  tilings.reserve(polygons.size());
  for (const AreaPolygon& p : polygons) tilings.push_back(std::make_unique<PolygonTiles>(p, grid));
  std::size_t points = 0;
  for (const AreaPolygon& p : polygons) {
    points += p.outer.size();
    for (const auto& hole : p.holes) points += hole.size();
  }
  ForEachIndex(cancel, tilings.size(), points, [&](Geos& geos, std::size_t i) { tilings[i]->Make(geos); });

  // Every tile rounded to the grid (snapped where rounding would spoil it), then the tiles of each polygon made
  // to share the points on their common edges.
  std::vector<std::pair<std::size_t, std::size_t>> tileAt;  // (polygon, tile)
  for (std::size_t i = 0; i < tilings.size(); ++i) {
    for (std::size_t t = 0; t < tilings[i]->Tiles().size(); ++t) tileAt.emplace_back(i, t);
  }
  std::vector<std::vector<AreaPolygon>> extra(tileAt.size());
  ForEachIndex(cancel, tileAt.size(), points, [&](Geos& geos, std::size_t k) {
    RoundTile(geos, tilings[tileAt[k].first]->Tiles()[tileAt[k].second], grid, extra[k]);
  });
  std::vector<AreaPolygon> pieces;
  pieces.reserve(tileAt.size());
  std::vector<std::size_t> firstPiece;  // of each polygon, then the end
  for (std::size_t i = 0, k = 0; i < tilings.size(); ++i) {
    firstPiece.push_back(pieces.size());
    for (AreaPolygon& tile : tilings[i]->Tiles()) {
      if (!tile.outer.empty()) pieces.push_back(std::move(tile));
      for (AreaPolygon& more : extra[k]) pieces.push_back(std::move(more));
      ++k;
    }
  }
  firstPiece.push_back(pieces.size());
  ForEachIndex(cancel, tilings.size(), points, [&](Geos&, std::size_t i) {
    if (tilings[i]->Xs().empty() && tilings[i]->Ys().empty()) return;
    JoinTileEdges(pieces.data() + firstPiece[i], pieces.data() + firstPiece[i + 1], tilings[i]->Xs(), tilings[i]->Ys());
  });
  tilings.clear();

  // The tiles' triangles, each tile over its own places.
  std::vector<TileMesh> found(pieces.size());
  ForEachIndex(cancel, pieces.size(), points, [&](Geos& geos, std::size_t i) {
    std::vector<PlanPoint> corners;
    std::string why;
    if (!TrianglesOf(geos, pieces[i], grid, 0, corners, &why, &found[i].halved)) {
      found[i].failure = "cannot split the area near " + PlaceText(pieces[i].outer[0].x, pieces[i].outer[0].y) +
                         " into triangles: its shapes there are thinner than the floor's grid of " +
                         text::MessageNumber(grid) + " world units can hold";
      return;
    }
    PlaceIndex local(&found[i].places, corners.size() / 2);
    found[i].corners.reserve(corners.size());
    for (const PlanPoint& c : corners) found[i].corners.push_back(local.Of(c));
  });
  for (const TileMesh& tile : found) {
    if (!tile.failure.empty()) {
      *error = tile.failure;
      return false;
    }
  }

  // One vertex per place, numbered in the order the tiles' triangles reach them.
  mesh->vertices.clear();
  mesh->triangles.clear();
  std::size_t places = 0, corners = 0;
  for (const TileMesh& tile : found) {
    places += tile.places.size();
    corners += tile.corners.size();
  }
  mesh->vertices.reserve(places);
  mesh->triangles.reserve(corners);
  PlaceIndex index(&mesh->vertices, places);
  std::vector<std::uint32_t> global;
  for (const TileMesh& tile : found) {
    global.clear();
    for (const PlanPoint& p : tile.places) global.push_back(index.Of(p));
    for (std::uint32_t c : tile.corners) mesh->triangles.push_back(global[c]);
  }
  CheckCancel(cancel);
  if (std::any_of(found.begin(), found.end(), [](const TileMesh& tile) { return tile.halved; })) {
    SplitAtTJunctions(*mesh);
  }
  if (mesh->triangles.empty()) {
    *error = "the area gives no triangles: each of its parts is narrower than the floor's grid of " +
             text::MessageNumber(grid) + " world units";
    return false;
  }
  return true;
}

}  // namespace

bool TriangulateArea(const std::vector<AreaPolygon>& polygons, double grid, AreaMesh* mesh, std::string* error,
                     const std::atomic<bool>* cancel) {
  try {
    return Triangulate(polygons, grid, mesh, error, cancel);
  } catch (const Cancelled& cancelled) {
    *error = cancelled.what();
  } catch (const std::bad_alloc&) {
    *error = "there is not enough memory to triangulate the area";
  } catch (const GeometryFailure& failure) {
    *error = failure.what();
  } catch (const std::exception&) {
    *error = "cannot triangulate the area: an error of its own, please report it with the drawing";
  }
  return false;
}

}  // namespace egressa::cad
