// Cancelling an import: every stage stops at once when its flag is set, and the import then says it was cancelled
// and makes nothing. (How soon a running import stops is shown by bench/cad's cancellation benchmark.)
#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiskSupport.h"
#include "cad/CadImport.h"
#include "cad/DxfReader.h"
#include "cad/PlanArea.h"
#include "cad/PlanPaths.h"

namespace egressa::cad {
namespace {

std::string Drawing(const std::string& name) {
  return testing_support::ReadFile(std::filesystem::absolute(std::filesystem::path(EGRESSA_CAD_FIXTURES)) /
                                   (name + ".dxf"));
}

TEST(Cancel, AnImportCancelledMakesNothingAndSaysSo) {
  const std::atomic<bool> cancel{true};
  ImportOptions options;
  options.floorLayers = {"FLOOR"};
  options.obstacleLayers = {"COLUMNS", "FURNITURE"};
  options.cancel = &cancel;
  const ImportResult result = ImportDrawing(Drawing("tiled_courtyard"), options);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(result.error, kImportCancelled);
  EXPECT_TRUE(result.floor.empty());
  // The same options without the flag set import the floor.
  const std::atomic<bool> running{false};
  options.cancel = &running;
  const ImportResult whole = ImportDrawing(Drawing("tiled_courtyard"), options);
  EXPECT_TRUE(whole.ok) << whole.error;
  EXPECT_FALSE(whole.cancelled);
}

// Each stage, given work that takes it through all its loops, stops at its first check once the flag is set.
TEST(Cancel, EveryStageStopsWhenTheFlagIsSet) {
  const std::atomic<bool> cancel{true};
  const std::string bytes = Drawing("tiled_courtyard");
  const DxfDrawing drawing = ReadDxf(bytes);
  ASSERT_TRUE(drawing.ok) << drawing.error;
  const DxfDrawing stopped = ReadDxf(bytes, &cancel);
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.entities.empty());

  const FlattenResult flat = Flatten(drawing, 0.01);
  ASSERT_TRUE(flat.ok) << flat.error;
  EXPECT_FALSE(Flatten(drawing, 0.01, {}, &cancel).ok);

  // The outlines taken apart into their edges: joining puts them together again, or stops with nothing joined
  // when the flag was set before it began.
  std::vector<PlanPath> pieces;
  for (const PlanPath& path : flat.paths) {
    for (std::size_t i = 0; i < path.points.size(); ++i) {
      PlanPath edge = path;
      edge.closed = false;
      edge.points = {path.points[i], path.points[(i + 1) % path.points.size()]};
      pieces.push_back(edge);
    }
  }
  EXPECT_EQ(JoinPaths(pieces, 0.001).closed.size(), flat.paths.size());
  const JoinResult joined = JoinPaths(pieces, 0.001, &cancel);
  EXPECT_TRUE(joined.closed.empty() && joined.open.empty());

  std::vector<PlanPath> floor, obstacles;
  for (const PlanPath& path : flat.paths) (path.layer == "FLOOR" ? floor : obstacles).push_back(path);
  const AreaResult area = BuildArea(floor, obstacles);
  ASSERT_TRUE(area.ok) << area.error;
  EXPECT_FALSE(BuildArea(floor, obstacles, &cancel).ok);

  AreaMesh mesh;
  std::string error;
  ASSERT_TRUE(TriangulateArea(area.polygons, 0.001, &mesh, &error)) << error;
  EXPECT_FALSE(TriangulateArea(area.polygons, 0.001, &mesh, &error, &cancel));
}

}  // namespace
}  // namespace egressa::cad
